// What the ways of walking a run's rows share: the walk's state, the two
// points where a pass reports, and the reading of keys and fields that
// more than one walk does. Each walk has a file of its own (PerRowWalk,
// BatchWalk, MergeWalk); ChooseWalk picks one.
#pragma once

#include "compare/ResultRecord.h"
#include "compare/rows/RowDif.h"
#include "values/FieldValues.h"
#include "values/ValueRules.h"
#include "access/DataAccess.h"

class Exception;

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TProgress;

// What one run's walk shares between its steps.
struct TRowWalk
{
    TRowCompareContext& Context;
    TProgress& Progress;
    const QStringList& Names1;
    const QStringList& Names2;
    // Pass 1's lines and pass 2's, shown one after the other.
    QStringList Lines1;
    QStringList Lines2;
    // Their records, one a line, kept only where the host takes records.
    bool KeepRecords = false;
    QList<TResultRecord> Records1;
    QList<TResultRecord> Records2;
};

// A differing field's value in the walked row and in the found one, as a
// record gives them; read only where the walk keeps records.
struct TFieldValuePair
{
    TResultValue Walked;
    TResultValue Found;
};

// A value as a record gives it: its exact text, as a key's value reads in a
// result line, or NULL.
TResultValue RecordValue(TFieldType dataType, const TVariant& value);
TResultValue RecordValue(TField& field);

// Each walk feeds the "Generate SQL" scripts, where the run has them, with
// the same statements in the same order whichever walk it is.
// Each pass looks its keys up one row at a time.
void LookUpEachRow(TRowWalk& walk);
// Each pass walks its key query and looks its keys up a block at a time.
void BatchRows(TRowWalk& walk);
// Both passes in one read of each table, through the context's key
// queries, opened on every field after the keys in key order.
void MergeRows(TRowWalk& walk);
// The merge over only the key ranges whose row counts and row hashes,
// computed by each database, differ (ChecksumWalk.cpp); the same lines.
void ChecksumRows(TRowWalk& walk);
// Why the checksum walk cannot compare the run's tables (the key orderings
// of System 1's side as the strategy found them), or nothing where it can.
QString ChecksumUnfit(const TRowCompareContext& context, const QStringList& names1, const QStringList& names2,
                      const std::vector<TKeyOrdering>& orderings);
// The checksum walk's segment sizes, for tests that split small tables
// down to single rows: a segment of at most leafRows rows is read, a larger
// one that differs is split into fanout parts; 0 keeps the defaults.
void SetChecksumSizesForTesting(int leafRows, int fanout);

// The two points where a pass reports: a walked row the other side lacks,
// and a field of a walked row that differs, with its two values where the
// walk keeps records. Key gives the walked key's values as its parameters,
// in the order of the walked side's key names.
void ReportMissingRow(TRowWalk& walk, int pass, TQuery& key);
void ReportDifferentField(TRowWalk& walk, int pass, const QString& fieldName, TQuery& key,
                          const TFieldValuePair& values = {});

// The lookup per row's steps.
// Gives Lookup one input parameter per key (:k1, :k2, ...), each of the type
// of the key query's field of that key and bound from it, and returns
// the condition "<name1> = :k1 and <name2> = :k2 ..." over SearchedNames,
// the searched side's key names as SQL text.
// KeyFields gives where each key stands among the key query's fields.
QString BuildLookup(TQuery& Lookup, TQuery& KeyQuery, const std::vector<int>& KeyFields,
                    const QStringList& SearchedNames, const QStringList& SearchedRuled,
                    const std::vector<TColumnRule>& Rules);

// Reads the walked row again through ReRead (on the walked side, its text
// set) with Found's key values and reports for the pass each field of Found
// whose value differs from the walked row's field of that name
// (FieldOfName). A field the walked row does not have is passed over:
// structure is the field definition comparison's business. Differing, when
// given, receives the names of those fields as Found spells them.
// Places name the databases and tables, for a failure on the row. Compares,
// when given, says which pairs of fields (Found's name, the walked row's)
// are compared at all.
struct TPassPlaces
{
    const QString& WalkedDatabase;
    const QString& WalkedTable;
    const QString& SearchedDatabase;
    const QString& SearchedTable;
};
using TComparedPair = std::function<bool(const QString& found, const QString& walked)>;
void CompareFoundRow(TRowWalk& walk, int pass, TQuery& Found, TQuery& ReRead, QStringList* Differing,
                     const TPassPlaces& Places, const TComparedPair* Compares = nullptr);

// The field of Query that pairs with a field called Name: the one of exactly
// that name, else the first whose name differs in letter case only; null
// when none.
TField* FieldOfName(TQuery& Query, const QString& Name);

// The names as SQL text for a database.
QStringList QuotedNames(const QString& databaseName, const QStringList& names);
// The key names as SQL text for a lookup or a re-read on a table of a
// database: in the form ruled gives where it gives one (the context's
// FRuledKeys: the key pair's column rule), else a fixed-length one as the
// dialect compares it with a key bound without its padding
// (TDialect::UnpaddedKey).
QStringList KeyTerms(const QString& databaseName, const TTable& table, const QStringList& names,
                     const QStringList& ruled);
// " order by f1, f2" over a table's tie fields (RowDif.h) as SQL text, or
// nothing for none: the first row a lookup or a re-read finds.
QString TieOrder(const QString& databaseName, const QStringList& fields);
// The parameter standing for the key at position index (from 0).
QString KeyParamName(int index);
// "<name1> = :k1 and <name2> = :k2 ..." over names given as SQL text, each
// parameter in the form ruled gives, where it gives one.
QString KeyCondition(const QStringList& quotedNames, const QStringList& ruled);

// Binds the key fields of the current row (the first count fields of keys,
// or those at the given positions) to the holder's parameters, as a lookup
// would bind them.
void HoldKey(TQuery& holder, TQuery& keys, int count);
// Rules, where given, are the key pairs' column rules (TRowCompareContext::
// FKeyRules), which a lookup binds its keys under.
void HoldKey(TQuery& holder, TQuery& keys, const std::vector<int>& positions,
             const std::vector<TColumnRule>& rules = {});
// The parameter name a key's value takes in the key holder.
QString HolderParamName(int index);

// For each field of the found rows (from foundFirst on), the index of the
// walked rows' field of the same name (exactly, else the first one with
// letter case ignored, from walkedFirst on), or -1.
std::vector<int> PairFields(TQuery& found, int foundFirst, TQuery& walked, int walkedFirst);

// The sort keys a merge compares keys by (the context's FSortKeys1 or
// FSortKeys2) as the leading columns of its select list, each followed by
// ", ": a merge's reads put them ahead of the row's fields.
QString SortKeyColumns(const QStringList& expressions);

// " where (<condition>)" and " and (<condition>)" for the run's row
// condition (RowFilters), nothing without one.
QString WhereRowCondition(const QString& condition);
QString AndRowCondition(const QString& condition);

// Whether the run compares field foundName of System foundSystem's row
// with its partner walkedName of the other System's row: both are fields
// the column filters compare (always, without a filter).
bool ComparesPair(const TRowCompareContext& context, int foundSystem, const QString& foundName,
                  const QString& walkedName);
// Drops from pairs (PairFields) each pair the column filters leave out.
void KeepComparedPairs(const TRowCompareContext& context, int foundSystem, std::vector<int>& pairs, TQuery& found,
                       int foundFirst, TQuery& walked);

// A failure on one row's values raised naming the database, the table, the
// row's key (as the result lines print it) and the fields involved; one
// not about the row goes on as the database tells it (TOpenDatabase::RaiseOnRow).
// Called only once a failure is caught, so the walks build no text for it
// row by row.
[[noreturn]] void RaiseOnRow(const Exception& error, const QString& database, const QString& table,
                             const QString& key, const QStringList& fields);
// The same for a failure on a block of rows, from the first row's key to
// the last's, where it cannot tell which row it was.
[[noreturn]] void RaiseOnRows(const Exception& error, const QString& database, const QString& table,
                              const QString& firstKey, const QString& lastKey, const QStringList& fields);
// The key of the current row of keys (fields at the given positions) as the
// result lines print it, without their closing blank; a key field that
// cannot be bound shows its text as the driver gives it.
QString RowKeyText(TQuery& keys, const std::vector<int>& positions, const QStringList& names);
// The key held in holder's parameters, as the result lines print it.
QString HeldKeyText(TQuery& holder, const QStringList& names);
// Which of the key fields at the given positions of the current row of keys
// cannot be bound for a lookup: the names of the first one, else all.
QStringList UnboundKeyFields(TQuery& keys, const std::vector<int>& positions, const QStringList& names);
// Of the keys held in holder, the names of the one whose value the
// database's message quotes ("1x" in 'invalid input syntax for type
// integer: "1x"'), where just one does; else all.
QStringList QuotedKeyFields(const QString& message, TQuery& holder, const QStringList& names);
// Of two values whose comparison failed, whether the first is the one at
// fault rather than the second: the one that cannot be read, else the text
// against a value of another kind, else the second.
bool ValueAtFault(TField& value, TField& other);
// Whether a database's message quotes the value held in holder's parameter
// at position.
bool QuotesParam(const QString& message, TQuery& holder, int position);

// The column rule of two fields compared with each other.
inline TColumnRule ColumnRuleOf(const TField& field1, const TField& field2)
{
    return ColumnRuleOf(field1.Def(), field2.Def());
}

// Two NULLs are the same whatever the types of their fields: a NULL large
// object reads as empty text, but against a NULL of another type it is no
// difference a script could ever remove.
inline bool BothNull(const TRawValue& raw1, const TRawValue& raw2)
{
    return raw1.Kind == TRawValue::Null && raw2.Kind == TRawValue::Null;
}
