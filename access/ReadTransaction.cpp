// Read transactions: one read-only transaction per connection, shared by
// every object that asks for one while the outermost lives.
#include "access/ReadTransaction.h"

#include "access/Session.h"

TReadTransaction::TReadTransaction(const QString& databaseName)
{
    const TOpenDatabase database = Session.Open(databaseName);
    Session.BeginReadTransaction(database);
    FConnectionName = database.ConnectionName();
}

TReadTransaction::~TReadTransaction()
{
    Session.EndReadTransaction(FConnectionName);
}
