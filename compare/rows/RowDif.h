// The row comparison: the rows of one table on System 1 against the rows of
// one table on System 2, matched through key field pairs that the user picks.
// Each side's keys are walked and looked up in the other side's table; a key
// the other side lacks gives a "Row : " line, and a row found is compared
// field by field with the walked row read again, one "Field : " line per
// differing field. The lines are shown unsorted, in the order found.
//
// Each lookup runs on the searched side's table under the searched side's
// key names, each bound to the walked row's value of its partner; the
// walked row is read again from its own table under its own key names. Every
// name reaches the SQL quoted; values travel as parameters (:k1, :k2, ...).
#pragma once

#include "access/DataAccess.h"
#include "access/ReceivedData.h"
#include "compare/rows/RowFilters.h"
#include "grid/Table.h"
#include "values/KeyOrder.h"
#include "values/ValueRules.h"

enum class TRowStrategy;

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TProgress;
class TSyncScript;

// The state of one run. It owns the key pair list, the table components and
// the queries, and frees them when the run ends, also when it fails.
struct TRowCompareContext
{
    TRowCompareContext();
    ~TRowCompareContext();

    // "NAME1<->NAME2" lines in the order the user added them.
    QStringList FKeyPairs;
    bool FKeysChosen = false;
    // Never opened: they give the field names for the key pairing and the
    // names in the progress captions.
    std::unique_ptr<TTable> FTable1;
    std::unique_ptr<TTable> FTable2;
    // The key fields of every row of each side's table.
    std::unique_ptr<TQuery> FKeyQuery1;
    std::unique_ptr<TQuery> FKeyQuery2;
    // Where each key pair's field stands among its key query's fields: the
    // first ones where the query reads the keys alone, their places in the
    // row where it reads whole rows (a table may have as many columns as
    // its engine allows in a result, so no key is read twice).
    std::vector<int> FKeyFields1;
    std::vector<int> FKeyFields2;
    // On System 1: its rows that carry one System 2 key (pass 2).
    std::unique_ptr<TQuery> FLookupQuery1;
    // On System 2: its rows that carry one System 1 key (pass 1).
    std::unique_ptr<TQuery> FLookupQuery2;
    // The walked row read again on its own side, one query per side for the
    // whole run: System 1's rows in pass 1, System 2's in pass 2.
    std::unique_ptr<TQuery> FReReadQuery1;
    std::unique_ptr<TQuery> FReReadQuery2;
    QString FDatabase1;
    QString FTableName1;
    QString FDatabase2;
    QString FTableName2;
    // The rows and fields compared.
    TRowFilters FFilters;
    // The fields of each side that the filters compare.
    TComparedFields FCompared;
    // Each table's field names, as the key pairing saw them.
    QStringList FFieldNames1;
    QStringList FFieldNames2;
    // Pass 1 reports ("Check 2"), pass 2 reports ("Check 1").
    bool FCheckInSystem2 = true;
    bool FCheckInSystem1 = true;
    bool FGenerateSQL = false;
    // The "Generate SQL" scripts, while the passes walk.
    std::unique_ptr<TSyncScript> FSyncScript;
    // How the run walks its rows (ChooseWalk.h).
    TRowStrategy FStrategy{};
    // The rows of each side's table, counted (or bounded from above) before
    // a merge opens its key queries; -1 where the key queries count their
    // rows themselves.
    int FRowCount1 = -1;
    int FRowCount2 = -1;
    // Each table's name as SQL text, read before the key queries open.
    QString FTableSQL1;
    QString FTableSQL2;
    // How each key pair compares on the client, as the strategy was chosen:
    // the order a merge walks in.
    std::vector<TKeyCompare> FKeyCompares;
    // The same in full: for a key compared by its collation's sort key,
    // how the merge reads it (values/KeyOrder).
    std::vector<TKeyOrdering> FKeyOrderings;
    // A merge reads each such sort key as a column of its own, ahead of
    // the row's fields: the expressions on each side, and where each key's
    // compared value stands (its sort key, else the key field). Both sides
    // have the same, the two collations being the same.
    QStringList FSortKeys1;
    QStringList FSortKeys2;
    std::vector<int> FCompareFields1;
    std::vector<int> FCompareFields2;
    // The fields after the key that decide which row of a duplicated key
    // comes first, alike in every walk (ChooseWalk); none where the key
    // holds its table's primary key, so no two rows share it.
    QStringList FTieFields1;
    QStringList FTieFields2;
    // The ORDER BY terms each side's key query reads its rows in.
    QStringList FReadOrder1;
    QStringList FReadOrder2;
    // For each key pair, what its two columns keep (values/ValueRules), and
    // the form each side's lookups compare the key in under it (empty: as
    // it stands; TDialect::RuledKey).
    std::vector<TColumnRule> FKeyRules;
    QStringList FRuledKeys1;
    QStringList FRuledKeys2;
    // The data received from both databases since the run read their
    // tables' fields; none for a run begun at CompareByKeys, which tells its
    // host nothing of it.
    std::optional<TReceivedData> FReceived;
};

// Compares the rows of Table1 in Database1 (System 1) with those of Table2 in
// Database2 (System 2) and returns once the host has shown the lines, or at
// once when the key pairing ends without OK. Filters narrow the rows and
// fields compared; a field they name that neither table has, or a
// condition a database refuses, ends the run with an error naming them.
void CompareRows(const QString& Database1, const QString& Table1, const QString& Database2, const QString& Table2,
                 bool CheckInSystem2, bool CheckInSystem1, bool GenerateSQL, const TRowFilters& Filters = {});

// Splits the pairs, opens both key queries inside one read transaction per
// database, walks them and closes everything it opened. With "Generate SQL"
// the key queries bring each row in full, for the scripts.
void CompareByKeys(TRowCompareContext& Context, const QStringList& KeyPairs);

// For each pair: the characters before its first "<->" into Names1, the
// characters after it into Names2.
void SplitKeyPairs(const QStringList& KeyPairs, QStringList& Names1, QStringList& Names2);

// The names joined with ", " (empty for no name).
QString JoinKeyNames(const QStringList& Names);

// The progress window, pass 1 (System 1's keys looked up in System 2),
// pass 2 (the other way), then the results: the lines found, followed by
// the "Generate SQL" scripts when the option is on.
void WalkKeyRows(TRowCompareContext& Context, const QStringList& Names1, const QStringList& Names2);
