#include "engines/sqlite/SqliteEngine.h"

#include "base/Cancellation.h"
#include "base/Exception.h"
#include "base/RegularFile.h"
#include "engines/sqlite/SqliteDialect.h"
#include "engines/sqlite/SqliteHash.h"
#include "engines/sqlite/SqliteKeyFunctions.h"
#include "engines/sqlite/SqliteSchema.h"

#include <QFileInfo>
#include <QMap>
#include <QSqlDriver>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

sqlite3* Handle(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

// SQLite's result codes that say more than "the statement failed": the
// file held by another connection, or bytes that are not a database.
TErrorKind KindOfCode(int code, TErrorKind otherwise = TErrorKind::Sql)
{
    switch (code & 0xff) {
    case SQLITE_BUSY: case SQLITE_LOCKED: return TErrorKind::Locked;
    case SQLITE_CORRUPT: case SQLITE_NOTADB: return TErrorKind::Damaged;
    default: return otherwise;
    }
}

// SQLite says busy once its busy timeout has run out on another
// connection's lock: with a bound set, that is the bound running out.
bool IsBusy(int code)
{
    return (code & 0xff) == SQLITE_BUSY;
}

[[noreturn]] void RaiseSqliteError(sqlite3* db, const TEngine& catalog)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if ((sqlite3_errcode(db) & 0xff) == SQLITE_INTERRUPT && CancelPending())
        RaiseCancelled();
    if (catalog.Timeout() > 0 && IsBusy(sqlite3_errcode(db)))
        catalog.RaiseTimedOut(message);
    throw Exception(message, KindOfCode(sqlite3_extended_errcode(db)));
}

// How many of SQLite's machine steps run between two questions whether to
// stop: a fraction of a millisecond's work.
constexpr int CancelCheckSteps = 10000;

int InterruptWhenCancelled(void*)
{
    return CancelWatched() && CancelRequested() ? 1 : 0;
}

[[noreturn]] void RaiseQtError(const QSqlQuery& query)
{
    RaiseDriverError(QString(), query);
}

// A statement on SQLite's own interface. Values bind and read back as Qt's
// driver binds and reads them, so a query gives the same values either way.
class TSqliteStatement final : public TRegisteredStatement
{
public:
    TSqliteStatement(std::shared_ptr<TStatementRegistry> registry, sqlite3* db, const QString& text,
                     const TEngine& catalog)
        : TRegisteredStatement(std::move(registry)), FDb(db), FCatalog(catalog)
    {
        const void* tail = nullptr;
        if (sqlite3_prepare16_v2(db, text.utf16(), int(text.size() * sizeof(QChar)), &FStmt, &tail) != SQLITE_OK) {
            sqlite3_finalize(FStmt);
            RaiseSqliteError(db, catalog);
        }
        if (!FStmt)
            throw Exception(QStringLiteral("No query"), TErrorKind::Sql);
        const qsizetype used = (static_cast<const QChar*>(tail) - text.constData());
        if (!text.mid(used).trimmed().isEmpty()) {
            sqlite3_finalize(FStmt);
            throw Exception(QStringLiteral("Unable to execute multiple statements at a time"), TErrorKind::Sql);
        }
        Register();
    }
    ~TSqliteStatement() override { sqlite3_finalize(FStmt); }

    void ReleaseDriver() override
    {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        FState = Done;
    }

    void Execute(const QList<QVariant>& values) override
    {
        CheckOpen();
        FState = Done;
        sqlite3_reset(FStmt);
        if (sqlite3_bind_parameter_count(FStmt) != values.size())
            throw Exception(QStringLiteral("The statement has %1 parameter marks but %2 values")
                                .arg(sqlite3_bind_parameter_count(FStmt)).arg(values.size()), TErrorKind::Misuse);
        for (int i = 0; i < values.size(); ++i)
            if (Bind(i + 1, values[i]) != SQLITE_OK)
                RaiseSqliteError(FDb, FCatalog);
        Step(FirstRow);
    }

    bool Next() override
    {
        switch (FState) {
        case FirstRow:
            FState = Row;
            return true;
        case Row:
            Step(Row);
            return FState == Row;
        default:
            return false;
        }
    }

    QVariant Value(int column) const override
    {
        if (FState != Row)
            return QVariant();
        switch (sqlite3_column_type(FStmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(FStmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(FStmt, column));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(FStmt, column)),
                                       sqlite3_column_bytes(FStmt, column)));
        default:
            return QVariant(QString(static_cast<const QChar*>(sqlite3_column_text16(FStmt, column)),
                                    sqlite3_column_bytes16(FStmt, column) / qsizetype(sizeof(QChar))));
        }
    }

    bool Utf8Text(int column, QByteArray& bytes) const override
    {
        if (FState != Row || sqlite3_column_type(FStmt, column) != SQLITE_TEXT)
            return false;
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
        bytes = QByteArray(text, sqlite3_column_bytes(FStmt, column));
        return true;
    }

    // Text is read where SQLite holds it, which stays put until the next
    // step.
    void RawValue(int column, TRawValue& raw) const override
    {
        if (FState != Row) {
            raw.SetNull();
            return;
        }
        // One call for the column's value, read without a call per part; the
        // value is unprotected, which only matters to a connection shared
        // between threads, and no connection of the program is.
        sqlite3_value* value = sqlite3_column_value(FStmt, column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_TEXT:
            raw.SetUtf8(QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                       sqlite3_value_bytes(value)));
            return;
        case SQLITE_INTEGER:
            raw.SetInteger(sqlite3_value_int64(value));
            return;
        case SQLITE_FLOAT:
            raw.SetFloat(sqlite3_value_double(value));
            return;
        case SQLITE_NULL:
            raw.SetNull();
            return;
        default:
            raw.SetValue(Value(column));
            return;
        }
    }

    QList<TFieldDef> Fields() const override
    {
        QList<TFieldDef> fields;
        if (!FStmt)
            return fields;
        const int count = sqlite3_column_count(FStmt);
        for (int i = 0; i < count; ++i) {
            const char* declared = sqlite3_column_decltype(FStmt, i);
            TFieldDef def = declared ? TSqliteEngine::MapDeclaredType(QString::fromUtf8(declared)) : TFieldDef();
            def.Name = QString::fromUtf8(sqlite3_column_name(FStmt, i));
            fields << def;
        }
        return fields;
    }

    void Finish() override
    {
        // A reset statement holds no lock on the database.
        if (FStmt)
            sqlite3_reset(FStmt);
        FState = Done;
    }

private:
    enum TState { FirstRow, Row, Done };

    int Bind(int index, const QVariant& value)
    {
        if (value.isNull())
            return sqlite3_bind_null(FStmt, index);
        switch (value.metaType().id()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(FStmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(FStmt, index, value.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(FStmt, index, value.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(FStmt, index, value.toLongLong());
        case QMetaType::QDateTime: {
            const QString text = value.toDateTime().toString(Qt::ISODateWithMs);
            return sqlite3_bind_text16(FStmt, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        case QMetaType::QTime: {
            const QString text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            return sqlite3_bind_text16(FStmt, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        default: {
            const QString text = value.toString();
            return sqlite3_bind_text16(FStmt, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        }
    }

    // Steps to the next row; past the last the statement is reset, which
    // lets go of its read lock.
    void Step(TState onRow)
    {
        const int result = sqlite3_step(FStmt);
        if (result == SQLITE_ROW) {
            FState = onRow;
            return;
        }
        FState = Done;
        const int reset = sqlite3_reset(FStmt);
        if (result != SQLITE_DONE || reset != SQLITE_OK)
            RaiseSqliteError(FDb, FCatalog);
    }

    sqlite3* FDb;
    const TEngine& FCatalog;
    sqlite3_stmt* FStmt = nullptr;
    TState FState = Done;
};

} // namespace

std::unique_ptr<TDriverStatement> TSqliteEngine::Prepare(QSqlDatabase& db, const QString& text) const
{
    sqlite3* handle = Handle(db);
    if (!handle || !db.isOpen())
        return TEngine::Prepare(db, text);
    return std::make_unique<TSqliteStatement>(Statements(), handle, text, *this);
}

TSqliteEngine::TSqliteEngine()
    : TEngine(TEngineCapabilities{
                  // Statements step through the file one row at a time, any
                  // number at once on one connection.
                  .StreamsOrderedRows = true,
                  .BrowsesInPages = true,
                  // SQLite joins at most 500 selects into one.
                  .LookupBlockSize = 500,
                  // SQLITE_MAX_COLUMN as built: also what a table may have.
                  .ResultColumnLimit = 2000,
              },
              std::make_unique<TSqliteDialect>())
{
}

void TSqliteEngine::Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const
{
    QString file;
    for (const auto& [key, value] : params)
        if (key.compare(QStringLiteral("DATABASE NAME"), Qt::CaseInsensitive) == 0)
            file = value;
    if (file.isEmpty())
        throw Exception(QStringLiteral("Alias '%1' gives no DATABASE NAME (the SQLite file)").arg(alias.Name));
    // SQLite would make an empty database of a mistyped name, and every
    // comparison against it would report everything missing.
    // A pipe or a device in its place would hang or feed SQLite endless
    // bytes: refused before SQLite opens it.
    if (file != QStringLiteral(":memory:") && !CheckRegularFile(file, QStringLiteral("database file")))
        throw Exception(QStringLiteral("The database file %1 does not exist").arg(file));
    db.setDatabaseName(file);
}

// A lock another connection holds is waited for as long as the bound, or
// a few seconds without one, before SQLite says the database is busy.
void TSqliteEngine::ApplyTimeout(QSqlDatabase& db) const
{
    constexpr int DefaultBusySeconds = 5;
    const int seconds = Timeout() > 0 ? Timeout() : DefaultBusySeconds;
    if (sqlite3* connection = Handle(db))
        sqlite3_busy_timeout(connection, seconds * 1000);
    else
        QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(seconds * 1000));
}

TErrorKind TSqliteEngine::ErrorKind(const QSqlError& error) const
{
    return KindOfCode(error.nativeErrorCode().toInt());
}

bool TSqliteEngine::IsTimeout(const QSqlError& error, const QSqlQuery* /*query*/) const
{
    return IsBusy(error.nativeErrorCode().toInt());
}

void TSqliteEngine::Initialise(QSqlDatabase& db)
{
    // SQLite would read a quoted name that names no column as a text
    // literal; a misspelt field would then compare against its own name
    // instead of failing.
    if (sqlite3* connection = Handle(db)) {
        sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // A long statement (a sort of a large table) asks now and then
        // whether the user wants to stop, and is interrupted when so.
        sqlite3_progress_handler(connection, CancelCheckSteps, &InterruptWhenCancelled, nullptr);
        // The checksum walk's hashing, on this connection only.
        RegisterChecksumFunctions(connection);
        AddKeyFunctions(connection);
    }
    // SQLite opens any file lazily: reading the header now tells a file
    // that is no database, or is damaged at its start, at the connect.
    QSqlQuery header(db);
    if (!header.exec(QStringLiteral("PRAGMA schema_version")))
        RaiseQtError(header);
}

QString TSqliteEngine::FileName(QSqlDatabase& db) const
{
    return db.databaseName();
}

TErrorKind TSqliteEngine::FailureKind(QSqlDatabase& db, TErrorKind raised) const
{
    if (raised != TErrorKind::Sql && raised != TErrorKind::General)
        return raised;
    sqlite3* connection = Handle(db);
    return connection ? KindOfCode(sqlite3_extended_errcode(connection), raised) : raised;
}

// A deferred transaction takes its read lock at the first read and keeps
// it, so every read after sees the same database; query_only makes any
// write fail. It ends with COMMIT, which, unlike ROLLBACK, leaves the
// connection's other pending reads (a browsing grid's) running.
void TSqliteEngine::BeginReadOnly(QSqlDatabase& db) const
{
    ExecCatalogStatement(db, QStringLiteral("BEGIN"));
    ExecCatalogStatement(db, QStringLiteral("PRAGMA query_only = ON"));
}

void TSqliteEngine::EndReadOnly(QSqlDatabase& db) const noexcept
{
    TryCatalogStatement(db, QStringLiteral("PRAGMA query_only = OFF"));
    if (!TryCatalogStatement(db, QStringLiteral("COMMIT")))
        TryCatalogStatement(db, QStringLiteral("ROLLBACK"));
}

QStringList TSqliteEngine::TableNames(QSqlDatabase& db) const
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")))
        RaiseQtError(query);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QString TSqliteEngine::TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QSqlQuery query(db);
    // A prepare fails when the schema cannot be read (the file locked or
    // damaged); running the empty statement would only say its parameter
    // count is wrong.
    if (!query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE")))
        RaiseQtError(query);
    query.addBindValue(table);
    if (!query.exec())
        RaiseQtError(query);
    if (!query.next())
        throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                        TErrorKind::General, databaseName);
    return Dialect().Quote(query.value(0).toString());
}

// The primary key's fields in key order; a table without one by its row
// id, under the first of its names that no column has taken. Views have
// neither.
TRowKey TSqliteEngine::BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QSqlQuery kind(db);
    if (!kind.prepare(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE")))
        RaiseQtError(kind);
    kind.addBindValue(table);
    if (!kind.exec())
        RaiseQtError(kind);
    if (!kind.next())
        throw Exception(QStringLiteral("Table '%1' does not exist in database '%2'").arg(table, databaseName),
                        TErrorKind::General, databaseName);
    if (kind.value(0).toString() != QStringLiteral("table"))
        return {};
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(") + Dialect().Quote(kind.value(1).toString()) + QLatin1Char(')')))
        RaiseQtError(query);
    QMap<int, QString> keyFields;
    QStringList columns;
    while (query.next()) {
        columns << query.value(1).toString().toLower();
        if (query.value(5).toInt() > 0)
            keyFields.insert(query.value(5).toInt(), query.value(1).toString());
    }
    TRowKey key;
    key.Fields = keyFields.values();
    if (key.Fields.isEmpty())
        for (const QString& name : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")})
            if (!columns.contains(name)) {
                key.Fields << name;
                break;
            }
    return key;
}

QStringList TSqliteEngine::PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(") + TableReference(db, table, databaseName) + QLatin1Char(')')))
        RaiseQtError(query);
    QMap<int, QString> keyFields;
    while (query.next())
        if (query.value(5).toInt() > 0)
            keyFields.insert(query.value(5).toInt(), query.value(1).toString());
    return keyFields.values();
}

TSchemaReading TSqliteEngine::ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                         const QString& databaseName) const
{
    return ReadSqliteSchema(db, tables, wholeDatabase, databaseName);
}

QList<TFieldDef> TSqliteEngine::FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const
{
    const QString reference = TableReference(db, table, databaseName);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(") + reference + QLatin1Char(')')))
        RaiseQtError(query);
    QList<TFieldDef> defs;
    int keyColumns = 0;
    int integerKey = -1;
    while (query.next()) {
        TFieldDef def = MapDeclaredType(query.value(2).toString());
        def.Name = query.value(1).toString();
        if (query.value(5).toInt() > 0) {
            ++keyColumns;
            if (query.value(2).toString().trimmed().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
                integerKey = int(defs.size());
        }
        defs << def;
    }
    // A lone INTEGER PRIMARY KEY is the row id, numbered by SQLite itself.
    if (keyColumns == 1 && integerKey >= 0)
        defs[integerKey] = TFieldDef{defs[integerKey].Name, ftAutoInc, 0};
    return defs;
}

TFieldDef TSqliteEngine::MapDeclaredType(const QString& declared)
{
    static const QRegularExpression shape(QStringLiteral(R"(^\s*([A-Za-z_ ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    const QRegularExpressionMatch m = shape.match(declared);
    if (!m.hasMatch())
        return TFieldDef{QString(), ftUnknown, 0};
    const QString name = m.captured(1).simplified().toUpper();
    const quint16 first = quint16(qMin(m.captured(2).toUInt(), 65535u));
    const quint16 second = quint16(qMin(m.captured(3).toUInt(), 65535u));

    struct TRow { const char* Name; TFieldType Type; enum { NoSize, Length, Scale } Size; };
    static const TRow rows[] = {
        {"VARCHAR", ftString, TRow::Length}, {"CHARACTER VARYING", ftString, TRow::Length},
        {"VARYING CHARACTER", ftString, TRow::Length}, {"NVARCHAR", ftString, TRow::Length},
        {"NATIONAL VARYING CHARACTER", ftString, TRow::Length},
        {"CHAR", ftFixedChar, TRow::Length}, {"CHARACTER", ftFixedChar, TRow::Length},
        {"NCHAR", ftFixedChar, TRow::Length}, {"NATIVE CHARACTER", ftFixedChar, TRow::Length},
        {"TEXT", ftMemo, TRow::NoSize}, {"CLOB", ftMemo, TRow::NoSize},
        {"SMALLINT", ftSmallint, TRow::NoSize}, {"TINYINT", ftSmallint, TRow::NoSize}, {"INT2", ftSmallint, TRow::NoSize},
        {"INTEGER", ftInteger, TRow::NoSize}, {"INT", ftInteger, TRow::NoSize}, {"MEDIUMINT", ftInteger, TRow::NoSize},
        {"INT4", ftInteger, TRow::NoSize},
        {"BIGINT", ftLargeint, TRow::NoSize}, {"INT8", ftLargeint, TRow::NoSize}, {"UNSIGNED BIG INT", ftLargeint, TRow::NoSize},
        {"BOOLEAN", ftBoolean, TRow::NoSize}, {"BOOL", ftBoolean, TRow::NoSize},
        {"REAL", ftFloat, TRow::NoSize}, {"DOUBLE", ftFloat, TRow::NoSize}, {"DOUBLE PRECISION", ftFloat, TRow::NoSize},
        {"FLOAT", ftFloat, TRow::NoSize},
        {"MONEY", ftCurrency, TRow::NoSize}, {"CURRENCY", ftCurrency, TRow::NoSize},
        {"NUMERIC", ftBCD, TRow::Scale}, {"DECIMAL", ftBCD, TRow::Scale},
        {"DATE", ftDate, TRow::NoSize}, {"TIME", ftTime, TRow::NoSize},
        {"DATETIME", ftDateTime, TRow::NoSize}, {"TIMESTAMP", ftDateTime, TRow::NoSize},
        {"BLOB", ftBlob, TRow::NoSize},
        {"BINARY", ftBytes, TRow::Length}, {"VARBINARY", ftVarBytes, TRow::Length},
    };
    for (const TRow& row : rows) {
        if (name != QLatin1String(row.Name))
            continue;
        quint16 size = 0;
        if (row.Size == TRow::Length)
            size = first;
        else if (row.Size == TRow::Scale)
            size = second;
        return TFieldDef{QString(), row.Type, size};
    }
    return TFieldDef{QString(), ftUnknown, 0};
}

TFieldDef TSqliteEngine::ResultField(const QSqlQuery& query, int column) const
{
    // The driver reports affinities only; the declared type of the column a
    // result comes from tells dates from text.
    TFieldDef def{query.record().fieldName(column), ftUnknown, 0};
    const QVariant handle = query.result()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0) {
        sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
        if (stmt) {
            // The driver drops every double quote from the names it reports.
            if (const char* name = sqlite3_column_name(stmt, column))
                def.Name = QString::fromUtf8(name);
            const char* declared = sqlite3_column_decltype(stmt, column);
            if (declared) {
                const TFieldDef mapped = MapDeclaredType(QString::fromUtf8(declared));
                def.DataType = mapped.DataType;
                def.Size = mapped.Size;
            }
        }
    }
    return def;
}

TKeyOrdering TSqliteEngine::KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                                         const QString& databaseName) const
{
    TKeyOrdering ordering = TEngine::KeyOrdering(db, table, field, databaseName);
    if (ordering.Compare != TKeyCompare::Database)
        return ordering;
    QString tableName = TableReference(db, table, databaseName);
    tableName = tableName.mid(1, tableName.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    sqlite3* handle = Handle(db);
    const char* declared = nullptr;
    const char* collation = nullptr;
    if (!handle
        || sqlite3_table_column_metadata(handle, nullptr, tableName.toUtf8().constData(), field.toUtf8().constData(),
                                         &declared, &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
        return ordering;
    const TFieldDef def = MapDeclaredType(QString::fromUtf8(declared ? declared : ""));
    const bool text = def.DataType == ftString || def.DataType == ftWideString || def.DataType == ftMemo
                      || def.DataType == ftFixedChar;
    if (text && collation && qstricmp(collation, "BINARY") == 0) {
        ordering.Compare = TKeyCompare::Bytes;
        // A fixed-length key pairs without trailing blanks, which SQLite
        // keeps as given: it sorts as read without them.
        if (def.DataType == ftFixedChar)
            ordering.OrderTerm = QStringLiteral("rtrim(%1, ' ')").arg(ordering.OrderTerm);
    }
    return ordering;
}

QStringList TSqliteEngine::PrepareLookupBlock(QSqlDatabase& db, const QString& /*tableSQL*/, const QString& table,
                                              const QStringList& fields, const QString& databaseName) const
{
    const QList<TFieldDef> defs = FieldDefs(db, table, databaseName);
    QStringList casts;
    for (const QString& field : fields) {
        QString cast;
        for (const TFieldDef& def : defs)
            if (def.Name == field && def.DataType == ftFixedChar)
                cast = QStringLiteral("CHAR");
        casts << cast;
    }
    return casts;
}
