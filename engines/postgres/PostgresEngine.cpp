// The PostgreSQL catalog. Over 500 lines because it is one driver's whole
// dialect: listings and field types from pg_catalog, overload numbering,
// cursor batches read as the server's text, paging, key ordering and blocks
// of lookups. The statements it runs through libpq live in
// PostgresStatements.
#include "engines/postgres/PostgresEngine.h"

#include "values/CollationKeys.h"

#include "base/Exception.h"
#include "engines/postgres/PostgresDialect.h"
#include "engine/ReceivedBytes.h"
#include "engines/postgres/PostgresStatements.h"
#include "engines/common/ShownNames.h"
#include "values/ClientSortKeys.h"
#include "values/CollationKeys.h"
#include "values/SqlText.h"

#include <QJsonArray>
#include <QSqlDriver>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QHash>
#include <libpq-fe.h>
#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

namespace {


// A relation of the schemas on the search path by its plain name, the
// first schema of the path that has one.
const char* const VisibleRelation = R"(
    SELECT c.oid, n.nspname, c.relname
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f')
      AND c.relname = ? AND n.nspname = ANY (pg_catalog.current_schemas(false))
    ORDER BY pg_catalog.array_position(pg_catalog.current_schemas(false), n.nspname)
    LIMIT 1)";

// The type of an attribute a (of type t) with its modifier, or under a
// domain (over domains) the type and modifier the domain stands on, whose
// values, order and equality the domain keeps: base.typname, base.typmod.
const char* const BaseTypeOfAttribute = R"(
    JOIN LATERAL (
        WITH RECURSIVE b(typname, typtype, typbasetype, typtypmod, typmod) AS (
            SELECT t.typname, t.typtype, t.typbasetype, t.typtypmod, a.atttypmod
            UNION ALL
            SELECT u.typname, u.typtype, u.typbasetype, u.typtypmod,
                   CASE WHEN b.typmod >= 0 THEN b.typmod ELSE b.typtypmod END
            FROM pg_catalog.pg_type u JOIN b ON u.oid = b.typbasetype WHERE b.typtype = 'd')
        SELECT b.typname, b.typmod FROM b WHERE b.typtype <> 'd') base ON true)";

// A relation of a named schema.
const char* const SchemaRelation = R"(
    SELECT c.oid, n.nspname, c.relname
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f')
      AND n.nspname = ? AND c.relname = ?)";

} // namespace

namespace {


struct TRelation
{
    QString Oid;
    QString Schema;
    QString Name;
};

// The relation behind a table name as the table list shows it: a plain name
// on the search path, schema.table in that schema (each part possibly in
// double quotes). A dotted name typed without quotes that names no table of
// a schema may still be a table of the search path whose name holds the dot.
TRelation FindRelation(QSqlDatabase& db, const QString& table, const QString& databaseName)
{
    const std::optional<TShownTableName> shown = ParseShownTableName(table);
    QSqlQuery query;
    const auto found = [&](const char* sql, const QList<QVariant>& values) {
        query = RunBoundQuery(db, QString::fromLatin1(sql), values);
        return query.next();
    };
    const bool ok = shown && !shown->Schema.isEmpty()
                        ? found(SchemaRelation, {shown->Schema, shown->Table})
                              || (!shown->Quoted && found(VisibleRelation, {table}))
                        : found(VisibleRelation, {shown ? shown->Table : table});
    if (!ok)
        throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                        TErrorKind::General, databaseName);
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
}

} // namespace

// A server that stopped, or a backend ended by another session, leaves the
// connection bad: whatever the statement's error said, the connection is gone.
TErrorKind TPostgresEngine::FailureKind(QSqlDatabase& db, TErrorKind raised) const
{
    if (raised != TErrorKind::Sql && raised != TErrorKind::General)
        return raised;
    PGconn* connection = PostgresHandle(db);
    return connection && PQstatus(connection) == CONNECTION_BAD ? TErrorKind::ConnectionLost : raised;
}

std::unique_ptr<TDriverStatement> TPostgresEngine::Stream(QSqlDatabase& db, const QString& text) const
{
    PGconn* connection = PostgresHandle(db);
    if (!connection || !db.isOpen())
        return nullptr;
    return MakePostgresStream(Statements(), connection, text, *this);
}

std::unique_ptr<TDriverStatement> TPostgresEngine::Cursor(QSqlDatabase& db, const QString& text) const
{
    PGconn* connection = PostgresHandle(db);
    if (!connection || !db.isOpen())
        return nullptr;
    return MakePostgresCursor(Statements(), connection, text, *this);
}

std::unique_ptr<TDriverStatement> TPostgresEngine::Prepare(QSqlDatabase& db, const QString& text) const
{
    PGconn* connection = PostgresHandle(db);
    if (!connection || !db.isOpen())
        return TEngine::Prepare(db, text);
    return MakePostgresStatement(Statements(), connection, text, *this);
}

void TPostgresEngine::Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const
{
    QStringList options;
    for (const auto& [key, value] : params) {
        const QString k = key.toUpper();
        if (k == QStringLiteral("DATABASE NAME"))
            db.setDatabaseName(value);
        else if (k == QStringLiteral("SERVER NAME"))
            db.setHostName(value);
        else if (ConfigureLogin(db, alias, k, value))
            continue;
        else if (k != QStringLiteral("DRIVER")) {
            // The driver joins its options with ";" and hands them to libpq
            // as key=value pairs; anything else would change their meaning.
            if (!IsPlainOptionKey(key) || value.contains(QLatin1Char(';')) || value.contains(QLatin1Char(' ')))
                throw Exception(alias.Source(key) + QStringLiteral(": the parameter %1=%2 cannot be passed to the PostgreSQL driver").arg(ShownValue(key), ShownValue(value)));
            options << key + QLatin1Char('=') + value;
        }
    }
    // Keepalives let a connection to a server that went away (its machine
    // off, the network cut) fail within minutes rather than wait forever;
    // libpq sends them over TCP only. The alias may tune or turn them off.
    auto given = [&params](const char* key) {
        for (const auto& param : params)
            if (param.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!given("keepalives"))
        options << QStringLiteral("keepalives=1");
    if (!given("keepalives_idle"))
        options << QStringLiteral("keepalives_idle=60");
    if (!given("keepalives_interval"))
        options << QStringLiteral("keepalives_interval=10");
    if (!given("keepalives_count"))
        options << QStringLiteral("keepalives_count=6");
    if (Timeout() > 0 && !given("connect_timeout"))
        options << QStringLiteral("connect_timeout=%1").arg(Timeout());
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

// The server ends a statement that runs past the bound, waits for a lock
// included, and says so with SQLSTATE 57014.
TPostgresEngine::TPostgresEngine()
    : TEngine(TEngineCapabilities{
                  // Read through cursors, a batch at a time, any number at
                  // once on one connection inside its read transaction.
                  .StreamsOrderedRows = true,
                  .StreamingBlocksConnection = true,
                  .BrowsesInPages = true,
                  .ServerCursor = true,
                  .OwnStream = true,
                  .OwnCursor = true,
                  .WatchesServer = true,
                  .NullsSortLast = true,
                  .LookupBlockSize = 1000,
                  // A table has at most 1600 columns, so a block lookup
                  // always fits.
                  .ResultColumnLimit = 1664,
              },
              std::make_unique<TPostgresDialect>())
{
}

void TPostgresEngine::ApplyTimeout(QSqlDatabase& db) const
{
    if (Timeout() > 0)
        ExecCatalogStatement(db, QStringLiteral("SET statement_timeout = %1").arg(qint64(Timeout()) * 1000));
}

void TPostgresEngine::Initialise(QSqlDatabase& db)
{
    if (PGconn* connection = PostgresHandle(db))
        KeepNoticesQuiet(connection);
}

std::function<void()> TPostgresEngine::Abandoner(QSqlDatabase& db) const
{
    PGconn* connection = PostgresHandle(db);
    if (!connection)
        return {};
    return [cancel = PostgresCanceller(connection), socket = PQsocket(connection)] {
        cancel();
        ShutSocket(socket);
    };
}

std::optional<qint64> TPostgresEngine::BytesReceived(QSqlDatabase& db) const
{
    PGconn* connection = PostgresHandle(db);
    return connection ? TcpBytesReceived(PQsocket(connection)) : std::nullopt;
}

bool TPostgresEngine::IsTimeout(const QSqlError& error, const QSqlQuery* /*query*/) const
{
    return IsCanceledState(error.nativeErrorCode().toLatin1());
}

// Repeatable read gives every statement of the run one snapshot, taken at
// its first statement; read only makes the server refuse any write.
void TPostgresEngine::BeginReadOnly(QSqlDatabase& db) const
{
    ExecCatalogStatement(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    // Money is written and read in the server's lc_monetary: under 'C'
    // its text is "$1,234.56" (digits, a point, commas between thousands)
    // whatever the database's own setting, which Quorvane reads as the
    // exact amount and a lookup's key as money again. LOCAL ends with the
    // snapshot, so the grid still shows money as the database writes it.
    ExecCatalogStatement(db, QStringLiteral("SET LOCAL lc_monetary TO 'C'"));
}

// COMMIT ends a failed transaction too (as a rollback).
void TPostgresEngine::EndReadOnly(QSqlDatabase& db) const noexcept
{
    if (!TryCatalogStatement(db, QStringLiteral("COMMIT")))
        TryCatalogStatement(db, QStringLiteral("ROLLBACK"));
}

bool TPostgresEngine::CursorUtf8Text(const QSqlQuery& batch, int column, QByteArray& bytes) const
{
    const QVariant handle = batch.result() ? batch.result()->handle() : QVariant();
    if (!handle.isValid() || batch.at() < 0
        || (qstrcmp(handle.typeName(), "PGresult*") != 0 && qstrcmp(handle.typeName(), "pg_result*") != 0))
        return false;
    const PGresult* result = *static_cast<PGresult* const*>(handle.constData());
    const int row = batch.at();
    if (!result || row >= PQntuples(result) || column < 0 || column >= PQnfields(result)
        || PQgetisnull(result, row, column) || !IsTextType(PQftype(result, column)))
        return false;
    bytes = QByteArray(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    return true;
}

QStringList TPostgresEngine::TableNames(QSqlDatabase& db) const
{
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT nspname, relname, visible
        FROM (SELECT n.nspname, c.relname,
                     n.nspname = ANY (pg_catalog.current_schemas(false))
                     AND pg_catalog.pg_table_is_visible(c.oid) AS visible
              FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
              WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f')
                AND n.nspname NOT IN ('pg_catalog', 'information_schema')
                AND n.nspname NOT LIKE 'pg\_toast%' AND n.nspname NOT LIKE 'pg\_temp\_%') t
        ORDER BY NOT visible, CASE WHEN visible THEN relname ELSE nspname || '.' || relname END)"));
    QStringList names;
    while (query.next())
        names << ShownTableName(query.value(2).toBool() ? QString() : query.value(0).toString(), query.value(1).toString());
    return names;
}

QString TPostgresEngine::TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    const TRelation relation = FindRelation(db, table, databaseName);
    return Dialect().Quote(relation.Schema) + QLatin1Char('.') + Dialect().Quote(relation.Name);
}

QList<TFieldDef> TPostgresEngine::FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    const QVariant oid = FindRelation(db, table, databaseName).Oid;
    // A domain's field is a field of the type it stands on.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT a.attname, base.typname, base.typmod,
               (a.attidentity <> '' OR COALESCE(pg_catalog.pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%') AS serial
        FROM pg_catalog.pg_attribute a
        JOIN pg_catalog.pg_type t ON t.oid = a.atttypid)") + QLatin1String(BaseTypeOfAttribute) + QStringLiteral(R"(
        LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
        WHERE a.attrelid = ?::oid AND a.attnum > 0 AND NOT a.attisdropped
        ORDER BY a.attnum)"), {oid.toString()});
    QList<TFieldDef> defs;
    while (query.next()) {
        TFieldDef def = MapType(query.value(1).toString(), query.value(2).toInt(), query.value(3).toBool());
        def.Name = query.value(0).toString();
        defs << def;
    }
    return defs;
}

TFieldDef TPostgresEngine::MapType(const QString& typeName, int typeModifier, bool serial)
{
    const quint16 length = typeModifier >= 4 ? quint16(qMin(typeModifier - 4, 65535)) : 0;
    TFieldDef def;
    if (typeName == QStringLiteral("varchar"))
        def = {QString(), ftString, length};
    else if (typeName == QStringLiteral("bpchar"))
        def = {QString(), ftFixedChar, length};
    else if (typeName == QStringLiteral("text") || typeName == QStringLiteral("name"))
        def = {QString(), typeName == QStringLiteral("name") ? ftString : ftMemo, quint16(typeName == QStringLiteral("name") ? 63 : 0)};
    else if (typeName == QStringLiteral("int2"))
        def = {QString(), serial ? ftAutoInc : ftSmallint, 0};
    else if (typeName == QStringLiteral("int4"))
        def = {QString(), serial ? ftAutoInc : ftInteger, 0};
    else if (typeName == QStringLiteral("int8"))
        def = {QString(), serial ? ftAutoInc : ftLargeint, 0};
    else if (typeName == QStringLiteral("bool"))
        def = {QString(), ftBoolean, 0};
    else if (typeName == QStringLiteral("float4") || typeName == QStringLiteral("float8"))
        def = {QString(), ftFloat, 0, typeName == QStringLiteral("float4")};
    else if (typeName == QStringLiteral("money"))
        def = {QString(), ftCurrency, 0};
    else if (typeName == QStringLiteral("numeric"))
        def = {QString(), ftBCD, quint16(typeModifier >= 4 ? ((typeModifier - 4) & 0xFFFF) : 0)};
    else if (typeName == QStringLiteral("date"))
        def = {QString(), ftDate, 0};
    else if (typeName == QStringLiteral("time") || typeName == QStringLiteral("timetz")
             || typeName == QStringLiteral("timestamp") || typeName == QStringLiteral("timestamptz")) {
        def = {QString(), typeName.startsWith(QStringLiteral("timestamp")) ? ftDateTime : ftTime, 0};
        // The modifier of time(n) and timestamp(n) is n itself; without one
        // the column keeps the microsecond. A value with more digits is
        // rounded to the column's.
        def.Fraction = qint8(typeModifier >= 0 && typeModifier <= 6 ? typeModifier : 6);
        def.RoundsFraction = true;
    }
    else if (typeName == QStringLiteral("bytea"))
        def = {QString(), ftBlob, 0};
    return def;
}

QString TPostgresEngine::TypeName(int oid)
{
    // The built-in oids are fixed.
    switch (oid) {
    case pgBool: return QStringLiteral("bool");
    case pgBytea: return QStringLiteral("bytea");
    case pgName: return QStringLiteral("name");
    case pgInt8: return QStringLiteral("int8");
    case pgInt2: return QStringLiteral("int2");
    case pgInt4: return QStringLiteral("int4");
    case pgText: return QStringLiteral("text");
    case pgFloat4: return QStringLiteral("float4");
    case pgFloat8: return QStringLiteral("float8");
    case pgMoney: return QStringLiteral("money");
    case pgBpchar: return QStringLiteral("bpchar");
    case pgVarchar: return QStringLiteral("varchar");
    case pgDate: return QStringLiteral("date");
    case pgTime: return QStringLiteral("time");
    case pgTimestamp: return QStringLiteral("timestamp");
    case pgTimestamptz: return QStringLiteral("timestamptz");
    case pgTimetz: return QStringLiteral("timetz");
    case pgNumeric: return QStringLiteral("numeric");
    default: return QString();
    }
}

TFieldDef TPostgresEngine::ResultField(const QSqlQuery& query, int column) const
{
    const QSqlField field = query.record().field(column);
    // The driver reports the column's type oid; the built-in oids are fixed.
    const int oid = field.typeID();
    const int modifier = field.length() >= 0 ? field.length() + 4 : -1;
    TFieldDef def = MapType(TypeName(oid), oid == pgNumeric ? -1 : modifier, false);
    if (oid == pgNumeric && field.precision() >= 0)
        def.Size = quint16(field.precision());
    // Qt's driver does not tell a date-time column's digits of a second;
    // its result, where it hands it over, does (the column's modifier).
    if (def.DataType == ftDateTime || def.DataType == ftTime) {
        const QVariant handle = query.result() ? query.result()->handle() : QVariant();
        const PGresult* result = handle.isValid() && (qstrcmp(handle.typeName(), "PGresult*") == 0
                                                      || qstrcmp(handle.typeName(), "pg_result*") == 0)
                                     ? *static_cast<PGresult* const*>(handle.constData())
                                     : nullptr;
        if (result && column < PQnfields(result))
            def.Fraction = MapType(TypeName(oid), PQfmod(result, column), false).Fraction;
        else
            def.Fraction = -1;
    }
    def.Name = field.name();
    return def;
}

QStringList TPostgresEngine::StoredProcNames(QSqlDatabase& db) const
{
    // Overloads are numbered in the order of their argument types, so the
    // same overload set numbers the same on two databases. A routine shows
    // as a table of the same schema would.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT nsp, proname, ROW_NUMBER() OVER (PARTITION BY nsp, proname ORDER BY args COLLATE "C")
        FROM (SELECT CASE WHEN n.nspname = ANY (pg_catalog.current_schemas(true)) THEN NULL
                          ELSE n.nspname END AS nsp,
                     p.proname,
                     pg_catalog.pg_get_function_identity_arguments(p.oid) AS args
              FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
              WHERE p.prokind IN ('f', 'p')
                AND n.nspname NOT LIKE 'pg\_toast%' AND n.nspname NOT LIKE 'pg\_temp\_%') t
        ORDER BY (COALESCE(nsp || '.', '') || proname) COLLATE "C", args COLLATE "C")"));
    QStringList names;
    while (query.next())
        names << ShownTableName(query.value(0).toString(), query.value(1).toString()) + QLatin1Char(';')
                     + query.value(2).toString();
    // A new listing may show procedures made or dropped since the last one.
    FDescriptions.reset();
    return names;
}

std::optional<QStringList> TPostgresEngine::ProcParamNames(QSqlDatabase& db, const QString& name) const
{
    // The first overload in list order describes a name; an exact match of
    // letter case wins over another.
    return ParamNamesByName(Descriptions(db), name, &TProcDescription::Shown);
}

const TPostgresEngine::TProcDescriptions& TPostgresEngine::Descriptions(QSqlDatabase& db) const
{
    if (FDescriptions)
        return *FDescriptions;
    // One row per procedure, overloads in the order the listing numbers
    // them. The names come as a JSON array, which keeps any character a name
    // may hold (a join over the arguments would make the planner guess a
    // thousandfold too many rows and compile the query for a long time).
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT CASE WHEN n.nspname = ANY (pg_catalog.current_schemas(true)) THEN NULL ELSE n.nspname END,
               p.proname,
               p.prokind = 'f' AND p.prorettype <> 'pg_catalog.void'::pg_catalog.regtype
                 AND NOT COALESCE('o' = ANY (p.proargmodes::text[]) OR 'b' = ANY (p.proargmodes::text[])
                                  OR 't' = ANY (p.proargmodes::text[]), false) AS has_result,
               COALESCE(pg_catalog.array_length(p.proallargtypes, 1), p.pronargs) AS arg_count,
               pg_catalog.array_to_json(p.proargnames)::text AS arg_names
        FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
        WHERE p.prokind IN ('f', 'p')
        ORDER BY pg_catalog.pg_get_function_identity_arguments(p.oid) COLLATE "C", p.oid)"));
    TProcDescriptions descriptions;
    while (query.next()) {
        TProcDescription description{ShownTableName(query.value(0).toString(), query.value(1).toString()), {}};
        const int argCount = query.value(3).toInt();
        const QJsonArray argNames = QJsonDocument::fromJson(query.value(4).toString().toUtf8()).array();
        for (int i = 0; i < argCount; ++i) {
            const QString argName = i < argNames.size() ? argNames[i].toString() : QString();
            description.ParamNames << (argName.isEmpty() ? QStringLiteral("$%1").arg(i + 1) : argName);
        }
        if (query.value(2).toBool())
            description.ParamNames << QStringLiteral("Result");
        descriptions[description.Shown.toLower()].append(description);
    }
    FDescriptions = std::move(descriptions);
    return *FDescriptions;
}

// The primary key's fields in key order. A plain table without one is read
// by ctid, the physical address "(block,item)" of each row version, whose
// ranges the server scans a stretch of blocks at a time; views and the
// other relations have neither.
TRowKey TPostgresEngine::BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    const QString oid = FindRelation(db, table, databaseName).Oid;
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT c.relkind, a.attname
        FROM pg_catalog.pg_class c
        LEFT JOIN pg_catalog.pg_index i ON i.indrelid = c.oid AND i.indisprimary
        LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY (i.indkey)
        WHERE c.oid = ?::oid
        ORDER BY pg_catalog.array_position(i.indkey::pg_catalog.int2[], a.attnum))"), {oid});
    TRowKey key;
    QString kind;
    while (query.next()) {
        kind = query.value(0).toString();
        if (!query.isNull(1))
            key.Fields << query.value(1).toString();
    }
    if (key.Fields.isEmpty() && kind == QStringLiteral("r"))
        key = {{QStringLiteral("ctid")}, true};
    return key;
}

QStringList TPostgresEngine::PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    const TRowKey key = BrowseKey(db, table, databaseName);
    return key.Address ? QStringList() : key.Fields;
}

qint64 TPostgresEngine::BlockCount(QSqlDatabase& db, const QString& reference) const
{
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT pg_catalog.pg_relation_size(?::pg_catalog.regclass)"
        " / pg_catalog.current_setting('block_size')::bigint"), {reference});
    return query.next() ? query.value(0).toLongLong() : 0;
}

namespace {

// The type name (without modifier) and whether the collation is
// deterministic, of each field of a relation by name.
struct TColumnFacts
{
    QString TypeName;
    // The type's own name, or a domain's base type (BaseTypeOfAttribute).
    QString BaseType;
    bool Deterministic = false;
    // The collation's provider ('i' for ICU), its locale and the version
    // of its rules the server runs.
    QString Provider;
    QString Locale;
    QString Version;
    QString Collation;
};

QHash<QString, TColumnFacts> ColumnFacts(QSqlDatabase& db, const QString& oid)
{
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(R"(
        SELECT a.attname, pg_catalog.format_type(a.atttypid, NULL), base.typname,
               COALESCE(c.collisdeterministic, true), c.collprovider,
               COALESCE(pg_catalog.to_jsonb(c)->>'colllocale', pg_catalog.to_jsonb(c)->>'colliculocale', c.collcollate),
               CASE WHEN c.collprovider = 'i' THEN pg_catalog.pg_collation_actual_version(c.oid) END, c.collname
        FROM pg_catalog.pg_attribute a
        JOIN pg_catalog.pg_type t ON t.oid = a.atttypid)") + QLatin1String(BaseTypeOfAttribute) + QStringLiteral(R"(
        LEFT JOIN pg_catalog.pg_collation c ON c.oid = a.attcollation
        WHERE a.attrelid = ?::oid AND a.attnum > 0 AND NOT a.attisdropped)"), {oid});
    QHash<QString, TColumnFacts> facts;
    while (query.next())
        facts.insert(query.value(0).toString(),
                     TColumnFacts{query.value(1).toString(), query.value(2).toString(), query.value(3).toBool(),
                                  query.value(4).toString(), query.value(5).toString(), query.value(6).toString(),
                                  query.value(7).toString()});
    return facts;
}

QString RelationOid(QSqlDatabase& db, const QString& table, const QString& databaseName)
{
    return FindRelation(db, table, databaseName).Oid;
}

// Keys of the types whose server order the client knows pair on the
// client by a sort key read beside them, in the server's own order of the
// key: the binary form of a date, a time or a timestamp is a signed
// integer, most significant byte first (infinities at its two ends, with
// time zone counted in UTC), turned into bytes in order on the client, as
// are the binary forms of a float, an interval and a time with time zone
// (values/ClientSortKeys says how each orders); a uuid's and a bytea's
// bytes compare as the server compares them; a numeric's text is made into
// bytes in its order on the client. The sort key names its type, so only
// keys of one type pair with each other: a real against a double precision
// compares at single precision, which only the lookups do.
void OrderByBinaryForm(const QString& baseType, TKeyOrdering& ordering)
{
    const QString& field = ordering.OrderTerm;
    struct TBinaryForm
    {
        QString Type;
        QString Send;
        std::shared_ptr<const TClientSortKeys> Keys;
    };
    static const TBinaryForm forms[] = {
        {QStringLiteral("date"), QStringLiteral("date_send"), SignedHexSortKeys()},
        {QStringLiteral("time"), QStringLiteral("time_send"), SignedHexSortKeys()},
        {QStringLiteral("timestamp"), QStringLiteral("timestamp_send"), SignedHexSortKeys()},
        {QStringLiteral("timestamptz"), QStringLiteral("timestamptz_send"), SignedHexSortKeys()},
        {QStringLiteral("timetz"), QStringLiteral("timetz_send"), TimeWithZoneSortKeys()},
        {QStringLiteral("interval"), QStringLiteral("interval_send"), IntervalSortKeys()},
        {QStringLiteral("float4"), QStringLiteral("float4send"), FloatSortKeys()},
        {QStringLiteral("float8"), QStringLiteral("float8send"), FloatSortKeys()},
        {QStringLiteral("uuid"), QStringLiteral("uuid_send"), nullptr},
    };
    const auto form = std::find_if(std::begin(forms), std::end(forms),
                                   [&](const TBinaryForm& f) { return f.Type == baseType; });
    if (form != std::end(forms)) {
        ordering.SortKey = QStringLiteral("pg_catalog.encode(pg_catalog.%1(%2), 'hex')").arg(form->Send, field);
        ordering.ClientKeys = form->Keys;
    } else if (baseType == QStringLiteral("bytea")) {
        ordering.SortKey = QStringLiteral("pg_catalog.encode(%1, 'hex')").arg(field);
    } else if (baseType == QStringLiteral("numeric")) {
        ordering.SortKey = QStringLiteral("%1::pg_catalog.text").arg(field);
        ordering.ClientKeys = DecimalSortKeys();
    } else {
        return;
    }
    ordering.Compare = TKeyCompare::Weights;
    ordering.Collation = QStringLiteral("PostgreSQL ") + baseType;
}

} // namespace

TKeyOrdering TPostgresEngine::KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                                           const QString& databaseName) const
{
    TKeyOrdering ordering = TEngine::KeyOrdering(db, table, field, databaseName);
    if (ordering.Compare != TKeyCompare::Database)
        return ordering;
    const QHash<QString, TColumnFacts> facts = ColumnFacts(db, RelationOid(db, table, databaseName));
    const auto found = facts.constFind(field);
    // Fixed-length text drops its trailing blanks before comparing, and so
    // sorts as its values read without them (KeyBinding reads them so).
    if (found != facts.constEnd() && found->Deterministic
        && (found->BaseType == QStringLiteral("varchar") || found->BaseType == QStringLiteral("text")
            || found->BaseType == QStringLiteral("bpchar"))) {
        ordering.Compare = TKeyCompare::Bytes;
        ordering.OrderTerm += QStringLiteral(" COLLATE \"C\"");
    }
    // Text under an ICU collation that holds other bytes equal: the client
    // pairs it by ICU's sort keys where its collator is the server's, the
    // rows read in the server's order under the column's collation.
    if (found != facts.constEnd() && !found->Deterministic && found->Provider == QStringLiteral("i")
        && !found->Version.isEmpty()
        && (found->BaseType == QStringLiteral("varchar") || found->BaseType == QStringLiteral("text"))) {
        auto keys = std::make_shared<const TCollationKeys>(found->Locale);
        if (keys->Valid() && keys->Version() == found->Version) {
            ordering.Compare = TKeyCompare::Weights;
            ordering.Collation = QStringLiteral("ICU %1 %2").arg(found->Locale, found->Version);
            ordering.ClientKeys = std::move(keys);
        }
    }
    if (found != facts.constEnd() && ordering.Compare == TKeyCompare::Database)
        OrderByBinaryForm(found->BaseType, ordering);
    return ordering;
}

QStringList TPostgresEngine::PrepareLookupBlock(QSqlDatabase& db, const QString& /*tableSQL*/, const QString& table,
                                                const QStringList& fields, const QString& databaseName) const
{
    const QHash<QString, TColumnFacts> facts = ColumnFacts(db, RelationOid(db, table, databaseName));
    QStringList types;
    for (const QString& field : fields) {
        // A field the table lacks is left for the server to reject, as a
        // lookup of its own would be.
        const auto found = facts.constFind(field);
        // "character" alone is char(1), which would cut a longer key short:
        // bpchar without a length keeps the key whole and still compares
        // as char does.
        types << (found == facts.constEnd() ? QString()
                  : found->BaseType == QStringLiteral("bpchar") ? QStringLiteral("bpchar")
                                                                 : found->TypeName);
    }
    return types;
}
