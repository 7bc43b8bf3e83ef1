// The batched lookups: each pass walks its side's key query and looks its
// keys up a block at a time, one statement finding a whole block in the
// other side's table and one reading it again on its own side. With
// "Generate SQL" the key query brings each row in full, held until its
// block has been looked up, for the scripts.
#include "compare/rows/RowWalk.h"

#include "compare/ComparisonHost.h"
#include "compare/rows/KeyBinding.h"
#include "compare/sync/SyncScript.h"
#include "access/OpenDatabase.h"
#include "access/Session.h"
#include "base/Exception.h"

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace {

// The walked rows of one block as the key query held them, kept after it
// has moved on: a missing row's INSERT needs the row in full. Each value is
// copied as the driver held it and read in full only for a missing row,
// and the copies reuse their buffers from block to block.
class THeldRows
{
public:
    void Hold(TQuery& rows, int row)
    {
        const int fields = rows.FieldCount();
        if (FNames.isEmpty())
            for (int i = 0; i < fields; ++i) {
                FNames << rows.Fields(i)->FieldName();
                FTypes.push_back(rows.Fields(i)->DataType());
            }
        const size_t needed = size_t(row + 1) * size_t(fields);
        if (FValues.size() < needed)
            FValues.resize(needed);
        for (int i = 0; i < fields; ++i) {
            rows.Fields(i)->ReadRaw(FRead);
            TRawValue& held = FValues[size_t(row) * size_t(fields) + size_t(i)];
            held.Kind = FRead.Kind;
            held.IntegerValue = FRead.IntegerValue;
            held.FloatValue = FRead.FloatValue;
            if (FRead.Kind == TRawValue::Utf8) {
                held.Buffer.resize(FRead.Text.size());
                if (!FRead.Text.isEmpty())
                    std::memcpy(held.Buffer.data(), FRead.Text.data(), size_t(FRead.Text.size()));
                held.Text = QByteArrayView(held.Buffer.constData(), held.Buffer.size());
            } else if (FRead.Kind == TRawValue::Variant) {
                held.Value = FRead.Value;
            }
        }
    }
    // Row (from 0) of the block as ReadSyncRow would have read it.
    TSyncRow Row(int row) const
    {
        TSyncRow sync;
        sync.Names = FNames;
        const size_t fields = size_t(FNames.size());
        for (size_t i = 0; i < fields; ++i) {
            const TRawValue& held = FValues[size_t(row) * fields + i];
            sync.Values << (held.Kind == TRawValue::Null ? TVariant() : ReadFieldValue(FTypes[i], held));
        }
        return sync;
    }

private:
    QStringList FNames;
    std::vector<TFieldType> FTypes;
    std::vector<TRawValue> FValues;
    TRawValue FRead;
};

// A walked row its re-read did not find, as a re-read finding nothing reads
// it: every field null.
TSyncRow NothingRow(TQuery& shape, int first)
{
    TSyncRow row;
    for (int i = first; i < shape.FieldCount(); ++i) {
        row.Names << shape.Fields(i)->FieldName();
        row.Values << TVariant();
    }
    return row;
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
// At gives the pair being compared, for a failure to name its field.
QStringList DifferingFields(TQuery& found, int foundFirst, TQuery* walked, const std::vector<int>& pairs, size_t& at)
{
    QStringList names;
    TRawValue walkedRaw, foundRaw;
    for (size_t k = 0; k < pairs.size(); ++k) {
        at = k;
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
        const TColumnRule rule = walked ? ColumnRuleOf(*walked->Fields(pairs[k]), foundField) : TColumnRule();
        if (!SameFieldValue(walkedValue, ReadFieldValue(foundField.DataType(), foundRaw), rule))
            names << foundField.FieldName();
    }
    return names;
}

QStringList DifferingFieldsToNothing(TQuery& found, int foundFirst, TQuery& walkedShape, const std::vector<int>& pairs,
                                     size_t& at)
{
    QStringList names;
    for (size_t k = 0; k < pairs.size(); ++k) {
        at = k;
        if (pairs[k] < 0)
            continue;
        TField& foundField = *found.Fields(foundFirst + int(k));
        if (!SameFieldValue(NothingRead(walkedShape.Fields(pairs[k])->DataType()), foundField.AsVariant()))
            names << foundField.FieldName();
    }
    return names;
}

// The values of the differing fields (names, as DifferingFields gave them)
// for the records: the walked row's, or what a re-read that found nothing
// reads, and the found row's.
std::vector<TFieldValuePair> DifferingValuePairs(TQuery& found, int foundFirst, TQuery& walked, bool walkedFound,
                                                 const std::vector<int>& pairs, const QStringList& names)
{
    std::vector<TFieldValuePair> values;
    qsizetype next = 0;
    for (size_t k = 0; k < pairs.size() && next < names.size(); ++k) {
        TField& foundField = *found.Fields(foundFirst + int(k));
        if (pairs[k] < 0 || foundField.FieldName() != names[next])
            continue;
        TField& walkedField = *walked.Fields(pairs[k]);
        values.push_back({walkedFound ? RecordValue(walkedField)
                                      : RecordValue(walkedField.DataType(), NothingRead(walkedField.DataType())),
                          RecordValue(foundField)});
        ++next;
    }
    return values;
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
    // Where each key stands among the key query's fields.
    const std::vector<int>& KeyFields;
    // Which row of a duplicated key each side finds first (RowDif.h).
    const QStringList& WalkedTies;
    const QStringList& SearchedTies;
    // The forms each side's keys compare in (TRowCompareContext::FRuledKeys1).
    const QStringList& WalkedRuled;
    const QStringList& SearchedRuled;
};

// One block of walked keys on its way through the lookups: the keys bound
// as a lookup binds them (keyCount a row), the walked rows held for the
// scripts, and the statements that look the keys up and read them again.
struct TBlock
{
    TQuery Lookup;
    TQuery ReRead;
    std::vector<TParam> Keys;
    THeldRows Held;
    int Rows = 0;
    bool TextsSet = false;
    // A failure in reading the block's keys or in sending them, told once
    // the blocks before it are compared.
    std::exception_ptr Failed;
};

void BatchPass(TRowWalk& walk, const TBatchPass& pass)
{
    const int keyCount = int(pass.WalkedNames.size());
    const int count = pass.Keys.RecordCount();
    const TOpenDatabase walked = Session.Open(pass.WalkedDatabase);
    const TOpenDatabase searched = Session.Open(pass.SearchedDatabase);
    const int block = qMin(walked.Capabilities().LookupBlockSize, searched.Capabilities().LookupBlockSize);
    // Where the two tables have a connection each, the lookup and the
    // re-read of a block run side by side, and the next block's are on
    // their way while this one's rows are compared; the keys of the block
    // after it are read meanwhile, while only its lookup is where reading
    // them asks the walked connection, which the re-read runs on.
    const bool ahead = !searched.SharesConnectionWith(walked);
    // Three blocks take turns: one compared, one looked up, one read.
    TBlock blocks[3];
    for (TBlock& each : blocks) {
        each.Lookup.SetDatabaseName(pass.SearchedDatabase);
        each.ReRead.SetDatabaseName(pass.WalkedDatabase);
    }
    TQuery holder;
    // Unused rows of a block look up a null key, which finds nothing.
    std::vector<TParam> nothing;
    std::vector<int> pairs;
    const std::vector<int>& keyFields = pass.KeyFields;
    TSyncScript* script = walk.Context.FSyncScript.get();
    // The key query's next row.
    int next = 0;

    // Holds the key of row j (from 1) of the block.
    const auto holdRow = [&](const TBlock& b, int j) {
        holder.Params().Clear();
        for (int i = 0; i < keyCount; ++i) {
            holder.Params().CreateParam(ftUnknown, HolderParamName(i), ptInput);
            holder.Params().Last().AssignValue(b.Keys[size_t((j - 1) * keyCount + i)]);
        }
    };

    // A block statement refused by its database names the row whose key
    // value the database's message quotes, where just one row's does, else
    // the block's first and last rows.
    const auto raiseOnBlock = [&](const Exception& error, const TBlock& b, const QString& database,
                                  const QString& table, const QStringList& names) {
        int culprit = 0;
        QStringList fields;
        for (int j = 1; j <= b.Rows; ++j) {
            holdRow(b, j);
            QStringList quoted;
            for (int i = 0; i < keyCount; ++i)
                if (QuotesParam(error.Message(), holder, i))
                    quoted << names[i];
            if (!quoted.isEmpty()) {
                culprit = culprit == 0 ? j : -1;
                fields = quoted;
            }
        }
        const auto keyOf = [&](int j) {
            holdRow(b, j);
            return HeldKeyText(holder, pass.WalkedNames);
        };
        if (b.Rows == 1 && culprit <= 0) {
            culprit = 1;
            fields = names;
        }
        if (culprit > 0)
            RaiseOnRow(error, database, table, keyOf(culprit), fields);
        RaiseOnRows(error, database, table, keyOf(1), keyOf(b.Rows), names);
    };

    const auto readKeys = [&](TBlock& b) {
        for (; next < count && b.Rows < block; ++next) {
            walk.Progress.SetBarPosition(pass.Pass, next);
            try {
                HoldKey(holder, pass.Keys, keyFields, walk.Context.FKeyRules);
            } catch (const Exception& error) {
                RaiseOnRow(error, pass.WalkedDatabase, pass.WalkedTable,
                           RowKeyText(pass.Keys, keyFields, pass.WalkedNames),
                           UnboundKeyFields(pass.Keys, keyFields, pass.WalkedNames));
            }
            if (nothing.empty())
                for (int k = 0; k < keyCount; ++k) {
                    TParams declared;
                    declared.CreateParam(pass.Keys.Fields(keyFields[size_t(k)])->DataType(), HolderParamName(k),
                                         ptInput);
                    nothing.push_back(declared[0]);
                }
            b.Keys.resize(size_t((b.Rows + 1) * keyCount));
            for (int k = 0; k < keyCount; ++k)
                b.Keys[size_t(b.Rows * keyCount + k)] = holder.Params()[k];
            if (script)
                b.Held.Hold(pass.Keys, b.Rows);
            ++b.Rows;
            pass.Keys.Next();
        }
    };
    // Runs a step of the block, a failure kept for the block's turn.
    const auto keep = [](TBlock& b, const auto& step) {
        try {
            step();
        } catch (...) {
            b.Failed = std::current_exception();
        }
    };
    // Reads the next block's keys from the key query.
    const auto collect = [&](TBlock& b) {
        b.Rows = 0;
        b.Failed = nullptr;
        keep(b, [&] { readKeys(b); });
    };

    // The texts of every block's statements, written at the first block
    // (asking each database's catalog, while nothing is on its way).
    QString lookupText, reReadText;
    // Binds the block's keys to a statement of it.
    const auto bind = [&](TBlock& b, TQuery& statement) {
        if (lookupText.isEmpty()) {
            const int size = qMin(block, count);
            const QString condition = RowConditionTerm(walk.Context.FFilters.Where);
            lookupText = searched.LookupBlockSQL(pass.SearchedTable, pass.SearchedNames, size, pass.SearchedTies,
                                                 condition, pass.SearchedRuled);
            reReadText = walked.LookupBlockSQL(pass.WalkedTable, pass.WalkedNames, size, pass.WalkedTies, condition,
                                               pass.WalkedRuled);
        }
        if (!b.TextsSet) {
            b.Lookup.SetSQLText(lookupText);
            b.ReRead.SetSQLText(reReadText);
            b.TextsSet = true;
        }
        statement.Close();
        const int size = statement.Params().Count() / qMax(keyCount, 1);
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < keyCount; ++i)
                statement.Params()[j * keyCount + i].AssignValue(j < b.Rows ? b.Keys[size_t(j * keyCount + i)]
                                                                             : nothing[size_t(i)]);
    };
    // Where the statements run ahead, each is sent, its failure kept for
    // its turn.
    const auto sendLookup = [&](TBlock& b) {
        if (!ahead || b.Failed)
            return;
        keep(b, [&] {
            bind(b, b.Lookup);
            b.Lookup.Send();
        });
    };
    const auto sendReRead = [&](TBlock& b) {
        if (!ahead || !pass.Reports || b.Failed)
            return;
        keep(b, [&] {
            bind(b, b.ReRead);
            b.ReRead.Send();
        });
    };

    // Waits for the block's statements (runs them, where they were not
    // sent ahead); an error of the lookup comes first, as when it ran
    // first.
    const auto receive = [&](TBlock& b) {
        if (!ahead) {
            bind(b, b.Lookup);
            bind(b, b.ReRead);
        }
        const auto openLookup = [&] {
            try {
                b.Lookup.Open();
            } catch (const Exception& error) {
                raiseOnBlock(error, b, pass.SearchedDatabase, pass.SearchedTable, pass.SearchedNames);
            }
        };
        const auto openReRead = [&] {
            try {
                b.ReRead.Open();
            } catch (const Exception& error) {
                raiseOnBlock(error, b, pass.WalkedDatabase, pass.WalkedTable, pass.WalkedNames);
            }
        };
        if (ahead) {
            try {
                if (pass.Reports)
                    openReRead();
            } catch (...) {
                openLookup();
                throw;
            }
            openLookup();
        } else {
            openLookup();
            if (pass.Reports)
                openReRead();
        }
        if (pass.Reports && pairs.empty()) {
            pairs = PairFields(b.Lookup, 1, b.ReRead, 1);
            KeepComparedPairs(walk.Context, 3 - pass.Pass, pairs, b.Lookup, 1, b.ReRead);
        }
    };

    // Reports the block's rows.
    const auto compare = [&](TBlock& b) {
        TQuery& lookup = b.Lookup;
        TQuery& reRead = b.ReRead;
        for (int j = 1; j <= b.Rows; ++j) {
            const bool found = !lookup.Eof() && lookup.Fields(0)->AsInteger() == j;
            const bool reReadFound = pass.Reports && !reRead.Eof() && reRead.Fields(0)->AsInteger() == j;
            if (pass.Reports) {
                // The key is held only for a row that is reported.
                if (!found) {
                    holdRow(b, j);
                    ReportMissingRow(walk, pass.Pass, holder);
                } else {
                    size_t at = 0;
                    QStringList differing;
                    try {
                        differing = reReadFound ? DifferingFields(lookup, 1, &reRead, pairs, at)
                                                : DifferingFieldsToNothing(lookup, 1, reRead, pairs, at);
                    } catch (const Exception& error) {
                        holdRow(b, j);
                        TField& foundField = *lookup.Fields(1 + int(at));
                        const bool foundsFault = !reReadFound || ValueAtFault(foundField, *reRead.Fields(pairs[at]));
                        RaiseOnRow(error, foundsFault ? pass.SearchedDatabase : pass.WalkedDatabase,
                                   foundsFault ? pass.SearchedTable : pass.WalkedTable,
                                   HeldKeyText(holder, pass.WalkedNames),
                                   {foundsFault ? foundField.FieldName() : reRead.Fields(pairs[at])->FieldName()});
                    }
                    if (!differing.isEmpty())
                        holdRow(b, j);
                    const std::vector<TFieldValuePair> values =
                        walk.KeepRecords ? DifferingValuePairs(lookup, 1, reRead, reReadFound, pairs, differing)
                                         : std::vector<TFieldValuePair>();
                    for (qsizetype d = 0; d < differing.size(); ++d)
                        ReportDifferentField(walk, pass.Pass, differing[d], holder,
                                             size_t(d) < values.size() ? values[size_t(d)] : TFieldValuePair{});
                    if (script && !differing.isEmpty())
                        script->FieldsDiffer(pass.Pass, reReadFound ? ReadSyncRow(reRead, 1) : NothingRow(reRead, 1),
                                             differing);
                }
            }
            // A missing row reaches the scripts also when its pass does not
            // report: the other direction's script deletes it.
            if (script && !found)
                script->RowMissing(pass.Pass, b.Held.Row(j - 1));
            if (found)
                lookup.Next();
            if (reReadFound)
                reRead.Next();
        }
    };

    // Each failure is told in its turn, as when the blocks were read,
    // looked up and compared one after the other.
    TBlock* current = &blocks[0];
    TBlock* following = &blocks[1];
    TBlock* after = &blocks[2];
    collect(*current);
    if (current->Failed)
        std::rethrow_exception(current->Failed);
    if (current->Rows == 0)
        return;
    sendLookup(*current);
    collect(*following);
    sendReRead(*current);
    for (;;) {
        if (current->Failed)
            std::rethrow_exception(current->Failed);
        receive(*current);
        const bool more = following->Rows > 0 && !following->Failed;
        if (more)
            sendLookup(*following);
        const bool early = more && pass.Keys.RowsAtHand(qMin(block, count - next));
        if (early)
            sendReRead(*following);
        if (more)
            collect(*after);
        else
            after->Rows = 0;
        if (more && !early)
            sendReRead(*following);
        compare(*current);
        if (following->Failed)
            std::rethrow_exception(following->Failed);
        if (following->Rows == 0)
            break;
        TBlock* compared = current;
        current = following;
        following = after;
        after = compared;
    }
}

} // namespace

void BatchRows(TRowWalk& walk)
{
    TRowCompareContext& context = walk.Context;
    BatchPass(walk, {1, *context.FKeyQuery1, context.FDatabase1, context.FTableName1, walk.Names1,
                     context.FDatabase2, context.FTableName2, walk.Names2, context.FCheckInSystem2,
                     context.FKeyFields1, context.FTieFields1, context.FTieFields2, context.FRuledKeys1,
                     context.FRuledKeys2});
    context.FKeyQuery2->First();
    BatchPass(walk, {2, *context.FKeyQuery2, context.FDatabase2, context.FTableName2, walk.Names2,
                     context.FDatabase1, context.FTableName1, walk.Names1, context.FCheckInSystem1,
                     context.FKeyFields2, context.FTieFields2, context.FTieFields1, context.FRuledKeys2,
                     context.FRuledKeys1});
}
