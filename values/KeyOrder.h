// The one order and equality of key values decided on the client, for a
// walk that pairs the rows of two tables read in key order: integers by
// value, texts by their bytes (or as if padded with blanks, as a PAD SPACE
// collation compares), or by the collation's sort key that the database
// hands over beside the value (its weights). A key of several fields
// compares field by field. A null in a key makes it equal to nothing, as
// "= NULL" finds nothing. Every other kind of key is left for the database
// to order.
#pragma once

#include "values/FieldTypes.h"
#include "values/Variant.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Makes, on the client, the bytes a key compares by from the key's text (or
// from the sort key the database hands over): an ICU collation's sort key
// (values/CollationKeys), or the forms of values/ClientSortKeys.
class TClientSortKeys
{
public:
    virtual ~TClientSortKeys() = default;
    // Replaces the text by the bytes it compares by.
    virtual void MakeSortKey(QByteArray& text) const = 0;
};

// How the values of a key field compare and sort, for a walk that pairs
// the rows of two tables by itself: Integer and Bytes (and PadBytes, bytes
// compared as if the shorter were padded with blanks) can be decided on the
// client exactly as the database decides them; Weights compares the bytes
// of the collation's sort key read beside the field, where two values are
// equal exactly when their sort keys are; Database means only the database
// can say which values are equal.
enum class TKeyCompare { Database, Integer, Bytes, PadBytes, Weights };

struct TKeyOrdering
{
    TKeyCompare Compare = TKeyCompare::Database;
    // The term of an ORDER BY that sorts the field in that order.
    QString OrderTerm;
    // For Weights: the expression giving the field's sort key, read as a
    // column of its own (or none, with ClientKeys below); the weight a blank gives, which a PAD SPACE
    // collation pads the shorter sort key with (empty for NO PAD); and the
    // collation, which both sides must share for their sort keys to meet.
    QString SortKey;
    QByteArray Pad;
    QString Collation;
    // For Weights: what the client makes each key's sort key with, from
    // the key's text (without a SortKey) or from the SortKey read.
    std::shared_ptr<const TClientSortKeys> ClientKeys;
    // Whether the key reads as text of the session's time zone (MariaDB's
    // TIMESTAMP): a value read on one side names another instant on a
    // server in another zone, so no range can be cut at it for both.
    bool ReadInSessionZone = false;
};

// Whether two sides' orderings of a key pair let the client pair their
// values: the same kind and, for sort keys, the same collation.
bool SameOrdering(const TKeyOrdering& a, const TKeyOrdering& b);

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

// The key value of a field's value read in full, for its kind: for
// Integer an integer, or the digits of a wider one; for the others a text's
// bytes. A null value gives a null key value. False where the value has no
// such form; the reader of the field then decides.
bool KeyValueOf(const TVariant& value, TKeyCompare compare, TKeyValue& key);

// Whether some field of the key is null.
bool HasNull(const TKey& key);

// Below zero, zero or above zero as a sorts before, with or after b; both
// without nulls, of the same kinds.
int CompareKeyValue(const TKeyValue& a, const TKeyValue& b, TKeyCompare compare);
int CompareKeys(const TKey& a, const TKey& b, const std::vector<TKeyCompare>& compares);
// The same where a field may compare by its sort key, padded as its
// ordering says.
int CompareKeyValue(const TKeyValue& a, const TKeyValue& b, const TKeyOrdering& ordering);
int CompareKeys(const TKey& a, const TKey& b, const std::vector<TKeyOrdering>& orderings);
