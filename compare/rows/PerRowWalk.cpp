// The lookup per row: each pass walks its side's key query and looks each
// key up in the other side's table by a statement of its own, reading a
// found row again on its own side. With "Generate SQL" its key queries bring
// each walked row in full, for the scripts.
#include "compare/rows/RowWalk.h"

#include "compare/ComparisonHost.h"
#include "compare/rows/KeyBinding.h"
#include "compare/sync/SyncScript.h"
#include "base/Exception.h"

namespace {

// What tells the two passes apart.
struct TPass
{
    TQuery& KeyQuery;
    // Where each key stands among the key query's fields.
    const std::vector<int>& KeyFields;
    TQuery& Lookup;
    TQuery& ReRead;
    // The walked side's key names, for the result lines.
    const QStringList& WalkedNames;
    // "Select * from <searched table> where ".
    QString LookupStart;
    // The searched side's key names as SQL text, and the forms its keys
    // compare in (TRowCompareContext::FRuledKeys1).
    QStringList SearchedNames;
    const QStringList& SearchedRuled;
    // " and (<row condition>)" and " order by ..." after the key's
    // condition: the rows compared, and the first row a key finds.
    QString LookupEnd;
    bool Reports;
    // Also the System the pass walks.
    int Tag;
    // Where a failure on a row happened, as it names it: the walked side
    // and the searched one, with the searched side's plain key names.
    const QString& WalkedDatabase;
    const QString& WalkedTable;
    const QString& SearchedDatabase;
    const QString& SearchedTable;
    const QStringList& SearchedKeyNames;
};

// Walks one side's key rows. Each row is looked up whether or not its pass
// reports; a row found is read again only when it does. With "Generate
// SQL" a missing row also reaches the scripts when the pass does not
// report, since the other direction's script deletes it.
void CheckRows(TRowWalk& walk, const TPass& pass)
{
    TSyncScript* script = walk.Context.FSyncScript.get();
    const int count = pass.KeyQuery.RecordCount();
    QStringList differing;
    // Which pairs of fields are compared, where the run's filters say.
    const TComparedPair compares = [&walk, &pass](const QString& found, const QString& walked) {
        return ComparesPair(walk.Context, 3 - pass.Tag, found, walked);
    };
    const TComparedPair* filtered = walk.Context.FCompared.Filters ? &compares : nullptr;
    for (int i = 0; i < count; ++i) {
        walk.Progress.SetBarPosition(pass.Tag, i);
        pass.Lookup.ClearSQL();
        QString condition;
        try {
            condition = BuildLookup(pass.Lookup, pass.KeyQuery, pass.KeyFields, pass.SearchedNames, pass.SearchedRuled,
                                    walk.Context.FKeyRules);
        } catch (const Exception& error) {
            RaiseOnRow(error, pass.WalkedDatabase, pass.WalkedTable,
                       RowKeyText(pass.KeyQuery, pass.KeyFields, pass.WalkedNames),
                       UnboundKeyFields(pass.KeyQuery, pass.KeyFields, pass.WalkedNames));
        }
        pass.Lookup.SetSQLText(pass.LookupStart + condition + pass.LookupEnd);
        try {
            pass.Lookup.Open();
        } catch (const Exception& error) {
            // The searched side refused a walked key as its key's type.
            RaiseOnRow(error, pass.SearchedDatabase, pass.SearchedTable, HeldKeyText(pass.Lookup, pass.WalkedNames),
                       QuotedKeyFields(error.Message(), pass.Lookup, pass.SearchedKeyNames));
        }
        const bool missing = pass.Lookup.Eof();
        differing.clear();
        if (pass.Reports) {
            if (missing)
                ReportMissingRow(walk, pass.Tag, pass.Lookup);
            else
                CompareFoundRow(walk, pass.Tag, pass.Lookup, pass.ReRead, script ? &differing : nullptr,
                                {pass.WalkedDatabase, pass.WalkedTable, pass.SearchedDatabase, pass.SearchedTable},
                                filtered);
        }
        if (script) {
            // The key query brings the walked row in full.
            if (missing)
                script->RowMissing(pass.Tag, ReadSyncRow(pass.KeyQuery));
            else if (!differing.isEmpty())
                script->FieldsDiffer(pass.Tag, ReadSyncRow(pass.ReRead), differing);
        }
        pass.KeyQuery.Next();
    }
}

// Pass 1: System 1's keys looked up in System 2's table.
void CheckRowsInSystem2(TRowWalk& walk, const QString& table2)
{
    TRowCompareContext& context = walk.Context;
    CheckRows(walk, {*context.FKeyQuery1, context.FKeyFields1, *context.FLookupQuery2, *context.FReReadQuery1, walk.Names1,
                     QStringLiteral("Select * from ") + table2 + QStringLiteral(" where "),
                     KeyTerms(context.FKeyQuery2->DatabaseName(), *context.FTable2, walk.Names2, context.FRuledKeys2),
                     context.FRuledKeys2,
                     AndRowCondition(context.FFilters.Where) + TieOrder(context.FKeyQuery2->DatabaseName(), context.FTieFields2),
                     context.FCheckInSystem2, 1,
                     context.FDatabase1, context.FTableName1, context.FDatabase2, context.FTableName2, walk.Names2});
}

// Pass 2: System 2's keys looked up in System 1's table.
void CheckRowsInSystem1(TRowWalk& walk, const QString& table1)
{
    TRowCompareContext& context = walk.Context;
    CheckRows(walk, {*context.FKeyQuery2, context.FKeyFields2, *context.FLookupQuery1, *context.FReReadQuery2, walk.Names2,
                     QStringLiteral("Select * from ") + table1 + QStringLiteral(" where "),
                     KeyTerms(context.FKeyQuery1->DatabaseName(), *context.FTable1, walk.Names1, context.FRuledKeys1),
                     context.FRuledKeys1,
                     AndRowCondition(context.FFilters.Where) + TieOrder(context.FKeyQuery1->DatabaseName(), context.FTieFields1),
                     context.FCheckInSystem1, 2,
                     context.FDatabase2, context.FTableName2, context.FDatabase1, context.FTableName1, walk.Names1});
}

} // namespace

void LookUpEachRow(TRowWalk& walk)
{
    TRowCompareContext& context = walk.Context;
    CheckRowsInSystem2(walk, context.FTableSQL2);
    context.FKeyQuery2->First();
    CheckRowsInSystem1(walk, context.FTableSQL1);
}

QString BuildLookup(TQuery& Lookup, TQuery& KeyQuery, const std::vector<int>& KeyFields,
                    const QStringList& SearchedNames, const QStringList& SearchedRuled,
                    const std::vector<TColumnRule>& Rules)
{
    Lookup.Params().Clear();
    for (int i = 0; i < SearchedNames.size(); ++i) {
        TField& key = *KeyQuery.Fields(KeyFields[size_t(i)]);
        Lookup.Params().CreateParam(key.DataType(), KeyParamName(i), ptInput);
        BindParamValue(Lookup, key.DataType(), key, size_t(i) < Rules.size() && Rules[size_t(i)].Unpadded);
    }
    return KeyCondition(SearchedNames, SearchedRuled);
}

TField* FieldOfName(TQuery& Query, const QString& Name)
{
    TField* field = Query.FindField(Name);
    if (!field || field->FieldName() == Name)
        return field;
    // A field of another letter case was found first: one of exactly this
    // name, where there is one, is the partner ("a" and "A" may be two
    // columns of one table).
    for (int i = 0; i < Query.FieldCount(); ++i)
        if (Query.Fields(i)->FieldName() == Name)
            return Query.Fields(i);
    return field;
}

void CompareFoundRow(TRowWalk& walk, int pass, TQuery& Found, TQuery& ReRead, QStringList* Differing,
                     const TPassPlaces& Places, const TComparedPair* Compares)
{
    const QStringList& KeyNames = pass == 1 ? walk.Names1 : walk.Names2;
    ReRead.Close();
    ReRead.Params().AssignValues(Found.Params());
    try {
        ReRead.Open();
    } catch (const Exception& error) {
        RaiseOnRow(error, Places.WalkedDatabase, Places.WalkedTable, HeldKeyText(ReRead, KeyNames), KeyNames);
    }
    const int count = Found.FieldCount();
    for (int n = 1; n <= count; ++n) {
        TField* found = Found.FieldByNumber(n);
        if (!found)
            continue;
        TField* walked = FieldOfName(ReRead, found->FieldName());
        if (!walked || (Compares && !(*Compares)(found->FieldName(), walked->FieldName())))
            continue;
        bool same;
        try {
            // Two NULLs are the same whatever the types of their fields.
            same = (walked->IsNull() && found->IsNull()) || SameFieldValue(walked->AsVariant(), found->AsVariant(),
                                                                              ColumnRuleOf(*walked, *found));
        } catch (const Exception& error) {
            const bool foundsFault = ValueAtFault(*found, *walked);
            RaiseOnRow(error, foundsFault ? Places.SearchedDatabase : Places.WalkedDatabase,
                       foundsFault ? Places.SearchedTable : Places.WalkedTable, HeldKeyText(ReRead, KeyNames),
                       {(foundsFault ? found : walked)->FieldName()});
        }
        if (!same) {
            ReportDifferentField(walk, pass, found->FieldName(), ReRead,
                                 walk.KeepRecords ? TFieldValuePair{RecordValue(*walked), RecordValue(*found)}
                                                  : TFieldValuePair{});
            if (Differing)
                *Differing << found->FieldName();
        }
    }
}
