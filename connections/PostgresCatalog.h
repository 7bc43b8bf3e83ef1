// PostgreSQL: tables of the schemas on the search path by their plain name,
// others as schema.table; field types from pg_catalog with their modifiers;
// functions and procedures numbered per overload.
#pragma once

#include "connections/Catalog.h"

class TPostgresCatalog : public TCatalog
{
public:
    QString QtDriver() const override { return QStringLiteral("QPSQL"); }
    void Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const override;
    QStringList TableNames(QSqlDatabase& db) const override;
    QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QStringList StoredProcNames(QSqlDatabase& db) const override;
    std::optional<QStringList> ProcParamNames(QSqlDatabase& db, const QString& name) const override;
    bool StreamingBlocksConnection() const override { return true; }
    TFieldDef ResultField(const QSqlQuery& query, int column) const override;

    // The field type and size of a catalog type name (pg_type.typname) with
    // its type modifier (pg_attribute.atttypmod).
    static TFieldDef MapType(const QString& typeName, int typeModifier, bool serial);
};
