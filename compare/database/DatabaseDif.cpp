/*
 * Runs a whole database comparison and gathers its outcome in one context. The table names of both
 * sides are listed, filtered by globs and paired; the pairs are compared next, then the stored
 * procedures, and the script, byte count and elapsed time follow. The lines and records are built
 * from the context last, so each step must have stored its part by then. Two queries afterwards
 * tell from the same context whether anything differed and whether anything failed.
 */
#include "compare/database/DatabaseDif.h"

#include "access/DataAccess.h"
#include "access/ReceivedData.h"
#include "base/Cancellation.h"
#include "base/Exception.h"
#include "compare/ComparisonHost.h"
#include "compare/NamePairs.h"
#include "compare/ResultCounts.h"
#include "compare/database/DatabaseSummary.h"
#include "compare/database/DatabaseSync.h"
#include "compare/database/TablePairs.h"
#include "compare/rows/RowFilters.h"
#include "compare/procs/Storedprocs.h"
#include "compare/tables/TableDif.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

// An empty list matches nothing. That suits the exclusions, but the caller has to test for an
// empty list of picks itself, where none given means every table.
bool MatchesAny(const QString& name, const QList<QRegularExpression>& globs)
{
    for (const QRegularExpression& glob : globs)
        if (glob.match(name).hasMatch())
            return true;
    return false;
}

// The converted expression is anchored, so a glob has to cover the whole name: ORD* picks orders
// but not OLD_ORDERS.
QList<QRegularExpression> Globs(const QStringList& globs)
{
    QList<QRegularExpression> expressions;
    for (const QString& glob : globs)
        expressions << QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                          QRegularExpression::CaseInsensitiveOption);
    return expressions;
}

// The tables the globs pick, in their list's order.
QStringList PickedTables(const QStringList& tables, const TDatabaseCompareOptions& options)
{
    const QList<QRegularExpression> picked = Globs(options.TableGlobs);
    const QList<QRegularExpression> excluded = Globs(options.ExcludeGlobs);
    QStringList kept;
    // Exclusion wins over picking: with ORD* picked and *_OLD excluded, ORDERS stays and
    // ORDERS_OLD goes.
    for (const QString& table : tables)
        if ((picked.isEmpty() || MatchesAny(table, picked)) && !MatchesAny(table, excluded))
            kept << table;
    return kept;
}


} // namespace

void CompareDatabases(TDatabaseCompareContext& context)
{
    QElapsedTimer clock;
    clock.start();
    TDatabaseCompareOptions& options = context.FOptions;
    // A condition that cannot stand as one would fail every pair alike.
    if (!options.RowFilters.Where.isEmpty())
        CheckRowCondition(options.RowFilters.Where);
    QStringList all1;
    QStringList all2;
    Session.GetTableNames(context.FDatabase1, QString(), all1);
    Session.GetTableNames(context.FDatabase2, QString(), all2);
    // From here, where both connections are open: a meter that opened them
    // would try a failing one twice.
    const TReceivedData received({context.FDatabase1, context.FDatabase2});
    // Each side is filtered before pairing. As the globs ignore letter case, names differing only
    // in case are kept or dropped together, and no such pair is split here.
    const QStringList tables1 = PickedTables(all1, options);
    const QStringList tables2 = PickedTables(all2, options);

    context.FTableRecords.clear();
    context.FTableLines = CompareTableNames(tables1, tables2, options.CheckInSystem2, options.CheckInSystem1,
                                            WantRecords() ? &context.FTableRecords : nullptr);
    const TNamePairs names = PairNames(tables1, tables2, CompareIgnoringCase);
    context.FPairs.clear();
    // A partner of -1 marks a table without a counterpart. With A, B on System 1 and b, C on
    // System 2, A and C count, giving 2, and B with b becomes the only pair.
    context.FTablesOnOneSide = int(std::count(names.Partners1.cbegin(), names.Partners1.cend(), -1)
                                   + std::count(names.Partners2.cbegin(), names.Partners2.cend(), -1));
    for (qsizetype i = 0; i < tables1.size(); ++i)
        if (names.Partners1[size_t(i)] >= 0) {
            TTablePairResult pair;
            pair.Table1 = tables1[i];
            pair.Table2 = tables2[names.Partners1[size_t(i)]];
            context.FPairs << pair;
        }

    // A pair given for a table the run does not compare would be passed
    // over in silence, and its table compared by keys the user did not mean.
    for (const auto& given : options.TableKeyPairs) {
        const QString& table = given.first;
        const QString& pair = given.second;
        // Only System 1's spelling is looked up, among the pairs just formed, so a table the globs
        // dropped or System 2 lacks is refused too, before any pair is compared.
        const bool compared = std::any_of(context.FPairs.cbegin(), context.FPairs.cend(), [&](const TTablePairResult& result) {
            return result.Table1.compare(table, Qt::CaseInsensitive) == 0;
        });
        if (!compared)
            throw Exception(QStringLiteral("The key pair '%1:%2' names table '%1', which is not among the tables of "
                                           "database '%3' compared with database '%4'")
                                .arg(table, pair, context.FDatabase1, context.FDatabase2));
    }

    // The result tells whether the pairs used connections other than this thread's, which decides
    // how the bytes are added up below.
    const bool pairsElsewhere = CompareTablePairs(context);

    // The procedures, through a host that keeps their lines.
    try {
        RunKeepingLines([&] { CompareStoredProcs(context.FDatabase1, context.FDatabase2); }, context.FProcLines,
                        context.FProcRecords);
    } catch (const Exception& error) {
        // An error of another kind that arrives while a cancel is pending also ends the run,
        // rather than being kept as a failure of the procedures.
        if (error.Kind() == TErrorKind::Cancelled || CancelPending())
            throw;
        context.FProcError = error.Message();
    }
    if (options.ScriptTarget != 0)
        ComparisonHost().KeepSyncScript(DatabaseSyncScript(context));
    // This thread's connections, and those of the threads that compared the
    // pairs, if others did.
    context.FBytesReceived = received.SoFar();
    // Pairs compared on this thread's connections are already in the figure above; adding their
    // bytes again would count them twice.
    if (pairsElsewhere)
        for (const TTablePairResult& pair : context.FPairs)
            context.FBytesReceived = AddReceived(context.FBytesReceived, pair.BytesReceived);
    context.FElapsedMs = clock.elapsed();
    ShowResults(DatabaseResultLines(context), DatabaseRecords(context));
}

// A pair that failed without difference lines does not count here, so false means equal only when
// DatabaseRunFailed is false as well.
bool DatabasesDiffer(const TDatabaseCompareContext& context)
{
    if (!context.FTableLines.isEmpty() || CountResultLines(context.FProcLines).Lines > 0)
        return true;
    for (const TTablePairResult& pair : context.FPairs)
        if (pair.Differences > 0)
            return true;
    return false;
}

// Covers the failures kept in the context, of the procedures or of a pair. One that
// CompareDatabases raised is not recorded there, so its caller has to handle that exception
// itself.
bool DatabaseRunFailed(const TDatabaseCompareContext& context)
{
    if (!context.FProcError.isEmpty())
        return true;
    for (const TTablePairResult& pair : context.FPairs)
        if (!pair.Error.isEmpty())
            return true;
    return false;
}
