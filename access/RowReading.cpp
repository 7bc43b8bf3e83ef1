#include "access/RowReading.h"

#include "access/DataAccess.h"

#include <QSqlDatabase>

namespace {

QSqlDatabase DatabaseOf(const TConnection& connection)
{
    return QSqlDatabase::database(connection.ConnectionName, false);
}

} // namespace

bool StreamsOrderedRows(const QString& databaseName1, const QString& databaseName2)
{
    return Session.Connection(databaseName1).Catalog->Capabilities().StreamsOrderedRows
           && Session.Connection(databaseName2).Catalog->Capabilities().StreamsOrderedRows;
}

bool StreamsSideBySide(const QString& databaseName1, const QString& databaseName2)
{
    return SeparateConnections(databaseName1, databaseName2)
           || Session.Connection(databaseName1).Catalog->Capabilities().StreamsTwoAtOnce;
}

bool SeparateConnections(const QString& databaseName1, const QString& databaseName2)
{
    return Session.Connection(databaseName1).ConnectionName != Session.Connection(databaseName2).ConnectionName;
}

TKeyOrdering KeyOrdering(const QString& databaseName, const QString& table, const QString& field)
{
    const TConnection connection = Session.Connection(databaseName);
    QSqlDatabase db = DatabaseOf(connection);
    return OnDatabase(connection, [&] { return connection.Catalog->KeyOrdering(db, table, field, databaseName); });
}

int LookupBlockSize(const QString& databaseName)
{
    return Session.Connection(databaseName).Catalog->Capabilities().LookupBlockSize;
}

QString LookupBlockSQL(const QString& databaseName, const QString& table, const QStringList& fields, int count)
{
    const TConnection connection = Session.Connection(databaseName);
    QSqlDatabase db = DatabaseOf(connection);
    return OnDatabase(connection, [&] {
        const QString tableSQL = connection.Catalog->TableReference(db, table, databaseName);
        const QStringList casts = connection.Catalog->PrepareLookupBlock(db, tableSQL, table, fields, databaseName);
        return connection.Catalog->Dialect().LookupBlock(tableSQL, fields, casts, count);
    });
}
