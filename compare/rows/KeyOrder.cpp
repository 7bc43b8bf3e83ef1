/*
 * Turns key fields into values the client can compare, then orders whole keys by them.
 * ReadKeyValue fills one TKeyValue per field, taking the driver's raw value where it can and a
 * full reading otherwise. CompareKeys then goes through the fields by their kinds. The comparisons
 * don't look at Null, so a caller has to rule nulls out with HasNull first.
 */
#include "compare/rows/KeyOrder.h"

#include "base/Exception.h"

#include <cstring>

bool ClientCanOrder(TKeyCompare compare, TFieldType type)
{
    switch (compare) {
    case TKeyCompare::Integer:
        return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
    case TKeyCompare::Bytes:
    case TKeyCompare::PadBytes:
        return type == ftString || type == ftWideString;
    // Database order has no client counterpart here, so it gives false for every field type.
    case TKeyCompare::Database:
        break;
    }
    return false;
}

void ReadKeyValue(TField& field, TKeyCompare compare, TKeyValue& value)
{
    // An integer or a text the driver holds as such reads as it stands, as
    // its full reading would give it; anything else is read in full.
    TRawValue raw;
    field.ReadRaw(raw);
    const TFieldType type = field.DataType();
    const bool integerType = ClientCanOrder(TKeyCompare::Integer, type);
    const bool textType = ClientCanOrder(TKeyCompare::Bytes, type);
    if (raw.Kind == TRawValue::Null && (integerType || textType)) {
        // Integer and Bytes keep whatever an earlier row left in them, so Null must be checked
        // before either is used.
        value.Null = true;
        return;
    }
    if (compare == TKeyCompare::Integer && integerType) {
        const int id = raw.Kind == TRawValue::Variant ? raw.Value.metaType().id() : QMetaType::UnknownType;
        if (raw.Kind == TRawValue::Integer || id == QMetaType::UInt || id == QMetaType::Short || id == QMetaType::UShort) {
            value.Null = false;
            value.Integer = raw.Kind == TRawValue::Integer ? raw.IntegerValue : raw.Value.toLongLong();
            return;
        }
    }
    if ((compare == TKeyCompare::Bytes || compare == TKeyCompare::PadBytes) && textType && raw.Kind == TRawValue::Utf8) {
        value.Null = false;
        value.Bytes.resize(raw.Text.size());
        if (!raw.Text.isEmpty())
            std::memcpy(value.Bytes.data(), raw.Text.data(), size_t(raw.Text.size()));
        return;
    }
    const TVariant variant = ReadFieldValue(type, raw);
    value.Null = variant.IsNull();
    if (value.Null)
        return;
    if (compare == TKeyCompare::Integer) {
        switch (variant.Kind()) {
        case TVariant::vkInteger:
            value.Integer = variant.IntegerValue();
            return;
        case TVariant::vkText: {
            // Wider integers come as their digits.
            bool ok = false;
            // Digits outside the signed 64-bit range, such as 9223372036854775808, leave ok false
            // and end in the exception below instead of a wrong key.
            value.Integer = variant.TextValue().toLongLong(&ok);
            if (ok)
                return;
            break;
        }
        default:
            break;
        }
        throw Exception(QStringLiteral("Invalid variant type conversion"));
    }
    value.Bytes = variant.Kind() == TVariant::vkText ? variant.TextValue() : field.AsString().toUtf8();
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
    // The shared length is compared first, as unsigned bytes; if it ties, the shorter text sorts
    // first, so "ab" comes before "abc".
    const qsizetype common = qMin(a.size(), b.size());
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
    // The sign is the answer for a longer text whose first non-blank extra byte is above a blank.
    // "ab" against "ab" plus a tab gives sign -1, but a tab (9) is below a blank (32), so the
    // result is 1 and "ab" sorts after. Extra blanks alone give 0.
    const int sign = a.size() > b.size() ? 1 : -1;
    for (qsizetype i = common; i < longer.size(); ++i) {
        const uchar c = uchar(longer[i]);
        if (c != ' ')
            return c > ' ' ? sign : -sign;
    }
    return 0;
}

} // namespace

int CompareKeyValue(const TKeyValue& a, const TKeyValue& b, TKeyCompare compare)
{
    switch (compare) {
    case TKeyCompare::Integer:
        // Compared rather than subtracted, since a 64-bit difference could overflow or lose its
        // sign in an int.
        return a.Integer < b.Integer ? -1 : (a.Integer > b.Integer ? 1 : 0);
    case TKeyCompare::PadBytes:
        return ComparePadded(a.Bytes, b.Bytes);
    default:
        return CompareBytes(a.Bytes, b.Bytes);
    }
}

int CompareKeys(const TKey& a, const TKey& b, const std::vector<TKeyCompare>& compares)
{
    // The first differing field decides. Both keys need at least as many values as compares has
    // entries, in the same order.
    for (size_t i = 0; i < compares.size(); ++i)
        if (const int order = CompareKeyValue(a[i], b[i], compares[i]); order != 0)
            return order;
    return 0;
}
