// Tables: a table of a database, browsed and edited through a model, with
// its field definitions.
#pragma once

#include "values/FieldTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QAbstractTableModel;

class TTable
{
public:
    TTable();
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& name);

    bool Active() const { return FModel != nullptr; }
    void SetActive(bool active) { active ? Open() : Close(); }
    // Opens the table for browsing and editing; its rows come through Model().
    void Open();
    void Close();
    QAbstractTableModel* Model() const { return FModel.get(); }

    // The table's name as SQL text for its database, quoted with the
    // driver's quoting; raises when the database has no such table.
    QString SQLName();

    // Reads the table's field definitions into FieldDefs and their names
    // into list (which it empties first).
    void GetFieldNames(QStringList& list);
    const QList<TFieldDef>& FieldDefs() const { return FFieldDefs; }

private:
    QString FDatabaseName;
    QString FTableName;
    QList<TFieldDef> FFieldDefs;
    std::unique_ptr<QAbstractTableModel> FModel;
};
