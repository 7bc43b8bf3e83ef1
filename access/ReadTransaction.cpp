// Read transactions: one read-only transaction per connection, shared by
// every object that asks for one while the outermost lives.
#include "access/ReadTransaction.h"

#include "engine/Engine.h"
#include "access/Session.h"

bool TSession::InReadTransaction(const QString& connectionName) const
{
    return FReadTransactions.contains(connectionName);
}

void TSession::BeginReadTransaction(const TConnection& connection)
{
    TReadTransactionState& state = FReadTransactions[connection.ConnectionName];
    if (state.Depth == 0) {
        try {
            QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
            OnDatabase(connection, [&] { connection.Catalog->BeginReadOnly(db); });
        } catch (...) {
            FReadTransactions.remove(connection.ConnectionName);
            throw;
        }
        state.Catalog = connection.Catalog;
    }
    ++state.Depth;
}

void TSession::EndReadTransaction(const QString& connectionName) noexcept
{
    const auto found = FReadTransactions.find(connectionName);
    if (found == FReadTransactions.end())
        return;
    if (--found->Depth > 0)
        return;
    TEngine* catalog = found->Catalog;
    FReadTransactions.erase(found);
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen())
        catalog->EndReadOnly(db);
}

// -------------------------------------------------------- TReadTransaction

TReadTransaction::TReadTransaction(const QString& databaseName)
{
    const TConnection connection = Session.Connection(databaseName);
    Session.BeginReadTransaction(connection);
    FConnectionName = connection.ConnectionName;
}

TReadTransaction::~TReadTransaction()
{
    Session.EndReadTransaction(FConnectionName);
}
