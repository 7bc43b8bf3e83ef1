#include "engines/mysql/MysqlStream.h"

#include "base/Cancellation.h"
#include "base/Exception.h"
#include "values/FieldValues.h"
#include "engines/mysql/MysqlEngine.h"

#include <atomic>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <vector>

namespace {

// Text columns start with this much room per value; a longer value widens
// its column's buffer for the rows after it.
constexpr unsigned long FirstTextRoom = 256;

// Rows a cursor sends per request.
constexpr unsigned long CursorBatch = 5000;

// How long the server may wait on a client that does not read: in a merge
// one table may be read for minutes while the other waits its turn.
constexpr int UnreadWaitSeconds = 86400;

MYSQL* MysqlHandle(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the structure behind the client library's
    // typedef.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "st_mysql*") == 0 || qstrcmp(handle.typeName(), "MYSQL*") == 0))
        return *static_cast<MYSQL* const*>(handle.constData());
    return nullptr;
}

// Runs a call of the client library that may wait long on the server.
// While the user may stop the work it runs on a thread of its own (the
// client library blocks, where libpq lets the caller wait), the caller
// asking in short slices meanwhile; a stop kills the statement, and the
// call then ends with the server's "interrupted" error.
int RunKillable(QSqlDatabase& db, const std::function<int()>& call)
{
    if (!CancelWatched())
        return call();
    std::future<int> result = std::async(std::launch::async, [&call] {
        mysql_thread_init();
        const int answer = call();
        mysql_thread_end();
        return answer;
    });
    bool killed = false;
    while (result.wait_for(std::chrono::milliseconds(CancelSliceMs)) != std::future_status::ready)
        if (!killed && CancelRequested()) {
            killed = true;
            KillMysqlQuery(db);
        }
    return result.get();
}

} // namespace

int MysqlSocket(QSqlDatabase& db)
{
    MYSQL* connection = MysqlHandle(db);
    return connection ? int(mysql_get_socket(connection)) : -1;
}

namespace {

// How a column's values are held between the client library and the layer.
enum class THeld { Integer, Unsigned, Float, Double, Date, DateTime, TimeText, DateTimeText, Bits, Bytes };

struct TColumn
{
    THeld Held = THeld::Bytes;
    // Digits after the second, for times and date-times.
    int Decimals = 0;
    // Bytes in a binary character set: Qt's driver hands these over as a
    // byte array, other text as a string.
    bool Binary = false;
    qint64 Integer = 0;
    float Single = 0;
    double Double = 0;
    MYSQL_TIME Time{};
    std::vector<char> Bytes;
    unsigned long Length = 0;
    my_bool Null = 0;
    my_bool Truncated = 0;
};

class TMysqlStream final : public TRegisteredStatement
{
public:
    TMysqlStream(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db, MYSQL* connection,
                 const QString& text, const TMysqlEngine& catalog, TMysqlReading reading)
        : TRegisteredStatement(std::move(registry)), FDb(db), FConnection(connection), FCatalog(catalog), FReading(reading)
    {
        FStatement = mysql_stmt_init(FConnection);
        if (!FStatement)
            RaiseError(mysql_errno(FConnection), mysql_error(FConnection));
        Register();
        try {
            const TServerWait wait(FCatalog.Watch());
            Prepare(db, text);
        } catch (...) {
            Close();
            throw;
        }
    }
    ~TMysqlStream() override { Close(); }

    void ReleaseDriver() override
    {
        Close();
        FConnection = nullptr;
        FDb = QSqlDatabase();
    }

    void Execute(const QList<QVariant>& values) override
    {
        CheckOpenWithoutValues(values);
        const TServerWait wait(FCatalog.Watch());
        mysql_stmt_free_result(FStatement);
        FRow = false;
        // The server sorts, or fills the cursor, before it answers.
        if (RunKillable(FDb, [this] { return mysql_stmt_execute(FStatement); }) != 0)
            RaiseStatementError();
        if (mysql_stmt_bind_result(FStatement, FBinds.data()) != 0)
            RaiseStatementError();
    }

    bool Next() override
    {
        FRow = false;
        if (!FStatement)
            return false;
        const TServerWait wait(FCatalog.Watch());
        const int result = mysql_stmt_fetch(FStatement);
        if (result == MYSQL_NO_DATA)
            return false;
        if (result == MYSQL_DATA_TRUNCATED)
            FetchLongValues();
        else if (result != 0)
            RaiseStatementError();
        FRow = true;
        return true;
    }

    void RawValue(int column, TRawValue& raw) const override
    {
        if (!FRow || column < 0 || size_t(column) >= FColumns.size()) {
            raw.SetNull();
            return;
        }
        const TColumn& c = FColumns[size_t(column)];
        if (c.Null) {
            raw.SetNull();
            return;
        }
        switch (c.Held) {
        case THeld::Integer:
            raw.SetInteger(c.Integer);
            break;
        case THeld::Unsigned:
            // As the driver gives it: an unsigned number past the signed
            // range stays unsigned.
            if (c.Integer >= 0)
                raw.SetInteger(c.Integer);
            else
                raw.SetValue(QVariant(qulonglong(c.Integer)));
            break;
        case THeld::Float:
            raw.SetFloat(double(c.Single));
            break;
        case THeld::Double:
            raw.SetFloat(c.Double);
            break;
        case THeld::Date: case THeld::DateTime:
            // A zero date ('0000-00-00') is no date: it goes on as the
            // server's text for it.
            if (!QDate::isValid(int(c.Time.year), int(c.Time.month), int(c.Time.day))) {
                WriteTimeText(c, raw.Buffer);
                raw.SetUtf8(raw.Buffer);
            } else if (c.Held == THeld::Date) {
                raw.SetValue(QVariant(QDate(int(c.Time.year), int(c.Time.month), int(c.Time.day))));
            } else {
                raw.SetValue(QVariant(QDateTime(QDate(int(c.Time.year), int(c.Time.month), int(c.Time.day)),
                                                QTime(int(c.Time.hour), int(c.Time.minute), int(c.Time.second)),
                                                Qt::UTC)));
            }
            break;
        case THeld::TimeText: case THeld::DateTimeText:
            WriteTimeText(c, raw.Buffer);
            raw.SetUtf8(raw.Buffer);
            break;
        case THeld::Bits: {
            quint64 bits = 0;
            for (unsigned long i = 0; i < c.Length; ++i)
                bits = (bits << 8) | quint8(c.Bytes[i]);
            raw.SetValue(QVariant(qulonglong(bits)));
            break;
        }
        case THeld::Bytes:
            raw.SetUtf8(QByteArrayView(c.Bytes.data(), qsizetype(c.Length)));
            break;
        }
    }

    QVariant Value(int column) const override
    {
        TRawValue raw;
        RawValue(column, raw);
        if (raw.Kind != TRawValue::Utf8)
            return raw.DriverValue();
        if (FColumns[size_t(column)].Binary)
            return QVariant(raw.Text.toByteArray());
        return QVariant(QString::fromUtf8(raw.Text));
    }

    QList<TFieldDef> Fields() const override { return FFields; }

    void Finish() override
    {
        FRow = false;
        const TServerWait wait(FCatalog.Watch());
        if (FStatement)
            mysql_stmt_free_result(FStatement);
    }

private:
    // Prepares the statement and binds a buffer for each column. Streamed,
    // where the bound on statements is set it does not end a long read that
    // goes on (the client's read timeout still ends one that stops), and the
    // server waits on the client as long as a merge may leave it unread; a
    // server without per-statement settings runs the statement as written.
    // A cursor is filled within the bound, then read a batch at a time.
    void Prepare(QSqlDatabase& db, const QString& text)
    {
        const QByteArray select = text.toUtf8();
        if (FReading == TMysqlReading::Cursor) {
            if (mysql_stmt_prepare(FStatement, select.constData(), select.size()) != 0)
                RaiseStatementError();
            unsigned long type = CURSOR_TYPE_READ_ONLY;
            unsigned long rows = CursorBatch;
            if (mysql_stmt_attr_set(FStatement, STMT_ATTR_CURSOR_TYPE, &type) != 0
                || mysql_stmt_attr_set(FStatement, STMT_ATTR_PREFETCH_ROWS, &rows) != 0)
                RaiseStatementError();
        } else {
            QByteArray settings = QByteArrayLiteral("SET STATEMENT net_write_timeout=")
                                  + QByteArray::number(UnreadWaitSeconds);
            if (FCatalog.Timeout() > 0)
                settings += QByteArrayLiteral(", max_statement_time=0");
            const QByteArray withSettings = settings + QByteArrayLiteral(" FOR ") + select;
            if (mysql_stmt_prepare(FStatement, withSettings.constData(), withSettings.size()) != 0
                && mysql_stmt_prepare(FStatement, select.constData(), select.size()) != 0)
                RaiseStatementError();
        }

        MYSQL_RES* metadata = mysql_stmt_result_metadata(FStatement);
        if (!metadata)
            throw Exception(QStringLiteral("The statement reads no rows"), TErrorKind::Misuse);
        const unsigned int count = mysql_num_fields(metadata);
        const MYSQL_FIELD* fields = mysql_fetch_fields(metadata);
        FColumns.resize(count);
        FBinds.assign(count, MYSQL_BIND{});
        for (unsigned int i = 0; i < count; ++i)
            Describe(db, fields[i], FColumns[i], FBinds[i]);
        mysql_free_result(metadata);
    }

    void Describe(QSqlDatabase& db, const MYSQL_FIELD& field, TColumn& column, MYSQL_BIND& bind)
    {
        TMysqlEngine::TMysqlColumn described;
        described.Name = QString::fromUtf8(field.name, int(field.name_length));
        // The table itself rather than its alias in the statement, so that
        // text of a binary collation is known for text.
        described.Table = QString::fromUtf8(field.org_table, int(field.org_table_length));
        if (described.Table.isEmpty())
            described.Table = QString::fromUtf8(field.table, int(field.table_length));
        described.Type = int(field.type);
        described.Length = qint64(field.length);
        described.Decimals = int(field.decimals);
        described.Unsigned = (field.flags & UNSIGNED_FLAG) != 0;
        described.AutoValue = (field.flags & AUTO_INCREMENT_FLAG) != 0;
        switch (field.type) {
        case MYSQL_TYPE_STRING: case MYSQL_TYPE_VAR_STRING: case MYSQL_TYPE_VARCHAR: case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_TINY_BLOB: case MYSQL_TYPE_MEDIUM_BLOB: case MYSQL_TYPE_LONG_BLOB: case MYSQL_TYPE_GEOMETRY:
        case MYSQL_TYPE_JSON:
            described.Binary = (field.flags & BINARY_FLAG) != 0;
            break;
        default:
            break;
        }
        FFields << FCatalog.ColumnField(db.driver(), described);
        column.Binary = described.Binary;
        column.Decimals = int(field.decimals);

        bind.is_null = &column.Null;
        bind.error = &column.Truncated;
        bind.length = &column.Length;
        const auto bindAs = [&](THeld held, enum_field_types type, void* buffer) {
            column.Held = held;
            bind.buffer_type = type;
            bind.buffer = buffer;
        };
        switch (field.type) {
        case MYSQL_TYPE_TINY: case MYSQL_TYPE_SHORT: case MYSQL_TYPE_INT24: case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG: case MYSQL_TYPE_YEAR:
            bindAs(described.Unsigned ? THeld::Unsigned : THeld::Integer, MYSQL_TYPE_LONGLONG, &column.Integer);
            bind.is_unsigned = described.Unsigned;
            break;
        case MYSQL_TYPE_FLOAT:
            // Read as the float it is, which widens to a double exactly; the
            // server's text would round it to six digits.
            bindAs(THeld::Float, MYSQL_TYPE_FLOAT, &column.Single);
            break;
        case MYSQL_TYPE_DOUBLE:
            bindAs(THeld::Double, MYSQL_TYPE_DOUBLE, &column.Double);
            break;
        case MYSQL_TYPE_DATE: case MYSQL_TYPE_NEWDATE:
            bindAs(THeld::Date, MYSQL_TYPE_DATE, &column.Time);
            break;
        case MYSQL_TYPE_DATETIME: case MYSQL_TYPE_TIMESTAMP: case MYSQL_TYPE_DATETIME2: case MYSQL_TYPE_TIMESTAMP2:
            // To the second as the driver reads it; with fractions as the
            // server writes it, to its last digit.
            bindAs(field.decimals > 0 ? THeld::DateTimeText : THeld::DateTime, MYSQL_TYPE_DATETIME, &column.Time);
            break;
        case MYSQL_TYPE_TIME: case MYSQL_TYPE_TIME2:
            // As the server writes it: a time may run past 24 hours.
            bindAs(THeld::TimeText, MYSQL_TYPE_TIME, &column.Time);
            break;
        default:
            column.Held = field.type == MYSQL_TYPE_BIT ? THeld::Bits : THeld::Bytes;
            bind.buffer_type = MYSQL_TYPE_BLOB;
            column.Bytes.resize(field.type == MYSQL_TYPE_BIT ? 8 : FirstTextRoom);
            bind.buffer = column.Bytes.data();
            bind.buffer_length = (unsigned long)column.Bytes.size();
            break;
        }
    }

    // Reads in full each value longer than its column's buffer, and widens
    // the buffer for the rows after it.
    void FetchLongValues()
    {
        bool widened = false;
        for (size_t i = 0; i < FColumns.size(); ++i) {
            TColumn& column = FColumns[i];
            if (!column.Truncated || column.Null || (column.Held != THeld::Bytes && column.Held != THeld::Bits))
                continue;
            MYSQL_BIND& bind = FBinds[i];
            if (column.Length <= bind.buffer_length)
                continue;
            column.Bytes.resize(column.Length);
            bind.buffer = column.Bytes.data();
            bind.buffer_length = column.Length;
            if (mysql_stmt_fetch_column(FStatement, &bind, (unsigned int)i, 0) != 0)
                RaiseStatementError();
            widened = true;
        }
        if (widened && mysql_stmt_bind_result(FStatement, FBinds.data()) != 0)
            RaiseStatementError();
    }

    // "12:34:56", "-838:59:59.000000", "2024-01-31 10:00:00.123",
    // "0000-00-00": as the server writes the value, with as many digits
    // after the second as the column keeps.
    static void WriteTimeText(const TColumn& c, QByteArray& text)
    {
        const MYSQL_TIME& t = c.Time;
        // Written over the last row's text, keeping its room.
        text.resize(64);
        int n = 0;
        if (c.Held == THeld::Date)
            n = std::snprintf(text.data(), size_t(text.size()), "%04u-%02u-%02u", t.year, t.month, t.day);
        else if (c.Held == THeld::DateTimeText || c.Held == THeld::DateTime)
            n = std::snprintf(text.data(), size_t(text.size()), "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day,
                              t.hour, t.minute, t.second);
        else
            n = std::snprintf(text.data(), size_t(text.size()), "%s%02u:%02u:%02u", t.neg ? "-" : "", t.hour, t.minute,
                              t.second);
        // A zero date goes without its fraction, as Qt's driver gives it.
        const bool zeroDate = c.Held != THeld::TimeText && t.year == 0 && t.month == 0 && t.day == 0;
        if (!zeroDate && c.Decimals > 0 && c.Decimals <= 6) {
            unsigned long fraction = t.second_part;
            for (int d = c.Decimals; d < 6; ++d)
                fraction /= 10;
            n += std::snprintf(text.data() + n, size_t(text.size() - n), ".%0*lu", c.Decimals, fraction);
        }
        text.truncate(n);
    }

    [[noreturn]] void RaiseError(unsigned int code, const char* text) const
    {
        const QSqlError error(QString(), QString::fromUtf8(text), QSqlError::StatementError, QString::number(code));
        FCatalog.RaiseStatementError(QString(), error);
    }
    // A read that breaks off leaves its error on the connection rather than
    // on the statement.
    [[noreturn]] void RaiseStatementError() const
    {
        if (mysql_stmt_errno(FStatement) != 0)
            RaiseError(mysql_stmt_errno(FStatement), mysql_stmt_error(FStatement));
        RaiseError(mysql_errno(FConnection), mysql_error(FConnection));
    }

    // Closing reads what the server still sends of an unfinished result, so
    // that the connection is free for the next command.
    void Close() noexcept
    {
        FRow = false;
        const TServerWait wait(FCatalog.Watch());
        if (FStatement)
            mysql_stmt_close(FStatement);
        FStatement = nullptr;
    }

    QSqlDatabase FDb;
    MYSQL* FConnection;
    MYSQL_STMT* FStatement = nullptr;
    const TMysqlEngine& FCatalog;
    TMysqlReading FReading;
    QList<TFieldDef> FFields;
    std::vector<TColumn> FColumns;
    std::vector<MYSQL_BIND> FBinds;
    bool FRow = false;
};

} // namespace

std::unique_ptr<TDriverStatement> MakeMysqlStream(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db,
                                                  const QString& text, const TMysqlEngine& catalog,
                                                  TMysqlReading reading)
{
    MYSQL* connection = db.isOpen() ? MysqlHandle(db) : nullptr;
    if (!connection)
        return nullptr;
    return std::make_unique<TMysqlStream>(std::move(registry), db, connection, text, catalog, reading);
}

bool KillMysqlQuery(QSqlDatabase& db)
{
    MYSQL* handle = MysqlHandle(db);
    if (!handle)
        return false;
    const unsigned long thread = mysql_thread_id(handle);
    // Qt's connection names are one list for the whole process.
    static std::atomic<int> counter = 0;
    const QString name = QStringLiteral("quorvane-kill-%1").arg(++counter);
    bool killed = false;
    {
        QSqlDatabase killer = QSqlDatabase::cloneDatabase(db, name);
        if (killer.open())
            killed = QSqlQuery(killer).exec(QStringLiteral("KILL QUERY %1").arg(thread));
        killer.close();
    }
    QSqlDatabase::removeDatabase(name);
    return killed;
}
