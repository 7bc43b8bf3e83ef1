#include "compare/rows/ChooseWalk.h"

#include "access/OpenDatabase.h"
#include "access/Session.h"
#include "base/Exception.h"
#include "compare/ComparisonHost.h"
#include "compare/rows/RowWalk.h"
#include "values/KeyOrder.h"

#include <atomic>
#include <vector>

namespace {

// Set by tests and benchmarks on one thread, read by every thread that
// compares rows.
std::atomic<TRowStrategy> ForcedStrategy = TRowStrategy::Automatic;
std::atomic<TRowStrategy> LastStrategy = TRowStrategy::Automatic;
// Set by the command line before any comparison runs, read by every
// thread that compares rows.
std::atomic<bool> ChecksumWanted = false;

// The definition of a table's field by its name, as the key pairing saw
// it; an unknown one where the table has none.
TFieldDef FieldDefOf(const TTable& table, const QString& name)
{
    for (const TFieldDef& def : table.FieldDefs())
        if (def.Name == name)
            return def;
    for (const TFieldDef& def : table.FieldDefs())
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return def;
    return TFieldDef();
}

TFieldType FieldType(const TTable& table, const QString& name)
{
    return FieldDefOf(table, name).DataType;
}

// Every field of the table but the key's that its database can sort, in
// field order: with the key they decide which row of a duplicated key comes
// first. None where the key holds the table's whole primary key: no two
// rows share it, and a sort on more fields would keep the database from
// reading the key's own index in order.
QStringList TieFields(const QString& database, const QString& tableName, const TTable& table, const QStringList& names)
{
    QStringList primary;
    try {
        primary = Session.PrimaryKeyFields(database, tableName);
    } catch (const Exception&) {
        // Without a primary key to tell, every field decides.
    }
    const auto inKey = [&](const QString& field) {
        for (const QString& name : names)
            if (name.compare(field, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    bool unique = !primary.isEmpty();
    for (const QString& field : primary)
        unique = unique && inKey(field);
    if (unique)
        return {};
    QStringList fields;
    for (const TFieldDef& def : table.FieldDefs())
        if (def.DataType != ftUnknown && !inKey(def.Name))
            fields << def.Name;
    return fields;
}

// Whether a block lookup's result, a position and then every field of the
// table, fits in one result of the table's engine.
bool LookupBlockFits(const TOpenDatabase& database, const TTable& table)
{
    const int limit = database.Capabilities().ResultColumnLimit;
    return limit <= 0 || table.FieldDefs().size() + 1 <= limit;
}

} // namespace

void SetChecksumWalk(bool wanted)
{
    ChecksumWanted = wanted;
}

void SetRowStrategyForTesting(TRowStrategy strategy)
{
    ForcedStrategy = strategy;
}

TRowStrategy RowStrategyForTesting()
{
    return ForcedStrategy;
}

TRowStrategy LastRowStrategy()
{
    return LastStrategy;
}

QString RowStrategyName(TRowStrategy strategy)
{
    switch (strategy) {
    case TRowStrategy::Merge: return QStringLiteral("merge");
    case TRowStrategy::Batch: return QStringLiteral("batched lookups");
    case TRowStrategy::PerRow: return QStringLiteral("lookup per row");
    case TRowStrategy::Checksum: return QStringLiteral("checksum");
    case TRowStrategy::Automatic: break;
    }
    return QStringLiteral("automatic");
}

TRowStrategy ChooseWalk(TRowCompareContext& context, const QStringList& names1, const QStringList& names2,
                        QStringList& order1, QStringList& order2)
{
    TTable& table1 = *context.FTable1;
    TTable& table2 = *context.FTable2;
    bool exact = !names1.isEmpty();
    order1.clear();
    order2.clear();
    const TOpenDatabase database1 = Session.Open(context.FDatabase1);
    const TOpenDatabase database2 = Session.Open(context.FDatabase2);
    std::vector<TKeyOrdering> orderings1, orderings2;
    for (int i = 0; i < names1.size(); ++i) {
        const TKeyOrdering ordering1 = database1.KeyOrdering(context.FTableName1, names1[i]);
        const TKeyOrdering ordering2 = database2.KeyOrdering(context.FTableName2, names2[i]);
        exact = exact && SameOrdering(ordering1, ordering2)
                && ClientCanOrder(ordering1.Compare, FieldType(table1, names1[i]))
                && ClientCanOrder(ordering2.Compare, FieldType(table2, names2[i]));
        orderings1.push_back(ordering1);
        orderings2.push_back(ordering2);
    }
    TRowStrategy strategy = ForcedStrategy;
    const bool checksum = strategy == TRowStrategy::Checksum || (strategy == TRowStrategy::Automatic && ChecksumWanted);
    if (strategy == TRowStrategy::Checksum)
        strategy = TRowStrategy::Merge;
    const bool streams = database1.Capabilities().StreamsOrderedRows && database2.Capabilities().StreamsOrderedRows;
    // Two tables of one connection that reads one table at a time cannot be
    // merged, even when told to.
    const bool sideBySide = !database1.SharesConnectionWith(database2) || database1.Capabilities().StreamsTwoAtOnce;
    // A table at its engine's column limit is looked up a row at a time,
    // which reads the row alone.
    const bool batches = database1.Capabilities().LookupBlockSize > 0
                         && database2.Capabilities().LookupBlockSize > 0 && LookupBlockFits(database1, table1)
                         && LookupBlockFits(database2, table2);
    if (strategy == TRowStrategy::Automatic)
        strategy = exact && streams && sideBySide ? TRowStrategy::Merge
                                                  : (batches ? TRowStrategy::Batch : TRowStrategy::PerRow);
    if (strategy == TRowStrategy::Merge && !sideBySide)
        strategy = batches ? TRowStrategy::Batch : TRowStrategy::PerRow;
    if (strategy == TRowStrategy::Batch && !batches)
        strategy = TRowStrategy::PerRow;
    // What each key pair's columns keep decides how every walk compares
    // its keys: the lookups in the forms the dialects give, the merge on
    // the client.
    context.FKeyRules.clear();
    context.FRuledKeys1.clear();
    context.FRuledKeys2.clear();
    for (int i = 0; i < names1.size(); ++i) {
        const TFieldDef def1 = FieldDefOf(table1, names1[i]);
        const TFieldDef def2 = FieldDefOf(table2, names2[i]);
        const TColumnRule rule = ColumnRuleOf(def1, def2);
        context.FKeyRules.push_back(rule);
        context.FRuledKeys1 << database1.Dialect().RuledKey(def1, rule);
        context.FRuledKeys2 << database2.Dialect().RuledKey(def2, rule);
    }
    context.FTieFields1 = TieFields(context.FDatabase1, context.FTableName1, table1, names1);
    context.FTieFields2 = TieFields(context.FDatabase2, context.FTableName2, table2, names2);
    // The checksum walk ends in the merge, over the key ranges that differ.
    if (checksum) {
        const QString unfit = strategy == TRowStrategy::Merge && exact && streams
                                  ? ChecksumUnfit(context, names1, names2, orderings1)
                                  : QStringLiteral("its keys are not ordered alike by Quorvane on both sides");
        if (unfit.isEmpty())
            strategy = TRowStrategy::Checksum;
        else
            ComparisonHost().Notice(QStringLiteral("Table '%1': no checksums, %2; rows compared by the %3")
                                        .arg(context.FTableName1, unfit, RowStrategyName(strategy)));
    }
    const bool merges = strategy == TRowStrategy::Merge || strategy == TRowStrategy::Checksum;
    // The merge reads in the order it compares in, the others in the order
    // of each side's key names as its database sorts them; every walk reads
    // a duplicated key's rows in the order a lookup finds them, so the
    // scripts list them alike too.
    for (int i = 0; i < names1.size(); ++i) {
        order1 << (merges ? orderings1[i].OrderTerm
                                                   : Session.QuoteName(context.FDatabase1, names1[i]));
        order2 << (merges ? orderings2[i].OrderTerm
                                                   : Session.QuoteName(context.FDatabase2, names2[i]));
    }
    order1 << QuotedNames(context.FDatabase1, context.FTieFields1);
    order2 << QuotedNames(context.FDatabase2, context.FTieFields2);
    context.FKeyCompares.clear();
    for (const TKeyOrdering& ordering : orderings1)
        context.FKeyCompares.push_back(ordering.Compare);
    context.FKeyOrderings = orderings1;
    context.FSortKeys1.clear();
    context.FSortKeys2.clear();
    if (merges)
        for (size_t i = 0; i < orderings1.size(); ++i)
            if (orderings1[i].Compare == TKeyCompare::Weights && !orderings1[i].SortKey.isEmpty()) {
                context.FSortKeys1 << orderings1[i].SortKey;
                context.FSortKeys2 << orderings2[i].SortKey;
            }
    LastStrategy = strategy;
    return strategy;
}
