#include "compare/rows/RowDif.h"

#include "compare/ComparisonHost.h"
#include "compare/rows/ChooseWalk.h"
#include "compare/rows/RowWalk.h"
#include "compare/sync/SyncScript.h"
#include "base/Exception.h"

#include <limits>
#include <vector>

namespace {

const QString PairSeparator = QStringLiteral("<->");

// Points a re-read query at the walked side's table under its own key names.
void PrepareReRead(TQuery& reRead, const QString& databaseName, const QString& tableSQL, const TTable& table,
                   const QStringList& names, const QStringList& ruled, const QStringList& tieFields,
                   const QString& rowCondition)
{
    reRead.Close();
    reRead.SetDatabaseName(databaseName);
    reRead.SetSQLText(QStringLiteral("Select * from ") + tableSQL + QStringLiteral(" where ")
                      + KeyCondition(KeyTerms(databaseName, table, names, ruled), ruled) + AndRowCondition(rowCondition)
                      + TieOrder(databaseName, tieFields));
}

// "Select <keys> from <table>"; for the scripts each row in full, its keys
// read where they stand in it.
QString KeyQueryText(const QString& databaseName, TTable& table, const QStringList& names, bool wholeRows,
                     const QString& rowCondition)
{
    const QString tableSQL = table.SQLName();
    if (!wholeRows)
        return QStringLiteral("Select ") + JoinKeyNames(QuotedNames(databaseName, names)) + QStringLiteral(" from ")
               + tableSQL + WhereRowCondition(rowCondition);
    return QStringLiteral("Select ") + tableSQL + QStringLiteral(".* from ") + tableSQL + WhereRowCondition(rowCondition);
}

// Where each key name's field stands in the query's row: the field of
// exactly that name, else one whose name differs in letter case only, as
// the database resolved the name; the fields before first are not the
// table's.
std::vector<int> KeyFieldsInRow(TQuery& rows, const QStringList& names, int first)
{
    std::vector<int> positions;
    positions.reserve(size_t(names.size()));
    for (const QString& name : names) {
        int position = -1;
        for (int n = first; n < rows.FieldCount() && position < 0; ++n)
            if (rows.Fields(n)->FieldName() == name)
                position = n;
        for (int n = first; n < rows.FieldCount() && position < 0; ++n)
            if (rows.Fields(n)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                position = n;
        if (position < 0)
            throw Exception(QStringLiteral("Field '%1' not found").arg(name));
        positions.push_back(position);
    }
    return positions;
}

// The first count fields, where a query reads the keys alone.
std::vector<int> LeadingFields(qsizetype count)
{
    std::vector<int> positions(static_cast<size_t>(count));
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = int(i);
    return positions;
}

// The rows of a table that the row condition leaves, or without one a
// number above them that the engine gives without reading them
// (TDialect::RowCountBound), which the merge sets right once it has read
// them all. A merge reads every row, so this is what its key query brings,
// and the database counts a table faster than the rows of an ordered query.
// The checksum walk places the rows it reads among all rows by the count,
// and skips most of them, so it asks for the exact count.
int TableRowCount(const QString& databaseName, const QString& tableSQL, const TTable& table,
                  const QString& rowCondition, bool exact)
{
    QStringList fields;
    for (const TFieldDef& def : table.FieldDefs())
        fields << def.Name;
    // A condition may leave few of the rows: they are counted.
    const QString bound =
        rowCondition.isEmpty() && !exact ? Session.Dialect(databaseName).RowCountBound(tableSQL, fields) : QString();
    const auto run = [&](const QString& text) {
        TQuery count;
        count.SetDatabaseName(databaseName);
        count.SetSQLText(text);
        count.Open();
        // As a float: a span of rowids may be past 64-bit integers.
        const double rows = count.Fields(0)->AsFloat();
        count.Close();
        return rows;
    };
    if (!bound.isEmpty()) {
        try {
            // A span past what a bar counts in says little: the rows are
            // counted instead.
            if (const double rows = run(bound); rows >= 0 && rows <= std::numeric_limits<int>::max())
                return int(rows);
        } catch (const Exception&) {
            // A table without the engine's row numbers (SQLite's WITHOUT
            // ROWID, a view) is counted.
        }
    }
    return int(run(QStringLiteral("Select count(*) from ") + tableSQL + WhereRowCondition(rowCondition)));
}

// Tries the row condition on a table where it selects no row, so that a
// condition its database refuses (a field it lacks, a typo) is told as the
// condition's failure, before any walk reads a row.
void TryRowCondition(const QString& databaseName, const QString& tableSQL, const QString& tableName,
                     const QString& rowCondition)
{
    if (rowCondition.isEmpty())
        return;
    TQuery trial;
    trial.SetDatabaseName(databaseName);
    trial.SetSQLText(QStringLiteral("Select 1 from ") + tableSQL + WhereRowCondition(rowCondition)
                     + QStringLiteral(" and 1 = 0"));
    try {
        trial.Open();
    } catch (const Exception& error) {
        if (error.Kind() == TErrorKind::Cancelled)
            throw;
        // The database's own message names it (TOpenDatabase::Raise).
        throw Exception(QStringLiteral("The row condition '%1' fails on table '%2': %3")
                            .arg(rowCondition, tableName, error.Message()),
                        error.Kind(), error.DatabaseName());
    }
    trial.Close();
}

} // namespace

TRowCompareContext::TRowCompareContext()
    : FTable1(std::make_unique<TTable>()), FTable2(std::make_unique<TTable>()),
      FKeyQuery1(std::make_unique<TQuery>()), FKeyQuery2(std::make_unique<TQuery>()),
      FLookupQuery1(std::make_unique<TQuery>()), FLookupQuery2(std::make_unique<TQuery>()),
      FReReadQuery1(std::make_unique<TQuery>()), FReReadQuery2(std::make_unique<TQuery>())
{
}

// Frees the run's components in a fixed order.
TRowCompareContext::~TRowCompareContext()
{
    FKeyPairs.clear();
    FTable1.reset();
    FTable2.reset();
    FKeyQuery1.reset();
    FKeyQuery2.reset();
    FLookupQuery1.reset();
    FLookupQuery2.reset();
    FReReadQuery1.reset();
    FReReadQuery2.reset();
    FSyncScript.reset();
}

void CompareRows(const QString& Database1, const QString& Table1, const QString& Database2, const QString& Table2,
                 bool CheckInSystem2, bool CheckInSystem1, bool GenerateSQL, const TRowFilters& Filters)
{
    // A condition that could not stand as one is refused before anything
    // is asked of the user or the databases.
    if (!Filters.Where.isEmpty())
        CheckRowCondition(Filters.Where);
    TRowCompareContext context;
    context.FFilters = Filters;
    context.FDatabase1 = Database1;
    context.FTableName1 = Table1;
    context.FDatabase2 = Database2;
    context.FTableName2 = Table2;
    context.FCheckInSystem2 = CheckInSystem2;
    context.FCheckInSystem1 = CheckInSystem1;
    context.FGenerateSQL = GenerateSQL;
    context.FTable1->SetDatabaseName(Database1);
    context.FTable1->SetTableName(Table1);
    context.FTable2->SetDatabaseName(Database2);
    context.FTable2->SetTableName(Table2);
    context.FKeyQuery1->SetDatabaseName(Database1);
    context.FKeyQuery2->SetDatabaseName(Database2);

    QStringList fields1, fields2;
    context.FTable1->GetFieldNames(fields1);
    context.FTable2->GetFieldNames(fields2);
    // Counted from here, where both connections are open: a meter that
    // opened them would try a failing one twice.
    context.FReceived.emplace(QStringList{Database1, Database2});
    context.FCompared = ComparedFields(Filters, Database1, Table1, fields1, Database2, Table2, fields2);
    context.FFieldNames1 = fields1;
    context.FFieldNames2 = fields2;
    QStringList pairs;
    context.FKeysChosen = ComparisonHost().ChooseKeyPairs(fields1, fields2, pairs);
    if (context.FKeysChosen)
        context.FKeyPairs = pairs;

    if (context.FKeysChosen)
        CompareByKeys(context, context.FKeyPairs);
}

void CompareByKeys(TRowCompareContext& Context, const QStringList& KeyPairs)
{
    QStringList Names1, Names2;
    SplitKeyPairs(KeyPairs, Names1, Names2);

    // Begun only now: a transaction held while the user pairs keys would
    // keep a SQLite database's writers waiting for nothing.
    const TReadTransaction reading1(Context.FDatabase1);
    const TReadTransaction reading2(Context.FDatabase2);
    // Every query is closed before its transaction ends, whatever happens.
    struct TCloseQueries
    {
        TRowCompareContext& Context;
        ~TCloseQueries()
        {
            Context.FKeyQuery2->Close();
            Context.FKeyQuery1->Close();
            Context.FLookupQuery1->Close();
            Context.FLookupQuery2->Close();
            Context.FReReadQuery1->Close();
            Context.FReReadQuery2->Close();
        }
    } closing{Context};

    // The strategy decides what the key queries read: the keys alone, or
    // for a merge every field, its keys among them.
    QStringList order1, order2;
    Context.FStrategy = ChooseWalk(Context, Names1, Names2, order1, order2);
    Context.FReadOrder1 = order1;
    Context.FReadOrder2 = order2;
    // The checksum walk reads as the merge does, only not yet: its key
    // queries are opened on no row, to learn their fields.
    const bool checksum = Context.FStrategy == TRowStrategy::Checksum;
    const bool merge = Context.FStrategy == TRowStrategy::Merge || checksum;
    const QString& rowCondition = Context.FFilters.Where;
    const auto keyQueryText = [merge, checksum, &rowCondition](const QString& database, const QStringList& names,
                                                               const QString& table, const QStringList& order,
                                                               const QString& leading) {
        return (merge ? QStringLiteral("Select ") + leading + QStringLiteral("q.* from ") + table + QStringLiteral(" q")
                      : QStringLiteral("Select ") + JoinKeyNames(QuotedNames(database, names))
                            + QStringLiteral(" from ") + table)
               + (checksum ? QStringLiteral(" where 1 = 0") : WhereRowCondition(rowCondition))
               + QStringLiteral(" order by ") + order.join(QStringLiteral(", "));
    };
    // Counted before the key queries open, which may hold their
    // connections until read to the end.
    Context.FTableSQL1 = Context.FTable1->SQLName();
    Context.FTableSQL2 = Context.FTable2->SQLName();
    TryRowCondition(Context.FDatabase1, Context.FTableSQL1, Context.FTableName1, rowCondition);
    TryRowCondition(Context.FDatabase2, Context.FTableSQL2, Context.FTableName2, rowCondition);
    if (merge) {
        Context.FRowCount1 = TableRowCount(Context.FDatabase1, Context.FTableSQL1, *Context.FTable1, rowCondition, checksum);
        Context.FRowCount2 = TableRowCount(Context.FDatabase2, Context.FTableSQL2, *Context.FTable2, rowCondition, checksum);
    }
    // The key queries are read once, front to back, however many rows they
    // bring, in key order, so every run walks its rows alike.
    Context.FKeyQuery1->SetUniDirectional(true);
    // A merge runs nothing else on either connection while it reads.
    Context.FKeyQuery1->SetReadsAlone(merge);
    Context.FKeyQuery2->SetReadsAlone(merge);
    // A merge reads whole rows already, and feeds the scripts from them.
    if (Context.FGenerateSQL && !merge) {
        Context.FKeyQuery1->SetSQLText(KeyQueryText(Context.FDatabase1, *Context.FTable1, Names1, true, rowCondition)
                                       + QStringLiteral(" order by ") + order1.join(QStringLiteral(", ")));
        Context.FKeyQuery1->Open();
        Context.FKeyQuery2->SetUniDirectional(true);
        Context.FKeyQuery2->SetSQLText(KeyQueryText(Context.FDatabase2, *Context.FTable2, Names2, true, rowCondition)
                                       + QStringLiteral(" order by ") + order2.join(QStringLiteral(", ")));
    } else {
        Context.FKeyQuery1->SetSQLText(
            keyQueryText(Context.FDatabase1, Names1, Context.FTableSQL1, order1, SortKeyColumns(Context.FSortKeys1)));
        Context.FKeyQuery1->Open();
        Context.FKeyQuery2->SetUniDirectional(true);
        Context.FKeyQuery2->SetSQLText(
            keyQueryText(Context.FDatabase2, Names2, Context.FTableSQL2, order2, SortKeyColumns(Context.FSortKeys2)));
    }
    Context.FKeyQuery2->Open();
    if (merge || Context.FGenerateSQL) {
        const int sortKeyCount = merge ? int(Context.FSortKeys1.size()) : 0;
        Context.FKeyFields1 = KeyFieldsInRow(*Context.FKeyQuery1, Names1, sortKeyCount);
        Context.FKeyFields2 = KeyFieldsInRow(*Context.FKeyQuery2, Names2, sortKeyCount);
    } else {
        Context.FKeyFields1 = LeadingFields(Names1.size());
        Context.FKeyFields2 = LeadingFields(Names2.size());
    }
    // The merge compares each key by its sort key where it reads one.
    Context.FCompareFields1 = Context.FKeyFields1;
    Context.FCompareFields2 = Context.FKeyFields2;
    if (merge)
        for (size_t i = 0, sortKey = 0; i < Context.FKeyOrderings.size(); ++i)
            if (Context.FKeyOrderings[i].Compare == TKeyCompare::Weights && !Context.FKeyOrderings[i].SortKey.isEmpty()) {
                Context.FCompareFields1[i] = int(sortKey);
                Context.FCompareFields2[i] = int(sortKey);
                ++sortKey;
            }

    WalkKeyRows(Context, Names1, Names2);
}

void SplitKeyPairs(const QStringList& KeyPairs, QStringList& Names1, QStringList& Names2)
{
    for (const QString& pair : KeyPairs) {
        // Positions from 1; 0 when the pair has no separator, which leaves
        // System 1 an empty name and System 2 all but the first two
        // characters.
        const qsizetype p = pair.indexOf(PairSeparator) + 1;
        Names1 << pair.left(qMax<qsizetype>(p - 1, 0));
        Names2 << pair.mid(p + 2);
    }
}

QString JoinKeyNames(const QStringList& Names)
{
    return Names.join(QStringLiteral(", "));
}

void WalkKeyRows(TRowCompareContext& Context, const QStringList& Names1, const QStringList& Names2)
{
    Context.FLookupQuery1->Close();
    Context.FLookupQuery2->Close();
    Context.FLookupQuery1->SetDatabaseName(Context.FKeyQuery1->DatabaseName());
    Context.FLookupQuery2->SetDatabaseName(Context.FKeyQuery2->DatabaseName());
    // Named before the key queries opened: a merge's may hold their
    // connections by now.
    const QString& table1 = Context.FTableSQL1;
    const QString& table2 = Context.FTableSQL2;
    // Set once for the run: each found row is read again by the same text
    // with new values.
    PrepareReRead(*Context.FReReadQuery1, Context.FKeyQuery1->DatabaseName(), table1, *Context.FTable1, Names1,
                  Context.FRuledKeys1, Context.FTieFields1, Context.FFilters.Where);
    PrepareReRead(*Context.FReReadQuery2, Context.FKeyQuery2->DatabaseName(), table2, *Context.FTable2, Names2,
                  Context.FRuledKeys2, Context.FTieFields2, Context.FFilters.Where);

    if (Context.FGenerateSQL) {
        if (Context.FTable1->FieldDefs().isEmpty() || Context.FTable2->FieldDefs().isEmpty()) {
            QStringList fields;
            Context.FTable1->GetFieldNames(fields);
            Context.FTable2->GetFieldNames(fields);
        }
        Context.FSyncScript = std::make_unique<TSyncScript>(
            TSyncTable{Context.FDatabase1, Context.FTable1->TableName(), table1, Context.FTable1->FieldDefs(), Names1},
            Session.Dialect(Context.FDatabase1),
            TSyncTable{Context.FDatabase2, Context.FTable2->TableName(), table2, Context.FTable2->FieldDefs(), Names2},
            Session.Dialect(Context.FDatabase2), Context.FCheckInSystem2, Context.FCheckInSystem1);
        // A row the condition leaves out on one side is missing there, yet
        // its key is taken: the script replaces it.
        Context.FSyncScript->SetReplacesMissingRows(!Context.FFilters.Where.isEmpty());
    }

    Context.FKeyQuery1->First();
    QStringList results;
    QList<TResultRecord> records;
    {
        const std::unique_ptr<TProgress> progress = ComparisonHost().CreateProgress();
        progress->SetLabelCaption(1, Context.FDatabase1 + QLatin1Char('.') + Context.FTable1->DatabaseName()
                                         + QLatin1Char('.') + Context.FTable1->TableName());
        progress->SetLabelCaption(2, Context.FDatabase2 + QLatin1Char('.') + Context.FTable2->DatabaseName()
                                         + QLatin1Char('.') + Context.FTable2->TableName());
        progress->SetBarRange(1, 0, (Context.FRowCount1 >= 0 ? Context.FRowCount1 : Context.FKeyQuery1->RecordCount()) - 1, 0);
        progress->SetBarRange(2, 0, (Context.FRowCount2 >= 0 ? Context.FRowCount2 : Context.FKeyQuery2->RecordCount()) - 1, 0);
        progress->Show();

        TRowWalk walk{Context, *progress, Names1, Names2, {}, {}, WantRecords(), {}, {}};
        switch (Context.FStrategy) {
        case TRowStrategy::Merge:
            Context.FKeyQuery2->First();
            MergeRows(walk);
            break;
        case TRowStrategy::Checksum:
            ChecksumRows(walk);
            break;
        case TRowStrategy::Batch:
            BatchRows(walk);
            break;
        default:
            LookUpEachRow(walk);
            break;
        }
        // The list is made once at its full size: with many differences
        // the lines and scripts are most of what the run holds.
        const qsizetype scriptLines = Context.FSyncScript ? Context.FSyncScript->LineCount() : 0;
        results.reserve(walk.Lines1.size() + walk.Lines2.size() + scriptLines);
        results.append(std::move(walk.Lines1));
        walk.Lines1 = QStringList();
        results.append(std::move(walk.Lines2));
        walk.Lines2 = QStringList();
        records = std::move(walk.Records1);
        records += walk.Records2;
    }

    if (Context.FSyncScript) {
        const qsizetype first = results.size();
        Context.FSyncScript->MoveLinesTo(results);
        ComparisonHost().KeepSyncScript(results.mid(first));
    }
    if (Context.FReceived)
        ComparisonHost().KeepBytesReceived(Context.FReceived->SoFar());
    ShowResults(results, records);
}
