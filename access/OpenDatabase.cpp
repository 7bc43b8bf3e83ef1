// The open-database handle: its driver connection, and its failures told
// together with the database they happened on.
#include "access/OpenDatabase.h"

#include "access/Session.h"
#include "base/Cancellation.h"
#include "engine/Engine.h"

QSqlDatabase TOpenDatabase::Db() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

const TDialect& TOpenDatabase::Dialect() const
{
    return FEngine->Dialect();
}

const TEngineCapabilities& TOpenDatabase::Capabilities() const
{
    return FEngine->Capabilities();
}

std::optional<qint64> TOpenDatabase::BytesReceived() const
{
    QSqlDatabase db = Db();
    return db.isOpen() ? FEngine->BytesReceived(db) : std::nullopt;
}

TKeyOrdering TOpenDatabase::KeyOrdering(const QString& table, const QString& field) const
{
    QSqlDatabase db = Db();
    return Run([&] { return FEngine->KeyOrdering(db, table, field, FName); });
}

QString TOpenDatabase::LookupBlockSQL(const QString& table, const QStringList& fields, int count,
                                      const QStringList& order, const QString& filter, const QStringList& ruled) const
{
    QSqlDatabase db = Db();
    return Run([&] {
        const QString tableSQL = FEngine->TableReference(db, table, FName);
        const QStringList casts = FEngine->PrepareLookupBlock(db, tableSQL, table, fields, FName);
        return FEngine->Dialect().LookupBlock(tableSQL, fields, casts, count, order, filter, ruled);
    });
}

bool TOpenDatabase::InReadTransaction() const
{
    return Session.InReadTransaction(FConnectionName);
}

void TOpenDatabase::Raise(const Exception& error) const
{
    // Whatever fails once the user asked to stop (a statement the server
    // cancelled, one SQLite interrupted) is the stop itself.
    if (CancelPending() && error.Kind() != TErrorKind::Cancelled)
        RaiseCancelled();
    if (!error.DatabaseName().isEmpty() || error.Kind() == TErrorKind::Misuse || error.Kind() == TErrorKind::Cancelled)
        throw error;
    // A server given up on fails whatever runs on it after; the wait that
    // was given up is what the user is told.
    FEngine->RaiseIfAbandoned();
    QSqlDatabase db = Db();
    const TErrorKind kind = FEngine->FailureKind(db, error.Kind());
    const QString file = FEngine->FileName(db);
    const QString where = DatabasePlace(FName, file);
    QString message;
    switch (kind) {
    case TErrorKind::Locked:
        message = where + QStringLiteral(" is locked by another connection: ") + error.Message();
        break;
    case TErrorKind::Damaged:
        message = where + QStringLiteral(" is damaged: ") + error.Message();
        break;
    case TErrorKind::ConnectionLost:
        message = where + QStringLiteral(": the connection to the server was lost: ") + error.Message();
        break;
    case TErrorKind::TimedOut:
        message = where + QStringLiteral(" timed out: ") + error.Message();
        break;
    default:
        message = where + QStringLiteral(": ") + error.Message();
        break;
    }
    throw Exception(message, kind, FName);
}

void TOpenDatabase::RaiseOnRow(const Exception& error, const QString& row) const
{
    const TErrorKind kind = error.Kind();
    if (CancelPending() || (kind != TErrorKind::General && kind != TErrorKind::Sql && kind != TErrorKind::Conversion))
        Raise(error);
    QSqlDatabase db = Db();
    const QString where = DatabasePlace(FName, FEngine->FileName(db));
    const QString start = where + QStringLiteral(": ");
    // A value the client could not read or compare touched no connection:
    // the driver's state has nothing to say about it.
    if (error.DatabaseName().isEmpty() && kind != TErrorKind::Sql)
        throw Exception(where + row + QStringLiteral(": ") + error.Message(), kind, FName);
    try {
        Raise(error);
    } catch (const Exception& named) {
        // Only a failure told as this database's plain one is the row's;
        // a lost connection found by the driver's state stays as it is.
        if (named.DatabaseName() != FName || named.Kind() != kind || !named.Message().startsWith(start))
            throw;
        throw Exception(where + row + QStringLiteral(": ") + named.Message().mid(start.size()), kind, FName);
    }
}
