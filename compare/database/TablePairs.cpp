#include "compare/database/TablePairs.h"

#include "access/DataAccess.h"
#include "access/ReceivedData.h"
#include "base/Cancellation.h"
#include "base/Exception.h"
#include "compare/ComparisonHost.h"
#include "compare/KeyPairs.h"
#include "compare/ResultCounts.h"
#include "compare/database/DatabaseSummary.h"
#include "compare/fields/FieldDef.h"
#include "compare/rows/RowDif.h"
#include "compare/schema/SchemaDif.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// How often the thread that started the run tells its progress and asks
// whether to stop.
constexpr int TickMs = 100;

// What the run's threads share: each pair's bars while it is compared, and
// whether to stop. The thread that started the run reads it.
struct TRunState
{
    struct TPairState
    {
        bool Started = false;
        bool Done = false;
        qint64 Rows = 0;       // walked on both sides
        qint64 RowsTotal = 0;  // both tables' rows, once the walk has begun
        QElapsedTimer Clock;
        qint64 Order = 0;      // when it started, among the pairs
    };
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<TPairState> Pairs;
    qint64 Started = 0;
    std::atomic<bool> Stop = false;
    // The first failure that ends the whole run (a worker that cannot
    // connect, a cancelled comparison), raised once every thread is done.
    std::optional<Exception> Failure;
    std::thread::id Caller = std::this_thread::get_id();
    // Whether the host of the whole run takes records.
    bool WantRecords = false;
    // The pairs' results, each written by the thread that compares it.
    TTablePairResult* Results = nullptr;
};

// A table pair's progress window: keeps the row comparison's bars for the
// run's progress and its table sizes for the summary, and is where a run
// that is asked to stop stops.
class TPairProgress : public TProgress
{
public:
    TPairProgress(TRunState& state, int pair, bool rowsPhase, qint64 (&rows)[2], const std::function<void()>& tick)
        : FState(state), FPair(pair), FRowsPhase(rowsPhase), FRows(rows), FTick(tick)
    {
    }
    void SetLabelCaption(int tag, const QString& caption) override { CheckLabelCaption(tag, caption); }
    // The row comparison's bars run from 0 to a table's rows less one.
    void SetBarRange(int tag, int min, int max, int position) override
    {
        CheckBarTag(tag);
        if (FRowsPhase && tag >= 1) {
            FMax[tag - 1] = qMax(min - 1, max);
            FRows[tag - 1] = qint64(FMax[tag - 1]) + 1;
            Update(tag, position);
        }
    }
    void SetBarPosition(int tag, int position) override
    {
        CheckBarTag(tag);
        if (FRowsPhase && tag >= 1)
            Update(tag, position);
        if (FTick && FState.Caller == std::this_thread::get_id())
            FTick();
        CheckCancelled();
    }
    void Show() override {}

private:
    void Update(int tag, int position)
    {
        FAt[tag - 1] = qBound(0, position + 1, FMax[tag - 1] + 1);
        const std::lock_guard lock(FState.Lock);
        TRunState::TPairState& pair = FState.Pairs[size_t(FPair)];
        pair.Rows = FAt[0] + FAt[1];
        pair.RowsTotal = qint64(FMax[0]) + 1 + FMax[1] + 1;
    }

    TRunState& FState;
    int FPair;
    bool FRowsPhase;
    qint64 (&FRows)[2];
    const std::function<void()>& FTick;
    int FMax[2] = {-1, -1};
    int FAt[2] = {0, 0};
};

// The host of one table pair's comparisons: it keeps the lines and records
// of the comparison that ran last, and answers the key pairing with the
// pair's keys.
class TPairHost : public TComparisonHost
{
public:
    // wantsRecords: whether the host of the whole run takes records, so
    // that the comparisons build them only then.
    TPairHost(TRunState& state, int pair, const std::function<void()>& tick, bool wantsRecords)
        : FState(state), FPair(pair), FTick(tick), FWantsRecords(wantsRecords)
    {
    }
    bool WantsRecords() const override { return FWantsRecords; }

    void ShowResults(const QStringList& lines) override { FLines = lines; }
    void KeepRecords(const QList<TResultRecord>& records) override { FRecords = records; }
    void KeepSyncScript(const QStringList& script) override { FScript = script; }
    void KeepChecksumFigures(const TChecksumFigures& figures) override { FChecksum = figures; }
    // Kept with the pair, and told to the run's host on its own thread once
    // the pairs are done, in table order whatever thread compared them.
    void Notice(const QString& text) override
    {
        if (!FNotices.contains(text))
            FNotices << text;
    }
    std::unique_ptr<TProgress> CreateProgress() override
    {
        return std::make_unique<TPairProgress>(FState, FPair, FRowsPhase, FTableRows, FTick);
    }
    bool ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs) override
    {
        pairs = MatchKeyPairs(fields1, fields2, FKeyPairs);
        return true;
    }

    // Runs one comparison and takes what it showed; the lines end with the
    // scripts, which are kept apart (script).
    template <typename TRun>
    void Run(TRun run, QStringList& lines, QList<TResultRecord>& records, QStringList* script = nullptr)
    {
        FLines.clear();
        FRecords.clear();
        FScript.clear();
        run();
        lines = FLines;
        records = FRecords;
        if (script) {
            lines.resize(lines.size() - FScript.size());
            *script = FScript;
        }
    }

    QStringList FKeyPairs;
    bool FRowsPhase = false;
    qint64 FTableRows[2] = {0, 0};
    QStringList FNotices;
    std::optional<TChecksumFigures> FChecksum;

private:
    TRunState& FState;
    int FPair;
    const std::function<void()>& FTick;
    bool FWantsRecords;
    QStringList FLines;
    QList<TResultRecord> FRecords;
    QStringList FScript;
};

// How far a run has come.
struct TDatabaseProgress
{
    int Tables = 0;
    int TablesDone = 0;
    // The pair begun last among those under way; -1 for none.
    int Pair = -1;
    // Rows walked so far, both sides of every pair.
    qint64 Rows = 0;
    // How far that pair has come, and the time it has left, estimated once
    // it has run a second (-1 before).
    int Percent = 0;
    int SecondsLeft = -1;
};

// The key pairs given for System 1's table: those naming it exactly, else
// those naming it but for letter case.
QStringList GivenKeyPairs(const TDatabaseCompareOptions& options, const QString& table)
{
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        QStringList pairs;
        for (const auto& [name, pair] : options.TableKeyPairs)
            if (name.compare(table, sensitivity) == 0)
                pairs << pair;
        if (!pairs.isEmpty())
            return pairs;
    }
    return {};
}

// Lines that are no difference of their own in a section: the "No
// Differences Found" a comparison with only notes writes above them.
QStringList SectionLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines)
        if (line != QLatin1String("No Differences Found"))
            kept << line;
    return kept;
}

void AddRecords(TTablePairResult& result, QList<TResultRecord> records)
{
    for (TResultRecord& record : records) {
        if (record.Table1.isEmpty())
            record.Table1 = result.Table1;
        if (record.Table2.isEmpty())
            record.Table2 = result.Table2;
        result.Records << record;
    }
}

TResultRecord PairRecord(const TTablePairResult& result, const QString& kind, const QString& detail, const QString& line)
{
    TResultRecord record;
    record.Comparison = QStringLiteral("database");
    record.Kind = kind;
    record.Table1 = result.Table1;
    record.Table2 = result.Table2;
    record.ObjectKind = QStringLiteral("table");
    record.Detail = detail;
    record.Line = line;
    return record;
}

// Fields, schema and rows of one pair, on this thread's connections.
void ComparePair(const TDatabaseCompareContext& context, TTablePairResult& result, TRunState& state, int pair,
                 const std::function<void()>& tick)
{
    const QString& db1 = context.FDatabase1;
    const QString& db2 = context.FDatabase2;
    const TDatabaseCompareOptions& options = context.FOptions;
    TPairHost host(state, pair, tick, state.WantRecords);
    const TComparisonHostScope installed(host);
    // Every comparison of the pair counts, on this thread's connections,
    // however the pair ends.
    const TReceivedData received({db1, db2});
    struct TKeepReceived
    {
        const TReceivedData& Received;
        std::optional<qint64>& Bytes;
        ~TKeepReceived() { Bytes = Received.SoFar(); }
    } keepReceived{received, result.BytesReceived};
    QStringList lines;
    QList<TResultRecord> records;
    try {
        host.Run([&] { CompareFieldDefs(db1, result.Table1, db2, result.Table2, options.CheckInSystem2, options.CheckInSystem1); },
                 lines, records);
        result.FieldsDiffer = CountResultLines(lines).Lines > 0;
        result.Differences += CountResultLines(lines).Lines;
        result.Lines << lines;
        AddRecords(result, records);

        host.Run([&] { CompareSchema(db1, result.Table1, db2, result.Table2, options.CheckInSystem2, options.CheckInSystem1, false); },
                 lines, records);
        CheckCancelled();
        result.SchemaDiffers = CountResultLines(lines).Lines > 0;
        result.Differences += CountResultLines(lines).Lines;
        result.Lines << SectionLines(lines);
        AddRecords(result, records);

        host.FKeyPairs = GivenKeyPairs(options, result.Table1);
        if (host.FKeyPairs.isEmpty()) {
            const TPrimaryKeyPairing pairing = PairPrimaryKeys(
                db1, result.Table1, db2, result.Table2, QStringLiteral("--key %1:NAME1<->NAME2").arg(result.Table1));
            result.RowsNotCompared = pairing.Problem;
            host.FKeyPairs = pairing.Pairs;
        }
        if (!result.RowsNotCompared.isEmpty()) {
            const QString line = QStringLiteral("Rows : not compared: ") + result.RowsNotCompared;
            result.Lines << line;
            result.Records << PairRecord(result, QStringLiteral("note"), result.RowsNotCompared, line);
            return;
        }
        host.FRowsPhase = true;
        const bool script = options.ScriptTarget != 0;
        QStringList rowScripts;
        host.Run([&] {
            CompareRows(db1, result.Table1, db2, result.Table2, options.CheckInSystem2, options.CheckInSystem1, script,
                        options.RowFilters);
        },
                 lines, records, &rowScripts);
        if (script)
            result.RowStatements = SyncScriptStatements(rowScripts, options.ScriptTarget);
        const TResultCounts counts = CountResultLines(lines);
        result.RowsCompared = true;
        result.Rows1 = host.FTableRows[0];
        result.Rows2 = host.FTableRows[1];
        result.NotInSystem1 = counts.NotInSystem1;
        result.NotInSystem2 = counts.NotInSystem2;
        result.RowsDiffering = counts.RowsDiffering;
        result.Differences += counts.Lines;
        result.Lines << lines;
        AddRecords(result, records);
    } catch (const Exception& error) {
        if (error.Kind() == TErrorKind::Cancelled || CancelPending())
            throw;
        result.Error = error.Message();
        const QString line = DatabaseErrorLine(error.Message());
        result.Lines << line;
        result.Records << PairRecord(result, QStringLiteral("error"), error.Message(), line);
    }
    result.Notices = host.FNotices;
    result.Checksum = host.FChecksum;
}

// Takes the next pair to compare until none is left or the run stops.
void ComparePairs(TDatabaseCompareContext& context, TRunState& state, std::atomic<int>& next,
                  const std::function<void()>& tick)
{
    for (;;) {
        const int pair = next++;
        if (pair >= int(context.FPairs.size()) || state.Stop)
            return;
        {
            const std::lock_guard lock(state.Lock);
            TRunState::TPairState& at = state.Pairs[size_t(pair)];
            at.Started = true;
            at.Clock.start();
            at.Order = ++state.Started;
        }
        // The list was made ready for the threads before they started: each
        // writes its own pair's result only.
        ComparePair(context, state.Results[pair], state, pair, tick);
        {
            const std::lock_guard lock(state.Lock);
            state.Pairs[size_t(pair)].Done = true;
        }
        state.Changed.notify_all();
        if (tick && state.Caller == std::this_thread::get_id())
            tick();
    }
}

TDatabaseProgress ProgressOf(TRunState& state)
{
    const std::lock_guard lock(state.Lock);
    TDatabaseProgress progress;
    progress.Tables = int(state.Pairs.size());
    const TRunState::TPairState* latest = nullptr;
    for (size_t i = 0; i < state.Pairs.size(); ++i) {
        const TRunState::TPairState& pair = state.Pairs[i];
        progress.Rows += pair.Rows;
        if (pair.Done)
            ++progress.TablesDone;
        else if (pair.Started && (!latest || pair.Order > latest->Order)) {
            latest = &pair;
            progress.Pair = int(i);
        }
    }
    if (latest && latest->RowsTotal > 0) {
        progress.Percent = int(latest->Rows * 100 / latest->RowsTotal);
        const qint64 elapsed = latest->Clock.elapsed();
        if (elapsed >= 1000 && latest->Rows > 0)
            progress.SecondsLeft =
                int(double(elapsed) * double(latest->RowsTotal - latest->Rows) / double(latest->Rows) / 1000.0 + 0.5);
    }
    return progress;
}

// The run's progress window: the pairs done and the rows so far above, the
// pair under way below.
void ShowProgress(TProgress& window, const TDatabaseCompareContext& context, const TDatabaseProgress& progress)
{
    if (progress.Pair >= 0) {
        QString caption = context.FPairs[progress.Pair].Table1;
        if (progress.SecondsLeft >= 0)
            caption += QStringLiteral(": about %1 s left").arg(progress.SecondsLeft);
        window.SetLabelCaption(2, caption);
    }
    // Ranges rather than positions: a window redraws for a range at once,
    // where it may leave a position for later.
    window.SetBarRange(2, 0, 100, progress.Percent);
    window.SetBarRange(1, 0, progress.Tables, progress.TablesDone);
    window.SetLabelCaption(1, QStringLiteral("%1 of %2 tables done, %3 rows")
                                  .arg(progress.TablesDone)
                                  .arg(progress.Tables)
                                  .arg(progress.Rows));
    // Where a run that was asked to stop stops.
    window.SetBarPosition(1, progress.TablesDone);
}

// Compares every pair: on this thread with one job, else on that many
// threads, each on connections of its own (then true). Raises what ended
// the run (a worker that could not connect, a cancel) once every thread is
// done.
bool ComparePairsOn(TDatabaseCompareContext& context, TRunState& state, const std::function<void()>& tick)
{
    const TDatabaseCompareOptions& options = context.FOptions;
    std::atomic<int> next = 0;
    const int jobs = qBound(1, options.Jobs, qMax(1, int(context.FPairs.size())));
    if (jobs == 1 || !options.Logins) {
        ComparePairs(context, state, next, tick);
        if (state.Stop)
            RaiseCancelled();
        return false;
    }
    const QStringList databases{context.FDatabase1, context.FDatabase2};
    std::vector<std::thread> workers;
    std::atomic<int> finished = 0;
    for (int i = 0; i < jobs; ++i)
        workers.emplace_back([&] {
            // The stop the starting thread was asked for, seen between
            // steps and while a server is waited on.
            const TCancelScope watch([&state] { return state.Stop.load(); });
            try {
                const TSessionReplica replica(*options.Logins, databases);
                ComparePairs(context, state, next, tick);
            } catch (const Exception& error) {
                const std::lock_guard lock(state.Lock);
                if (!state.Failure)
                    state.Failure = error;
                state.Stop = true;
            }
            ++finished;
            state.Changed.notify_all();
        });
    // A cancel the window raises, or any failure here, waits for the
    // workers to stop before it goes on.
    std::exception_ptr raised;
    while (finished < jobs) {
        {
            std::unique_lock lock(state.Lock);
            state.Changed.wait_for(lock, std::chrono::milliseconds(TickMs));
        }
        if (!raised) {
            try {
                tick();
            } catch (...) {
                raised = std::current_exception();
                state.Stop = true;
            }
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (raised)
        std::rethrow_exception(raised);
    if (state.Failure) {
        if (state.Failure->Kind() == TErrorKind::Cancelled)
            RaiseCancelled();
        throw *state.Failure;
    }
    if (state.Stop)
        RaiseCancelled();
    return true;
}

} // namespace

bool CompareTablePairs(TDatabaseCompareContext& context)
{
    TRunState state;
    state.Pairs.resize(size_t(context.FPairs.size()));
    state.Results = context.FPairs.data();
    state.WantRecords = WantRecords();
    const std::unique_ptr<TProgress> window = ComparisonHost().CreateProgress();
    window->SetLabelCaption(2, context.FDatabase1 + QStringLiteral(" / ") + context.FDatabase2);
    ShowProgress(*window, context, ProgressOf(state));
    window->Show();
    QElapsedTimer sinceTick;
    // On the thread that started the run only: the window is its own.
    const std::function<void()> tick = [&] {
        if (sinceTick.isValid() && sinceTick.elapsed() < TickMs)
            return;
        sinceTick.start();
        if (CancelRequested())
            state.Stop = true;
        ShowProgress(*window, context, ProgressOf(state));
    };
    const bool elsewhere = ComparePairsOn(context, state, tick);
    for (const TTablePairResult& result : context.FPairs)
        for (const QString& notice : result.Notices)
            ComparisonHost().Notice(notice);
    return elsewhere;
}

void RunKeepingLines(const std::function<void()>& run, QStringList& lines, QList<TResultRecord>& records)
{
    TRunState state;
    const std::function<void()> noTick;
    TPairHost host(state, -1, noTick, WantRecords());
    const TComparisonHostScope installed(host);
    host.Run(run, lines, records);
}
