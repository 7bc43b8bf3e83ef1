#include "engine/Engine.h"

#include "base/Exception.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Which catalog answers for each open connection's driver. Errors reach the
// layer as Qt's errors of a query or a connection, which know their driver
// but not the database or its bound.
QMutex AttachedLock;
QHash<const QSqlDriver*, const TEngine*>& Attached()
{
    static QHash<const QSqlDriver*, const TEngine*> attached;
    return attached;
}

} // namespace

TEngine::TEngine(const TEngineCapabilities& capabilities, std::unique_ptr<TDialect> dialect)
    : FCapabilities(capabilities), FDialect(std::move(dialect))
{
}

TEngine::~TEngine()
{
    const QMutexLocker lock(&AttachedLock);
    Attached().removeIf([this](const auto& entry) { return entry.value() == this; });
}

void TEngine::Attach(const QSqlDatabase& db)
{
    if (!db.driver())
        return;
    const QMutexLocker lock(&AttachedLock);
    Attached().insert(db.driver(), this);
}

const TEngine* AttachedCatalog(const QSqlDriver* driver)
{
    const QMutexLocker lock(&AttachedLock);
    return Attached().value(driver, nullptr);
}

TServerWatch* WatchOf(const QSqlDatabase& db)
{
    const TEngine* catalog = AttachedCatalog(db.driver());
    return catalog ? catalog->Watch() : nullptr;
}

void TEngine::RaiseTimedOut(const QString& detail) const
{
    QString message = DatabasePlace(FDatabaseName, FFileName) + QStringLiteral(" timed out after %1 s").arg(FTimeout);
    if (!detail.trimmed().isEmpty())
        message += QStringLiteral(": ") + detail.trimmed();
    throw Exception(message, TErrorKind::TimedOut, FDatabaseName);
}

// How long past the bound a wait goes on before it is given up: the
// server's own word on a statement it ended comes first.
constexpr qint64 AnswerGraceMs = 250;

void TEngine::StartWatch()
{
    FWatch.reset();
    if (FCapabilities.WatchesServer && FTimeout > 0)
        FWatch = std::make_unique<TServerWatch>(qint64(FTimeout) * 1000 + AnswerGraceMs);
}

void TEngine::RaiseIfAbandoned() const
{
    if (Abandoned())
        RaiseTimedOut(FWatch->NoAnswer());
}

void TEngine::RaiseStatementError(const QString& context, const QSqlError& error, const QSqlQuery* query,
                                   TErrorKind kind) const
{
    RaiseIfAbandoned();
    if (FTimeout > 0 && IsTimeout(error, query))
        RaiseTimedOut(error.databaseText().trimmed().isEmpty() ? error.text() : error.databaseText());
    RaiseDriverError(context, error, kind == TErrorKind::Sql ? ErrorKind(error) : kind);
}

void RaiseDriverError(const QString& context, const QSqlQuery& query, TErrorKind kind)
{
    if (const TEngine* catalog = AttachedCatalog(query.driver()))
        catalog->RaiseStatementError(context, query.lastError(), &query, kind);
    RaiseDriverError(context, query.lastError(), kind);
}

void RaiseDriverError(const QString& context, const QSqlDatabase& db, TErrorKind kind)
{
    const QSqlError error = db.driver() ? db.driver()->lastError() : db.lastError();
    if (const TEngine* catalog = AttachedCatalog(db.driver()))
        catalog->RaiseStatementError(context, error, nullptr, kind);
    RaiseDriverError(context, error, kind);
}

// What Qt's driver finds; the table is looked up first, so that a missing
// one is told as such rather than as a table without a key.
QStringList TEngine::PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    TableReference(db, table, databaseName);
    const QSqlIndex index = db.primaryIndex(table);
    QStringList fields;
    for (int i = 0; i < index.count(); ++i)
        fields << index.fieldName(i);
    return fields;
}

TSchemaReading TEngine::ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                   const QString& databaseName) const
{
    TSchemaReading reading;
    for (const QString& table : tables) {
        const QStringList fields = PrimaryKeyFields(db, table, databaseName);
        if (fields.isEmpty())
            continue;
        TSchemaObject key;
        key.Kind = TSchemaKind::PrimaryKey;
        key.Table = table;
        key.NamedByEngine = true;
        key.Attributes << TSchemaAttribute{SchemaLabel::Fields, fields.join(QStringLiteral(", ")),
                                           TAttributeRole::Identity};
        reading.Objects << key;
    }
    reading.Unknown << QStringLiteral("columns' nullability and defaults") << QStringLiteral("unique constraints")
                    << QStringLiteral("foreign keys") << QStringLiteral("check constraints")
                    << QStringLiteral("indexes") << QStringLiteral("triggers");
    if (wholeDatabase)
        reading.Unknown << QStringLiteral("views") << QStringLiteral("sequences");
    return reading;
}

namespace {

// A statement through Qt's driver: what every driver can do.
class TQtStatement final : public TRegisteredStatement
{
public:
    TQtStatement(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db, const QString& text,
                 const TEngine& catalog)
        : TRegisteredStatement(std::move(registry)), FQuery(db), FCatalog(catalog)
    {
        // Reading row by row keeps memory flat, but where that holds the
        // connection the result is fetched whole, so other statements can
        // run while one is walked.
        FQuery.setForwardOnly(!catalog.Capabilities().StreamingBlocksConnection);
        // Decimals as the source writes them, to their last digit.
        FQuery.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!FQuery.prepare(text))
            RaiseDriverError(QString(), FQuery);
        catalog.PreparedQuery(FQuery);
        Register();
    }

    // Qt's result would run on a driver that has closed.
    void ReleaseDriver() override { FQuery.finish(); }

    void Execute(const QList<QVariant>& values) override
    {
        CheckOpen();
        for (int i = 0; i < values.size(); ++i)
            FQuery.bindValue(i, values[i]);
        const TServerWait wait(FCatalog.Watch());
        if (!FQuery.exec())
            RaiseDriverError(QString(), FQuery);
    }
    bool Next() override
    {
        const TServerWait wait(FCatalog.Watch());
        if (FQuery.next())
            return true;
        // Qt's next() says false for a read that broke off as for the end of
        // the rows; only the error tells them apart.
        if (FQuery.lastError().isValid())
            RaiseDriverError(QString(), FQuery);
        return false;
    }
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
    const TEngine& FCatalog;
};

} // namespace

std::unique_ptr<TDriverStatement> TEngine::Prepare(QSqlDatabase& db, const QString& text) const
{
    return std::make_unique<TQtStatement>(Statements(), db, text, *this);
}

void TEngine::BeginReadOnly(QSqlDatabase& db) const
{
    const TServerWait wait(Watch());
    if (db.driver()->hasFeature(QSqlDriver::Transactions) && !db.transaction())
        RaiseDriverError(QString(), db);
}

void TEngine::EndReadOnly(QSqlDatabase& db) const noexcept
{
    const TServerWait wait(Watch());
    if (db.driver()->hasFeature(QSqlDriver::Transactions) && !db.commit())
        db.rollback();
}

namespace {

// Qt's driver closes a connection it finds lost; a statement on it would
// only have Qt complain on standard error.
void RaiseIfClosed(const QSqlDatabase& db)
{
    if (!db.isOpen())
        RaiseDriverError(QString(), db, TErrorKind::ConnectionLost);
}

} // namespace

void ExecCatalogStatement(QSqlDatabase& db, const QString& statement)
{
    RaiseIfClosed(db);
    QSqlQuery query(db);
    const TServerWait wait(WatchOf(db));
    if (!query.exec(statement))
        RaiseDriverError(QString(), query);
}

QSqlQuery RunBoundQuery(QSqlDatabase& db, const QString& sql, const QList<QVariant>& values, bool forwardOnly)
{
    RaiseIfClosed(db);
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql))
        RaiseDriverError(QString(), query);
    if (const TEngine* catalog = AttachedCatalog(query.driver()))
        catalog->PreparedQuery(query);
    for (const QVariant& value : values)
        query.addBindValue(value);
    const TServerWait wait(WatchOf(db));
    if (!query.exec())
        RaiseDriverError(QString(), query);
    return query;
}

bool TryCatalogStatement(QSqlDatabase& db, const QString& statement) noexcept
{
    try {
        // As RaiseIfClosed, quietly.
        if (!db.isOpen())
            return false;
        QSqlQuery query(db);
        const TServerWait wait(WatchOf(db));
        return query.exec(statement);
    } catch (...) {
        return false;
    }
}

// Every value goes in full: integers in 64 bits, exact decimals as their
// digits and dates and times as ISO-8601 text at the microsecond with their
// offset, which a server reads by the type of the column it meets (so a
// key of a type the layer does not know, sent as its text, is read as that
// type too) and which spares both the client's and the server's time zone
// rules.
QVariant TEngine::ToDriver(const TVariant& value, TFieldType type) const
{
    switch (value.Kind()) {
    case TVariant::vkNull: return QVariant();
    case TVariant::vkInteger: return QVariant(qlonglong(value.IntegerValue()));
    case TVariant::vkFloat: return QVariant(value.FloatValue());
    case TVariant::vkCurrency: return QVariant(value.CurrencyValue().ToDouble());
    case TVariant::vkDecimal: {
        QByteArray normal;
        return QVariant(QString::fromLatin1(NormalDecimal(value.DecimalValue(), normal) ? normal : value.DecimalValue()));
    }
    case TVariant::vkText: return QVariant(QString::fromUtf8(value.TextValue()));
    case TVariant::vkBytes: return QVariant(value.TextValue());
    case TVariant::vkBoolean: return QVariant(value.BooleanValue());
    case TVariant::vkDateTime: return Dialect().DateTimeText(value.TimeStampValue(), type);
    }
    return QVariant();
}

void RaiseDriverError(const QString& context, const QSqlError& error, TErrorKind kind, const QString& databaseName)
{
    // The engine's own words where there are some; Qt's ("Unable to fetch
    // row") only say which of its calls failed.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("unknown driver error");
    throw Exception(context.isEmpty() ? text : context + QStringLiteral(": ") + text, kind, databaseName);
}

bool TEngine::ConfigureLogin(QSqlDatabase& db, const TAlias& alias, const QString& key, const QString& value)
{
    if (key == QStringLiteral("PORT")) {
        int port = 0;
        if (!ParsePort(value, port))
            throw Exception(alias.Source(key) + QStringLiteral(": PORT %1 is not a port number").arg(ShownValue(value)));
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

bool TEngine::IsPlainOptionKey(const QString& key)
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
TKeyOrdering TEngine::KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                                   const QString& databaseName) const
{
    TKeyOrdering ordering;
    ordering.OrderTerm = Dialect().Quote(field);
    for (const TFieldDef& def : FieldDefs(db, table, databaseName))
        if (def.Name == field) {
            if (IsIntegerType(def.DataType))
                ordering.Compare = TKeyCompare::Integer;
            break;
        }
    return ordering;
}
