// Tables: a table of a database opened for browsing and editing, its field
// definitions and its name as SQL text.
#include "grid/Table.h"

#include "grid/BrowseModel.h"
#include "engine/Engine.h"
#include "base/Exception.h"
#include "access/Session.h"

TTable::TTable() = default;
// The header only forward-declares QAbstractTableModel, so the unique_ptr holding the model has to
// be destroyed here, where the type is complete.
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
    const TOpenDatabase database = Session.Open(FDatabaseName);
    QSqlDatabase db = database.Db();
    // The model is assigned last, so an exception from either call leaves Active() false, though
    // FFieldDefs may already hold the new definitions.
    database.Run([&] {
        FFieldDefs = database.Engine().FieldDefs(db, FTableName, FDatabaseName);
        FModel = OpenBrowseModel(database, FTableName, FDatabaseName);
    });
}

void TTable::Close()
{
    // Losing the model is what makes Active() false and lets the names be changed again.
    // FFieldDefs keeps its contents, but pointers taken from Model() dangle.
    FModel.reset();
}

QString TTable::SQLName()
{
    const TOpenDatabase database = Session.Open(FDatabaseName);
    QSqlDatabase db = database.Db();
    return database.Run([&] { return database.Engine().TableReference(db, FTableName, FDatabaseName); });
}

void TTable::GetFieldNames(QStringList& list)
{
    list.clear();
    const TOpenDatabase database = Session.Open(FDatabaseName);
    QSqlDatabase db = database.Db();
    // This works on a closed table too, and it replaces the definitions that Open() stored.
    FFieldDefs = database.Run([&] { return database.Engine().FieldDefs(db, FTableName, FDatabaseName); });
    for (const TFieldDef& def : std::as_const(FFieldDefs))
        list << def.Name;
}
