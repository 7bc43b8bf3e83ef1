#include "connections/Catalog.h"

#include "connections/Exception.h"
#include "connections/MysqlCatalog.h"
#include "connections/OdbcCatalog.h"
#include "connections/PostgresCatalog.h"
#include "connections/SqliteCatalog.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

std::unique_ptr<TCatalog> TCatalog::ForAlias(const TAlias& alias)
{
    const QString driver = alias.Driver();
    if (driver == QStringLiteral("SQLITE"))
        return std::make_unique<TSqliteCatalog>();
    if (driver == QStringLiteral("POSTGRESQL"))
        return std::make_unique<TPostgresCatalog>();
    if (driver == QStringLiteral("MYSQL"))
        return std::make_unique<TMysqlCatalog>();
    if (driver == QStringLiteral("ODBC"))
        return std::make_unique<TOdbcCatalog>();
    if (driver.isEmpty())
        throw Exception(QStringLiteral("Alias file %1, line %2: alias '%3' has no DRIVER line")
                            .arg(alias.FileName).arg(alias.Line).arg(alias.Name));
    throw Exception(QStringLiteral("Alias file %1, line %2: alias '%3' names the unknown driver '%4' (known: SQLITE, POSTGRESQL, MYSQL, ODBC)")
                        .arg(alias.FileName).arg(alias.DriverLine).arg(alias.Name, alias.Value(QStringLiteral("DRIVER"))));
}

// The driver's own escaping splits a name at each dot and takes a name that
// starts and ends with a quote as quoted already, so a table or field of
// such a name would reach the server as something else.
QString TCatalog::QuoteIdentifier(QSqlDatabase& db, const QString& name) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void ExecCatalogStatement(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        RaiseDriverError(QString(), query.lastError());
}

bool TryCatalogStatement(QSqlDatabase& db, const QString& statement) noexcept
{
    try {
        QSqlQuery query(db);
        return query.exec(statement);
    } catch (...) {
        return false;
    }
}

namespace {
QString TimeText(const QTime& time)
{
    return time.toString(time.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}
}

// Dates and times travel as ISO-8601 text: SQLite keeps them so, and
// PostgreSQL reads a text parameter by the type of the column it meets, which
// spares both the client's and the server's time zone rules.
QVariant TCatalog::ToDriver(const TVariant& value, TFieldType type) const
{
    switch (value.Kind()) {
    case TVariant::vkNull: return QVariant();
    case TVariant::vkInteger: return QVariant(value.IntegerValue());
    case TVariant::vkFloat: return QVariant(value.FloatValue());
    case TVariant::vkCurrency: return QVariant(value.CurrencyValue().ToDouble());
    case TVariant::vkText: return QVariant(QString::fromUtf8(value.TextValue()));
    case TVariant::vkBoolean: return QVariant(value.BooleanValue());
    case TVariant::vkDateTime: {
        const QDateTime dt = DaysToDateTime(value.DateTimeValue());
        if (type == ftDate)
            return dt.date().toString(Qt::ISODate);
        if (type == ftTime)
            return TimeText(dt.time());
        return dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + TimeText(dt.time());
    }
    }
    return QVariant();
}

void RaiseDriverError(const QString& context, const QSqlError& error)
{
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unknown driver error");
    throw Exception(context.isEmpty() ? text : context + QStringLiteral(": ") + text);
}
