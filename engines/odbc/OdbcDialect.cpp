/*
 * Quotes names with the quote characters given at construction and hands literals, script words
 * and schema statements to the dialect it owns. That dialect is called without a null check, so it
 * must exist.
 */
#include "engines/odbc/OdbcDialect.h"

TOdbcDialect::TOdbcDialect(const QString& open, const QString& close, std::unique_ptr<TDialect> scripts)
    : FOpen(open), FClose(close), FScripts(std::move(scripts))
{
}

QString TOdbcDialect::Quote(const QString& name) const
{
    if (FOpen.isEmpty())
        return name;
    // Only the closing character is doubled, since it alone would end the name early: with "[" and
    // "]", a]b becomes [a]]b].
    QString quoted = name;
    quoted.replace(FClose, FClose + FClose);
    return FOpen + quoted + FClose;
}

QString TOdbcDialect::Literal(const TVariant& value, TFieldType type) const
{
    return FScripts->Literal(value, type);
}

QString TOdbcDialect::BeginScript() const
{
    return FScripts->BeginScript();
}

QString TOdbcDialect::CommitScript() const
{
    return FScripts->CommitScript();
}

bool TOdbcDialect::TransactionalDdl() const
{
    return FScripts->TransactionalDdl();
}

// The quote characters held here are not passed on, so names inside schema statements are written
// by the inner dialect's own rules.
QStringList TOdbcDialect::CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const
{
    return FScripts->CreateSchemaObject(object, sameEngine);
}

QStringList TOdbcDialect::DropSchemaObject(const TSchemaObject& object) const
{
    return FScripts->DropSchemaObject(object);
}

QStringList TOdbcDialect::AlterColumn(const TSchemaObject& from, const TSchemaObject& to) const
{
    return FScripts->AlterColumn(from, to);
}

QStringList TOdbcDialect::RebuildTable(const QString& table, const QString& wantedCreate, const QStringList& keptFields,
                                       const QStringList& recreate) const
{
    return FScripts->RebuildTable(table, wantedCreate, keptFields, recreate);
}

// Comes from the same dialect as ResumeForeignKeys, which keeps the pair matched.
QStringList TOdbcDialect::DeferForeignKeys() const
{
    return FScripts->DeferForeignKeys();
}

QStringList TOdbcDialect::ResumeForeignKeys() const
{
    return FScripts->ResumeForeignKeys();
}
