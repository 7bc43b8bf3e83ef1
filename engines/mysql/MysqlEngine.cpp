// The MySQL/MariaDB catalog: connecting, listings, field types from
// information_schema and from results, and routines. Its statements
// (MysqlStatement), schema reading (MysqlSchema) and key orders
// (MysqlKeyOrdering) live apart.
#include "engines/mysql/MysqlEngine.h"

#include "base/Exception.h"
#include "engines/mysql/MysqlDialect.h"
#include "engines/mysql/MysqlStatement.h"
#include "engines/mysql/MysqlStream.h"
#include "engine/ReceivedBytes.h"
#include "values/SqlText.h"

#include <QLocale>
#include <QMetaType>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace {

// Seconds the client waits for the server beyond the statement bound.
constexpr int ReadTimeoutMargin = 5;

quint16 SizeOf(qint64 value)
{
    return quint16(qBound(qint64(0), value, qint64(65535)));
}

} // namespace

std::unique_ptr<TDriverStatement> TMysqlEngine::Prepare(QSqlDatabase& db, const QString& text) const
{
    QString shape;
    for (auto block = FBlockShapes.cbegin(); block != FBlockShapes.cend() && shape.isEmpty(); ++block)
        if (text.startsWith(block.key()))
            shape = block.value();
    return MakeMysqlStatement(Statements(), db, text, *this, shape);
}

QStringList TMysqlEngine::PrepareLookupBlock(QSqlDatabase& /*db*/, const QString& tableSQL, const QString& /*table*/,
                                             const QStringList& /*fields*/, const QString& /*databaseName*/) const
{
    FBlockShapes.insert(TMysqlDialect::LookupBlockStart(tableSQL), TMysqlDialect::LookupBlockShape(tableSQL));
    return {};
}

QVariant TMysqlEngine::ToDriver(const TVariant& value, TFieldType type) const
{
    if (value.Kind() == TVariant::vkDecimal)
        return QVariant::fromValue(TExactNumber{QString::fromLatin1(value.DecimalValue())});
    return TEngine::ToDriver(value, type);
}

TMysqlEngine::TMysqlEngine()
    : TEngine(TEngineCapabilities{
                  .StreamsOrderedRows = true,
                  // A stream holds its connection until read to the end.
                  .StreamsTwoAtOnce = false,
                  .OwnStream = true,
                  .OwnCursor = true,
                  .WatchesServer = true,
                  .LookupBlockSize = 500,
              },
              std::make_unique<TMysqlDialect>())
{
}

// SERVER NAME is a host name or address, or the path of the server's unix
// socket; SOCKET names the socket as well. Any other key goes to the driver
// as a connect option.
void TMysqlEngine::Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const
{
    QStringList options;
    QString socket;
    for (const auto& [key, value] : params) {
        const QString k = key.toUpper();
        if (k == QStringLiteral("DATABASE NAME"))
            db.setDatabaseName(value.trimmed());
        else if (k == QStringLiteral("SERVER NAME")) {
            if (value.trimmed().startsWith(QLatin1Char('/')))
                socket = value.trimmed();
            else
                db.setHostName(value.trimmed());
        } else if (k == QStringLiteral("SOCKET") || k == QStringLiteral("UNIX_SOCKET"))
            socket = value.trimmed();
        else if (ConfigureLogin(db, alias, k, value))
            continue;
        else if (k != QStringLiteral("DRIVER")) {
            // The driver splits its options at ";" and each at its first
            // "="; anything else would change their meaning. An option
            // without a value is a flag (CLIENT_COMPRESS).
            if (!IsPlainOptionKey(key) || value.contains(QLatin1Char(';')))
                throw Exception(alias.Source(key) + QStringLiteral(": the parameter %1=%2 cannot be passed to the MySQL driver").arg(ShownValue(key), ShownValue(value)));
            options << (value.trimmed().isEmpty() ? k : k + QLatin1Char('=') + value.trimmed());
        }
    }
    // The bound on connecting, and on the client's every wait for the
    // server: a little longer than the server's own bound on a statement,
    // so that the server's word for it normally comes first, and a server
    // that stopped answering is still given up on. (Qt's driver offers no
    // option for TCP keepalives.)
    if (Timeout() > 0) {
        auto add = [&](const QString& key, int seconds) {
            for (const auto& param : params)
                if (param.first.compare(key, Qt::CaseInsensitive) == 0)
                    return;
            options << key + QLatin1Char('=') + QString::number(seconds);
        };
        add(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT"), Timeout());
        add(QStringLiteral("MYSQL_OPT_READ_TIMEOUT"), Timeout() + ReadTimeoutMargin);
        add(QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT"), Timeout() + ReadTimeoutMargin);
    }
    if (!socket.isEmpty()) {
        if (socket.contains(QLatin1Char(';')))
            throw Exception(QStringLiteral("Alias '%1': the socket path %2 cannot be passed to the MySQL driver").arg(alias.Name, socket));
        options << QStringLiteral("UNIX_SOCKET=") + socket;
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

void TMysqlEngine::Initialise(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT MAXLEN FROM information_schema.CHARACTER_SETS "
                                  "WHERE CHARACTER_SET_NAME = @@character_set_results"))
        && query.next() && query.value(0).toInt() > 0)
        FBytesPerChar = query.value(0).toInt();
}

std::function<void()> TMysqlEngine::Abandoner(QSqlDatabase& db) const
{
    // The client library has no cancel of its own without a second login;
    // with the socket shut the server ends the statement when it next
    // looks at its client.
    return [socket = MysqlSocket(db)] { ShutSocket(socket); };
}

std::optional<qint64> TMysqlEngine::BytesReceived(QSqlDatabase& db) const
{
    return TcpBytesReceived(MysqlSocket(db));
}

// MariaDB ends a statement past max_statement_time, MySQL a select past
// max_execution_time; a wait for a table's metadata lock (another
// session's LOCK TABLES, a running ALTER) ends at lock_wait_timeout.
void TMysqlEngine::ApplyTimeout(QSqlDatabase& db) const
{
    if (Timeout() <= 0)
        return;
    if (!TryCatalogStatement(db, QStringLiteral("SET SESSION max_statement_time = %1").arg(Timeout())))
        TryCatalogStatement(db, QStringLiteral("SET SESSION max_execution_time = %1").arg(qint64(Timeout()) * 1000));
    ExecCatalogStatement(db, QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(Timeout()));
}

bool TMysqlEngine::IsTimeout(const QSqlError& error, const QSqlQuery* /*query*/) const
{
    enum {
        LockWaitTimeout = 1205,      // ER_LOCK_WAIT_TIMEOUT
        StatementTimeout = 1969,     // ER_STATEMENT_TIMEOUT (MariaDB)
        QueryTimeout = 3024,         // ER_QUERY_TIMEOUT (MySQL)
        ServerLost = 2013            // CR_SERVER_LOST: the read timeout ran out
    };
    switch (error.nativeErrorCode().toInt()) {
    case LockWaitTimeout: case StatementTimeout: case QueryTimeout: case ServerLost: return true;
    default: return false;
    }
}

// The client's codes for a server that went away (stopped, or the session
// killed) say the connection is lost, whatever the text.
TErrorKind TMysqlEngine::ErrorKind(const QSqlError& error) const
{
    const int code = error.nativeErrorCode().toInt();
    return code == 2006 || code == 2013 ? TErrorKind::ConnectionLost : TErrorKind::Sql;
}

// A consistent snapshot taken at once, so every read of the run sees the
// database as it was when the run began; READ ONLY makes the server refuse
// any write.
void TMysqlEngine::BeginReadOnly(QSqlDatabase& db) const
{
    ExecCatalogStatement(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    ExecCatalogStatement(db, QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
}

void TMysqlEngine::EndReadOnly(QSqlDatabase& db) const noexcept
{
    if (!TryCatalogStatement(db, QStringLiteral("COMMIT")))
        TryCatalogStatement(db, QStringLiteral("ROLLBACK"));
}

QStringList TMysqlEngine::TableNames(QSqlDatabase& db) const
{
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
        "ORDER BY TABLE_NAME, BINARY TABLE_NAME"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The catalog matches table names without regard to case; a name spelt
// exactly as asked wins, since a server on a case-sensitive file system
// may hold both "Orders" and "orders".
QString TMysqlEngine::TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
        "ORDER BY BINARY TABLE_NAME"), {table});
    QString found;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (found.isEmpty() || name == table)
            found = name;
    }
    if (found.isEmpty())
        throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                        TErrorKind::General, databaseName);
    return Dialect().Quote(found);
}

QStringList TMysqlEngine::PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QString name = TableReference(db, table, databaseName);
    name = name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() "
        "AND BINARY TABLE_NAME = ? AND CONSTRAINT_NAME = 'PRIMARY' ORDER BY ORDINAL_POSITION"), {name});
    QStringList fields;
    while (query.next())
        fields << query.value(0).toString();
    return fields;
}

QList<TFieldDef> TMysqlEngine::FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QString name = TableReference(db, table, databaseName);
    name = name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_SCALE, EXTRA, "
        "DATETIME_PRECISION FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
        "ORDER BY ORDINAL_POSITION"), {name});
    QList<TFieldDef> defs;
    while (query.next()) {
        // The comparison above ignores case; the columns of a table spelt
        // otherwise are not this table's.
        if (query.value(0).toString() != name)
            continue;
        TFieldDef def = MapColumn(query.value(2).toString(), query.value(3).toString(), query.value(4).toLongLong(),
                                  query.value(5).toInt(), query.value(6).toString());
        def.Name = query.value(1).toString();
        if (def.DataType == ftDateTime || def.DataType == ftTime)
            KeepsFraction(def, query.value(7).isNull() ? 0 : query.value(7).toInt());
        defs << def;
    }
    return defs;
}

// DATETIME(n), TIMESTAMP(n) and TIME(n) keep n digits of a second (0
// without n); the server cuts a value with more, unless its SQL mode says
// TIME_ROUND_FRACTIONAL.
void TMysqlEngine::KeepsFraction(TFieldDef& def, int digits)
{
    def.Fraction = qint8(digits >= 0 && digits <= 6 ? digits : -1);
    def.RoundsFraction = false;
}

TFieldDef TMysqlEngine::MapColumn(const QString& dataType, const QString& columnType, qint64 length, int scale,
                                   const QString& extra)
{
    const QString type = dataType.trimmed().toLower();
    const QString full = columnType.trimmed().toLower();
    const bool isUnsigned = full.contains(QStringLiteral("unsigned"));
    const bool integral = type == QStringLiteral("tinyint") || type == QStringLiteral("smallint")
                          || type == QStringLiteral("mediumint") || type == QStringLiteral("int")
                          || type == QStringLiteral("integer") || type == QStringLiteral("bigint");
    if (integral && extra.contains(QStringLiteral("auto_increment"), Qt::CaseInsensitive))
        return {QString(), ftAutoInc, 0};
    // BOOLEAN is kept as tinyint(1).
    if (type == QStringLiteral("tinyint"))
        return {QString(), full.startsWith(QStringLiteral("tinyint(1)")) ? ftBoolean : ftSmallint, 0};
    if (type == QStringLiteral("smallint"))
        return {QString(), ftSmallint, 0};
    if (type == QStringLiteral("mediumint"))
        return {QString(), ftInteger, 0};
    // An unsigned int reaches beyond a 32-bit integer.
    if (type == QStringLiteral("int") || type == QStringLiteral("integer"))
        return {QString(), isUnsigned ? ftLargeint : ftInteger, 0};
    if (type == QStringLiteral("bigint"))
        return {QString(), ftLargeint, 0};
    if (type == QStringLiteral("decimal") || type == QStringLiteral("numeric") || type == QStringLiteral("fixed"))
        return {QString(), ftBCD, SizeOf(scale)};
    if (type == QStringLiteral("float") || type == QStringLiteral("double") || type == QStringLiteral("real")
        || type == QStringLiteral("double precision"))
        return {QString(), ftFloat, 0, type == QStringLiteral("float")};
    if (type == QStringLiteral("date"))
        return {QString(), ftDate, 0};
    if (type == QStringLiteral("time"))
        return {QString(), ftTime, 0};
    if (type == QStringLiteral("datetime") || type == QStringLiteral("timestamp"))
        return {QString(), ftDateTime, 0};
    if (type == QStringLiteral("char"))
        return {QString(), ftFixedChar, SizeOf(length)};
    if (type == QStringLiteral("varchar") || type == QStringLiteral("enum") || type == QStringLiteral("set"))
        return {QString(), ftString, SizeOf(length)};
    if (type == QStringLiteral("tinytext") || type == QStringLiteral("text") || type == QStringLiteral("mediumtext")
        || type == QStringLiteral("longtext") || type == QStringLiteral("json"))
        return {QString(), ftMemo, 0};
    if (type == QStringLiteral("binary"))
        return {QString(), ftBytes, SizeOf(length)};
    if (type == QStringLiteral("varbinary"))
        return {QString(), ftVarBytes, SizeOf(length)};
    if (type == QStringLiteral("tinyblob") || type == QStringLiteral("blob") || type == QStringLiteral("mediumblob")
        || type == QStringLiteral("longblob"))
        return {QString(), ftBlob, 0};
    return {QString(), ftUnknown, 0};
}

// The driver reports the column's type number, its display length (in
// bytes for text), its scale and whether the server numbers it; binary
// columns come as byte arrays, unsigned ints as unsigned numbers.
TFieldDef TMysqlEngine::ResultField(const QSqlQuery& query, int column) const
{
    const QSqlField field = query.record().field(column);
    TMysqlColumn described;
    described.Name = field.name();
    described.Table = field.tableName();
    described.Type = field.typeID();
    described.Length = qMax<qint64>(field.length(), 0);
    described.Decimals = field.precision();
    described.Binary = field.metaType().id() == QMetaType::QByteArray;
    described.Unsigned = field.metaType().id() == QMetaType::UInt;
    described.AutoValue = field.isAutoValue();
    return ColumnField(query.driver(), described);
}

TFieldDef TMysqlEngine::ColumnField(const QSqlDriver* driver, const TMysqlColumn& column) const
{
    const qint64 length = column.Length;
    const bool binary = column.Binary;
    // The driver takes text of a binary collation (utf8mb4_bin) for bytes;
    // a column of a table says what it is.
    if (binary && !column.Table.isEmpty()) {
        switch (column.Type) {
        case mtString: case mtVarchar: case mtVarString: case mtTinyBlob: case mtMediumBlob: case mtLongBlob:
        case mtBlob: {
            TFieldDef def = ColumnType(driver, column.Table, column.Name);
            if (def.DataType != ftUnknown) {
                def.Name = column.Name;
                return def;
            }
            break;
        }
        default:
            break;
        }
    }
    const quint16 chars = SizeOf(binary ? length : length / qMax(FBytesPerChar, 1));
    TFieldDef def{column.Name, ftUnknown, 0};
    switch (column.Type) {
    case mtTiny: def.DataType = length == 1 ? ftBoolean : ftSmallint; break;
    case mtShort: def.DataType = ftSmallint; break;
    case mtInt24: def.DataType = ftInteger; break;
    case mtLong: def.DataType = column.Unsigned ? ftLargeint : ftInteger; break;
    case mtLongLong: def.DataType = ftLargeint; break;
    case mtDecimal: case mtNewDecimal:
        def = {column.Name, ftBCD, SizeOf(qMax(column.Decimals, 0))};
        break;
    case mtFloat: case mtDouble:
        def.DataType = ftFloat;
        def.Single = column.Type == mtFloat;
        break;
    case mtDate: case mtNewDate: def.DataType = ftDate; break;
    case mtTime: case mtTime2: def.DataType = ftTime; break;
    case mtDateTime: case mtDateTime2: case mtTimestamp: case mtTimestamp2: def.DataType = ftDateTime; break;
    case mtString: def = {column.Name, binary ? ftBytes : ftFixedChar, chars}; break;
    case mtVarchar: case mtVarString: def = {column.Name, binary ? ftVarBytes : ftString, chars}; break;
    case mtEnum: case mtSet: def = {column.Name, ftString, chars}; break;
    case mtTinyBlob: case mtMediumBlob: case mtLongBlob: case mtBlob: case mtJson:
        def.DataType = binary ? ftBlob : ftMemo;
        break;
    default: break;
    }
    if (def.DataType == ftDateTime || def.DataType == ftTime)
        KeepsFraction(def, column.Decimals);
    if (column.AutoValue && (def.DataType == ftSmallint || def.DataType == ftInteger || def.DataType == ftLargeint))
        def = {column.Name, ftAutoInc, 0};
    return def;
}

TFieldDef TMysqlEngine::ColumnType(const QSqlDriver* driver, const QString& table, const QString& column) const
{
    const QString key = table + QLatin1Char('\n') + column;
    if (const auto known = FColumnTypes.constFind(key); known != FColumnTypes.constEnd())
        return *known;
    // On the query's own connection, whose result is read whole already.
    QSqlQuery lookup(driver->createResult());
    TFieldDef def;
    if (lookup.prepare(QStringLiteral(
            "SELECT DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_SCALE, EXTRA "
            "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND BINARY TABLE_NAME = ? "
            "AND COLUMN_NAME = ?"))) {
        lookup.addBindValue(table);
        lookup.addBindValue(column);
        const TServerWait wait(Watch());
        if (lookup.exec() && lookup.next())
            def = MapColumn(lookup.value(0).toString(), lookup.value(1).toString(), lookup.value(2).toLongLong(),
                            lookup.value(3).toInt(), lookup.value(4).toString());
    }
    FColumnTypes.insert(key, def);
    return def;
}

QStringList TMysqlEngine::StoredProcNames(QSqlDatabase& db) const
{
    // A function and a procedure may share a name; they are numbered
    // functions first, as their descriptions are kept.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT ROUTINE_NAME FROM information_schema.ROUTINES "
        "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE IN ('FUNCTION', 'PROCEDURE') "
        "ORDER BY ROUTINE_NAME, ROUTINE_TYPE"));
    QStringList names;
    QHash<QString, int> numbers;
    while (query.next()) {
        const QString name = query.value(0).toString();
        names << name + QLatin1Char(';') + QString::number(++numbers[name.toLower()]);
    }
    // A new listing may show routines made or dropped since the last one.
    FRoutines.reset();
    return names;
}

std::optional<QStringList> TMysqlEngine::ProcParamNames(QSqlDatabase& db, const QString& name) const
{
    return ParamNamesByName(Routines(db), name, &TRoutine::Name);
}

const TMysqlEngine::TRoutines& TMysqlEngine::Routines(QSqlDatabase& db) const
{
    if (FRoutines)
        return *FRoutines;
    // A function's result is the parameter at position 0, without a name.
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT r.ROUTINE_NAME, r.ROUTINE_TYPE, p.ORDINAL_POSITION, p.PARAMETER_NAME "
        "FROM information_schema.ROUTINES r LEFT JOIN information_schema.PARAMETERS p "
        "  ON p.SPECIFIC_SCHEMA = r.ROUTINE_SCHEMA AND p.SPECIFIC_NAME = r.SPECIFIC_NAME "
        "  AND p.ROUTINE_TYPE = r.ROUTINE_TYPE "
        "WHERE r.ROUTINE_SCHEMA = DATABASE() AND r.ROUTINE_TYPE IN ('FUNCTION', 'PROCEDURE') "
        "ORDER BY r.ROUTINE_NAME, r.ROUTINE_TYPE, p.ORDINAL_POSITION"));
    TRoutines routines;
    QString lastKey;
    while (query.next()) {
        const QString routineName = query.value(0).toString();
        const QString key = routineName.toLower() + QLatin1Char('\n') + query.value(1).toString();
        QList<TRoutine>& group = routines[routineName.toLower()];
        if (key != lastKey) {
            group.append(TRoutine{routineName, {}});
            lastKey = key;
        }
        if (query.isNull(2))
            continue;  // a routine without parameters
        group.last().ParamNames << (query.value(2).toInt() == 0 ? QStringLiteral("Result") : query.value(3).toString());
    }
    FRoutines = std::move(routines);
    return *FRoutines;
}

std::unique_ptr<TDriverStatement> TMysqlEngine::Stream(QSqlDatabase& db, const QString& text) const
{
    return MakeMysqlStream(Statements(), db, text, *this, TMysqlReading::Streamed);
}

std::unique_ptr<TDriverStatement> TMysqlEngine::Cursor(QSqlDatabase& db, const QString& text) const
{
    return MakeMysqlStream(Statements(), db, text, *this, TMysqlReading::Cursor);
}
