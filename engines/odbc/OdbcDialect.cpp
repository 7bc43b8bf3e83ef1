#include "engines/odbc/OdbcDialect.h"

TOdbcDialect::TOdbcDialect(const QString& open, const QString& close, std::unique_ptr<TDialect> scripts)
    : FOpen(open), FClose(close), FScripts(std::move(scripts))
{
}

QString TOdbcDialect::Quote(const QString& name) const
{
    if (FOpen.isEmpty())
        return name;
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
