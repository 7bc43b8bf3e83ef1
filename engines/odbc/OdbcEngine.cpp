#include "engines/odbc/OdbcEngine.h"

#include "base/Exception.h"
#include "engines/common/ShownNames.h"
#include "engines/odbc/OdbcDialect.h"
#include "engines/odbc/OdbcStatement.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sql.h>
#include <sqlext.h>

namespace {

// The pattern of every procedure name.
const TArg AllNames(QStringLiteral("%"));

bool Supports(QSqlDatabase& db, SQLUSMALLINT function)
{
    SQLUSMALLINT supported = SQL_FALSE;
    return SQL_SUCCEEDED(SQLGetFunctions(ConnectionHandle(db), function, &supported)) && supported == SQL_TRUE;
}

// The part of a procedure name before the version number some data
// sources add ("name;1").
QString WithoutNumber(const QString& name)
{
    const qsizetype semicolon = name.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? name : name.left(semicolon);
}

} // namespace

// "ODBC DSN" names the data source; USER NAME and PASSWORD log in to it.
// Keys naming a connection attribute (SQL_ATTR_LOGIN_TIMEOUT) go to the
// driver as connect options; DATABASE NAME chooses the data source's
// catalog.
void TOdbcEngine::Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const
{
    QString dsn;
    QStringList options;
    static const QRegularExpression attributeKey(QStringLiteral("^SQL_ATTR_[A-Z0-9_]+$"));
    auto refuse = [&alias](const QString& key, const QString& value) {
        return Exception(alias.Source(key) + QStringLiteral(": the parameter %1=%2 cannot be passed to the ODBC driver").arg(ShownValue(key), ShownValue(value)));
    };
    for (const auto& [key, value] : params) {
        const QString k = key.toUpper();
        if (k == QStringLiteral("ODBC DSN"))
            dsn = value.trimmed();
        else if (k == QStringLiteral("USER NAME")) {
            // The driver manager reads the login as part of a connection
            // string, where ";" would start another attribute.
            if (value.contains(QLatin1Char(';')))
                throw refuse(key, value);
            db.setUserName(value);
        } else if (k == QStringLiteral("PASSWORD"))
            db.setPassword(value);
        else if (k == QStringLiteral("DATABASE NAME")) {
            if (value.contains(QLatin1Char(';')))
                throw refuse(key, value);
            if (!value.trimmed().isEmpty())
                options << QStringLiteral("SQL_ATTR_CURRENT_CATALOG=") + value.trimmed();
        } else if (k != QStringLiteral("DRIVER")) {
            if (!attributeKey.match(k).hasMatch() || value.contains(QLatin1Char(';')))
                throw refuse(key, value);
            options << k + QLatin1Char('=') + value.trimmed();
        }
    }
    if (dsn.isEmpty())
        throw Exception(QStringLiteral("Alias '%1' gives no ODBC DSN (the data source name)").arg(alias.Name));
    // The bound on logging in and on each request of the connection, where
    // the alias does not set them itself.
    if (Timeout() > 0)
        for (const QString& attribute : {QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT"), QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT")}) {
            bool given = false;
            for (const auto& param : params)
                given = given || param.first.compare(attribute, Qt::CaseInsensitive) == 0;
            if (!given)
                options << attribute + QLatin1Char('=') + QString::number(Timeout());
        }
    // The driver takes a name holding "=" or ";" for a connection string.
    static const QRegularExpression plainName(QStringLiteral("^[^;={}\\[\\]]+$"));
    if (!plainName.match(dsn).hasMatch())
        throw Exception(QStringLiteral("Alias '%1': the data source name %2 cannot be passed to the ODBC driver").arg(alias.Name, dsn));
    db.setDatabaseName(dsn);
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

// Statement attributes set on the connection are, for the drivers that
// keep the older ODBC behaviour, the default of every statement made
// after; for the others, each statement gets its own (PreparedQuery).
void TOdbcEngine::ApplyTimeout(QSqlDatabase& db) const
{
    if (Timeout() > 0)
        SQLSetConnectAttrW(ConnectionHandle(db), SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(Timeout())), 0);
}

// Qt's driver offers no option for a statement's bound, so each statement
// it prepares gets the bound on its handle, before it runs.
void TOdbcEngine::PreparedQuery(QSqlQuery& query) const
{
    if (const SQLHSTMT handle = StatementHandle(query))
        BoundStatement(handle, Timeout());
}

bool TOdbcEngine::IsTimeout(const QSqlError& /*error*/, const QSqlQuery* query) const
{
    const SQLHSTMT handle = query ? StatementHandle(*query) : SQL_NULL_HSTMT;
    return handle && TimedOutState(SQL_HANDLE_STMT, handle);
}

TOdbcEngine::TOdbcEngine(TDialectFinder findDialect)
    : TEngine(TEngineCapabilities{}, std::make_unique<TDialect>()), FFindDialect(std::move(findDialect))
{
}

// Names are quoted with the data source's own quote character, as the
// driver reports it; a source without one takes names as they stand.
void TOdbcEngine::Initialise(QSqlDatabase& db)
{
    const QString probe = db.driver()->escapeIdentifier(QStringLiteral("x"), QSqlDriver::FieldName);
    const bool quotes = probe.size() == 3 && probe[1] == QLatin1Char('x');
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0;
    QString dbms;
    if (SQL_SUCCEEDED(SQLGetInfoW(ConnectionHandle(db), SQL_DBMS_NAME, name, sizeof(name), &length)))
        dbms = QString::fromUtf16(reinterpret_cast<const char16_t*>(name)).toLower();
    SetDialect(std::make_unique<TOdbcDialect>(quotes ? QString(probe[0]) : QString(),
                                              quotes ? QString(probe[2]) : QString(), FFindDialect(dbms)));
}

// Without the server's own statements the run gets what ODBC offers every
// source: one transaction with auto-commit off, and the read-only access
// mode where the driver honours it. The isolation stays the source's
// default, since on some servers a stricter one locks the rows it reads.
void TOdbcEngine::BeginReadOnly(QSqlDatabase& db) const
{
    if (!db.driver()->hasFeature(QSqlDriver::Transactions))
        return;
    SQLSetConnectAttrW(ConnectionHandle(db), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    if (!db.transaction())
        RaiseDriverError(QString(), db);
}

void TOdbcEngine::EndReadOnly(QSqlDatabase& db) const noexcept
{
    try {
        if (!db.driver()->hasFeature(QSqlDriver::Transactions))
            return;
        if (!db.commit())
            db.rollback();
        SQLSetConnectAttrW(ConnectionHandle(db), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_WRITE), 0);
    } catch (const Exception&) {
        // Only the handle lookup raises: without a handle the read-only mode
        // was never set (BeginReadOnly needs the same handle), so there is
        // nothing to reset, and the transaction has ended above.
    }
}

QStringList TOdbcEngine::TableNames(QSqlDatabase& db) const
{
    QStringList names;
    QSet<QString> seen;
    for (const TTableName& table : ReadTables(db))
        if (!seen.contains(table.Shown)) {
            seen.insert(table.Shown);
            names << table.Shown;
        }
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

// The table behind a name as the list shows it (or its plain name); a name
// spelt exactly as asked wins over one that differs in letter case only.
TOdbcEngine::TTableName TOdbcEngine::Resolve(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    const QList<TTableName> tables = ReadTables(db);
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (const TTableName& candidate : tables)
            if (candidate.Shown.compare(table, sensitivity) == 0 || candidate.Name.compare(table, sensitivity) == 0)
                return candidate;
    throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                        TErrorKind::General, databaseName);
}

QString TOdbcEngine::TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    return Reference(Resolve(db, table, databaseName));
}

QString TOdbcEngine::Reference(const TTableName& name) const
{
    const QString quoted = Dialect().Quote(name.Name);
    return name.Schema.isEmpty() ? quoted : Dialect().Quote(name.Schema) + QLatin1Char('.') + quoted;
}

QList<TFieldDef> TOdbcEngine::FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    const TTableName name = Resolve(db, table, databaseName);
    QList<TFieldDef> defs;
    {
        TStatement statement(db);
        const TArg catalog(name.Catalog), schema(name.Schema), tableName(name.Name);
        statement.Check(SQLColumnsW(statement.Handle(), catalog.Data(), catalog.Length(), schema.Data(), schema.Length(),
                                    tableName.Data(), tableName.Length(), nullptr, 0));
        while (statement.Fetch()) {
            // Schema and table are patterns ("_" matches any character), so
            // columns of other tables may come along.
            const QString rowSchema = statement.Text(2);
            const QString rowTable = statement.Text(3);
            const QString column = statement.Text(4);
            const int sqlType = int(statement.Integer(5).value_or(SQL_UNKNOWN_TYPE));
            const qint64 size = statement.Integer(7).value_or(0);
            const int digits = int(statement.Integer(9).value_or(0));
            if (rowTable != name.Name || rowSchema != name.Schema)
                continue;
            TFieldDef def = MapSqlType(sqlType, size, digits, false);
            def.Name = column;
            defs << def;
        }
    }
    // The catalog does not tell which columns the source numbers itself; a
    // result of the table does.
    QSqlQuery probe(db);
    const bool prepared = probe.prepare(QStringLiteral("SELECT * FROM ") + Reference(name) + QStringLiteral(" WHERE 1 = 0"));
    if (prepared)
        PreparedQuery(probe);
    const bool ran = prepared && probe.exec();
    // Only a bound that ran out is told; any other failure leaves the
    // definitions as the catalog gave them.
    if (!ran && Timeout() > 0 && IsTimeout(probe.lastError(), &probe))
        RaiseTimedOut(probe.lastError().databaseText());
    if (ran) {
        const QSqlRecord record = probe.record();
        for (TFieldDef& def : defs) {
            const int index = record.indexOf(def.Name);
            if (index >= 0 && record.field(index).isAutoValue()
                && (def.DataType == ftSmallint || def.DataType == ftInteger || def.DataType == ftLargeint))
                def = TFieldDef{def.Name, ftAutoInc, 0};
        }
    }
    return defs;
}

TFieldDef TOdbcEngine::MapSqlType(int sqlType, qint64 columnSize, int decimalDigits, bool autoIncrement)
{
    const quint16 size = quint16(qBound(qint64(0), columnSize, qint64(65535)));
    switch (sqlType) {
    case SQL_CHAR: case SQL_WCHAR: return {QString(), ftFixedChar, size};
    case SQL_VARCHAR: case SQL_WVARCHAR: return {QString(), ftString, size};
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return {QString(), ftMemo, 0};
    case SQL_TINYINT: case SQL_SMALLINT: return {QString(), autoIncrement ? ftAutoInc : ftSmallint, 0};
    case SQL_INTEGER: return {QString(), autoIncrement ? ftAutoInc : ftInteger, 0};
    case SQL_BIGINT: return {QString(), autoIncrement ? ftAutoInc : ftLargeint, 0};
    case SQL_DECIMAL: case SQL_NUMERIC:
        return {QString(), ftBCD, quint16(qBound(0, decimalDigits, 65535))};
    // SQL_FLOAT is a double unless the source says otherwise; SQL_REAL a
    // single.
    case SQL_REAL: return {QString(), ftFloat, 0, true};
    case SQL_FLOAT: case SQL_DOUBLE: return {QString(), ftFloat, 0};
    case SQL_BIT: return {QString(), ftBoolean, 0};
    // ODBC 2 numbers dates and times apart from ODBC 3; sources report either.
    case SQL_TYPE_DATE: case SQL_DATE: return {QString(), ftDate, 0};
    case SQL_TYPE_TIME: case SQL_TIME: return {QString(), ftTime, 0};
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return {QString(), ftDateTime, 0};
    case SQL_BINARY: return {QString(), ftBytes, size};
    case SQL_VARBINARY: return {QString(), ftVarBytes, size};
    case SQL_LONGVARBINARY: return {QString(), ftBlob, 0};
    default: return {QString(), ftUnknown, 0};
    }
}

// The driver describes a result column by its ODBC SQL type, column size
// and decimal digits, and tells whether the source numbers it.
TFieldDef TOdbcEngine::ResultField(const QSqlQuery& query, int column) const
{
    const QSqlField field = query.record().field(column);
    TFieldDef def = MapSqlType(field.typeID(), field.length(), qMax(field.precision(), 0), field.isAutoValue());
    def.Name = field.name();
    return def;
}

// Dates and times travel as the driver's date and time structures: a
// source compares a text parameter with a date column by its own rules, if
// at all.
QVariant TOdbcEngine::ToDriver(const TVariant& value, TFieldType type) const
{
    if (value.Kind() != TVariant::vkDateTime)
        return TEngine::ToDriver(value, type);
    // The driver's structures hold milliseconds.
    const TTimeStamp& stamp = value.TimeStampValue();
    if (type == ftDate)
        return stamp.Date();
    if (type == ftTime)
        return stamp.Time();
    return QDateTime(stamp.Date(), stamp.Time());
}

QStringList TOdbcEngine::StoredProcNames(QSqlDatabase& db) const
{
    // A new listing may show procedures made or dropped since the last one.
    FProcedures.reset();
    QStringList names;
    if (!Supports(db, SQL_API_SQLPROCEDURES))
        return names;
    TStatement statement(db);
    statement.Check(SQLProceduresW(statement.Handle(), nullptr, 0, nullptr, 0, AllNames.Data(), AllNames.Length()));
    // Names the source numbers itself ("name;1") keep their number; the
    // others are numbered per name, in the source's order. A name holding a
    // dot shows quoted, as a table's does.
    QHash<QString, int> numbers;
    while (statement.Fetch()) {
        const QString name = statement.Text(3);
        const QString base = WithoutNumber(name);
        if (base.size() < name.size())
            names << ShownNamePart(base) + name.mid(base.size());
        else
            names << ShownNamePart(name) + QLatin1Char(';') + QString::number(++numbers[name.toLower()]);
    }
    return names;
}

std::optional<QStringList> TOdbcEngine::ProcParamNames(QSqlDatabase& db, const QString& name) const
{
    // The listing quotes a name holding a dot; the source knows it bare.
    const std::optional<TShownTableName> shown = ParseShownTableName(name);
    const QString procedure = shown && shown->Quoted && shown->Schema.isEmpty() ? shown->Table : WithoutNumber(name);
    return ParamNamesByName(Procedures(db), procedure, &TProcedure::Name);
}

const TOdbcEngine::TProcedures& TOdbcEngine::Procedures(QSqlDatabase& db) const
{
    if (FProcedures)
        return *FProcedures;
    TProcedures procedures;
    if (Supports(db, SQL_API_SQLPROCEDURES)) {
        TStatement statement(db);
        statement.Check(SQLProceduresW(statement.Handle(), nullptr, 0, nullptr, 0, AllNames.Data(), AllNames.Length()));
        while (statement.Fetch()) {
            const QString name = WithoutNumber(statement.Text(3));
            QList<TProcedure>& group = procedures[name.toLower()];
            bool known = false;
            for (const TProcedure& procedure : std::as_const(group))
                known = known || procedure.Name == name;
            if (!known)
                group.append(TProcedure{name, {}});
        }
    }
    // The parameters of every procedure in one call: rows come procedure by
    // procedure in position order, each overload starting afresh; the first
    // overload of a name describes it.
    if (!procedures.isEmpty() && Supports(db, SQL_API_SQLPROCEDURECOLUMNS)) {
        TStatement statement(db);
        statement.Check(SQLProcedureColumnsW(statement.Handle(), nullptr, 0, nullptr, 0, AllNames.Data(), AllNames.Length(),
                                             nullptr, 0));
        QString lastProcedure;
        qint64 lastPosition = -1;
        QHash<QString, bool> described;  // procedures whose first overload is read
        bool reading = false;
        while (statement.Fetch()) {
            const QString schema = statement.Text(2);
            const QString procedure = WithoutNumber(statement.Text(3));
            const QString column = statement.Text(4);
            const int columnType = int(statement.Integer(5).value_or(SQL_PARAM_TYPE_UNKNOWN));
            const qint64 position = statement.Integer(18).value_or(0);
            const QString key = schema + QLatin1Char('.') + procedure;
            if (key != lastProcedure || position <= lastPosition) {
                // A new procedure or overload: read only the first one of a name.
                reading = !described.value(procedure, false);
                described[procedure] = true;
                lastProcedure = key;
            }
            lastPosition = position;
            if (!reading || columnType == SQL_RESULT_COL)
                continue;
            auto group = procedures.find(procedure.toLower());
            if (group == procedures.end())
                continue;
            for (TProcedure& entry : *group) {
                if (entry.Name != procedure)
                    continue;
                if (columnType == SQL_RETURN_VALUE)
                    entry.ParamNames << QStringLiteral("Result");
                else
                    entry.ParamNames << (column.isEmpty() ? QStringLiteral("$%1").arg(position) : column);
            }
        }
    }
    FProcedures = std::move(procedures);
    return *FProcedures;
}
