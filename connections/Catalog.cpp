#include "connections/Catalog.h"

#include "connections/Exception.h"
#include "connections/MysqlCatalog.h"
#include "connections/OdbcCatalog.h"
#include "connections/PostgresCatalog.h"
#include "connections/SqliteCatalog.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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

void TStatementRegistry::ReleaseAll()
{
    const std::vector<TDriverStatement*> statements = std::move(FStatements);
    FStatements.clear();
    for (TDriverStatement* statement : statements)
        statement->Release();
}

void TRegisteredStatement::CheckOpen() const
{
    if (!FValid)
        throw Exception(QStringLiteral("The statement's connection has closed"));
}

namespace {

// A statement through Qt's driver: what every driver can do.
class TQtStatement final : public TRegisteredStatement
{
public:
    TQtStatement(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db, const QString& text,
                 const TCatalog& catalog)
        : TRegisteredStatement(std::move(registry)), FQuery(db), FCatalog(catalog)
    {
        // Reading row by row keeps memory flat, but where that holds the
        // connection the result is fetched whole, so other statements can
        // run while one is walked.
        FQuery.setForwardOnly(!catalog.StreamingBlocksConnection());
        if (!FQuery.prepare(text))
            RaiseDriverError(QString(), FQuery.lastError());
        Register();
    }

    // Qt's result would run on a driver that has closed.
    void ReleaseDriver() override { FQuery.finish(); }

    void Execute(const QList<QVariant>& values) override
    {
        CheckOpen();
        for (int i = 0; i < values.size(); ++i)
            FQuery.bindValue(i, values[i]);
        if (!FQuery.exec())
            RaiseDriverError(QString(), FQuery.lastError());
    }
    bool Next() override { return FQuery.next(); }
    QVariant Value(int column) const override { return FQuery.isValid() ? FQuery.value(column) : QVariant(); }
    int Size() const override { return FQuery.driver()->hasFeature(QSqlDriver::QuerySize) ? FQuery.size() : -1; }
    QList<TFieldDef> Fields() const override
    {
        QList<TFieldDef> fields;
        const QSqlRecord record = FQuery.record();
        for (int i = 0; i < record.count(); ++i) {
            TFieldDef def = FCatalog.ResultField(FQuery, i);
            if (def.Name.isEmpty())
                def.Name = record.fieldName(i);
            fields << def;
        }
        return fields;
    }
    void Finish() override { FQuery.finish(); }

private:
    QSqlQuery FQuery;
    const TCatalog& FCatalog;
};

} // namespace

std::unique_ptr<TDriverStatement> TCatalog::Prepare(QSqlDatabase& db, const QString& text) const
{
    return std::make_unique<TQtStatement>(Statements(), db, text, *this);
}

void TCatalog::BeginReadOnly(QSqlDatabase& db) const
{
    if (db.driver()->hasFeature(QSqlDriver::Transactions) && !db.transaction())
        RaiseDriverError(QString(), db.lastError());
}

void TCatalog::EndReadOnly(QSqlDatabase& db) const noexcept
{
    if (db.driver()->hasFeature(QSqlDriver::Transactions) && !db.commit())
        db.rollback();
}

void ExecCatalogStatement(QSqlDatabase& db, const QString& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        RaiseDriverError(QString(), query.lastError());
}

QSqlQuery RunBoundQuery(QSqlDatabase& db, const QString& sql, const QList<QVariant>& values, bool forwardOnly)
{
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql))
        RaiseDriverError(QString(), query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        RaiseDriverError(QString(), query.lastError());
    return query;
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

bool TCatalog::ConfigureLogin(QSqlDatabase& db, const TAlias& alias, const QString& key, const QString& value)
{
    if (key == QStringLiteral("PORT")) {
        bool ok = false;
        const int port = value.toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            throw Exception(QStringLiteral("Alias '%1': PORT %2 is not a port number").arg(alias.Name, value));
        db.setPort(port);
    } else if (key == QStringLiteral("USER NAME")) {
        db.setUserName(value);
    } else if (key == QStringLiteral("PASSWORD")) {
        db.setPassword(value);
    } else {
        return false;
    }
    return true;
}

bool TCatalog::IsPlainOptionKey(const QString& key)
{
    static const QRegularExpression plainKey(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plainKey.match(key).hasMatch();
}

namespace {

bool IsIntegerType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return true;
    default: return false;
    }
}

} // namespace

// Integers sort and compare alike everywhere; what else a field holds is
// left to the catalogs that know their collations.
TKeyOrdering TCatalog::KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                                   const QString& databaseName) const
{
    TKeyOrdering ordering{TKeyCompare::Database, QuoteIdentifier(db, field)};
    for (const TFieldDef& def : FieldDefs(db, table, databaseName))
        if (def.Name == field) {
            if (IsIntegerType(def.DataType))
                ordering.Compare = TKeyCompare::Integer;
            break;
        }
    return ordering;
}

// Each key looked up by a lookup of its own, joined into one result: every
// key is decided exactly as on its own, and LIMIT keeps its first row.
QString TCatalog::LookupBlockSQL(QSqlDatabase& db, const QString& tableSQL, const QString& table,
                                 const QStringList& fields, int count, const QString& databaseName) const
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << QuoteIdentifier(db, field);
    QStringList blocks;
    blocks.reserve(count);
    for (int j = 1; j <= count; ++j) {
        QString condition;
        for (int i = 0; i < quoted.size(); ++i) {
            if (i > 0)
                condition += QStringLiteral(" AND ");
            condition += quoted[i] + QStringLiteral(" = :b%1_%2").arg(j).arg(i + 1);
        }
        blocks << QStringLiteral("SELECT * FROM (SELECT %1 AS quorvane_position, q.* FROM %2 q WHERE %3 LIMIT 1) b%1")
                      .arg(j).arg(tableSQL, condition);
    }
    return blocks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
}
