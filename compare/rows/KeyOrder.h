// The order and equality of key values decided on the client, for a walk
// that pairs the rows of two tables read in key order: integers by value,
// texts by their bytes (or as if padded with blanks, as a PAD SPACE
// collation compares). A key of several fields compares field by field. A
// null in a key makes it equal to nothing, as "= NULL" finds nothing.
#pragma once

#include "engine/Engine.h"
#include "access/DataAccess.h"

#include <QByteArray>
#include <vector>

// One field's value in a key.
struct TKeyValue
{
    bool Null = true;
    qint64 Integer = 0;
    QByteArray Bytes;
};

using TKey = std::vector<TKeyValue>;

// Whether fields of these types bind their values exactly, so the order of
// kind compare is the order a lookup sees.
bool ClientCanOrder(TKeyCompare compare, TFieldType type);

// The value of a key field in the current row, read for its kind.
void ReadKeyValue(TField& field, TKeyCompare compare, TKeyValue& value);

// Whether some field of the key is null.
bool HasNull(const TKey& key);

// Below zero, zero or above zero as a sorts before, with or after b; both
// without nulls, of the same kinds.
int CompareKeyValue(const TKeyValue& a, const TKeyValue& b, TKeyCompare compare);
int CompareKeys(const TKey& a, const TKey& b, const std::vector<TKeyCompare>& compares);
