/*
 * Decides whether two tables can be compared by hashes summed in their databases, and gives the
 * reason in words when they cannot. Name lookup is the base: pairing looks each field up in the
 * other table and back again, and the fitness check rests on that pairing, on the type families
 * and on what each side's dialect can write. Nothing is kept between calls.
 */
#include "compare/rows/ChecksumFields.h"

#include "access/OpenDatabase.h"
#include "compare/rows/RowWalk.h"
#include "engine/Dialect.h"

const TFieldDef* FieldDefOf(const TTable& table, const QString& name)
{
    // The exact pass must finish before letter case is ignored: with fields "ID" and "id" in one
    // table, asking for "id" has to give the second, not the first that matches loosely.
    for (const TFieldDef& def : table.FieldDefs())
        if (def.Name == name)
            return &def;
    for (const TFieldDef& def : table.FieldDefs())
        if (def.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

int ValueFamily(TFieldType type)
{
    // Negative numbers stand for groups and any other type for itself, so a smallint matches a
    // largeint (both -1), while an unlisted type matches only itself.
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return -1;
    case ftString: case ftWideString: case ftFixedChar: case ftMemo: case ftFmtMemo: return -2;
    case ftBytes: case ftVarBytes: case ftBlob: return -3;
    default: return int(type);
    }
}

bool PairedFields(const TTable& table1, const TTable& table2, std::vector<TFieldPair>& pairs)
{
    for (const TFieldDef& def : table1.FieldDefs())
        if (const TFieldDef* partner = FieldDefOf(table2, def.Name)) {
            // With "Id" and "ID" here against a lone "id", "Id" pairs, but "ID" leads back to "Id"
            // and the pairing fails. Pairs found before that stay in the vector.
            if (FieldDefOf(table1, partner->Name) != &def)
                return false;
            pairs.push_back({&def, partner});
        }
    // The same test from the other side catches a lone "id" here against "Id" and "ID" there,
    // which the first loop passes. Fields without a partner are skipped in both.
    for (const TFieldDef& def : table2.FieldDefs())
        if (const TFieldDef* partner = FieldDefOf(table1, def.Name))
            if (FieldDefOf(table2, partner->Name) != &def)
                return false;
    return true;
}

// Returns the first obstacle found, or an empty string when the tables fit. names2 must be at
// least as long as names1, since both are indexed together.
QString ChecksumUnfit(const TRowCompareContext& context, const QStringList& names1, const QStringList& names2,
                      const std::vector<TKeyOrdering>& orderings)
{
    // A key the merge compares by a sort key the server hands over beside
    // it (a collation's weights, the binary form of a typed value) is cut
    // into ranges by the server's own comparisons, which order it as the
    // merge does; only a key the database alone orders is not.
    for (size_t i = 0; i < orderings.size(); ++i) {
        if (orderings[i].Compare == TKeyCompare::Database)
            return QStringLiteral("key '%1' is ordered by the database alone").arg(names1.value(qsizetype(i)));
        if (orderings[i].ReadInSessionZone)
            return QStringLiteral("key '%1' reads in the session's time zone").arg(names1.value(qsizetype(i)));
    }
    // The hash covers every field that pairs; a run that compares some of
    // them only is merged as it is.
    if (context.FCompared.Filters)
        return QStringLiteral("only some of its fields are compared");
    std::vector<TFieldPair> pairs;
    if (!PairedFields(*context.FTable1, *context.FTable2, pairs))
        return QStringLiteral("its fields do not pair one with one by name");
    const TDialect& dialect1 = Session.Dialect(context.FDatabase1);
    const TDialect& dialect2 = Session.Dialect(context.FDatabase2);
    if (!context.FTieFields1.isEmpty() && dialect1.Family() != dialect2.Family())
        return QStringLiteral("rows sharing a key may come in another order on each engine");
    // Keys are matched by position and may bear different names, so the check of pairs by name
    // below could miss them.
    for (int i = 0; i < names1.size(); ++i) {
        const TFieldDef* key1 = FieldDefOf(*context.FTable1, names1[i]);
        const TFieldDef* key2 = FieldDefOf(*context.FTable2, names2[i]);
        if (!key1 || !key2 || ValueFamily(key1->DataType) != ValueFamily(key2->DataType))
            return QStringLiteral("key fields %1 and %2 differ in type").arg(names1[i], names2[i]);
        if (dialect1.CanonicalText(dialect1.Quote(key1->Name), key1->DataType).isEmpty()
            || dialect2.CanonicalText(dialect2.Quote(key2->Name), key2->DataType).isEmpty())
            return QStringLiteral("key field '%1' has no text the database can hash").arg(names1[i]);
    }
    for (const TFieldPair& pair : pairs) {
        if (ValueFamily(pair.Field1->DataType) != ValueFamily(pair.Field2->DataType))
            return QStringLiteral("field '%1' differs in type").arg(pair.Field1->Name);
        if (dialect1.CanonicalText(dialect1.Quote(pair.Field1->Name), pair.Field1->DataType).isEmpty()
            || dialect2.CanonicalText(dialect2.Quote(pair.Field2->Name), pair.Field2->DataType).isEmpty())
            return QStringLiteral("field '%1' has no text the database can hash").arg(pair.Field1->Name);
    }
    // A trial with one column: only whether the dialect returns any SQL matters here, and the text
    // is dropped.
    if (dialect1.RowHashSum({dialect1.Quote(names1.value(0))}).isEmpty()
        || dialect2.RowHashSum({dialect2.Quote(names2.value(0))}).isEmpty())
        return QStringLiteral("the database has no hash to sum");
    return QString();
}
