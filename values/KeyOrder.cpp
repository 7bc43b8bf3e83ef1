/*
 * Turns field values into key values and decides their order on the client, as a number below, at
 * or above zero. ClientCanOrder and SameOrdering tell beforehand whether a kind of comparison fits
 * a field type and whether two sides agree on it. KeyValueOf then fills each key value, and
 * CompareKeys walks two keys field by field through CompareKeyValue, which picks the comparison by
 * kind. The comparisons do not look at the Null flag, so HasNull has to be asked first. No state
 * is kept between calls.
 */
#include "values/KeyOrder.h"

#include <cstring>

bool ClientCanOrder(TKeyCompare compare, TFieldType type)
{
    switch (compare) {
    case TKeyCompare::Integer:
        return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
    case TKeyCompare::Bytes:
        // Fixed-length text pairs without its padding (KeyBinding).
        return type == ftString || type == ftWideString || type == ftFixedChar;
    // ftFixedChar is absent here although Bytes takes it, so a fixed-length field is refused for
    // this kind.
    case TKeyCompare::PadBytes:
        return type == ftString || type == ftWideString;
    case TKeyCompare::Weights:
        // The sort key is read, whatever the field's type.
        return true;
    case TKeyCompare::Database:
        break;
    }
    return false;
}

bool SameOrdering(const TKeyOrdering& a, const TKeyOrdering& b)
{
    if (a.Compare != b.Compare)
        return false;
    return a.Compare != TKeyCompare::Weights
           || (!a.Collation.isEmpty() && a.Collation == b.Collation && a.Pad == b.Pad);
}

bool KeyValueOf(const TVariant& value, TKeyCompare compare, TKeyValue& key)
{
    // A null leaves Integer and Bytes as they were, so a reused key still holds its previous value
    // there and only Null may be read.
    key.Null = value.IsNull();
    if (key.Null)
        return true;
    if (compare == TKeyCompare::Integer) {
        switch (value.Kind()) {
        case TVariant::vkInteger:
            key.Integer = value.IntegerValue();
            return true;
        case TVariant::vkText: {
            // Wider integers come as their digits.
            bool ok = false;
            // "9223372036854775808" is one too large for 64 bits, so ok is false and the value is
            // refused rather than wrapped.
            key.Integer = value.TextValue().toLongLong(&ok);
            return ok;
        }
        default:
            return false;
        }
    }
    // A sort key may come as bytes.
    if (value.Kind() != TVariant::vkText && !(compare == TKeyCompare::Weights && value.Kind() == TVariant::vkBytes))
        return false;
    key.Bytes = value.TextValue();
    return true;
}

bool HasNull(const TKey& key)
{
    for (const TKeyValue& value : key)
        if (value.Null)
            return true;
    return false;
}

namespace {

int CompareBytes(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = qMin(a.size(), b.size());
    // memcmp compares unsigned bytes, so 0xC3 sorts after 'z'.
    const int head = common ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    if (head != 0 || a.size() == b.size())
        return head != 0 ? head : 0;
    return a.size() < b.size() ? -1 : 1;
}

// The shorter text is read on as if it went on with blanks.
int ComparePadded(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = qMin(a.size(), b.size());
    const int head = common ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    if (head != 0)
        return head;
    const QByteArray& longer = a.size() > b.size() ? a : b;
    const int sign = a.size() > b.size() ? 1 : -1;
    for (qsizetype i = common; i < longer.size(); ++i) {
        const uchar c = uchar(longer[i]);
        // "ab" and "ab  " come out equal, while "ab" followed by a tab sorts before "ab", as a tab
        // (9) is below a blank (32).
        if (c != ' ')
            return c > ' ' ? sign : -sign;
    }
    return 0;
}

// The shorter sort key is read on as if it went on with the pad weight, as
// a PAD SPACE collation compares a shorter text as if padded with blanks.
int ComparePaddedWeights(const QByteArray& a, const QByteArray& b, const QByteArray& pad)
{
    const qsizetype common = qMin(a.size(), b.size());
    const int head = common ? std::memcmp(a.constData(), b.constData(), size_t(common)) : 0;
    if (head != 0)
        return head;
    if (a.size() == b.size())
        return 0;
    if (pad.isEmpty())
        return a.size() < b.size() ? -1 : 1;
    const QByteArray& longer = a.size() > b.size() ? a : b;
    const int sign = a.size() > b.size() ? 1 : -1;
    for (qsizetype i = common; i < longer.size(); ++i) {
        const uchar c = uchar(longer[i]);
        // The pad is counted from the end of the shorter key: with 2 common bytes and a pad of 2
        // bytes, bytes 2, 3 and 4 meet pad bytes 0, 1 and 0.
        const uchar p = uchar(pad[(i - common) % pad.size()]);
        if (c != p)
            return c > p ? sign : -sign;
    }
    return 0;
}

} // namespace

int CompareKeyValue(const TKeyValue& a, const TKeyValue& b, const TKeyOrdering& ordering)
{
    if (ordering.Compare == TKeyCompare::Weights)
        return ComparePaddedWeights(a.Bytes, b.Bytes, ordering.Pad);
    return CompareKeyValue(a, b, ordering.Compare);
}

int CompareKeys(const TKey& a, const TKey& b, const std::vector<TKeyOrdering>& orderings)
{
    // The first field that differs decides. Both keys need at least as many fields as there are
    // orderings, as the index is not checked.
    for (size_t i = 0; i < orderings.size(); ++i)
        if (const int order = CompareKeyValue(a[i], b[i], orderings[i]); order != 0)
            return order;
    return 0;
}

int CompareKeyValue(const TKeyValue& a, const TKeyValue& b, TKeyCompare compare)
{
    switch (compare) {
    case TKeyCompare::Integer:
        // Compared, not subtracted: the difference of two 64-bit values can overflow and need not
        // fit an int.
        return a.Integer < b.Integer ? -1 : (a.Integer > b.Integer ? 1 : 0);
    case TKeyCompare::PadBytes:
        return ComparePadded(a.Bytes, b.Bytes);
    case TKeyCompare::Weights:
        return ComparePaddedWeights(a.Bytes, b.Bytes, {});
    default:
        return CompareBytes(a.Bytes, b.Bytes);
    }
}

int CompareKeys(const TKey& a, const TKey& b, const std::vector<TKeyCompare>& compares)
{
    for (size_t i = 0; i < compares.size(); ++i)
        if (const int order = CompareKeyValue(a[i], b[i], compares[i]); order != 0)
            return order;
    return 0;
}
