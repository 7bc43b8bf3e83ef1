// The merge: both tables read once, side by side, in the key order the
// client decides exactly (values/KeyOrder), each key paired with its
// partner without a lookup. Its rows come whole, so it feeds the "Generate
// SQL" scripts from the rows it walks.
#include "compare/rows/RowWalk.h"

#include "compare/ComparisonHost.h"
#include "compare/rows/KeyBinding.h"
#include "compare/sync/SyncScript.h"
#include "base/Exception.h"
#include "values/CollationKeys.h"

#include <vector>

namespace {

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
    // The side's row, as a failure on it names it.
    const QString& Database;
    const QString& Table;
    const std::vector<int>& KeyFields;
    const QStringList& Names;

    TRowValues(TQuery& rows, int first, const QString& database, const QString& table,
               const std::vector<int>& keyFields, const QStringList& names)
        : Rows(rows), First(first), Needed(size_t(qMax(rows.FieldCount() - first, 0))), Raw(Needed.size()),
          Full(Needed.size()), HaveFull(Needed.size()), Database(database), Table(table), KeyFields(keyFields),
          Names(names)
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
           || SameFieldValue(walked.FullValue(walkedField), found.FullValue(foundField),
                             ColumnRuleOf(walked.Field(walkedField), found.Field(foundField)));
}

// The names of the found row's fields that differ from the walked row's;
// pairs (from the found side's first field) index the walked query's
// fields.
// Differs, where given, receives for each found field whether it differs.
QStringList DifferingValues(TRowValues& found, TRowValues& walked, const std::vector<int>& pairs,
                            std::vector<char>* differs = nullptr)
{
    QStringList names;
    for (size_t k = 0; k < pairs.size(); ++k) {
        if (differs)
            (*differs)[k] = false;
        if (pairs[k] < 0)
            continue;
        const size_t w = size_t(pairs[k] - walked.First);
        bool same;
        try {
            same = SameValue(walked, w, found, k);
        } catch (const Exception& error) {
            // The value not read in full is the one that failed to read;
            // of two read, the text against a value of another kind.
            const bool foundsFault = !walked.HaveFull[w] ? false
                                     : !found.HaveFull[k] ? true
                                                          : IsTextual(found.Full[k]) && !IsTextual(walked.Full[w]);
            TRowValues& faulty = foundsFault ? found : walked;
            RaiseOnRow(error, faulty.Database, faulty.Table, RowKeyText(faulty.Rows, faulty.KeyFields, faulty.Names),
                       {faulty.Field(foundsFault ? k : w).FieldName()});
        }
        if (same)
            continue;
        names << found.Field(k).FieldName();
        if (differs)
            (*differs)[k] = true;
    }
    return names;
}

// The values of the differing fields (names, in the found row's field
// order, as DifferingValues or DifferingBack gave them) for the records:
// the walked row's and the found row's, read before the rows move on.
std::vector<TFieldValuePair> DifferingValuePairs(TRowValues& found, TRowValues& walked, const std::vector<int>& pairs,
                                                 const QStringList& names)
{
    std::vector<TFieldValuePair> values;
    qsizetype next = 0;
    for (size_t k = 0; k < pairs.size() && next < names.size(); ++k) {
        if (pairs[k] < 0 || found.Field(k).FieldName() != names[next])
            continue;
        const size_t w = size_t(pairs[k] - walked.First);
        values.push_back({RecordValue(walked.Field(w).DataType(), walked.FullValue(w)),
                          RecordValue(found.Field(k).DataType(), found.FullValue(k))});
        ++next;
    }
    return values;
}

// Whether each field of one side pairs with exactly one field of the other
// and back: the comparison is the same both ways, so pass 2 can take pass
// 1's answers for its pairs instead of comparing each pair again.
bool PairedBothWays(const std::vector<int>& pairs1, const std::vector<int>& pairs2)
{
    for (size_t k = 0; k < pairs1.size(); ++k)
        if (pairs1[k] >= 0 && (size_t(pairs1[k]) >= pairs2.size() || pairs2[size_t(pairs1[k])] != int(k)))
            return false;
    for (size_t m = 0; m < pairs2.size(); ++m)
        if (pairs2[m] >= 0 && (size_t(pairs2[m]) >= pairs1.size() || pairs1[size_t(pairs2[m])] != int(m)))
            return false;
    return true;
}

// Pass 2's differing fields from pass 1's answers (differs, per field of
// side 2), named as side 1 names them, in side 1's field order.
QStringList DifferingBack(TRowValues& side1, const std::vector<int>& pairs2, const std::vector<char>& differs)
{
    QStringList names;
    for (size_t m = 0; m < pairs2.size(); ++m)
        if (pairs2[m] >= 0 && differs[size_t(pairs2[m])])
            names << side1.Field(m).FieldName();
    return names;
}

// One side of the merge: its rows in key order, the key of the current row,
// and how far the walk has come.
struct TMergeSide
{
    TQuery& Rows;
    // Where each key stands in the row, and where the value it is compared
    // by (the key itself, or its sort key).
    const std::vector<int>& KeyFields;
    const std::vector<int>& CompareFields;
    const std::vector<TKeyOrdering>& Orderings;
    // What each key pair's columns keep: a pair with a fixed-length side
    // pairs its texts without trailing blanks, as its lookups do.
    const std::vector<TColumnRule>& Rules;
    int Tag;
    // The side's table and key names, as a failure on a row names them.
    const QString& Database;
    const QString& Table;
    const QStringList& Names;
    TKey Key;
    // The first key of a run of equal keys.
    TKey RunKey;
    int Position = 0;
    // What each key field is read through, row after row.
    TRawValue KeyRaw = {};

    bool AtEnd() const { return Rows.Eof(); }
    void ReadKey()
    {
        if (Rows.Eof())
            return;
        size_t i = 0;
        try {
            for (; i < KeyFields.size(); ++i) {
                ReadKeyValue(*Rows.Fields(CompareFields[i]), Orderings[i].Compare, Key[i], KeyRaw);
                if (Rules[i].Unpadded && Orderings[i].Compare == TKeyCompare::Bytes && !Key[i].Null)
                    while (Key[i].Bytes.endsWith(' '))
                        Key[i].Bytes.chop(1);
                if (Orderings[i].ClientKeys && !Key[i].Null)
                    Orderings[i].ClientKeys->MakeSortKey(Key[i].Bytes);
            }
        } catch (const Exception& error) {
            RaiseOnRow(error, Database, Table, RowKeyText(Rows, KeyFields, Names), {Names[qsizetype(i)]});
        }
    }
    // Binds the current row's key to the holder's parameters.
    void Hold(TQuery& holder)
    {
        try {
            HoldKey(holder, Rows, KeyFields, Rules);
        } catch (const Exception& error) {
            RaiseOnRow(error, Database, Table, RowKeyText(Rows, KeyFields, Names),
                       UnboundKeyFields(Rows, KeyFields, Names));
        }
    }
    void Advance()
    {
        Rows.Next();
        ++Position;
        ReadKey();
    }
};

} // namespace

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
    const std::vector<TKeyOrdering>& compares = context.FKeyOrderings;
    TMergeSide side1{*context.FKeyQuery1, context.FKeyFields1, context.FCompareFields1, compares, context.FKeyRules, 1,
                     context.FDatabase1, context.FTableName1, walk.Names1, TKey(keyCount), TKey(keyCount)};
    TMergeSide side2{*context.FKeyQuery2, context.FKeyFields2, context.FCompareFields2, compares, context.FKeyRules, 2,
                     context.FDatabase2, context.FTableName2, walk.Names2, TKey(keyCount), TKey(keyCount)};
    const bool reports1 = context.FCheckInSystem2;
    const bool reports2 = context.FCheckInSystem1;
    // The rows are read whole, their keys among their fields, after the
    // sort keys read for them.
    const int first = int(context.FSortKeys1.size());
    std::vector<int> pairs1 = PairFields(side2.Rows, first, side1.Rows, first);
    std::vector<int> pairs2 = PairFields(side1.Rows, first, side2.Rows, first);
    KeepComparedPairs(context, 2, pairs1, side2.Rows, first, side1.Rows);
    KeepComparedPairs(context, 1, pairs2, side1.Rows, first, side2.Rows);
    TRowValues values1(side1.Rows, first, side1.Database, side1.Table, side1.KeyFields, side1.Names);
    TRowValues values2(side2.Rows, first, side2.Database, side2.Table, side2.KeyFields, side2.Names);
    if (reports1)
        for (size_t k = 0; k < pairs1.size(); ++k)
            if (pairs1[k] >= 0) {
                values1.Needed[size_t(pairs1[k] - first)] = true;
                values2.Needed[k] = true;
            }
    // (A field paired from side 1 is paired from side 2 too: the names
    // match either way.)
    if (reports2)
        for (size_t k = 0; k < pairs2.size(); ++k)
            if (pairs2[k] >= 0) {
                values1.Needed[k] = true;
                values2.Needed[size_t(pairs2[k] - first)] = true;
            }
    const bool bothWays = PairedBothWays(pairs1, pairs2);
    std::vector<char> differs(pairs1.size());
    TQuery holder;
    TSyncScript* script = context.FSyncScript.get();

    // A missing row reaches the scripts also when its pass does not report:
    // the other direction's script deletes it.
    const auto missing = [&](TMergeSide& side, int pass, bool reports) {
        walk.Progress.SetBarPosition(side.Tag, side.Position);
        if (reports) {
            side.Hold(holder);
            ReportMissingRow(walk, pass, holder);
        }
        if (script)
            script->RowMissing(pass, ReadSyncRow(side.Rows));
        side.Advance();
    };
    // Every row of a run reports the fields its first row found different,
    // and updates its partner to the first row's values, as a lookup and a
    // re-read by its key would.
    const auto run = [&](TMergeSide& side, int pass, bool reports, const QStringList& differing,
                         const std::vector<TFieldValuePair>& values) {
        side.RunKey.swap(side.Key);
        const bool updates = script && reports && !differing.isEmpty();
        const TSyncRow firstRow = updates ? ReadSyncRow(side.Rows) : TSyncRow();
        bool first = true;
        do {
            // The first row's position was shown before it was compared.
            if (!first)
                walk.Progress.SetBarPosition(side.Tag, side.Position);
            first = false;
            if (reports && !differing.isEmpty()) {
                side.Hold(holder);
                for (qsizetype d = 0; d < differing.size(); ++d)
                    ReportDifferentField(walk, pass, differing[d], holder,
                                         size_t(d) < values.size() ? values[size_t(d)] : TFieldValuePair{});
            }
            if (updates)
                script->FieldsDiffer(pass, firstRow, differing);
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
            const QStringList differing1 = reports1 ? DifferingValues(values2, values1, pairs1, &differs) : QStringList();
            const QStringList differing2 = !reports2               ? QStringList()
                                           : reports1 && bothWays ? DifferingBack(values1, pairs2, differs)
                                                                  : DifferingValues(values1, values2, pairs2);
            // Pass 1 walks side 1 and finds side 2, pass 2 the other way.
            const auto valuesOf = [&](TRowValues& found, TRowValues& walked, const std::vector<int>& pairs,
                                      const QStringList& names) {
                return walk.KeepRecords && !names.isEmpty() ? DifferingValuePairs(found, walked, pairs, names)
                                                            : std::vector<TFieldValuePair>();
            };
            const std::vector<TFieldValuePair> values1ToReport = valuesOf(values2, values1, pairs1, differing1);
            const std::vector<TFieldValuePair> values2ToReport = valuesOf(values1, values2, pairs2, differing2);
            run(side1, 1, reports1, differing1, values1ToReport);
            run(side2, 2, reports2, differing2, values2ToReport);
        }
    }
}
