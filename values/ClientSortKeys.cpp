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

// Reading and writing the fixed-width integers of a binary form, most
// significant byte first.
std::uint64_t ReadUnsigned(const QByteArray& bytes, qsizetype at, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

std::int64_t ReadSigned(const QByteArray& bytes, qsizetype at, int width)
{
    const std::uint64_t value = ReadUnsigned(bytes, at, width);
    const int unused = 64 - 8 * width;
    // Shifted up and back, the sign bit of the narrower form spreads.
    return unused ? std::int64_t(value << unused) >> unused : std::int64_t(value);
}

void AppendUnsigned(QByteArray& text, std::uint64_t value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        text.append(char((value >> shift) & 0xff));
}

// A signed integer with its sign bit turned over sorts byte by byte.
void AppendSigned(QByteArray& text, std::int64_t value, int width)
{
    AppendUnsigned(text, std::uint64_t(value) ^ (std::uint64_t(1) << (8 * width - 1)), width);
}

class TFloatSortKeys : public TClientSortKeys
{
public:
    void MakeSortKey(QByteArray& text) const override
    {
        const QByteArray bytes = QByteArray::fromHex(text);
        const int width = int(bytes.size());
        if (width != 4 && width != 8)
            return;
        const int exponentBits = width == 4 ? 8 : 11;
        const int fractionBits = 8 * width - 1 - exponentBits;
        const std::uint64_t sign = std::uint64_t(1) << (8 * width - 1);
        const std::uint64_t fraction = (std::uint64_t(1) << fractionBits) - 1;
        const std::uint64_t exponent = (sign - 1) & ~fraction;
        std::uint64_t bits = ReadUnsigned(bytes, 0, width);
        text.clear();
        // Every NaN is one value, after +Infinity, whose turned-over form
        // has all exponent bits set and no fraction; -0 is 0.
        if ((bits & exponent) == exponent && (bits & fraction) != 0) {
            AppendUnsigned(text, ~std::uint64_t(0), width);
            return;
        }
        if (bits == sign)
            bits = 0;
        // A negative number sorts in reverse with every bit turned over;
        // the others sort after every negative one with their sign bit set.
        AppendUnsigned(text, bits & sign ? ~bits : bits | sign, width);
    }
};

class TIntervalSortKeys : public TClientSortKeys
{
public:
    void MakeSortKey(QByteArray& text) const override
    {
        const QByteArray bytes = QByteArray::fromHex(text);
        if (bytes.size() != 16)
            return;
        // The span is time + (days + months * 30) days in microseconds,
        // wider than 64 bits; whole days and the microseconds left of a day
        // (never negative) order as the span does and each fits. The
        // infinities of servers that have them hold every field at its
        // end, so their spans are the ends of every span.
        constexpr std::int64_t day = 86400000000;
        const std::int64_t time = ReadSigned(bytes, 0, 8);
        const std::int64_t days = ReadSigned(bytes, 8, 4) + ReadSigned(bytes, 12, 4) * 30;
        std::int64_t wholeDays = time / day;
        std::int64_t rest = time % day;
        if (rest < 0) {
            rest += day;
            --wholeDays;
        }
        text.clear();
        AppendSigned(text, days + wholeDays, 8);
        AppendUnsigned(text, std::uint64_t(rest), 8);
    }
};

class TTimeWithZoneSortKeys : public TClientSortKeys
{
public:
    void MakeSortKey(QByteArray& text) const override
    {
        const QByteArray bytes = QByteArray::fromHex(text);
        if (bytes.size() != 12)
            return;
        // The zone is in seconds west of UTC: the time plus it is the time
        // in UTC, which orders first; the zone then parts the same instant
        // written at two offsets.
        const std::int64_t time = ReadSigned(bytes, 0, 8);
        const std::int64_t zone = ReadSigned(bytes, 8, 4);
        text.clear();
        AppendSigned(text, time + zone * 1000000, 8);
        AppendSigned(text, zone, 4);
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

// One object of each kind serves every key.
template <class TKeys>
std::shared_ptr<const TClientSortKeys> Shared()
{
    static const auto keys = std::make_shared<const TKeys>();
    return keys;
}

} // namespace

std::shared_ptr<const TClientSortKeys> SignedHexSortKeys()
{
    return Shared<TSignedHexSortKeys>();
}

std::shared_ptr<const TClientSortKeys> DecimalSortKeys()
{
    return Shared<TDecimalSortKeys>();
}

std::shared_ptr<const TClientSortKeys> FloatSortKeys()
{
    return Shared<TFloatSortKeys>();
}

std::shared_ptr<const TClientSortKeys> IntervalSortKeys()
{
    return Shared<TIntervalSortKeys>();
}

std::shared_ptr<const TClientSortKeys> TimeWithZoneSortKeys()
{
    return Shared<TTimeWithZoneSortKeys>();
}
