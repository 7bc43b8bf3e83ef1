#include "compare/rows/RowStrategies.h"

#include "compare/ComparisonHost.h"
#include "compare/rows/KeyOrder.h"
#include "compare/rows/KeyValues.h"
#include "access/RowReading.h"

#include <vector>

namespace {

TRowStrategy ForcedStrategy = TRowStrategy::Automatic;
TRowStrategy LastStrategy = TRowStrategy::Automatic;

// The data type of a table's field by its name, as the key pairing saw it.
TFieldType FieldType(const TTable& table, const QString& name)
{
    for (const TFieldDef& def : table.FieldDefs())
        if (def.Name == name)
            return def.DataType;
    for (const TFieldDef& def : table.FieldDefs())
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return def.DataType;
    return ftUnknown;
}

// The parameter name a key's value takes in the key holder.
QString HolderParamName(int index)
{
    return QStringLiteral("k%1").arg(index + 1);
}

// Binds the key fields of the current row (the first fields of keys) to the
// holder's parameters, as a lookup would bind them.
void HoldKey(TQuery& holder, TQuery& keys, int count)
{
    holder.Params().Clear();
    for (int i = 0; i < count; ++i) {
        TField& field = *keys.Fields(i);
        holder.Params().CreateParam(field.DataType(), HolderParamName(i), ptInput);
        BindParamValue(holder, field.DataType(), field);
    }
}

// For each field of the found rows (from first on), the index of the walked
// rows' field of the same name (exactly, else the first one with letter
// case ignored, from walkedFirst on), or -1.
std::vector<int> PairFields(TQuery& found, int foundFirst, TQuery& walked, int walkedFirst)
{
    std::vector<int> pairs;
    for (int n = foundFirst; n < found.FieldCount(); ++n) {
        // The field of exactly that name, else the first whose name
        // differs in letter case only ("a" and "A" may be two columns).
        const QString name = found.Fields(n)->FieldName();
        int match = -1;
        for (int m = walkedFirst; m < walked.FieldCount() && match < 0; ++m)
            if (walked.Fields(m)->FieldName() == name)
                match = m;
        for (int m = walkedFirst; m < walked.FieldCount() && match < 0; ++m)
            if (walked.Fields(m)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
                match = m;
        pairs.push_back(match);
    }
    return pairs;
}

// Two NULLs are the same whatever the types of their fields: a NULL large
// object reads as empty text, but against a NULL of another type it is no
// difference a script could ever remove.
bool BothNull(const TRawValue& raw1, const TRawValue& raw2)
{
    return raw1.Kind == TRawValue::Null && raw2.Kind == TRawValue::Null;
}

// A field's value when its query has no row, as a re-read that found
// nothing gives it: a large object reads as empty text, any other field as
// null.
TVariant NothingRead(TFieldType type)
{
    switch (type) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
        return TVariant::Text(QByteArray());
    default:
        return TVariant();
    }
}

// The names of the fields in which the found row differs from the walked
// one, in the found row's field order; without a walked row its fields
// count as read from nothing. Each walked value is read before its found
// one; two that are the same raw value of one field type are the same once
// the walked one is known to read.
QStringList DifferingFields(TQuery& found, int foundFirst, TQuery* walked, const std::vector<int>& pairs)
{
    QStringList names;
    TRawValue walkedRaw, foundRaw;
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k] < 0)
            continue;
        TField& foundField = *found.Fields(foundFirst + int(k));
        TVariant walkedValue;
        if (walked) {
            TField& walkedField = *walked->Fields(pairs[k]);
            walkedField.ReadRaw(walkedRaw);
            foundField.ReadRaw(foundRaw);
            if (BothNull(walkedRaw, foundRaw)
                || (walkedField.DataType() == foundField.DataType() && SameRawValue(walkedRaw, foundRaw)))
                continue;
            walkedValue = ReadFieldValue(walkedField.DataType(), walkedRaw);
        } else {
            foundField.ReadRaw(foundRaw);
        }
        if (!SameFieldValue(walkedValue, ReadFieldValue(foundField.DataType(), foundRaw)))
            names << foundField.FieldName();
    }
    return names;
}

QStringList DifferingFieldsToNothing(TQuery& found, int foundFirst, TQuery& walkedShape, const std::vector<int>& pairs)
{
    QStringList names;
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k] < 0)
            continue;
        TField& foundField = *found.Fields(foundFirst + int(k));
        if (!SameFieldValue(NothingRead(walkedShape.Fields(pairs[k])->DataType()), foundField.AsVariant()))
            names << foundField.FieldName();
    }
    return names;
}

// ------------------------------------------------------------- the merge

// The values of one side's current row, as the driver holds them, read in
// full only where two raw values do not already show them the same.
struct TRowValues
{
    TQuery& Rows;
    int First;
    // Which fields (from First) a reporting pass compares: only those are
    // read, as a lookup and its re-read read only fields with a partner.
    std::vector<char> Needed;
    std::vector<TRawValue> Raw;
    std::vector<TVariant> Full;
    std::vector<char> HaveFull;

    TRowValues(TQuery& rows, int first)
        : Rows(rows), First(first), Needed(size_t(qMax(rows.FieldCount() - first, 0))), Raw(Needed.size()),
          Full(Needed.size()), HaveFull(Needed.size())
    {
    }
    TField& Field(size_t k) { return *Rows.Fields(First + int(k)); }
    void Read()
    {
        for (size_t k = 0; k < Needed.size(); ++k)
            if (Needed[k]) {
                Field(k).ReadRaw(Raw[k]);
                HaveFull[k] = false;
            }
    }
    const TVariant& FullValue(size_t k)
    {
        if (!HaveFull[k]) {
            TField& field = Field(k);
            Full[k] = ReadFieldValue(field.DataType(), Raw[k]);
            HaveFull[k] = true;
        }
        return Full[k];
    }
};

// Whether field i of a and field j of b are both NULL, or the same raw value
// of the same field type, and so read the same.
bool SameRaw(TRowValues& a, size_t i, TRowValues& b, size_t j)
{
    return BothNull(a.Raw[i], b.Raw[j])
           || (a.Field(i).DataType() == b.Field(j).DataType() && SameRawValue(a.Raw[i], b.Raw[j]));
}

// Whether the walked field's value and the found one are the same: at once
// where both are the same raw value of the same field type, else read in
// full and compared as SameFieldValue compares them.
bool SameValue(TRowValues& walked, size_t walkedField, TRowValues& found, size_t foundField)
{
    return SameRaw(walked, walkedField, found, foundField)
           || SameFieldValue(walked.FullValue(walkedField), found.FullValue(foundField));
}

// The names of the found row's fields that differ from the walked row's;
// pairs (from the found side's first field) index the walked query's
// fields.
QStringList DifferingValues(TRowValues& found, TRowValues& walked, const std::vector<int>& pairs)
{
    QStringList names;
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (pairs[k] < 0)
            continue;
        const size_t w = size_t(pairs[k] - walked.First);
        if (SameValue(walked, w, found, k))
            continue;
        names << found.Field(k).FieldName();
    }
    return names;
}

// One side of the merge: its rows in key order, the key of the current row,
// and how far the walk has come.
struct TMergeSide
{
    TQuery& Rows;
    int KeyCount;
    const std::vector<TKeyCompare>& Compares;
    int Tag;
    TKey Key;
    // The first key of a run of equal keys.
    TKey RunKey;
    int Position = 0;

    bool AtEnd() const { return Rows.Eof(); }
    void ReadKey()
    {
        if (Rows.Eof())
            return;
        for (int i = 0; i < KeyCount; ++i)
            ReadKeyValue(*Rows.Fields(i), Compares[i], Key[i]);
    }
    void Advance()
    {
        Rows.Next();
        ++Position;
        ReadKey();
    }
};

} // namespace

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
    case TRowStrategy::Automatic: break;
    }
    return QStringLiteral("automatic");
}

TRowStrategy ChooseRowStrategy(TRowCompareContext& context, const QStringList& names1, const QStringList& names2,
                               QStringList& order1, QStringList& order2)
{
    TTable& table1 = *context.FTable1;
    TTable& table2 = *context.FTable2;
    bool exact = !names1.isEmpty();
    order1.clear();
    order2.clear();
    std::vector<TKeyOrdering> orderings1, orderings2;
    for (int i = 0; i < names1.size(); ++i) {
        const TKeyOrdering ordering1 = KeyOrdering(context.FDatabase1, context.FTableName1, names1[i]);
        const TKeyOrdering ordering2 = KeyOrdering(context.FDatabase2, context.FTableName2, names2[i]);
        exact = exact && ordering1.Compare == ordering2.Compare
                && ClientCanOrder(ordering1.Compare, FieldType(table1, names1[i]))
                && ClientCanOrder(ordering2.Compare, FieldType(table2, names2[i]));
        orderings1.push_back(ordering1);
        orderings2.push_back(ordering2);
    }
    TRowStrategy strategy = ForcedStrategy;
    const bool streams = StreamsOrderedRows(context.FDatabase1, context.FDatabase2);
    // Two tables of one connection that reads one table at a time cannot be
    // merged, even when told to.
    const bool sideBySide = StreamsSideBySide(context.FDatabase1, context.FDatabase2);
    // A fixed-length text key is looked up one at a time: a block's typed
    // values do not yet find such a key as a lookup of its own does.
    bool fixedText = false;
    for (int i = 0; i < names1.size(); ++i)
        fixedText = fixedText || FieldType(table1, names1[i]) == ftFixedChar || FieldType(table2, names2[i]) == ftFixedChar;
    const bool batches = !fixedText && LookupBlockSize(context.FDatabase1) > 0 && LookupBlockSize(context.FDatabase2) > 0;
    if (strategy == TRowStrategy::Automatic)
        strategy = exact && streams && sideBySide ? TRowStrategy::Merge
                                                  : (batches ? TRowStrategy::Batch : TRowStrategy::PerRow);
    if (strategy == TRowStrategy::Merge && !sideBySide)
        strategy = batches ? TRowStrategy::Batch : TRowStrategy::PerRow;
    if (strategy == TRowStrategy::Batch && !batches)
        strategy = TRowStrategy::PerRow;
    // The merge reads in the order it compares in; the others in the
    // order of each side's key names as its database sorts them.
    for (int i = 0; i < names1.size(); ++i) {
        order1 << (strategy == TRowStrategy::Merge ? orderings1[i].OrderTerm
                                                   : Session.QuoteName(context.FDatabase1, names1[i]));
        order2 << (strategy == TRowStrategy::Merge ? orderings2[i].OrderTerm
                                                   : Session.QuoteName(context.FDatabase2, names2[i]));
    }
    context.FKeyCompares.clear();
    for (const TKeyOrdering& ordering : orderings1)
        context.FKeyCompares.push_back(ordering.Compare);
    LastStrategy = strategy;
    return strategy;
}

void ReportMissingRow(TRowWalk& walk, int pass, TQuery& key)
{
    if (pass == 1)
        walk.Lines1 << QStringLiteral("Row : ") + KeyText(key, walk.Names1) + QStringLiteral(" is not in System 2");
    else
        walk.Lines2 << QStringLiteral("Row : ") + KeyText(key, walk.Names2) + QStringLiteral(" is not in System 1");
}

void ReportDifferentField(TRowWalk& walk, int pass, const QString& fieldName, TQuery& key)
{
    (pass == 1 ? walk.Lines1 : walk.Lines2)
        << QStringLiteral("Field : ") + fieldName + QStringLiteral(" is different in ")
               + KeyText(key, pass == 1 ? walk.Names1 : walk.Names2);
}

// Both tables are read once, in the same key order, side by side. A key on
// one side only is a missing row; a key on both is compared once, the first
// row of its run on each side against the first of the other's (as a
// lookup and a re-read by that key would find them), and every row of
// either run reports what its first row gave, under its own key.
void MergeRows(TRowWalk& walk)
{
    TRowCompareContext& context = walk.Context;
    const int keyCount = int(walk.Names1.size());
    // As the strategy found them: the key queries may hold their
    // connections while they are read.
    const std::vector<TKeyCompare>& compares = context.FKeyCompares;
    TMergeSide side1{*context.FKeyQuery1, keyCount, compares, 1, TKey(keyCount), TKey(keyCount)};
    TMergeSide side2{*context.FKeyQuery2, keyCount, compares, 2, TKey(keyCount), TKey(keyCount)};
    const bool reports1 = context.FCheckInSystem2;
    const bool reports2 = context.FCheckInSystem1;
    const std::vector<int> pairs1 = PairFields(side2.Rows, keyCount, side1.Rows, keyCount);
    const std::vector<int> pairs2 = PairFields(side1.Rows, keyCount, side2.Rows, keyCount);
    TRowValues values1(side1.Rows, keyCount);
    TRowValues values2(side2.Rows, keyCount);
    if (reports1)
        for (size_t k = 0; k < pairs1.size(); ++k)
            if (pairs1[k] >= 0) {
                values1.Needed[size_t(pairs1[k] - keyCount)] = true;
                values2.Needed[k] = true;
            }
    // (A field paired from side 1 is paired from side 2 too: the names
    // match either way.)
    if (reports2)
        for (size_t k = 0; k < pairs2.size(); ++k)
            if (pairs2[k] >= 0) {
                values1.Needed[k] = true;
                values2.Needed[size_t(pairs2[k] - keyCount)] = true;
            }
    TQuery holder;

    const auto missing = [&](TMergeSide& side, int pass, bool reports) {
        walk.Progress.SetBarPosition(side.Tag, side.Position);
        if (reports) {
            HoldKey(holder, side.Rows, keyCount);
            ReportMissingRow(walk, pass, holder);
        }
        side.Advance();
    };
    // Every row of a run reports the fields its first row found different.
    const auto run = [&](TMergeSide& side, int pass, bool reports, const QStringList& differing) {
        side.RunKey.swap(side.Key);
        bool firstRow = true;
        do {
            // The first row's position was shown before it was compared.
            if (!firstRow)
                walk.Progress.SetBarPosition(side.Tag, side.Position);
            firstRow = false;
            if (reports && !differing.isEmpty()) {
                HoldKey(holder, side.Rows, keyCount);
                for (const QString& name : differing)
                    ReportDifferentField(walk, pass, name, holder);
            }
            side.Advance();
        } while (!side.AtEnd() && !HasNull(side.Key) && CompareKeys(side.Key, side.RunKey, compares) == 0);
    };

    side1.ReadKey();
    side2.ReadKey();
    while (!side1.AtEnd() || !side2.AtEnd()) {
        // A key with a null finds nothing, wherever its row sorts.
        if (!side1.AtEnd() && HasNull(side1.Key)) {
            missing(side1, 1, reports1);
            continue;
        }
        if (!side2.AtEnd() && HasNull(side2.Key)) {
            missing(side2, 2, reports2);
            continue;
        }
        const int order = side1.AtEnd() ? 1 : (side2.AtEnd() ? -1 : CompareKeys(side1.Key, side2.Key, compares));
        if (order < 0) {
            missing(side1, 1, reports1);
        } else if (order > 0) {
            missing(side2, 2, reports2);
        } else {
            walk.Progress.SetBarPosition(1, side1.Position);
            walk.Progress.SetBarPosition(2, side2.Position);
            // Each value is read once for both passes.
            values1.Read();
            values2.Read();
            const QStringList differing1 = reports1 ? DifferingValues(values2, values1, pairs1) : QStringList();
            const QStringList differing2 = reports2 ? DifferingValues(values1, values2, pairs2) : QStringList();
            run(side1, 1, reports1, differing1);
            run(side2, 2, reports2, differing2);
        }
    }
}

// ---------------------------------------------------- batched lookups

namespace {

// One pass of the batched lookups: the walked side's keys a block at a
// time, each block looked up in the other table and read again in the
// walked one by one statement each.
struct TBatchPass
{
    int Pass;
    TQuery& Keys;
    QString WalkedDatabase;
    QString WalkedTable;
    const QStringList& WalkedNames;
    QString SearchedDatabase;
    QString SearchedTable;
    const QStringList& SearchedNames;
    bool Reports;
};

void BatchPass(TRowWalk& walk, const TBatchPass& pass)
{
    const int keyCount = int(pass.WalkedNames.size());
    const int count = pass.Keys.RecordCount();
    const int block = qMin(LookupBlockSize(pass.WalkedDatabase), LookupBlockSize(pass.SearchedDatabase));
    TQuery lookup, reRead, holder;
    // The lookup and the re-read run side by side where they have a
    // connection each.
    const bool overlap = pass.Reports && SeparateConnections(pass.SearchedDatabase, pass.WalkedDatabase);
    lookup.SetDatabaseName(pass.SearchedDatabase);
    reRead.SetDatabaseName(pass.WalkedDatabase);
    bool textsSet = false;
    // The bound keys of the block, keyCount a row; unused rows look up a
    // null key, which finds nothing.
    std::vector<TParam> keys;
    std::vector<TParam> nothing;
    std::vector<int> pairs;

    const auto runBlock = [&](int rows) {
        if (!textsSet) {
            const int size = qMin(block, count);
            lookup.SetSQLText(LookupBlockSQL(pass.SearchedDatabase, pass.SearchedTable, pass.SearchedNames, size));
            reRead.SetSQLText(LookupBlockSQL(pass.WalkedDatabase, pass.WalkedTable, pass.WalkedNames, size));
            textsSet = true;
        }
        lookup.Close();
        reRead.Close();
        const int size = lookup.Params().Count() / qMax(keyCount, 1);
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < keyCount; ++i) {
                const TParam& value = j < rows ? keys[size_t(j * keyCount + i)] : nothing[size_t(i)];
                lookup.Params()[j * keyCount + i].AssignValue(value);
                reRead.Params()[j * keyCount + i].AssignValue(value);
            }
        if (overlap) {
            // Both databases work at once; an error of the lookup comes
            // first, as when it ran first.
            lookup.Send();
            try {
                reRead.Open();
            } catch (...) {
                lookup.Open();
                throw;
            }
            lookup.Open();
        } else {
            lookup.Open();
            if (pass.Reports)
                reRead.Open();
        }
        if (pass.Reports && pairs.empty())
            pairs = PairFields(lookup, 1, reRead, 1);
        for (int j = 1; j <= rows; ++j) {
            const bool found = !lookup.Eof() && lookup.Fields(0)->AsInteger() == j;
            const bool reReadFound = pass.Reports && !reRead.Eof() && reRead.Fields(0)->AsInteger() == j;
            if (pass.Reports) {
                holder.Params().Clear();
                for (int i = 0; i < keyCount; ++i) {
                    holder.Params().CreateParam(ftUnknown, HolderParamName(i), ptInput);
                    holder.Params().Last().AssignValue(keys[size_t((j - 1) * keyCount + i)]);
                }
                if (!found) {
                    ReportMissingRow(walk, pass.Pass, holder);
                } else {
                    const QStringList differing = reReadFound ? DifferingFields(lookup, 1, &reRead, pairs)
                                                              : DifferingFieldsToNothing(lookup, 1, reRead, pairs);
                    for (const QString& name : differing)
                        ReportDifferentField(walk, pass.Pass, name, holder);
                }
            }
            if (found)
                lookup.Next();
            if (reReadFound)
                reRead.Next();
        }
    };

    int rows = 0;
    for (int i = 0; i < count; ++i) {
        walk.Progress.SetBarPosition(pass.Pass, i);
        HoldKey(holder, pass.Keys, keyCount);
        if (nothing.empty())
            for (int k = 0; k < keyCount; ++k) {
                TParams declared;
                declared.CreateParam(pass.Keys.Fields(k)->DataType(), HolderParamName(k), ptInput);
                nothing.push_back(declared[0]);
            }
        keys.resize(size_t((rows + 1) * keyCount));
        for (int k = 0; k < keyCount; ++k)
            keys[size_t(rows * keyCount + k)] = holder.Params()[k];
        if (++rows == block) {
            runBlock(rows);
            rows = 0;
        }
        pass.Keys.Next();
    }
    if (rows > 0)
        runBlock(rows);
}

} // namespace

void BatchRows(TRowWalk& walk)
{
    TRowCompareContext& context = walk.Context;
    BatchPass(walk, {1, *context.FKeyQuery1, context.FDatabase1, context.FTableName1, walk.Names1,
                     context.FDatabase2, context.FTableName2, walk.Names2, context.FCheckInSystem2});
    context.FKeyQuery2->First();
    BatchPass(walk, {2, *context.FKeyQuery2, context.FDatabase2, context.FTableName2, walk.Names2,
                     context.FDatabase1, context.FTableName1, walk.Names1, context.FCheckInSystem1});
}
