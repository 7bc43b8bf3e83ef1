// What the checksum walk hashes of two tables: the fields the merge
// compares, paired by name, and whether each side's database can write them
// as texts that only the same value gives, so that the walk may compare
// the tables at all.
#pragma once

#include "compare/rows/RowDif.h"

#include <QString>
#include <QStringList>
#include <vector>

// A field of a table by its name, exactly or in another letter case; null
// for none.
const TFieldDef* FieldDefOf(const TTable& table, const QString& name);

// The kind of value a field's type holds, as far as its canonical text
// goes: the sizes of integers, text and bytes write alike.
int ValueFamily(TFieldType type);

// The pairs of fields the merge compares, in System 1's field order.
struct TFieldPair
{
    const TFieldDef* Field1;
    const TFieldDef* Field2;
};
// Each field of System 1 with its partner, where every partner pairs back:
// false where the pairing is not one to one.
bool PairedFields(const TTable& table1, const TTable& table2, std::vector<TFieldPair>& pairs);
