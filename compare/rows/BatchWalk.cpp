// The batched lookups: each pass walks its side's key query and looks its
// keys up a block at a time, one statement finding a whole block in the
// other side's table and one reading it again on its own side.
#include "compare/rows/RowWalk.h"

#include "compare/ComparisonHost.h"
#include "compare/rows/KeyBinding.h"
#include "access/OpenDatabase.h"
#include "access/Session.h"

#include <vector>

namespace {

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
    const TOpenDatabase walked = Session.Open(pass.WalkedDatabase);
    const TOpenDatabase searched = Session.Open(pass.SearchedDatabase);
    const int block = qMin(walked.Capabilities().LookupBlockSize, searched.Capabilities().LookupBlockSize);
    TQuery lookup, reRead, holder;
    // The lookup and the re-read run side by side where they have a
    // connection each.
    const bool overlap = pass.Reports && !searched.SharesConnectionWith(walked);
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
            lookup.SetSQLText(searched.LookupBlockSQL(pass.SearchedTable, pass.SearchedNames, size));
            reRead.SetSQLText(walked.LookupBlockSQL(pass.WalkedTable, pass.WalkedNames, size));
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
