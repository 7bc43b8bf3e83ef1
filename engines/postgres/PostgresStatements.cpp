// Statements the layer runs through libpq on the connection Qt's driver
// holds: prepared by the protocol, read without Qt's local time handling,
// waited for no longer than the database's bound, and whole tables streamed
// through cursors of their own.
#include "engines/postgres/PostgresStatements.h"

#include "base/Cancellation.h"
#include "base/Exception.h"
#include "engines/postgres/PostgresEngine.h"
#include "values/SqlText.h"

#include <atomic>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <vector>

PGconn* PostgresHandle(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the structure behind libpq's typedef.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(handle.constData());
    return nullptr;
}

bool IsTextType(Oid type)
{
    switch (type) {
    case pgName: case pgText: case pgBpchar: case pgVarchar: case pgDate: case pgTime: case pgTimestamp:
    case pgTimestamptz: case pgTimetz: case pgNumeric:
        return true;
    default:
        return false;
    }
}

namespace {

// The layer's "?" marks as the server's $1, $2, ... (the server knows no
// backtick quotes, so only ' and " hide a mark).
QByteArray NumberedParams(const QString& text, int& count)
{
    const TSqlMarks marks = ScanMarks(text, TMarkStyle::Positional, u"'\"");
    QString out = marks.Pieces.first();
    out.reserve(text.size() + 8);
    count = 0;
    for (qsizetype i = 1; i < marks.Pieces.size(); ++i)
        out += u'$' + QString::number(++count) + marks.Pieces[i];
    return out.toUtf8();
}

// A parameter's value as the text the server reads by the parameter's type.
QByteArray ParamText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    // Keys go a block of a thousand at a time: integers skip the detour
    // through a QString.
    case QMetaType::LongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Int:
        return QByteArray::number(value.toInt());
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return QByteArrayLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return QByteArrayLiteral("\\x") + value.toByteArray().toHex();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
    default:
        return value.toString().toUtf8();
    }
}

double NumberText(const char* text)
{
    if (qstricmp(text, "NaN") == 0)
        return qQNaN();
    if (qstricmp(text, "Infinity") == 0)
        return qInf();
    if (qstricmp(text, "-Infinity") == 0)
        return -qInf();
    return QByteArray::fromRawData(text, qstrlen(text)).toDouble();
}

QMetaType MetaTypeOf(Oid type)
{
    switch (type) {
    case pgBool: return QMetaType::fromType<bool>();
    case pgInt8: return QMetaType::fromType<qlonglong>();
    case pgInt2: case pgInt4: case pgOid: return QMetaType::fromType<int>();
    case pgFloat4: case pgFloat8: case pgNumeric: return QMetaType::fromType<double>();
    case pgBytea: return QMetaType::fromType<QByteArray>();
    case pgTimestamptz: return QMetaType::fromType<QDateTime>();
    default: return QMetaType::fromType<QString>();
    }
}

// A value of a result as Qt's driver gives it, but for dates and times
// without a time zone, which stay the ISO text the server sends, read as
// written.
QVariant ResultValue(const PGresult* result, int row, int column)
{
    const Oid type = PQftype(result, column);
    if (PQgetisnull(result, row, column))
        return QVariant(MetaTypeOf(type));
    const char* text = PQgetvalue(result, row, column);
    switch (type) {
    case pgBool:
        return QVariant(text[0] == 't');
    case pgInt8:
        return QVariant(QByteArray::fromRawData(text, qstrlen(text)).toLongLong());
    case pgInt2: case pgInt4: case pgOid:
        return QVariant(QByteArray::fromRawData(text, qstrlen(text)).toInt());
    case pgFloat4:
        // A real is read as the single float it is, widened exactly, as
        // every engine's single floats are.
        if (const double number = NumberText(text); !std::isfinite(number))
            return QVariant(number);
        return QVariant(double(QByteArray::fromRawData(text, qstrlen(text)).toFloat()));
    case pgFloat8: case pgNumeric:
        return QVariant(NumberText(text));
    case pgBytea: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(value);
    }
    case pgTimestamptz: {
        // With a time zone: the moment in the user's local time, as Qt's
        // driver gives it.
        QString stamp = QString::fromLatin1(text);
        const QChar sign = stamp.size() >= 3 ? stamp[stamp.size() - 3] : QChar();
        if (sign == u'+' || sign == u'-')
            stamp += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(stamp, Qt::ISODateWithMs).toLocalTime());
    }
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(result, row, column)));
    }
}

// The value as UTF-8 text, for the types whose text the layer reads itself.
bool ResultUtf8Text(const PGresult* result, int row, int column, QByteArray& bytes)
{
    if (PQgetisnull(result, row, column) || !IsTextType(PQftype(result, column)))
        return false;
    bytes = QByteArray(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    return true;
}

// The same value read where libpq holds the result, which stays until the
// result is cleared.
void ResultRawValue(const PGresult* result, int row, int column, TRawValue& raw)
{
    if (PQgetisnull(result, row, column))
        raw.SetNull();
    else if (IsTextType(PQftype(result, column)))
        raw.SetUtf8(QByteArrayView(PQgetvalue(result, row, column), PQgetlength(result, row, column)));
    else
        raw.SetValue(ResultValue(result, row, column));
}

QList<TFieldDef> ResultFields(const PGresult* result)
{
    QList<TFieldDef> fields;
    const int count = result ? PQnfields(result) : 0;
    for (int i = 0; i < count; ++i) {
        const int oid = int(PQftype(result, i));
        TFieldDef def = TPostgresEngine::MapType(TPostgresEngine::TypeName(oid), PQfmod(result, i), false);
        def.Name = QString::fromUtf8(PQfname(result, i));
        fields << def;
    }
    return fields;
}

QString ErrorOf(const PGresult* result)
{
    const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    return message.isEmpty() ? QStringLiteral("unknown driver error") : message;
}

// Raises a failed result's error, and frees it: a statement cancelled by the
// bound as the bound running out.
[[noreturn]] void RaisePgResult(PGresult* result, const TEngine& catalog)
{
    if (catalog.Abandoned()) {
        PQclear(result);
        catalog.RaiseIfAbandoned();
    }
    const QString message = ErrorOf(result);
    const bool canceled = TPostgresEngine::IsCanceledState(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    PQclear(result);
    if (canceled && CancelPending())
        RaiseCancelled();
    if (canceled && catalog.Timeout() > 0)
        catalog.RaiseTimedOut(message);
    throw Exception(message, TErrorKind::Sql);
}

// How long the server has to answer a cancel request before the connection
// is given up on.
constexpr int CancelAnswerMs = 1000;

// Waits for the answer to what was sent on the connection. The server is
// what enforces statement_timeout, so one that stopped answering would keep
// libpq waiting for ever: the connection's watch gives such a wait up by
// shutting the socket, which ends the poll here. While the user may stop the
// work, the wait asks in short slices, and a stop cancels the statement on
// the server, whose answer (the statement cancelled) then ends the wait.
void AwaitAnswer(PGconn* connection, const TEngine& catalog)
{
    TServerWatch* watch = catalog.Watch();
    const bool watched = CancelWatched();
    if (!watch && !watched)
        return;
    const TServerWait wait(watch);
    QDeadlineTimer cancelAnswer(QDeadlineTimer::Forever);
    bool cancelSent = false;
    while (PQisBusy(connection)) {
        pollfd socket{PQsocket(connection), POLLIN, 0};
        const int ready = ::poll(&socket, 1, watched ? CancelSliceMs : 1000);
        catalog.RaiseIfAbandoned();
        if (ready == 0 && cancelSent && cancelAnswer.hasExpired()) {
            ShutSocket(PQsocket(connection));
            RaiseCancelled();
        }
        if (watched && !cancelSent && CancelRequested()) {
            cancelSent = true;
            cancelAnswer.setRemainingTime(CancelAnswerMs);
            PostgresCanceller(connection)();
        }
        // A failure to read is libpq's to tell, by the result it gives.
        if ((ready < 0 && errno != EINTR) || (ready > 0 && !PQconsumeInput(connection)))
            return;
    }
}

// The last result of what was sent; the first error among them is raised.
PGresult* AwaitResult(PGconn* connection, const TEngine& catalog)
{
    AwaitAnswer(connection, catalog);
    PGresult* last = nullptr;
    PGresult* failed = nullptr;
    while (PGresult* result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !failed) {
            failed = result;
            continue;
        }
        PQclear(last);
        last = result;
    }
    if (failed) {
        PQclear(last);
        RaisePgResult(failed, catalog);
    }
    if (!last) {
        catalog.RaiseIfAbandoned();
        throw Exception(QString::fromUtf8(PQerrorMessage(connection)).trimmed(), TErrorKind::Sql);
    }
    return last;
}

// Runs a statement whose failure changes nothing for the caller (freeing
// what the server holds), waiting no longer than a statement may.
void RunBoundedQuietly(PGconn* connection, const QByteArray& statement, const TEngine& catalog) noexcept
{
    try {
        if (PQsendQuery(connection, statement.constData()))
            PQclear(AwaitResult(connection, catalog));
    } catch (const std::exception&) {
        // Whatever the server holds ends with its session.
    }
}

// Rows of a result the server sent, read in place: the current row's
// values as a statement reads them.
class TPostgresRows : public TRegisteredStatement
{
public:
    using TRegisteredStatement::TRegisteredStatement;

    QVariant Value(int column) const override
    {
        return Current(column) ? ResultValue(FResult, FRow, column) : QVariant();
    }
    bool Utf8Text(int column, QByteArray& bytes) const override
    {
        return Current(column) && ResultUtf8Text(FResult, FRow, column, bytes);
    }
    void RawValue(int column, TRawValue& raw) const override
    {
        if (Current(column))
            ResultRawValue(FResult, FRow, column, raw);
        else
            raw.SetNull();
    }
    QList<TFieldDef> Fields() const override { return ResultFields(FResult); }

protected:
    bool Current(int column) const
    {
        return FResult && FRow >= 0 && FRow < FRows && column >= 0 && column < PQnfields(FResult);
    }

    PGresult* FResult = nullptr;
    int FRows = 0;
    int FRow = -1;
};

// A statement prepared by the protocol on the driver's connection. Values
// read back as Qt's driver gives them, but for dates and times without a
// time zone, which stay the ISO text the server sends, read as written.
class TPostgresStatement final : public TPostgresRows
{
public:
    TPostgresStatement(std::shared_ptr<TStatementRegistry> registry, PGconn* connection, const QString& text,
                       const TEngine& catalog)
        : TPostgresRows(std::move(registry)), FConnection(connection), FCatalog(catalog)
    {
        // Names a prepared statement of a connection; a thread's
        // connections are its own, but the count is shared.
        static std::atomic<int> counter = 0;
        FName = QByteArrayLiteral("quorvane_statement_") + QByteArray::number(++counter);
        const QByteArray sql = NumberedParams(text, FParamCount);
        if (!PQsendPrepare(connection, FName.constData(), sql.constData(), 0, nullptr))
            throw Exception(QString::fromUtf8(PQerrorMessage(connection)).trimmed(), TErrorKind::Sql);
        PQclear(AwaitResult(connection, FCatalog));
        Register();
    }
    ~TPostgresStatement() override
    {
        PQclear(FResult);
        if (!FConnection)
            return;
        // A statement left behind lives only as long as the session does.
        if (PQtransactionStatus(FConnection) == PQTRANS_IDLE || PQtransactionStatus(FConnection) == PQTRANS_INTRANS)
            RunBoundedQuietly(FConnection, QByteArrayLiteral("DEALLOCATE ") + FName, FCatalog);
    }

    void ReleaseDriver() override
    {
        PQclear(FResult);
        FResult = nullptr;
        FConnection = nullptr;
        FRows = 0;
    }

    void Execute(const QList<QVariant>& values) override
    {
        Send(values);
        Receive();
    }

    void Send(const QList<QVariant>& values) override
    {
        CheckOpen();
        if (values.size() != FParamCount)
            throw Exception(QStringLiteral("The statement has %1 parameter marks but %2 values")
                                .arg(FParamCount).arg(values.size()), TErrorKind::Misuse);
        PQclear(FResult);
        FResult = nullptr;
        FRows = 0;
        FRow = -1;
        std::vector<QByteArray> texts(values.size());
        std::vector<const char*> pointers(values.size(), nullptr);
        for (qsizetype i = 0; i < values.size(); ++i)
            if (!values[i].isNull()) {
                texts[i] = ParamText(values[i]);
                pointers[i] = texts[i].constData();
            }
        if (!PQsendQueryPrepared(FConnection, FName.constData(), int(values.size()), pointers.data(), nullptr,
                                 nullptr, 0))
            throw Exception(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed(), TErrorKind::Sql);
    }

    void Receive() override
    {
        CheckOpen();
        // The last result is the statement's; an error among them is raised.
        PGresult* last = AwaitResult(FConnection, FCatalog);
        FResult = last;
        FRows = PQntuples(last);
    }

    bool Next() override
    {
        if (FRow < FRows)
            ++FRow;
        return FRow < FRows;
    }


    int Size() const override { return FResult ? FRows : -1; }
    // The whole result came at once.
    bool RowsAtHand(int /*rows*/) const override { return true; }

    void Finish() override
    {
        PQclear(FResult);
        FResult = nullptr;
        FRows = 0;
        FRow = -1;
    }

private:
    PGconn* FConnection;
    const TEngine& FCatalog;
    QByteArray FName;
    int FParamCount = 0;
};


// Rows a stream asks for at a time: the server works on the next batch
// while this one is read, and two batches stay small.
constexpr int StreamBatch = 5000;

class TPostgresStream;

// The streams open on each connection: one alone may keep a batch coming
// while its rows are read; with two, each asks for its batches in turn.
QHash<PGconn*, QList<TPostgresStream*>>& OpenStreams()
{
    // A connection belongs to the thread that opened it, and so do its
    // streams.
    thread_local QHash<PGconn*, QList<TPostgresStream*>> streams;
    return streams;
}

// A query's rows read through a cursor of its own in batches, each value as
// a statement reads it. Where it reads ahead, the next batch is already on
// its way while its rows are read, so nothing else may run on the
// connection until it is read to the end or finished; else each batch is
// asked for once the last is read, and other statements may run between.
class TPostgresStream final : public TPostgresRows
{
public:
    TPostgresStream(std::shared_ptr<TStatementRegistry> registry, PGconn* connection, const QString& text,
                    const TEngine& catalog, bool readsAhead)
        : TPostgresRows(std::move(registry)), FConnection(connection), FSelect(text.toUtf8()), FCatalog(catalog),
          FReadsAhead(readsAhead)
    {
        Register();
    }
    ~TPostgresStream() override { Close(); }

    void ReleaseDriver() override
    {
        Close();
        FConnection = nullptr;
    }

    void Execute(const QList<QVariant>& values) override
    {
        CheckOpenWithoutValues(values);
        Close();
        SettleStreams(FConnection);
        static std::atomic<int> counter = 0;
        FCursor = QByteArrayLiteral("quorvane_stream_") + QByteArray::number(++counter);
        const QByteArray declare = QByteArrayLiteral("DECLARE ") + FCursor + QByteArrayLiteral(" NO SCROLL CURSOR FOR ") + FSelect;
        try {
            if (!PQsendQuery(FConnection, declare.constData()))
                throw Exception(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed(), TErrorKind::Sql);
            PQclear(AwaitResult(FConnection, FCatalog));
        } catch (...) {
            FCursor.clear();
            throw;
        }
        OpenStreams()[FConnection].append(this);
        TakeBatch();
        FRow = -1;
    }

    bool Next() override
    {
        if (!FResult)
            return false;
        if (FRow + 1 < FRows) {
            ++FRow;
            return true;
        }
        FRow = FRows;
        if (!FMore)
            return false;
        TakeBatch();
        FRow = 0;
        return FRows > 0;
    }

    void Finish() override { Close(); }

    bool RowsAtHand(int rows) const override { return !FMore || FRow + rows < FRows; }

private:

    // Lets every stream of the connection take in the batch on its way, so
    // that the connection is free for another command.
    static void SettleStreams(PGconn* connection)
    {
        for (TPostgresStream* stream : OpenStreams().value(connection))
            if (stream->FInFlight && !stream->FPending)
                stream->FPending = stream->ReceiveBatch();
    }

    void SendFetch()
    {
        SettleStreams(FConnection);
        const QByteArray fetch = QByteArrayLiteral("FETCH FORWARD ") + QByteArray::number(StreamBatch)
                                 + QByteArrayLiteral(" FROM ") + FCursor;
        if (!PQsendQuery(FConnection, fetch.constData()))
            throw Exception(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed(), TErrorKind::Sql);
        FInFlight = true;
    }
    // The result of the batch on its way; raises the server's error.
    PGresult* ReceiveBatch()
    {
        AwaitAnswer(FConnection, FCatalog);
        PGresult* batch = nullptr;
        PGresult* failed = nullptr;
        while (PGresult* result = PQgetResult(FConnection)) {
            if (PQresultStatus(result) == PGRES_TUPLES_OK && !batch) {
                batch = result;
                continue;
            }
            if (!failed && PQresultStatus(result) != PGRES_TUPLES_OK) {
                failed = result;
                continue;
            }
            PQclear(result);
        }
        FInFlight = false;
        if (failed) {
            PQclear(batch);
            RaisePgResult(failed, FCatalog);
        }
        // Another statement run on the connection takes the batch away.
        if (!batch)
            throw Exception(QStringLiteral("A statement ran on a connection whose rows were being read"),
                            TErrorKind::Misuse);
        return batch;
    }
    // Takes the next batch as the current one, and asks for the one after
    // it where the stream is alone on its connection.
    void TakeBatch()
    {
        PGresult* batch = std::exchange(FPending, nullptr);
        if (!batch) {
            if (!FInFlight)
                SendFetch();
            batch = ReceiveBatch();
        }
        PQclear(FResult);
        FResult = batch;
        FRows = PQntuples(batch);
        FMore = FRows == StreamBatch;
        if (FMore && FReadsAhead && OpenStreams().value(FConnection).size() == 1)
            SendFetch();
    }
    // Waits for a batch still on its way and closes the cursor; never
    // raises, since it also ends streams that failed.
    void Close() noexcept
    {
        if (FConnection && FInFlight) {
            // A server that stopped answering is given up on, its
            // connection shut, rather than waited for.
            try {
                AwaitAnswer(FConnection, FCatalog);
            } catch (const std::exception&) {
            }
            while (PGresult* result = PQgetResult(FConnection))
                PQclear(result);
        }
        FInFlight = false;
        PQclear(FPending);
        FPending = nullptr;
        PQclear(FResult);
        FResult = nullptr;
        FRows = 0;
        FRow = -1;
        FMore = false;
        if (FCursor.isEmpty())
            return;
        if (FConnection) {
            // The cursor ends with its transaction anyway; closing it now
            // only frees the server sooner.
            // Another stream's batch on its way would be thrown away by the
            // statement.
            try {
                SettleStreams(FConnection);
            } catch (const std::exception&) {
                // That stream raises its error when it reads on.
            }
            if (PQtransactionStatus(FConnection) == PQTRANS_INTRANS)
                RunBoundedQuietly(FConnection, QByteArrayLiteral("CLOSE ") + FCursor, FCatalog);
            QList<TPostgresStream*>& streams = OpenStreams()[FConnection];
            streams.removeOne(this);
            if (streams.isEmpty())
                OpenStreams().remove(FConnection);
        }
        FCursor.clear();
    }

    PGconn* FConnection;
    QByteArray FSelect;
    const TEngine& FCatalog;
    QByteArray FCursor;
    // A batch taken in early to free the connection.
    PGresult* FPending = nullptr;
    bool FMore = false;
    bool FInFlight = false;
    bool FReadsAhead;
};
// Notices reach the program only through its own messages: a server that
// ends the session says why as a notice, and the failure that follows tells
// the user what matters.
void DropNotice(void* /*arg*/, const char* /*message*/)
{
}

} // namespace

void KeepNoticesQuiet(PGconn* connection)
{
    PQsetNoticeProcessor(connection, DropNotice, nullptr);
}

std::function<void()> PostgresCanceller(PGconn* connection)
{
    std::shared_ptr<PGcancel> cancel(PQgetCancel(connection), PQfreeCancel);
    return [cancel] {
        if (!cancel)
            return;
        // The request travels on a connection of its own, which a server
        // that stopped answering would keep waiting: it goes on alone.
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel.get(), error, sizeof error);
        }).detach();
    };
}

std::unique_ptr<TDriverStatement> MakePostgresStatement(std::shared_ptr<TStatementRegistry> registry, PGconn* connection,
                                                        const QString& text, const TEngine& catalog)
{
    return std::make_unique<TPostgresStatement>(std::move(registry), connection, text, catalog);
}

std::unique_ptr<TDriverStatement> MakePostgresStream(std::shared_ptr<TStatementRegistry> registry, PGconn* connection,
                                                     const QString& text, const TEngine& catalog)
{
    return std::make_unique<TPostgresStream>(std::move(registry), connection, text, catalog, true);
}

std::unique_ptr<TDriverStatement> MakePostgresCursor(std::shared_ptr<TStatementRegistry> registry, PGconn* connection,
                                                     const QString& text, const TEngine& catalog)
{
    return std::make_unique<TPostgresStream>(std::move(registry), connection, text, catalog, false);
}
