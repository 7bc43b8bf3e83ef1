/*
 * Names a field type by using its enum value as an index into a table.
 */
#include "values/FieldTypes.h"

QString FieldTypeIdentifier(TFieldType type)
{
    // Must keep the enum's order: ftBCD is 8 and reads names[8].
    static const char* const names[FieldTypeCount] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
        "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
        "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
        "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
        "ftArray", "ftReference", "ftDataSet"};
    // Keeps a cast number such as 30 from indexing past the last entry, 29.
    if (type < 0 || type >= FieldTypeCount)
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[type]);
}
