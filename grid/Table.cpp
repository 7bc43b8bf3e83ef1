// Tables: a table of a database opened for browsing and editing, its field
// definitions and its name as SQL text.
#include "grid/Table.h"

#include "grid/BrowseModel.h"
#include "engine/Engine.h"
#include "base/Exception.h"
#include "access/Session.h"

TTable::TTable() = default;
TTable::~TTable() = default;

void TTable::SetDatabaseName(const QString& name)
{
    if (Active())
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"), TErrorKind::Misuse);
    FDatabaseName = name;
}

void TTable::SetTableName(const QString& name)
{
    if (Active())
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"), TErrorKind::Misuse);
    FTableName = name;
}

void TTable::Open()
{
    if (Active())
        return;
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    OnDatabase(connection, [&] {
        FFieldDefs = connection.Catalog->FieldDefs(db, FTableName, FDatabaseName);
        FModel = OpenBrowseModel(connection, FTableName, FDatabaseName);
    });
}

void TTable::Close()
{
    FModel.reset();
}

QString TTable::SQLName()
{
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    return OnDatabase(connection, [&] { return connection.Catalog->TableReference(db, FTableName, FDatabaseName); });
}

void TTable::GetFieldNames(QStringList& list)
{
    list.clear();
    const TConnection connection = Session.Connection(FDatabaseName);
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    FFieldDefs = OnDatabase(connection, [&] { return connection.Catalog->FieldDefs(db, FTableName, FDatabaseName); });
    for (const TFieldDef& def : std::as_const(FFieldDefs))
        list << def.Name;
}
