// The SQL of an ODBC data source: names quoted with the source's own quote
// characters as its driver reports them (a source without any takes names
// as they stand), the literals and script words of the engine behind the
// source where the program knows it, and ISO SQL for the rest (an ODBC
// source reads no pages, cursors or block lookups of the program's).
#pragma once

#include "engine/Dialect.h"

#include <memory>

class TOdbcDialect final : public TDialect
{
public:
    // open and close are the quote characters, both empty for none; scripts
    // is the dialect of the engine behind the source.
    TOdbcDialect(const QString& open, const QString& close, std::unique_ptr<TDialect> scripts);

    QString Quote(const QString& name) const override;
    QString Literal(const TVariant& value, TFieldType type) const override;
    QString BeginScript() const override;
    QString CommitScript() const override;
    // A schema script is in the SQL of the engine behind the source. The
    // family stays ISO SQL's: what ODBC reads is not that engine's normal
    // form.
    bool TransactionalDdl() const override;
    QStringList CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const override;
    QStringList DropSchemaObject(const TSchemaObject& object) const override;
    QStringList AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const override;
    QStringList RebuildTable(const QString& table, const QString& wantedCreate, const QStringList& keptFields,
                             const QStringList& recreate) const override;
    QStringList DeferForeignKeys() const override;
    QStringList ResumeForeignKeys() const override;

private:
    QString FOpen;
    QString FClose;
    std::unique_ptr<TDialect> FScripts;
};
