/*
 * Reads PostgreSQL's system catalogs to describe tables, fields, keys and procedures, and builds
 * the SQL text for cursors and read-only snapshots. A table name goes through the RelationOf
 * query, and the oid or quoted name found there drives what follows. Column types from the catalog
 * and from query results meet in MapType, so both follow one mapping. Parameter names live in
 * FDescriptions, which Descriptions fills on first need and StoredProcNames empties. Cursors need
 * an open transaction, such as the one BeginReadOnly starts, and BlockCount expects a reference
 * quoted as TableReference returns it.
 */
#include "connections/PostgresCatalog.h"

#include "connections/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Values are bound by position, so their order must follow the question marks in the SQL. A
// failure to prepare or to execute is raised here, which lets callers go straight to next().
QSqlQuery Run(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    // Must be set before the statement runs. A forward-only result is read once, front to back,
    // and with this driver its unread rows can be lost when another statement runs on the same
    // connection, so callers take what they need from one result before starting the next.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        RaiseDriverError(QString(), query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        RaiseDriverError(QString(), query.lastError());
    return query;
}

// The relation behind a table name as the table list shows it: a plain name
// is looked up on the search path, "schema.table" in that schema.
const char* const RelationOf = R"(
    SELECT c.oid, n.nspname, c.relname
    FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f')
      AND ((c.relname = ? AND n.nspname = ANY (pg_catalog.current_schemas(false)))
        OR (n.nspname || '.' || c.relname = ?))
    ORDER BY (n.nspname = ANY (pg_catalog.current_schemas(false))) DESC,
             pg_catalog.array_position(pg_catalog.current_schemas(false), n.nspname)
    LIMIT 1)";

} // namespace

// Keys are matched without regard to letter case, and a repeated key overwrites the earlier
// setting. DRIVER is skipped; a key not named here becomes a connection option under its original
// spelling, so connect_timeout with value 10 is passed on as connect_timeout=10.
void TPostgresCatalog::Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const
{
    QStringList options;
    for (const auto& [key, value] : params) {
        const QString k = key.toUpper();
        if (k == QStringLiteral("DATABASE NAME"))
            db.setDatabaseName(value);
        else if (k == QStringLiteral("SERVER NAME"))
            db.setHostName(value);
        else if (k == QStringLiteral("PORT")) {
            // Text that is not a number, an empty value, 0 and 70000 are all refused here, before
            // any connection is tried.
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw Exception(QStringLiteral("Alias '%1': PORT %2 is not a port number").arg(alias.Name, value));
            db.setPort(port);
        } else if (k == QStringLiteral("USER NAME"))
            db.setUserName(value);
        else if (k == QStringLiteral("PASSWORD"))
            db.setPassword(value);
        else if (k != QStringLiteral("DRIVER")) {
            // The driver joins its options with ";" and hands them to libpq
            // as key=value pairs; anything else would change their meaning.
            static const QRegularExpression plainKey(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            // A value such as "my app" is refused for its blank, and "a;b" because the driver
            // would split it into two options.
            if (!plainKey.match(key).hasMatch() || value.contains(QLatin1Char(';')) || value.contains(QLatin1Char(' ')))
                throw Exception(QStringLiteral("Alias '%1': the parameter %2=%3 cannot be passed to the PostgreSQL driver").arg(alias.Name, key, value));
            options << key + QLatin1Char('=') + value;
        }
    }
    // Set even when the list is empty, so options left from an earlier configuration of the same
    // connection do not survive.
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

// Repeatable read gives every statement of the run one snapshot, taken at
// its first statement; read only makes the server refuse any write.
void TPostgresCatalog::BeginReadOnly(QSqlDatabase& db) const
{
    // Sent as SQL because QSqlDatabase::transaction() takes neither an isolation level nor an
    // access mode.
    ExecCatalogStatement(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
}

// COMMIT ends a failed transaction too (as a rollback).
void TPostgresCatalog::EndReadOnly(QSqlDatabase& db) const noexcept
{
    // ROLLBACK is tried only when COMMIT reports failure, and its own result is dropped: the
    // method is noexcept and has no way to report it.
    if (!TryCatalogStatement(db, QStringLiteral("COMMIT")))
        TryCatalogStatement(db, QStringLiteral("ROLLBACK"));
}

// The cursor name goes in unquoted, so it must already be a valid identifier. Without WITH HOLD
// the server accepts the statement only inside a transaction, and the cursor ends with it. NO
// SCROLL rules out fetching backwards.
QString TPostgresCatalog::DeclareCursorSQL(const QString& cursor, const QString& select) const
{
    return QStringLiteral("DECLARE ") + cursor + QStringLiteral(" NO SCROLL CURSOR FOR ") + select;
}

// Returns at most the given number of rows, fewer at the end and none after it, so an empty result
// marks the end for a positive count. The count is filled in before the cursor name is appended:
// 500 and c1 give FETCH FORWARD 500 FROM c1.
QString TPostgresCatalog::FetchCursorSQL(const QString& cursor, int rows) const
{
    return QStringLiteral("FETCH FORWARD %1 FROM ").arg(rows) + cursor;
}

QString TPostgresCatalog::CloseCursorSQL(const QString& cursor) const
{
    return QStringLiteral("CLOSE ") + cursor;
}

// Visible tables come first under their plain name, the others as schema.table. With a search path
// of app, public and an orders table in both, the list shows "orders" for app's and
// "public.orders" for the other; RelationOf resolves both spellings the same way.
QStringList TPostgresCatalog::TableNames(QSqlDatabase& db) const
{
    QSqlQuery query = Run(db, QStringLiteral(R"(
        SELECT CASE WHEN visible THEN relname ELSE nspname || '.' || relname END AS shown
        FROM (SELECT n.nspname, c.relname,
                     n.nspname = ANY (pg_catalog.current_schemas(false))
                     AND pg_catalog.pg_table_is_visible(c.oid) AS visible
              FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
              WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f')
                AND n.nspname NOT IN ('pg_catalog', 'information_schema')
                AND n.nspname NOT LIKE 'pg\_toast%' AND n.nspname NOT LIKE 'pg\_temp\_%') t
        ORDER BY NOT visible, shown)"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The result is both quoted and schema-qualified, so statements built from it do not depend on the
// search path. The comparison is exact in letter case: "Orders" does not find a table named
// orders.
QString TPostgresCatalog::TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    // The name is bound twice, once to be compared as a plain name and once as schema.table.
    QSqlQuery query = Run(db, QString::fromLatin1(RelationOf), {table, table});
    if (!query.next())
        throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName));
    return QuoteIdentifier(db, query.value(1).toString()) + QLatin1Char('.') + QuoteIdentifier(db, query.value(2).toString());
}

QList<TFieldDef> TPostgresCatalog::FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QSqlQuery relation = Run(db, QString::fromLatin1(RelationOf), {table, table});
    if (!relation.next())
        throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName));
    // Taken out before the next statement runs on this connection, which may discard the first
    // result.
    const QVariant oid = relation.value(0);
    // A column counts as serial when it is an identity column or its default starts with a nextval
    // call. Positive attnum leaves out system columns such as ctid, and dropped columns keep a
    // catalog row that must be skipped.
    QSqlQuery query = Run(db, QStringLiteral(R"(
        SELECT a.attname, t.typname, a.atttypmod,
               (a.attidentity <> '' OR COALESCE(pg_catalog.pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%') AS serial
        FROM pg_catalog.pg_attribute a
        JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
        LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
        WHERE a.attrelid = ?::oid AND a.attnum > 0 AND NOT a.attisdropped
        ORDER BY a.attnum)"), {oid.toString()});
    QList<TFieldDef> defs;
    while (query.next()) {
        TFieldDef def = MapType(query.value(1).toString(), query.value(2).toInt(), query.value(3).toBool());
        // MapType leaves the name empty, so it is set afterwards.
        def.Name = query.value(0).toString();
        defs << def;
    }
    return defs;
}

// The serial flag matters for the three integer types only. For numeric the size is the number of
// decimals, the low 16 bits of the modifier less 4: numeric(10,2) has modifier 655366, less 4 is
// 655362, whose low bits give 2. A type name matching no branch, such as an array's, returns the
// definition as TFieldDef constructs it.
TFieldDef TPostgresCatalog::MapType(const QString& typeName, int typeModifier, bool serial)
{
    // The server stores a length plus 4: varchar(20) has modifier 24 and gives 20. No declared
    // length is -1 and gives 0; longer ones are capped to fit 16 bits.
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
        def = {QString(), ftFloat, 0};
    else if (typeName == QStringLiteral("money"))
        def = {QString(), ftCurrency, 0};
    else if (typeName == QStringLiteral("numeric"))
        def = {QString(), ftBCD, quint16(typeModifier >= 4 ? ((typeModifier - 4) & 0xFFFF) : 0)};
    else if (typeName == QStringLiteral("date"))
        def = {QString(), ftDate, 0};
    else if (typeName == QStringLiteral("time") || typeName == QStringLiteral("timetz"))
        def = {QString(), ftTime, 0};
    else if (typeName == QStringLiteral("timestamp") || typeName == QStringLiteral("timestamptz"))
        def = {QString(), ftDateTime, 0};
    else if (typeName == QStringLiteral("bytea"))
        def = {QString(), ftBlob, 0};
    return def;
}

// A result column carries no default or identity information here, so serial is false and integers
// keep their plain types, unlike in FieldDefs.
TFieldDef TPostgresCatalog::ResultField(const QSqlQuery& query, int column) const
{
    const QSqlField field = query.record().field(column);
    // The driver reports the column's type oid; the built-in oids are fixed.
    const int oid = field.typeID();
    // Undoes the subtraction in MapType: a reported length of 20 becomes 24 and comes out as 20
    // again, while a negative length stays "no modifier".
    const int modifier = field.length() >= 0 ? field.length() + 4 : -1;
    QString name;
    // The names must match the spellings MapType compares with. An oid not listed leaves the name
    // empty, which MapType treats as an unknown type.
    switch (oid) {
    case 16: name = QStringLiteral("bool"); break;
    case 17: name = QStringLiteral("bytea"); break;
    case 19: name = QStringLiteral("name"); break;
    case 20: name = QStringLiteral("int8"); break;
    case 21: name = QStringLiteral("int2"); break;
    case 23: name = QStringLiteral("int4"); break;
    case 25: name = QStringLiteral("text"); break;
    case 700: name = QStringLiteral("float4"); break;
    case 701: name = QStringLiteral("float8"); break;
    case 790: name = QStringLiteral("money"); break;
    case 1042: name = QStringLiteral("bpchar"); break;
    case 1043: name = QStringLiteral("varchar"); break;
    case 1082: name = QStringLiteral("date"); break;
    case 1083: name = QStringLiteral("time"); break;
    case 1114: name = QStringLiteral("timestamp"); break;
    case 1184: name = QStringLiteral("timestamptz"); break;
    case 1266: name = QStringLiteral("timetz"); break;
    case 1700: name = QStringLiteral("numeric"); break;
    default: break;
    }
    // For numeric the modifier packs two numbers, so a plain length cannot stand in for it: length
    // 10 would become 14 and MapType would read 10 decimals. Passing -1 gives 0, and the decimals
    // are then taken from the field's precision if it reports one.
    TFieldDef def = MapType(name, oid == 1700 ? -1 : modifier, false);
    if (oid == 1700 && field.precision() >= 0)
        def.Size = quint16(field.precision());
    def.Name = field.name();
    return def;
}

// Each name carries a number, even without overloads: add(integer) and add(text) become "add;1"
// and "add;2". The "C" collation compares bytes, which keeps the order independent of the
// database's locale. Aggregates and window functions are left out.
QStringList TPostgresCatalog::StoredProcNames(QSqlDatabase& db) const
{
    // Overloads are numbered in the order of their argument types, so the
    // same overload set numbers the same on two databases.
    QSqlQuery query = Run(db, QStringLiteral(R"(
        SELECT shown || ';' || ROW_NUMBER() OVER (PARTITION BY shown ORDER BY args COLLATE "C")
        FROM (SELECT CASE WHEN n.nspname = ANY (pg_catalog.current_schemas(true)) THEN p.proname
                          ELSE n.nspname || '.' || p.proname END AS shown,
                     pg_catalog.pg_get_function_identity_arguments(p.oid) AS args
              FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
              WHERE p.prokind IN ('f', 'p')
                AND n.nspname NOT LIKE 'pg\_toast%' AND n.nspname NOT LIKE 'pg\_temp\_%') t
        ORDER BY shown COLLATE "C", args COLLATE "C")"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    // A new listing may show procedures made or dropped since the last one.
    FDescriptions.reset();
    return names;
}

// Expects the name without the ";1" that the listing appends. No value means no such procedure,
// while an empty list means one without parameters or result.
std::optional<QStringList> TPostgresCatalog::ProcParamNames(QSqlDatabase& db, const QString& name) const
{
    // The first overload in list order describes a name; an exact match of
    // letter case wins over another.
    const TProcDescriptions& descriptions = Descriptions(db);
    // Keys are lower case, so procedures named Total and total share one group.
    const auto group = descriptions.constFind(name.toLower());
    if (group == descriptions.constEnd())
        return std::nullopt;
    for (const TProcDescription& description : *group)
        if (description.Shown == name)
            return description.ParamNames;
    // Reached when only the letter case differs. The group has at least one entry, because
    // Descriptions creates it by appending.
    return group->first().ParamNames;
}

// One query describes all procedures, so later lookups cost no round trip. Once filled, the cache
// answers without looking at db, so it must be reset before the object describes another database.
// The returned reference holds only until that reset.
const TPostgresCatalog::TProcDescriptions& TPostgresCatalog::Descriptions(QSqlDatabase& db) const
{
    if (FDescriptions)
        return *FDescriptions;
    // One row per procedure, overloads in the order the listing numbers
    // them. The names come as a JSON array, which keeps any character a name
    // may hold (a join over the arguments would make the planner guess a
    // thousandfold too many rows and compile the query for a long time).
    QSqlQuery query = Run(db, QStringLiteral(R"(
        SELECT CASE WHEN n.nspname = ANY (pg_catalog.current_schemas(true)) THEN p.proname
                    ELSE n.nspname || '.' || p.proname END AS shown,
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
        TProcDescription description{query.value(0).toString(), {}};
        const int argCount = query.value(2).toInt();
        // A procedure with no named arguments has a null here, which parses to an empty array; the
        // loop therefore runs on the argument count and not on the array.
        const QJsonArray argNames = QJsonDocument::fromJson(query.value(3).toString().toUtf8()).array();
        for (int i = 0; i < argCount; ++i) {
            // Unnamed arguments get their position, counted from 1: (integer, rate numeric) gives
            // "$1" and "rate".
            const QString argName = i < argNames.size() ? argNames[i].toString() : QString();
            description.ParamNames << (argName.isEmpty() ? QStringLiteral("$%1").arg(i + 1) : argName);
        }
        // Set for functions that return a value and have no OUT, INOUT or TABLE arguments, since
        // those already appear in the list. The extra name comes last: an unnamed add(integer,
        // integer) returning integer gives "$1", "$2", "Result".
        if (query.value(1).toBool())
            description.ParamNames << QStringLiteral("Result");
        descriptions[description.Shown.toLower()].append(description);
    }
    // Stored only after the rows are read, so a query that raises leaves the cache empty and the
    // next call tries again.
    FDescriptions = std::move(descriptions);
    return *FDescriptions;
}

// The primary key's fields in key order. A plain table without one is read
// by ctid, the physical address "(block,item)" of each row version, whose
// ranges the server scans a stretch of blocks at a time; views and the
// other relations have neither.
TRowKey TPostgresCatalog::BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QSqlQuery relation = Run(db, QString::fromLatin1(RelationOf), {table, table});
    if (!relation.next())
        throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName));
    const QString oid = relation.value(0).toString();
    // The left joins keep one row with a null field name when there is no primary key, so the
    // relation's kind is still known. Ordering by position in the index matters: a key declared
    // (b, a) must come back as b, a even if the table lists a first.
    QSqlQuery query = Run(db, QStringLiteral(R"(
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
    // Only ordinary tables, kind "r", fall back to ctid. A view or a partitioned table without a
    // primary key returns an empty key.
    if (key.Fields.isEmpty() && kind == QStringLiteral("r"))
        key = {{QStringLiteral("ctid")}, true};
    return key;
}

// The reference is parsed as an identifier, so a mixed-case name must arrive quoted or the server
// folds it to lower case. A table of 81920 bytes with 8192-byte blocks gives 10, numbered 0 to 9;
// an empty table gives 0. The count is as of this call, and the table may grow afterwards.
qint64 TPostgresCatalog::BlockCount(QSqlDatabase& db, const QString& reference) const
{
    QSqlQuery query = Run(db, QStringLiteral(
        "SELECT pg_catalog.pg_relation_size(?::pg_catalog.regclass)"
        " / pg_catalog.current_setting('block_size')::bigint"), {reference});
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Items in a block are numbered from 1, so item 0 sorts before every row of its block and makes a
// clean boundary: from "(0,0)" up to but not including "(10,0)" covers exactly blocks 0 to 9.
QString TPostgresCatalog::BlockAddress(qint64 block) const
{
    return QStringLiteral("(%1,0)").arg(block);
}
