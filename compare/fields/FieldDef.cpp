/*
 * Finds fields that one table has and the other lacks, and fields of one name whose type or size
 * differ. CompareFieldDefs names both tables, fetches their field names, runs whichever walks were
 * asked for, then sorts and shows what they found. Each walk takes one System's definitions in
 * turn, scans all of the other's, and appends a text line and, where wanted, a matching record to
 * the shared context. The name lists must be filled before a walk, since they limit how many
 * definitions it reads.
 */
#include "compare/fields/FieldDef.h"

#include "compare/ComparisonHost.h"

#include <algorithm>

namespace {

// The definitions a walk may read: one per listed name, but never more than
// the table actually holds.
int DefinitionCount(const QStringList& names, const TTable& table)
{
    // Five listed names over four definitions give 4, so indexing FieldDefs stays in range; an
    // empty list gives 0 and the walk does nothing.
    return int(std::min<qsizetype>(names.size(), table.FieldDefs().size()));
}

QString ChangeLine(const char* side, const TFieldDef& def)
{
    // The System number is filled in before the name is appended, so a "%1" inside a field name is
    // left as it is.
    return QStringLiteral("CHANGE) System %1 Field : Name : ").arg(QLatin1String(side)) + def.Name
           + QStringLiteral(" Type : ") + GetFieldTypeName(def.DataType)
           + QStringLiteral(" Size : ") + QString::number(def.Size);
}

// The line as a record: the field missing from a System, or the System
// whose definition differs (its type and size the detail).
void KeepRecord(TFieldDefCompareContext& context, const char* kind, int system, const TFieldDef& def)
{
    if (!context.FKeepRecords)
        return;
    // The record is built from the last result line, so the caller must append that line first;
    // last() needs a non-empty list.
    TResultRecord record = ResultRecordOf("fields", kind, system, context.FResults.last());
    record.Table1 = context.FTable1->TableName();
    record.Table2 = context.FTable2->TableName();
    record.ObjectKind = QStringLiteral("field");
    record.Object = def.Name;
    // A missing field's record gets no detail; a differing one describes the definition in the
    // System it names.
    if (record.Kind == QLatin1String("different"))
        record.Detail = QStringLiteral("Type : ") + GetFieldTypeName(def.DataType) + QStringLiteral(" Size : ")
                        + QString::number(def.Size);
    context.FRecords << record;
}

bool SameTypeAndSize(const TFieldDef& a, const TFieldDef& b)
{
    return a.DataType == b.DataType && a.Size == b.Size;
}

} // namespace

void CompareFieldDefs(const QString& Database1, const QString& Table1, const QString& Database2,
                      const QString& Table2, bool CheckInSystem2, bool CheckInSystem1)
{
    // The context frees its tables and lists when this returns or raises, so
    // a failed fetch leaves nothing behind and shows no results.
    TFieldDefCompareContext context;
    context.FTable1->SetDatabaseName(Database1);
    context.FTable1->SetTableName(Table1);
    context.FTable2->SetDatabaseName(Database2);
    context.FTable2->SetTableName(Table2);

    // Set before the walks, because KeepRecord tests it for each line.
    context.FKeepRecords = WantRecords();
    context.FTable1->GetFieldNames(context.FFieldNames1);
    context.FTable2->GetFieldNames(context.FFieldNames2);

    if (CheckInSystem2)
        CheckFieldsInSystem2(context);
    if (CheckInSystem1)
        CheckFieldsInSystem1(context);

    // Until here the lines stand in walk order, those of the System 2 check first.
    SortResultLines(context.FResults, context.FRecords);
    ShowResults(context.FResults, context.FRecords);
}

void CheckFieldsInSystem2(TFieldDefCompareContext& context)
{
    const int count1 = DefinitionCount(context.FFieldNames1, *context.FTable1);
    const int count2 = DefinitionCount(context.FFieldNames2, *context.FTable2);
    for (int i = 0; i < count1; ++i) {
        context.FFieldDef1 = &context.FTable1->FieldDefs()[i];
        context.FFound = false;
        // Every namesake is looked at, not only the first.
        for (int j = 0; j < count2; ++j) {
            context.FFieldDef2 = &context.FTable2->FieldDefs()[j];
            if (context.FFieldDef1->Name != context.FFieldDef2->Name)
                continue;
            // Set before type and size are compared, so a namesake that differs is reported as
            // changed and not also as missing.
            context.FFound = true;
            if (SameTypeAndSize(*context.FFieldDef1, *context.FFieldDef2))
                continue;
            // The line shows only System 2's side: String 20 against String 30 prints size 30
            // here, and the other walk, if run, prints size 20 for System 1.
            context.FResults << ChangeLine("2", *context.FFieldDef2);
            KeepRecord(context, "different", 2, *context.FFieldDef2);
        }
        if (!context.FFound) {
            context.FResults << QStringLiteral("MISSING) Field : ") + context.FFieldDef1->Name
                                    + QStringLiteral(" not found in System 2");
            // The System is the one lacking the field, while the definition comes from the other,
            // the only side that has it.
            KeepRecord(context, "missing", 2, *context.FFieldDef1);
        }
    }
}

// Mirrors the other walk with the Systems exchanged; when both run, a differing field gets a line
// from each.
void CheckFieldsInSystem1(TFieldDefCompareContext& context)
{
    const int count2 = DefinitionCount(context.FFieldNames2, *context.FTable2);
    const int count1 = DefinitionCount(context.FFieldNames1, *context.FTable1);
    for (int i = 0; i < count2; ++i) {
        context.FFieldDef2 = &context.FTable2->FieldDefs()[i];
        context.FFound = false;
        for (int j = 0; j < count1; ++j) {
            context.FFieldDef1 = &context.FTable1->FieldDefs()[j];
            if (context.FFieldDef2->Name != context.FFieldDef1->Name)
                continue;
            context.FFound = true;
            if (SameTypeAndSize(*context.FFieldDef2, *context.FFieldDef1))
                continue;
            context.FResults << ChangeLine("1", *context.FFieldDef1);
            KeepRecord(context, "different", 1, *context.FFieldDef1);
        }
        if (!context.FFound) {
            context.FResults << QStringLiteral("MISSING) Field : ") + context.FFieldDef2->Name
                                    + QStringLiteral(" not found in System 1");
            KeepRecord(context, "missing", 1, *context.FFieldDef2);
        }
    }
}

QString GetFieldTypeName(int DataType)
{
    // Indexed by field type number; the spellings are the program's own and
    // appear in saved result files.
    static const char* const names[FieldTypeCount] = {
        "", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date",
        "Time", "DataTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Garphic", "FmtMemo",
        "ParadoxOle", "DBaseOLE", "TypedBinary", "Cursor", "FixedChar", "WideString", "largeInt",
        "ADT", "Array", "Reference", "DataSet"};
    // Keeps the index inside the array; 1 gives "String", while 0, negatives and FieldTypeCount
    // itself give an empty name.
    if (DataType < 1 || DataType >= FieldTypeCount)
        return QString();
    return QString::fromLatin1(names[DataType]);
}
