#include "values/ClientSortKeys.h"

#include <cstdint>

namespace {

class TSignedHexSortKeys : public TClientSortKeys
{
public:
    void MakeSortKey(QByteArray& text) const override
    {
        if (text.isEmpty())
            return;
        // Adding 8 to the first digit, modulo 16, turns the sign bit over.
        static const char digits[] = "0123456789abcdef";
        const char c = text[0];
        const int digit = c >= '0' && c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        text[0] = digits[(digit + 8) & 15];
    }
};

// The first byte orders the kinds of value; a finite number other than
// zero goes on with its decimal exponent and its significant digits.
enum : char { kMinusInfinity = 1, kNegative, kZero, kPositive, kInfinity, kNaN };

class TDecimalSortKeys : public TClientSortKeys
{
public:
    void MakeSortKey(QByteArray& text) const override
    {
        const QByteArray value = text.trimmed();
        text.clear();
        if (value == "NaN") {
            text.append(kNaN);
            return;
        }
        if (value == "Infinity" || value == "+Infinity") {
            text.append(kInfinity);
            return;
        }
        if (value == "-Infinity") {
            text.append(kMinusInfinity);
            return;
        }
        qsizetype i = 0;
        const bool negative = i < value.size() && value[i] == '-';
        if (i < value.size() && (value[i] == '-' || value[i] == '+'))
            ++i;
        // The digits without the point, leading and trailing zeros dropped,
        // and where the first of them stands against the point: 123.4 is
        // 1234 at 3, 0.05 is 5 at -1.
        QByteArray digits;
        std::int64_t exponent = 0;
        bool beforePoint = true;
        bool leading = true;
        for (; i < value.size(); ++i) {
            const char c = value[i];
            if (c == '.') {
                beforePoint = false;
                continue;
            }
            if (c < '0' || c > '9')
                break;
            if (leading && c == '0') {
                if (!beforePoint)
                    --exponent;
                continue;
            }
            if (leading)
                leading = false;
            if (beforePoint)
                ++exponent;
            digits.append(c);
        }
        // An exponent written after the digits ("1.5e3"), as other engines
        // may write one.
        if (i < value.size() && (value[i] == 'e' || value[i] == 'E'))
            exponent += value.mid(i + 1).toLongLong();
        while (!digits.isEmpty() && digits.endsWith('0'))
            digits.chop(1);
        if (digits.isEmpty()) {
            text.append(kZero);
            return;
        }
        // The exponent unsigned, most significant byte first, so that the
        // larger exponent sorts after; then the digits, each of which
        // orders as its character.
        const std::uint32_t biased = std::uint32_t(std::int64_t(0x80000000u) + exponent);
        QByteArray body;
        for (int shift = 24; shift >= 0; shift -= 8)
            body.append(char((biased >> shift) & 0xff));
        body.append(digits);
        if (!negative) {
            text.append(kPositive);
            text.append(body);
            return;
        }
        // A negative number sorts in reverse: every byte turned over, and an
        // end above every turned digit, so that -1.2 sorts after -1.23.
        text.append(kNegative);
        for (const char c : body)
            text.append(char(~c));
        text.append(char(0xff));
    }
};

} // namespace

std::shared_ptr<const TClientSortKeys> SignedHexSortKeys()
{
    static const auto keys = std::make_shared<const TSignedHexSortKeys>();
    return keys;
}

std::shared_ptr<const TClientSortKeys> DecimalSortKeys()
{
    static const auto keys = std::make_shared<const TDecimalSortKeys>();
    return keys;
}
