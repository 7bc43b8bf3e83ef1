// What a database offers a walk over the rows of its tables, asked of each
// database's open handle.
#include "access/RowReading.h"

#include "access/Session.h"

bool StreamsOrderedRows(const QString& databaseName1, const QString& databaseName2)
{
    // Opening a name reuses its connection or makes one, so a mere question may connect and throw.
    // When the first database cannot stream, the second is not opened.
    return Session.Open(databaseName1).Engine().Capabilities().StreamsOrderedRows
           && Session.Open(databaseName2).Engine().Capabilities().StreamsOrderedRows;
}

bool StreamsSideBySide(const QString& databaseName1, const QString& databaseName2)
{
    // On a shared connection both names lead to the same engine, so asking the first one is
    // enough.
    return SeparateConnections(databaseName1, databaseName2)
           || Session.Open(databaseName1).Engine().Capabilities().StreamsTwoAtOnce;
}

bool SeparateConnections(const QString& databaseName1, const QString& databaseName2)
{
    // Connection names are compared because Open ignores letter case: "Sales" and "SALES" share
    // one connection, while two aliases of one file get one each.
    return Session.Open(databaseName1).ConnectionName() != Session.Open(databaseName2).ConnectionName();
}

TKeyOrdering KeyOrdering(const QString& databaseName, const QString& table, const QString& field)
{
    const TOpenDatabase database = Session.Open(databaseName);
    QSqlDatabase db = database.Db();
    return database.Run([&] { return database.Engine().KeyOrdering(db, table, field, databaseName); });
}

int LookupBlockSize(const QString& databaseName)
{
    return Session.Open(databaseName).Engine().Capabilities().LookupBlockSize;
}

// count is not checked here against LookupBlockSize; keeping within it, and off databases where it
// is 0, is up to the caller.
QString LookupBlockSQL(const QString& databaseName, const QString& table, const QStringList& fields, int count)
{
    const TOpenDatabase database = Session.Open(databaseName);
    QSqlDatabase db = database.Db();
    return database.Run([&] {
        const QString tableSQL = database.Engine().TableReference(db, table, databaseName);
        // The casts go into the statement's text, so this comes before LookupBlock.
        const QStringList casts = database.Engine().PrepareLookupBlock(db, tableSQL, table, fields, databaseName);
        return database.Engine().Dialect().LookupBlock(tableSQL, fields, casts, count);
    });
}
