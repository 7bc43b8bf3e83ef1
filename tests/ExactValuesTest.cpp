// Keys and values of every kind, kept exactly: the value rules on their own
// (dates with offsets and before year 1, exact decimals, 64-bit integers,
// NaN), then the same tables compared row by row on each engine and
// across engines, where the lines must not depend on the engine.
#include "compare/rows/RowDif.h"
#include "values/ClientSortKeys.h"
#include "values/CollationKeys.h"
#include "values/KeyOrder.h"
#include "values/ValueRules.h"
#include "access/DataAccess.h"
#include "grid/Table.h"
#include "tests/DriverTestSupport.h"
#include "tests/HeadlessHost.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The whole list shown when nothing differs is this one line, so a case expecting it also fails
// when the run shows nothing at all, since an empty list is not equal to a list of one.
const QString NoDifferences = QStringLiteral("No Differences Found");

// Holds Qt's default locale at a chosen one for a scope, so that expected texts with a decimal
// comma or a short date do not depend on the machine, and puts the earlier default back even when
// an ASSERT leaves the test early.
class TFixedLocale
{
public:
    // Members are built before this body runs, so FOld has already taken the earlier default when
    // setDefault replaces it.
    explicit TFixedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TFixedLocale() { QLocale::setDefault(FOld); }

private:
    // Needs no initialiser: a default-constructed QLocale is a copy of the default locale of that
    // moment. Assigning it after setDefault would keep the new locale and restore nothing.
    QLocale FOld;
};

// Reads a literal into a date-time value for the tables of cases. A text that cannot be read fails
// the test by EXPECT and not ASSERT, because an ASSERT can only return from a function without a
// result; the case then goes on with whatever the failed read left.
TVariant Stamp(const char* text)
{
    TTimeStamp value;
    EXPECT_TRUE(ReadTimeStamp(text, value)) << text;
    return TVariant::DateTime(value);
}

// ------------------------------------------------------------ value rules

TEST(ExactValueRules, TimeStampsReadAsDatabasesWriteThem)
{
    // Microsecond counts from midnight of the time as written, before any offset is taken off:
    // 10:00:00 is 36000 seconds, so 36000000000, with +02:00 as without. Offset is in seconds,
    // positive for a zone ahead of UTC: -0530 is -(5 * 3600 + 30 * 60) = -19800.
    struct Case { const char* Text; const char* Iso; qint64 Microsecond; bool HasOffset; int Offset; };
    // A time alone gets the date 1899-12-30. Digits beyond the sixth of a second are cut, not
    // rounded: .123456789 reads as .123456. 24:00:00 stays 86400000000 on its own day and does not
    // become midnight of the next. HasOffset tells a written Z, with offset 0, from no offset at
    // all.
    const Case cases[] = {
        {"2024-01-31", "2024-01-31 00:00:00", 0, false, 0},
        {"2024-01-31 10:00:00.000001", "2024-01-31 10:00:00.000001", 36000000001, false, 0},
        {"2024-01-31T10:00:00.25", "2024-01-31 10:00:00.25", 36000250000, false, 0},
        {"2024-01-31 10:00:00+02:00", "2024-01-31 10:00:00+02:00", 36000000000, true, 7200},
        {"2024-01-31 10:00:00+02", "2024-01-31 10:00:00+02:00", 36000000000, true, 7200},
        {"2024-01-31 10:00:00-0530", "2024-01-31 10:00:00-05:30", 36000000000, true, -19800},
        {"2024-01-31 10:00Z", "2024-01-31 10:00:00+00:00", 36000000000, true, 0},
        {"0044-03-15 BC", "0044-03-15 00:00:00 BC", 0, false, 0},
        {"0044-03-15 12:00:00+01 BC", "0044-03-15 12:00:00+01:00 BC", 43200000000, true, 3600},
        {"10:00:00.123456789", "1899-12-30 10:00:00.123456", 36000123456, false, 0},
        {"24:00:00", "1899-12-30 24:00:00", 86400000000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TTimeStamp value;
        // An ASSERT, since the checks below would only report the fields of a value that was never
        // read.
        ASSERT_TRUE(ReadTimeStamp(c.Text, value));
        EXPECT_EQ(value.IsoDateTime(), QString::fromLatin1(c.Iso));
        EXPECT_EQ(value.Microsecond, c.Microsecond);
        EXPECT_EQ(value.HasOffset, c.HasOffset);
        EXPECT_EQ(value.OffsetSeconds, c.Offset);
    }
    TTimeStamp value;
    // Refused whole, never read in part: a day the month lacks, an hour past 24, the day written
    // first, anything left over after the time, and an era on a time that has no date.
    for (const char* text : {"", "2024-02-30", "2024-01-31 25:00:00", "31.01.2024", "2024-01-31 10:00:00 junk", "10:00 BC"})
        EXPECT_FALSE(ReadTimeStamp(text, value)) << text;
    // QDate has no year 0, so the year 1 BC is its year -1. A conversion that counted
    // astronomically would give year 0, an invalid date.
    EXPECT_EQ(Stamp("0001-01-01 BC").TimeStampValue().Date(), QDate(-1, 1, 1));
}

// Checks the normal form that decimals are compared and shown in: no plus sign, no exponent, one
// digit at least before the point, no needless zeros at either end, and no minus on a zero. Two
// texts of one number must come out as the same bytes.
TEST(ExactValueRules, DecimalsKeepEveryDigit)
{
    struct Case { const char* Text; const char* Normal; };
    // The exponent moves the point through the digits without passing through a double: 00.00100e2
    // is 0.001 moved two places, 0.1, and 120e-1 is 12.0, whose last zero goes, leaving 12. The
    // number of 29 digits would lose its tail in a double, which keeps about 17.
    const Case cases[] = {
        {"1234567890123.4567", "1234567890123.4567"}, {"001.500", "1.5"}, {"-0.000", "0"}, {"+12", "12"},
        {"1e3", "1000"}, {"1.5E-3", "0.0015"}, {".5", "0.5"}, {"-100.", "-100"},
        {"12345678901234567890.123456789", "12345678901234567890.123456789"},
        {"0", "0"}, {"-5e-3", "-0.005"}, {"1.5e1", "15"}, {"00.00100e2", "0.1"}, {"-0e5", "0"}, {"120e-1", "12"},
    };
    for (const Case& c : cases) {
        QByteArray normal;
        EXPECT_TRUE(NormalDecimal(c.Text, normal)) << c.Text;
        EXPECT_EQ(normal, QByteArray(c.Normal)) << c.Text;
    }
    QByteArray normal;
    // Texts that are no finite number in full are refused, NaN among them, so a caller has to deal
    // with a numeric NaN before it asks for a normal form.
    for (const char* text : {"", "-", "1.2.3", "NaN", "1e", "12abc"})
        EXPECT_FALSE(NormalDecimal(text, normal)) << text;
    // A double gives the shortest digits that read back as it, not the long expansion of its
    // binary value, so that a float 0.1 can equal a decimal 0.1. The next check wants the exponent
    // written out in zeros.
    EXPECT_EQ(DecimalOfDouble(0.1), QByteArray("0.1"));
    EXPECT_EQ(DecimalOfDouble(1e20), QByteArray("100000000000000000000"));
    struct Order { const char* First; const char* Second; int Result; };
    // Results are exactly -1, 0 or 1 here. Neither length nor text order decides: 10 is above
    // 9.99, and -1 above -2. The pair ending in .4568 and .4567 would be equal as doubles, whose
    // neighbours at that size lie about 0.00024 apart.
    const Order orders[] = {{"1", "2", -1}, {"-1", "-2", 1}, {"10", "9.99", 1}, {"1.5", "1.50001", -1},
                            {"-0.5", "0", -1}, {"1234567890123.4568", "1234567890123.4567", 1}, {"7", "7", 0}};
    for (const Order& o : orders)
        EXPECT_EQ(CompareDecimals(o.First, o.Second), o.Result) << o.First << " " << o.Second;
}

// Two values a driver holds alike read as one value in every field type,
// and no value fails to read (one that is no value of its type reads as its
// text); forms that only look alike are told apart.
TEST(ExactValueRules, RawValuesHeldAlikeReadAlike)
{
    // A value as a driver hands over its bytes: the text is set as UTF-8 and no QVariant is
    // filled. It is a different holding from the same text in a QVariant, which the case of text
    // and a driver's string relies on.
    const auto text = [](const char* bytes) {
        TRawValue raw;
        raw.Buffer = QByteArray(bytes);
        raw.SetUtf8(raw.Buffer);
        return raw;
    };
    // The value as a QVariant, whatever type the driver chose for it.
    const auto value = [](QVariant driverValue) {
        TRawValue raw;
        raw.SetValue(std::move(driverValue));
        return raw;
    };
    // The integer set directly, with no QVariant around it, to be set against the same number from
    // a QVariant of int.
    const auto integer = [](qint64 number) {
        TRawValue raw;
        raw.SetInteger(number);
        return raw;
    };
    // The same for a float. Zero and minus zero made here are equal by ==, yet must be told apart
    // as raw values.
    const auto real = [](double number) {
        TRawValue raw;
        raw.SetFloat(number);
        return raw;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QDateTime moment(QDate(2024, 1, 31), QTime(10, 0), Qt::UTC);
    // Alike is what SameRawValue has to answer, which is narrower than whether the two values are
    // equal.
    struct Case { const char* Name; TRawValue One; TRawValue Two; bool Alike; };
    // A false is allowed to be over-careful: two QVariants of one and the same date-time are not
    // called alike, and must then be read and compared in full. A true has to be right, because it
    // promises the same reading whatever the type of the field. NaN counts as alike although NaN
    // == NaN is false.
    const Case cases[] = {
        {"the same text", text("2024-01-31 10:00:00"), text("2024-01-31 10:00:00"), true},
        {"text that is no value of most types", text("someday"), text("someday"), true},
        {"text and a driver's string", text("12"), value(QStringLiteral("12")), false},
        {"an int and a 64-bit integer", value(7), integer(7), true},
        {"zero and minus zero", real(0.0), real(-0.0), false},
        {"NaN", real(nan), value(nan), true},
        {"nulls of two types", value(QVariant(QMetaType::fromType<QString>())), TRawValue(), true},
        {"Booleans", value(true), value(true), true},
        {"a Boolean and a one", value(true), integer(1), false},
        {"date-times", value(moment), value(moment), false},
        {"bytes", value(QByteArray("\x00\x01", 2)), value(QByteArray("\x00\x01", 2)), true},
    };
    // A value's reading, or the message it fails with.
    const auto read = [](TFieldType type, const TRawValue& raw, TVariant& result) {
        return ErrorOf([&] { result = ReadFieldValue(type, raw); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Asked both ways round, since the answer may not depend on which System a value came
        // from.
        EXPECT_EQ(SameRawValue(c.One, c.Two), c.Alike);
        EXPECT_EQ(SameRawValue(c.Two, c.One), c.Alike);
        // Every field type is tried on every value, also on those it does not suit, such as a date
        // field holding \"someday\". The cast needs the types numbered from 0 without gaps.
        for (int t = 0; t < FieldTypeCount; ++t) {
            const TFieldType type = TFieldType(t);
            SCOPED_TRACE(FieldTypeIdentifier(type).toStdString());
            TVariant one, two;
            const QString error = read(type, c.One, one);
            const QString errorTwo = read(type, c.Two, two);
            EXPECT_EQ(error, QString());
            EXPECT_EQ(errorTwo, QString());
            // The rule runs one way only. Values not held alike may still read as the same value,
            // as the two equal date-times do, so nothing is asked of their readings beyond having
            // no error.
            if (!c.Alike)
                continue;
            // The kind is checked apart because SameFieldValue looks past it: an integer 1 and a
            // float 1.0 are the same to it.
            EXPECT_EQ(one.Kind(), two.Kind());
            EXPECT_TRUE(SameFieldValue(one, two));
        }
    }
}

// The pairs that went wrong before: each row a pair of values and whether
// they are the same.
TEST(ExactValueRules, SameFieldValueInFull)
{
    // A locale with a decimal comma, so that a money or decimal text written with a point would
    // compare wrongly if any step read it by the default locale.
    TFixedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Money as PostgreSQL writes it, read as a money field.
    const auto money = [](const char* text) {
        // The bytes are a local that the call reads through a pointer, so they have to live until
        // it returns. The QVariant is left null, which leaves the text as the only source of the
        // amount.
        const QByteArray bytes(text);
        return ReadFieldValue(ftCurrency, &bytes, QVariant());
    };
    // Where the pair's columns keep less than the values' forms: the rule
    // of a char(n) field, and of a single float field.
    const TColumnRule unpadded{true, false};
    // The first flag leaves trailing blanks out of the comparison and the second compares at the
    // precision of a single float. Both describe columns, not values, so one pair of values can be
    // the same under one rule and differ under another.
    const TColumnRule single{false, true};
    // Date-times whose columns keep different digits of a second: at the
    // coarser column's three, rounded (PostgreSQL) or cut (MariaDB).
    const TColumnRule rounded{false, false, 3, true};
    // The third number is the digits of a second kept and the last flag says rounded rather than
    // cut. With three digits, .1236 becomes .124 rounded and .123 cut.
    const TColumnRule cut{false, false, 3, false};
    // The single nearest to 0.1, widened to a double, is about 0.10000000149. It is not the double
    // 0.1, so only a rule for single floats makes the two the same.
    const double singleTenth = double(0.1f);
    // A case that names no rule gets the empty one, under which trailing blanks, every bit of a
    // float and every microsecond count.
    struct Case { const char* Name; TVariant First; TVariant Second; bool Same; TColumnRule Rule = {}; };
    // 9007199254740993 is 2^53 + 1, which becomes 9007199254740992 as a double, so an integer may
    // not be turned into a float to compare it. TCurrency counts ten-thousandths: 10500 is 1.05.
    // Text of digits equals the integer, but engine text of digits does not, as it only ever
    // equals a text. In the case before 2000, .1235 lies 0.8765 seconds short of the year 2000,
    // which rounds away from it to 0.877 and so gives .123, not .124.
    const Case cases[] = {
        {"64-bit integers", TVariant::Integer(4294967297LL), TVariant::Integer(1), false},
        {"64-bit integer with itself", TVariant::Integer(std::numeric_limits<qint64>::max()),
         TVariant::Integer(std::numeric_limits<qint64>::max()), true},
        {"integer beyond a double's digits against a float", TVariant::Integer(9007199254740993LL),
         TVariant::Float(9007199254740992.0), false},
        {"integer 1 with float 1.0", TVariant::Integer(1), TVariant::Float(1.0), true},
        {"integer with a text of its digits", TVariant::Integer(4294967297LL), TVariant::Text("4294967297"), true},
        {"decimals at scale 4", TVariant::Decimal("1234567890123.4567"), TVariant::Decimal("1234567890123.4568"), false},
        {"decimals at scale 6", TVariant::Decimal("1.000001"), TVariant::Decimal("1.000002"), false},
        {"decimals of other scales", TVariant::Decimal("1.500"), TVariant::Decimal("1.5"), true},
        {"decimal with an integer", TVariant::Decimal("12.000"), TVariant::Integer(12), true},
        {"decimal with currency", TVariant::Decimal("12.3456"), TVariant::Currency(TCurrency{123456}), true},
        {"decimal with a float", TVariant::Decimal("0.1"), TVariant::Float(0.1), true},
        {"decimals with a leading zero in the fraction", TVariant::Decimal("1.05"), TVariant::Decimal("1.5"), false},
        {"currency with a leading zero in the fraction", TVariant::Currency(TCurrency{10500}), TVariant::Decimal("1.5"),
         false},
        {"currency with the decimal of its amount", TVariant::Currency(TCurrency{10500}), TVariant::Decimal("1.05"), true},
        {"money a cent apart beyond a double's digits", money("$1,000,000,000,000,000.01"),
         money("$1,000,000,000,000,000.02"), false},
        {"money at its largest", money("$92,233,720,368,547,758.07"), TVariant::Decimal("92233720368547758.07"), true},
        {"money below zero", money("-$1.05"), TVariant::Decimal("-1.05"), true},
        {"money below zero in parentheses", money("($1.05)"), TVariant::Decimal("-1.05"), true},
        {"money as a bare number", money("1.05"), TVariant::Currency(TCurrency{10500}), true},
        {"NaN with NaN", TVariant::Float(nan), TVariant::Float(nan), true},
        {"NaN with a number", TVariant::Float(nan), TVariant::Float(0), false},
        {"numeric NaN with numeric NaN", TVariant::Decimal("NaN"), TVariant::Decimal("NaN"), true},
        {"engine text with the same engine text", TVariant::EngineText("infinity"), TVariant::EngineText("infinity"), true},
        {"engine text with the same text", TVariant::EngineText("abc"), TVariant::Text("abc"), true},
        {"engine text with another", TVariant::EngineText("infinity"), TVariant::EngineText("-infinity"), false},
        {"engine text with a date", TVariant::EngineText("2020-02-30"), Stamp("2020-02-28"), false},
        {"engine text with a number", TVariant::EngineText("abc"), TVariant::Float(1), false},
        {"engine text of digits with an integer", TVariant::EngineText("20200101"), TVariant::Integer(20200101), false},
        {"floats one unit apart", TVariant::Float(1.0000001), TVariant::Float(1.0000002), false},
        {"microseconds", Stamp("2024-01-01 00:00:00.000001"), Stamp("2024-01-01 00:00:00"), false},
        {"offsets of other moments", Stamp("2024-01-31 10:00:00+02:00"), Stamp("2024-01-31 10:00:00+05:00"), false},
        {"offsets of one moment", Stamp("2024-01-31 10:00:00+02:00"), Stamp("2024-01-31 08:00:00Z"), true},
        {"an offset taken off against a plain time", Stamp("2024-01-31 10:00:00+02:00"), Stamp("2024-01-31 08:00:00"), true},
        {"the era counts", Stamp("0044-03-15 BC"), Stamp("0044-03-15"), false},
        {"a date-time with days", Stamp("2024-02-29"), TVariant::Float(DateToDays(QDate(2024, 2, 29))), true},
        {"bytes with bytes", TVariant::Bytes("\x01\x02"), TVariant::Text("\x01\x02"), true},
        {"texts differing in case", TVariant::Text("a"), TVariant::Text("A"), false},
        {"trailing blanks count between varying texts", TVariant::Text("ab "), TVariant::Text("ab"), false},
        {"a char field's padding does not count", TVariant::Text("ab  "), TVariant::Text("ab"), true, unpadded},
        {"a char field's leading blanks count", TVariant::Text(" ab"), TVariant::Text("ab"), false, unpadded},
        {"a char field's other texts differ", TVariant::Text("ab "), TVariant::Text("abc"), false, unpadded},
        {"a char field's empty text is its blanks", TVariant::Text("   "), TVariant::Text(""), true, unpadded},
        {"a char field against NULL", TVariant::Text(""), TVariant(), false, unpadded},
        {"a single float against its double", TVariant::Float(singleTenth), TVariant::Float(0.1), false},
        {"a single float field against a double", TVariant::Float(singleTenth), TVariant::Float(0.1), true, single},
        {"a single float field against a decimal", TVariant::Float(double(12.3f)), TVariant::Decimal("12.3"), true,
         single},
        {"single floats one unit apart", TVariant::Float(1.0000001), TVariant::Float(1.0000002), false, single},
        {"a single NaN", TVariant::Float(nan), TVariant::Float(nan), true, single},
        {"a date-time rounded to a coarser column", Stamp("2024-01-01 10:00:00.1236"), Stamp("2024-01-01 10:00:00.124"),
         true, rounded},
        {"a date-time rounded into the next second", Stamp("2024-01-01 23:59:59.9996"), Stamp("2024-01-02 00:00:00"),
         true, rounded},
        {"a date-time rounded is not cut", Stamp("2024-01-01 10:00:00.1236"), Stamp("2024-01-01 10:00:00.123"), false,
         rounded},
        {"a date-time cut to a coarser column", Stamp("2024-01-01 10:00:00.1236"), Stamp("2024-01-01 10:00:00.123"), true,
         cut},
        {"a date-time before 2000 rounded", Stamp("1999-12-31 23:59:59.1235"), Stamp("1999-12-31 23:59:59.123"), true,
         rounded},
        {"date-times a coarser digit apart", Stamp("2024-01-01 10:00:00.1236"), Stamp("2024-01-01 10:00:00.125"), false,
         rounded},
        {"a single float field holding text", TVariant::Text("0.1"), TVariant::Text("0.10"), false, single},
    };
    for (const Case& c : cases) {
        // Each pair is compared again the other way round under the same rule, because a
        // comparison of rows meets the same two values from either side.
        EXPECT_EQ(SameFieldValue(c.First, c.Second, c.Rule), c.Same) << c.Name;
        EXPECT_EQ(SameFieldValue(c.Second, c.First, c.Rule), c.Same) << c.Name << ", reversed";
    }
}

// The client-side order of keys, where the client decides it, agrees with
// the value comparison. Type and Compare are the key field's type and kind
// as an engine tells them; no Order where the client leaves the order to
// the database (ClientCanOrder refuses the pair), and none for a key with a
// null, which finds nothing wherever it sorts.
TEST(ExactValueRules, KeyOrderWhereTheClientCanDecideIt)
{
    const TKeyCompare integer = TKeyCompare::Integer;
    const TKeyCompare bytes = TKeyCompare::Bytes;
    const TKeyCompare padded = TKeyCompare::PadBytes;
    const TKeyCompare database = TKeyCompare::Database;
    // Order is the sign wanted of the first key against the second, 0 for equal. Where it is empty
    // the reason is one of two, a refused kind and type or a null, and the loop below checks the
    // two apart.
    struct Case { TVariant First; TVariant Second; TFieldType Type; TKeyCompare Compare; std::optional<int> Order; };
    // Bytes are compared unsigned: 0xff comes after 0x01, and B (0x42) before a (0x61). As plain
    // bytes, ab comes before ab with two blanks, the shorter first. Padded, the two are equal, and
    // ab with a tab comes before ab, since the tab (0x09) is set against a blank (0x20). A text of
    // digits serves as an integer key, up to the largest 64-bit number. Kind and type count
    // together: the same bytes kind is refused for a field of binary bytes.
    const Case cases[] = {
        {TVariant(), TVariant::Integer(0), ftInteger, integer, std::nullopt},
        {TVariant::Integer(4294967297LL), TVariant::Integer(1), ftLargeint, integer, 1},
        {TVariant::Text("9223372036854775807"), TVariant::Integer(-1), ftLargeint, integer, 1},
        {TVariant::Integer(12), TVariant::Decimal("12.000"), ftBCD, database, std::nullopt},
        {TVariant::Decimal("-1.5"), TVariant::Decimal("-1.25"), ftBCD, database, std::nullopt},
        {Stamp("2024-01-31 10:00:00+02:00"), Stamp("2024-01-31 09:00:00+00:00"), ftDateTime, database, std::nullopt},
        {TVariant::Text("B"), TVariant::Text("a"), ftString, bytes, -1},
        {TVariant::Text("\xff"), TVariant::Text("\x01"), ftString, bytes, 1},
        {TVariant::Bytes("\xff"), TVariant::Bytes("\x01"), ftVarBytes, bytes, std::nullopt},
        {TVariant::Text("ab"), TVariant::Text("ab  "), ftString, bytes, -1},
        {TVariant::Text("ab"), TVariant::Text("ab  "), ftString, padded, 0},
        {TVariant::Text("ab\t"), TVariant::Text("ab"), ftWideString, padded, -1},
        {TVariant::Float(1), TVariant::Float(2), ftFloat, database, std::nullopt},
        {TVariant::EngineText("infinity"), Stamp("294276-12-31 23:59:59"), ftDateTime, database, std::nullopt},
        {TVariant::EngineText("-infinity"), Stamp("4713-01-01 BC"), ftDate, database, std::nullopt},
        {TVariant::EngineText("-infinity"), TVariant::EngineText("infinity"), ftDate, database, std::nullopt},
        {TVariant::EngineText("infinity"), TVariant::EngineText("infinity"), ftDate, database, std::nullopt},
        {TVariant::EngineText("garbage"), Stamp("2024-01-31"), ftDateTime, database, std::nullopt},
    };
    // CompareKeys answers by sign and may give any size of number, so its result is brought to -1,
    // 0 or 1 before it is compared.
    const auto sign = [](int order) { return order < 0 ? -1 : order > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // The client's refusal and the empty Order must go together. If the client began to order
        // a kind listed as left to the database, the case would go on and fail at the check that
        // an Order is there.
        if (!ClientCanOrder(c.Compare, c.Type)) {
            EXPECT_FALSE(c.Order.has_value());
            continue;
        }
        TKey first(1), second(1);
        // Making a key value has to succeed for a null as well: a null is a key value that HasNull
        // recognises, while false means a value that does not suit the kind.
        ASSERT_TRUE(KeyValueOf(c.First, c.Compare, first[0]));
        ASSERT_TRUE(KeyValueOf(c.Second, c.Compare, second[0]));
        // A null key is never put through CompareKeys here, since no order of it is promised.
        if (HasNull(first) || HasNull(second)) {
            EXPECT_FALSE(c.Order.has_value());
            continue;
        }
        ASSERT_TRUE(c.Order.has_value());
        EXPECT_EQ(sign(CompareKeys(first, second, {c.Compare})), *c.Order);
        // Swapping the keys must turn the sign round, or a walk over two sorted Systems could step
        // past a row that has its partner. An equal pair stays 0.
        EXPECT_EQ(sign(CompareKeys(second, first, {c.Compare})), -*c.Order);
        // Padded texts equal in order differ as values: the rows they pair
        // are then compared field by field.
        if (c.Order == 0 && c.Compare != padded) {
            EXPECT_TRUE(SameFieldValue(c.First, c.Second));
        }
    }
    // A key of several fields is ordered by its first differing field.
    TKey first(2), second(2);
    // The keys are (7, b) and (7, a): the first fields tie, so b after a decides and the first key
    // is the greater.
    ASSERT_TRUE(KeyValueOf(TVariant::Integer(7), integer, first[0]));
    ASSERT_TRUE(KeyValueOf(TVariant::Text("b"), bytes, first[1]));
    ASSERT_TRUE(KeyValueOf(TVariant::Integer(7), integer, second[0]));
    ASSERT_TRUE(KeyValueOf(TVariant::Text("a"), bytes, second[1]));
    EXPECT_GT(CompareKeys(first, second, {integer, bytes}), 0);
    // Now (6, b) against (7, a): the first field already differs and settles it, and the second,
    // which points the other way, may not be looked at.
    first[0].Integer = 6;
    EXPECT_LT(CompareKeys(first, second, {integer, bytes}), 0);
    // A value the client cannot read for the kind leaves it to the field.
    TKeyValue value;
    // False means the value does not fit the kind, which differs from a null. A number with a
    // fraction is refused as an integer key, as float and as text, and not cut to 1; an integer is
    // not turned into text for a bytes key.
    EXPECT_FALSE(KeyValueOf(TVariant::Float(1.5), integer, value));
    EXPECT_FALSE(KeyValueOf(TVariant::Text("1.5"), integer, value));
    EXPECT_FALSE(KeyValueOf(TVariant::Integer(1), bytes, value));
}

// Keys compared by their collation's sort keys: a PAD SPACE collation
// reads the shorter key on with a blank's weight (two bytes a weight in
// MariaDB's utf8mb4_general_ci, so a weight below the blank's sorts
// before the end), a NO PAD one stops; two sides pair only under one
// collation. ICU's sort keys, made on the client, hold equal what the
// collation does and keep its order.
TEST(ExactValueRules, KeysComparedBySortKeys)
{
    // The pad is given with its length because it begins with a zero byte; made from the literal
    // alone it would end there and be empty, which means no padding.
    TKeyOrdering padSpace{TKeyCompare::Weights, {}, QStringLiteral("WEIGHT_STRING(`k`)"), QByteArray("\x00\x20", 2),
                          QStringLiteral("utf8mb4_general_ci"), {}};
    // A copy that differs in the pad alone, so whatever the two orderings do differently comes
    // from the pad.
    TKeyOrdering noPad = padSpace;
    noPad.Pad.clear();
    const auto weights = [](const char* hex) { return TVariant::Bytes(QByteArray::fromHex(hex)); };
    // The ordering is held by reference, so padSpace and noPad must outlive the table and stay
    // unchanged while it is used; the ordering with another collation further down is therefore a
    // copy.
    struct Case { TVariant First; TVariant Second; const TKeyOrdering& Ordering; int Order; };
    // With the pad, 0041 is read on as 0041 0020: equal to 00410020, and above 00410009 because
    // 0020 is above 0009. Without it the shorter key simply comes first. The empty key is padded
    // as often as needed, so it equals 00200020. Where a difference comes before the end, as 0042
    // against 0041, the pad plays no part.
    const Case cases[] = {
        {weights("0041"), weights("00410020"), padSpace, 0},        // 'a' and 'a '
        {weights("00410009"), weights("0041"), padSpace, -1},       // 'a\t' before 'a'
        {weights("004100200042"), weights("0041"), padSpace, 1},    // 'a b' after 'a'
        {weights("0041"), weights("00410020"), noPad, -1},
        {weights("0042"), weights("00410042"), padSpace, 1},
        {weights(""), weights("00200020"), padSpace, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        TKey first(1), second(1);
        // Weights are taken from values of bytes and not of text, since they may hold any byte,
        // zero included.
        ASSERT_TRUE(KeyValueOf(c.First, TKeyCompare::Weights, first[0]));
        ASSERT_TRUE(KeyValueOf(c.Second, TKeyCompare::Weights, second[0]));
        const auto sign = [](int order) { return order < 0 ? -1 : order > 0 ? 1 : 0; };
        // The vector is spelled out to choose the form of CompareKeys that takes whole orderings;
        // a list of kinds alone, as in the test before, carries no pad.
        EXPECT_EQ(sign(CompareKeys(first, second, std::vector<TKeyOrdering>{c.Ordering})), c.Order);
        EXPECT_EQ(sign(CompareKeys(second, first, std::vector<TKeyOrdering>{c.Ordering})), -c.Order);
    }
    // Only the name of the collation changes here. The kind and the pad stay equal, so the refusal
    // shows that equal weights mean nothing between two collations: each gives characters weights
    // of its own.
    TKeyOrdering other = padSpace;
    other.Collation = QStringLiteral("utf8mb4_unicode_ci");
    EXPECT_TRUE(SameOrdering(padSpace, padSpace));
    EXPECT_FALSE(SameOrdering(padSpace, other));
    EXPECT_FALSE(SameOrdering(padSpace, noPad));
    // Sort keys on one side and plain bytes on the other never pair, even with nothing else filled
    // in.
    EXPECT_FALSE(SameOrdering(padSpace, TKeyOrdering{TKeyCompare::Bytes, {}, {}, {}, {}, {}}));

    // The root collation at its first level: letters are told apart, case and accents are not.
    const TCollationKeys folded(QStringLiteral("und-u-ks-level1"));
    ASSERT_TRUE(folded.Valid());
    // Sort keys of different ICU versions cannot be compared with each other, so the version has
    // to be there to be told.
    EXPECT_FALSE(folded.Version().isEmpty());
    // MakeSortKey replaces the text by its key in place, so each call works on a copy of its own.
    const auto key = [&](const char* text) {
        QByteArray bytes(text);
        folded.MakeSortKey(bytes);
        return bytes;
    };
    // Texts the collation holds equal must give the very same bytes, as keys are matched by their
    // bytes and not by asking the collation again.
    EXPECT_EQ(key("abc"), key("ABC"));
    EXPECT_EQ(key("\xc3\xa9lan"), key("Elan"));
    // Plain bytes would put Banana first, its capital B being below a small a. The sort key puts
    // the words in the order of the alphabet.
    EXPECT_LT(key("apple"), key("Banana"));
    EXPECT_LT(key("a"), key("ab"));
    EXPECT_NE(key("a"), key("b"));
}

// Sort keys the client makes for PostgreSQL and MariaDB keys whose order
// it knows: a list of texts in the server's order (as ORDER BY gave them),
// each sorting after the one before unless marked equal to it.
TEST(ExactValueRules, ClientSortKeysKeepTheServersOrder)
{
    // The flag says that the entry equals the one just before it. On the first entry of a list it
    // is not read.
    struct Case { const TClientSortKeys& Keys; std::vector<std::pair<const char*, bool>> Ascending; };
    // The lists hold the texts in ascending order and the keys made from them must sort the same
    // way by bytes alone. For numbers the exponent has to be worked in and not compared as
    // written: 1e16 and 10000000000000000 give one key, and 9.007199254740992e15 sorts below both
    // although it starts with the larger digit. A list is only of use if a wrong order of two
    // neighbours is possible, so a new entry belongs right next to the value it could be confused
    // with.
    const Case cases[] = {
        // numeric: its infinities and NaN at the ends, trailing and leading
        // zeros not counted, a shorter fraction of a negative number after
        // its longer one.
        {*DecimalSortKeys(),
         {{"-Infinity", false}, {"-100", false}, {"-12.5", false}, {"-1.23", false}, {"-1.2", false},
          {"-1.20", true}, {"-0.05", false}, {"-0.005", false}, {"0", false}, {"0.00", true}, {"-0.00", true},
          {"0.005", false}, {"0.05", false}, {"1.05", false}, {"1.2", false}, {"01.200", true}, {"1.23", false},
          {"10", false}, {"12.5", false}, {"100", false}, {"123456789012345678901234567890.5", false},
          {"Infinity", false}, {"NaN", false}, {"NaN", true}}},
        // MariaDB's numbers beside a key: a double's shortest text, with an
        // exponent at either end of its range; a time's signed seconds; a
        // timestamp's seconds with their fraction.
        {*DecimalSortKeys(),
         {{"-1.7976931348623157e308", false}, {"-1e21", false}, {"-3020399.999999", false}, {"-3599.999999", false},
          {"-0.5", false}, {"-0.000001", false}, {"-5e-324", false}, {"0", false}, {"-0", true}, {"0.000", true},
          {"5e-324", false}, {"2.2250738585072014e-308", false}, {"0.00001", false}, {"0.1", false},
          {"0.10000000149011612", false}, {"0.30000000000000004", false}, {"0.500", false}, {"0.5", true},
          {"1", false}, {"1.000", true}, {"1577836800.001", false}, {"9.007199254740992e15", false},
          {"1e16", false}, {"10000000000000000", true}, {"1.2345678901234568e17", false}, {"1e21", false},
          {"1e+21", true}, {"1.7976931348623157e308", false}}},
        // A timestamp's binary form in hexadecimal: -infinity, before 2000,
        // 2000-01-01, after it, infinity.
        {*SignedHexSortKeys(),
         {{"8000000000000000", false}, {"ffda97cd00000000", false}, {"ffffffffffffffff", false},
          {"0000000000000000", false}, {"000000141dcfbee0", false}, {"7fffffffffffffff", false}}},
        // A double's binary form: -Infinity, -1, -0 and 0 as one, the
        // smallest number above zero, 1, Infinity, then NaN whatever its
        // sign bit.
        {*FloatSortKeys(),
         {{"fff0000000000000", false}, {"bff0000000000000", false}, {"8000000000000000", false},
          {"0000000000000000", true}, {"00000000000007e8", false}, {"3ff0000000000000", false},
          {"7ff0000000000000", false}, {"7ff8000000000000", false}, {"fff8000000000000", true}}},
        // The same of a real.
        {*FloatSortKeys(),
         {{"ff800000", false}, {"bfc00000", false}, {"80000000", false}, {"00000000", true}, {"00000001", false},
          {"3fc00000", false}, {"7f800000", false}, {"7fc00000", false}, {"ffc00000", true}}},
        // An interval's: -178000000 years; 0, '-1 mon 30 days' and
        // '1 day -24 hours' as one; '1 mon -1 microsecond'; '1 mon',
        // '30 days' and '720 hours' as one; '29 days 24:00:00.000001';
        // 178000000 years.
        {*IntervalSortKeys(),
         {{"00000000000000000000000080af3a00", false}, {"00000000000000000000000000000000", false},
          {"00000000000000000000001effffffff", true}, {"ffffffebe228a0000000000100000000", true},
          {"ffffffffffffffff0000000000000001", false}, {"00000000000000000000000000000001", false},
          {"00000000000000000000001e00000000", true}, {"0000025b7f3d40000000000000000000", true},
          {"000000141dd760010000001d00000000", false}, {"0000000000000000000000007f50c600", false}}},
        // A time with time zone's: 00:00+14; 12:00+02, 11:00+01 and
        // 10:00+00, one instant, by their zones; 00:00-12;
        // 23:59:59.999999+00; 24:00-15:59.
        {*TimeWithZoneSortKeys(),
         {{"0000000000000000ffff3b20", false}, {"0000000a0eebb000ffffe3e0", false},
          {"0000000938580c00fffff1f0", false}, {"0000000861c4680000000000", false},
          {"00000000000000000000a8c0", false}, {"000000141dd75fff00000000", false},
          {"000000141dd760000000e0c4", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        // The key of the entry before, already made, so each text is turned into a key once.
        QByteArray previous;
        for (size_t i = 0; i < c.Ascending.size(); ++i) {
            SCOPED_TRACE(c.Ascending[i].first);
            QByteArray key(c.Ascending[i].first);
            // The text is overwritten by its key; the trace above keeps the text itself for the
            // message.
            c.Keys.MakeSortKey(key);
            // Only neighbours are compared. Keys in byte order that rise or tie from one to the
            // next are in order over the whole list, so no other pairs are needed.
            if (i > 0) {
                TKey a(1), b(1);
                ASSERT_TRUE(KeyValueOf(TVariant::Bytes(previous), TKeyCompare::Weights, a[0]));
                ASSERT_TRUE(KeyValueOf(TVariant::Bytes(key), TKeyCompare::Weights, b[0]));
                // Nothing but the kind is set, so there is no pad and a key that is the beginning
                // of another sorts before it. The maker of the keys has to see to it that this is
                // right, for example that 1.2 comes before 1.23 but -1.2 after -1.23.
                TKeyOrdering weights;
                weights.Compare = TKeyCompare::Weights;
                const int order = CompareKeys(a, b, std::vector<TKeyOrdering>{weights});
                if (c.Ascending[i].second)
                    EXPECT_EQ(order, 0);
                else
                    EXPECT_LT(order, 0);
            }
            // Set after an equal entry too, so in a run of equal ones each is held against its
            // neighbour and the next larger one against the last of them.
            previous = key;
        }
    }
}

// Checks the text a key is shown by in the lines of a comparison. It is for reading and can leave
// things out, such as the microsecond of a date-time, so it cannot stand in for the key when rows
// are matched.
TEST(ExactValueRules, KeyTextOfEveryKind)
{
    // German shows a decimal comma and a date as 29.02.24, so the expected texts prove that the
    // default locale is used for decimals and dates, and that integers get no separators between
    // the thousands.
    TFixedLocale locale{QLocale(QLocale::German, QLocale::Germany)};
    struct Case { TFieldType Type; TVariant Value; const char* Text; };
    // The value decides before the type does: an integer field with a number below 32 bits shows
    // it in full, and engine text shows unchanged in a date or an integer field. A null is an
    // empty text in each type tried, so it looks like an empty string. -001.500 shows in normal
    // form, -1,5.
    const Case cases[] = {
        {ftLargeint, TVariant::Integer(4294967297LL), "4294967297"},
        {ftInteger, TVariant::Integer(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        {ftBCD, TVariant::Decimal("1234567890123.4567"), "1234567890123,4567"},
        {ftBCD, TVariant::Decimal("-001.500"), "-1,5"},
        // A char(n) key shows without the padding of its column.
        {ftFixedChar, TVariant::Text("ab  "), "ab"},
        {ftString, TVariant::Text("ab  "), "ab  "},
        {ftMemo, TVariant::Text("memo"), "memo"},
        {ftUnknown, TVariant::Text("8e2d3c1a-0000-4000-8000-000000000001"), "8e2d3c1a-0000-4000-8000-000000000001"},
        {ftVarBytes, TVariant::Bytes("\x01\xab"), "0x01ab"},
        {ftDateTime, Stamp("2024-02-29 13:14:15.000001"), "29.02.24 13:14:15"},
        {ftDate, TVariant::EngineText("infinity"), "infinity"},
        {ftDateTime, TVariant::EngineText("0000-00-00 00:00:00"), "0000-00-00 00:00:00"},
        {ftInteger, TVariant::EngineText("abc"), "abc"},
        {ftInteger, TVariant(), ""},
        {ftBCD, TVariant(), ""},
        {ftString, TVariant(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueText(c.Type, c.Value), QString::fromUtf8(c.Text)) << (&c - cases);
}

// ------------------------------------------------------------ engines

// A comparison run headless on two aliases, each on its own engine.
class TRowRun
{
public:
    // The comparison reaches its host through this pointer and not by a parameter, so only one
    // TRowRun may be alive at a time: the end of a second would leave the first without a host.
    TRowRun() { SetComparisonHost(&FHost); }
    // Runs before the members are destroyed, so the pointer is taken back while FHost still
    // exists.
    ~TRowRun() { SetComparisonHost(nullptr); }

    // Makes the database of one System. The alias is what Run is then given, and it has to be new
    // within this TRowRun, whose configuration holds them all.
    void Add(TDriver driver, const QString& alias, const QStringList& statements)
    {
        AddDatabase(FConfig, driver, alias, statements);
    }

    // Compares table t of alias one as System 1 with table t of alias two as System 2 and gives
    // back the lines shown. The pair names the key column of each side, to be answered by the host
    // where a user would choose it.
    QStringList Run(const QString& one, const QString& two, const QString& pair = QStringLiteral("k<->k"))
    {
        // One object may run several times, as when the Systems are swapped, and the result is
        // read from the first entry, so the lines of an earlier run have to go first.
        FHost.Shown.clear();
        FHost.KeyPairs = QStringList{pair};
        CompareRows(one, QStringLiteral("t"), two, QStringLiteral("t"), true, true, false);
        // value(0) gives an empty list when nothing was shown, so a comparison that never got as
        // far as its result fails against the expected lines and does not read past the end.
        return FHost.Shown.value(0);
    }

private:
    THeadlessHost FHost;
    TTempConfig FConfig;
};

// One table t per side; the column types are given per engine (an empty
// type leaves the engine out: it does not keep such values).
struct TTableCase
{
    // Goes into the trace of a failure; the aliases are numbered, so the name is the only thing
    // that tells which case failed.
    const char* Name;
    TPerDriver Columns;  // SQLite, PostgreSQL, MariaDB
    // Each entry is the inside of one VALUES list, in SQL that every engine of the case accepts,
    // with the values in the order of the columns.
    QStringList Rows1;
    QStringList Rows2;
    // In the order they are shown: first what the walk over System 1 finds, then the walk over
    // System 2. A differing field is found from both sides and stands twice, a missing row once.
    // The blanks at the end of a line and around the key are part of it.
    QStringList Lines;
    // System 2's columns where they differ from System 1's.
    TPerDriver Columns2 = {};
};

// Makes a table t and fills it, one INSERT for each row. The texts go into the SQL as they are, so
// quotes and NULL have to be written out in the case. No key is declared, which lets a case hold a
// NULL in k.
QStringList TableOf(const QString& columns, const QStringList& rows)
{
    QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(columns)};
    for (const QString& row : rows)
        statements << QStringLiteral("INSERT INTO t VALUES (%1)").arg(row);
    return statements;
}

// The list is built at the first call and shared by the runs of all engines, so it is handed out
// as const: a change by one would reach the next.
const QList<TTableCase>& TableCases()
{
    // 4294967297 is 2^32 + 1, so cut to 32 bits it would be 1 and the two bigint rows would
    // wrongly pair. SQLite is left out at scale 4 because its NUMERIC keeps such a number as a
    // double, in which .4567 and .4568 after 1234567890123 are the same. 1.0000001 and 1.0000002
    // fall on two neighbouring singles, and six digits of text would show both as 1. The NULL key
    // shows as nothing between its blanks and does not pair with 0.
    static const QList<TTableCase> cases = {
        {"text key",
         {"k TEXT, v INTEGER", "k TEXT, v INTEGER", "k VARCHAR(20), v INTEGER"},
         {"'a', 1", "'b', 2"}, {"'a', 1", "'b', 2"}, {NoDifferences}},
        {"char key",
         {"k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER"},
         {"'ab', 1"}, {"'ab', 1"}, {NoDifferences}},
        {"numeric key",
         {"k NUMERIC(9,2), v INTEGER", "k NUMERIC(9,2), v INTEGER", "k NUMERIC(9,2), v INTEGER"},
         {"12.5, 1", "3, 2"}, {"12.5, 1", "3, 2"}, {NoDifferences}},
        {"bigint key beyond 32 bits",
         {"k BIGINT, v INTEGER", "k BIGINT, v INTEGER", "k BIGINT, v INTEGER"},
         {"4294967297, 1"}, {"1, 1"},
         {QStringLiteral("Row : k = 4294967297  is not in System 2"), QStringLiteral("Row : k = 1  is not in System 1")}},
        {"null key is missing, never compared",
         {"k INTEGER, v INTEGER", "k INTEGER, v INTEGER", "k INTEGER, v INTEGER"},
         {"NULL, 1"}, {"0, 1"},
         {QStringLiteral("Row : k =   is not in System 2"), QStringLiteral("Row : k = 0  is not in System 1")}},
        {"64-bit values",
         {"k INTEGER, v INTEGER", "k INTEGER, v BIGINT", "k INTEGER, v BIGINT"},
         {"1, 4294967297"}, {"1, 1"},
         {QStringLiteral("Field : v is different in k = 1 "), QStringLiteral("Field : v is different in k = 1 ")}},
        {"numeric at scale 4",
         {"", "k INTEGER, v NUMERIC(20,4)", "k INTEGER, v NUMERIC(20,4)"},
         {"1, 1234567890123.4567"}, {"1, 1234567890123.4568"},
         {QStringLiteral("Field : v is different in k = 1 "), QStringLiteral("Field : v is different in k = 1 ")}},
        {"numeric with a leading zero in its fraction",
         {"k INTEGER, v NUMERIC(9,2)", "k INTEGER, v NUMERIC(9,2)", "k INTEGER, v NUMERIC(9,2)"},
         {"1, 1.05", "2, 1.05"}, {"1, 1.5", "2, 1.05"},
         {QStringLiteral("Field : v is different in k = 1 "), QStringLiteral("Field : v is different in k = 1 ")}},
        {"NULL text against NULL varchar",
         {"k INTEGER, v TEXT", "k INTEGER, v TEXT", "k INTEGER, v TEXT"},
         {"1, NULL", "2, 'x'"}, {"1, NULL", "2, 'y'"},
         {QStringLiteral("Field : v is different in k = 2 "), QStringLiteral("Field : v is different in k = 2 ")},
         {"k INTEGER, v VARCHAR(5)", "k INTEGER, v VARCHAR(5)", "k INTEGER, v VARCHAR(5)"}},
        {"numeric at scale 6",
         {"k INTEGER, v NUMERIC(20,6)", "k INTEGER, v NUMERIC(20,6)", "k INTEGER, v NUMERIC(20,6)"},
         {"1, 1.000001"}, {"1, 1.000002"},
         {QStringLiteral("Field : v is different in k = 1 "), QStringLiteral("Field : v is different in k = 1 ")}},
        {"microseconds",
         {"k INTEGER, v TIMESTAMP", "k INTEGER, v TIMESTAMP(6)", "k INTEGER, v DATETIME(6)"},
         {"1, '2024-01-01 00:00:00.000001'"}, {"1, '2024-01-01 00:00:00'"},
         {QStringLiteral("Field : v is different in k = 1 "), QStringLiteral("Field : v is different in k = 1 ")}},
        {"timestamp key at the microsecond",
         {"k TIMESTAMP, v INTEGER", "k TIMESTAMP(6), v INTEGER", "k DATETIME(6), v INTEGER"},
         {"'2024-01-01 10:00:00.000001', 1"}, {"'2024-01-01 10:00:00.000001', 1"}, {NoDifferences}},
        {"single floats in full",
         {"", "k INTEGER, v REAL", "k INTEGER, v FLOAT"},
         {"1, 1.0000001"}, {"1, 1.0000002"},
         {QStringLiteral("Field : v is different in k = 1 "), QStringLiteral("Field : v is different in k = 1 ")}},
        {"single float key",
         {"", "k REAL, v INTEGER", "k FLOAT, v INTEGER"},
         {"123456.7, 1"}, {"123456.7, 1"}, {NoDifferences}},
        {"binary collation key",
         {"", "", "k VARCHAR(10) COLLATE utf8mb4_bin, v INTEGER"},
         {"'code', 1", "'Code', 2"}, {"'code', 1"},
         {QStringLiteral("Row : k = Code  is not in System 2")}},
    };
    return cases;
}

// Adds nothing of its own; it gives the engine as parameter, so each engine is a test with its own
// name and can fail or be skipped alone.
class ExactRows : public testing::TestWithParam<TDriver>
{
};

TEST_P(ExactRows, SameLinesOnEveryEngine)
{
    const TDriver engine = GetParam();
    // Returns from the test on a missing server or library, so it has to stand in the test's own
    // body and before the first database is made.
    REQUIRE_DRIVER(engine);
    int number = 0;
    for (const TTableCase& c : TableCases()) {
        // The two ways of having no columns differ: nullptr is a case somebody forgot to fill in
        // and fails, while an empty text leaves the engine out on purpose.
        ASSERT_NE(c.Columns.For(engine), nullptr) << c.Name << ": no column types for " << DriverText(engine);
        const QString columns = QString::fromLatin1(c.Columns.For(engine));
        if (columns.isEmpty())
            continue;
        SCOPED_TRACE(c.Name);
        // New for each case, so its databases, aliases and shown lines cannot reach into the next
        // one.
        TRowRun run;
        // The count goes up here and the next line uses it as it is, which gives One1 with Two1,
        // then One2 with Two2. A case left out above takes no number.
        const QString one = QStringLiteral("One%1").arg(++number);
        const QString two = QStringLiteral("Two%1").arg(number);
        run.Add(engine, one, TableOf(columns, c.Rows1));
        // nullptr is the usual state here, unlike above, and means that System 2 has the columns
        // of System 1.
        const char* columns2 = c.Columns2.For(engine);
        run.Add(engine, two, TableOf(columns2 ? QString::fromLatin1(columns2) : columns, c.Rows2));
        // The expected lines are the same for every engine, so a difference in how one engine
        // stores or sorts the values shows up as a failure.
        EXPECT_EQ(run.Run(one, two), c.Lines);
    }
}

// Qt's ODBC driver reads a time stamp to the millisecond, so the cases of
// microseconds cannot hold through ODBC.
INSTANTIATE_TEST_SUITE_P(Engines, ExactRows, testing::ValuesIn(DriversExcept({TDriver::Odbc})), DriverName);

// Cases for one engine only: values the others do not keep.
TEST(ExactRowsOnOneEngine, ValuesOnlyOneEngineKeeps)
{
    // Pair is given to Run as it stands and chooses the key columns of both sides.
    struct Case { const char* Name; TDriver Engine; const char* Columns; QStringList Rows1, Rows2, Lines; const char* Pair; };
    // The blank at the end belongs to the line. The cases with another key or field write theirs
    // out in full.
    const QString differs = QStringLiteral("Field : v is different in k = 1 ");
    // PostgreSQL's money counts cents in 64 bits, so 92233720368547758.07 is its largest amount
    // and -92233720368547758.08 its smallest; the lines show such a key without its cents, though
    // rows pair by the full amount. In SQLite a date column can hold anything: 20200101 stays a
    // number and '2020-02-30' stays text, so the second differs from '2020-02-28' and is not moved
    // to a real date. Keys at infinity pair with themselves, and -infinity is listed before the
    // finite keys.
    const Case cases[] = {
        {"SQLite text with offsets of other moments", TDriver::Sqlite, "k INTEGER, v DATETIME",
         {"1, '2024-01-31 10:00:00+02:00'"}, {"1, '2024-01-31 10:00:00+05:00'"}, {differs, differs}, "k<->k"},
        {"SQLite text with offsets of one moment", TDriver::Sqlite, "k INTEGER, v DATETIME",
         {"1, '2024-01-31 10:00:00+02:00'"}, {"1, '2024-01-31 08:00:00Z'"}, {NoDifferences}, "k<->k"},
        {"SQLite integers hold 64 bits", TDriver::Sqlite, "k INTEGER, v INTEGER",
         {"4294967297, 1"}, {"1, 1"},
         {QStringLiteral("Row : k = 4294967297  is not in System 2"), QStringLiteral("Row : k = 1  is not in System 1")}, "k<->k"},
        {"PostgreSQL timestamptz", TDriver::Postgres, "k INTEGER, v TIMESTAMPTZ",
         {"1, '2024-01-31 10:00:00+02'"}, {"1, '2024-01-31 10:00:00+05'"}, {differs, differs}, "k<->k"},
        {"PostgreSQL dates before year 1", TDriver::Postgres, "k INTEGER, v DATE",
         {"1, '0044-03-15 BC'"}, {"1, '0044-03-15'"}, {differs, differs}, "k<->k"},
        {"PostgreSQL date key before year 1", TDriver::Postgres, "k DATE, v INTEGER",
         {"'0044-03-15 BC', 1"}, {"'0044-03-15 BC', 1"}, {NoDifferences}, "k<->k"},
        {"PostgreSQL NaN", TDriver::Postgres, "k INTEGER, v DOUBLE PRECISION",
         {"1, 'NaN'"}, {"1, 'NaN'"}, {NoDifferences}, "k<->k"},
        {"PostgreSQL numeric NaN", TDriver::Postgres, "k INTEGER, v NUMERIC",
         {"1, 'NaN'", "2, 'NaN'"}, {"1, 'NaN'", "2, 0"},
         {QStringLiteral("Field : v is different in k = 2 "), QStringLiteral("Field : v is different in k = 2 ")}, "k<->k"},
        {"PostgreSQL numeric infinities", TDriver::Postgres, "k INTEGER, v NUMERIC",
         {"1, 'Infinity'", "2, '-Infinity'", "3, 'Infinity'", "4, 5"},
         {"1, 'Infinity'", "2, '-Infinity'", "3, '-Infinity'", "4, 'Infinity'"},
         {QStringLiteral("Field : v is different in k = 3 "), QStringLiteral("Field : v is different in k = 4 "),
          QStringLiteral("Field : v is different in k = 3 "), QStringLiteral("Field : v is different in k = 4 ")}, "k<->k"},
        {"PostgreSQL numeric infinity key", TDriver::Postgres, "k NUMERIC, v INTEGER",
         {"'Infinity', 1", "'-Infinity', 2", "3, 3"}, {"'Infinity', 1", "'-Infinity', 4"},
         {QStringLiteral("Field : v is different in k = -Infinity "), QStringLiteral("Row : k = 3  is not in System 2"),
          QStringLiteral("Field : v is different in k = -Infinity ")}, "k<->k"},
        {"PostgreSQL money a cent apart beyond a double's digits", TDriver::Postgres, "k INTEGER, v MONEY",
         {"1, 1000000000000000.01", "2, 92233720368547758.07", "3, 1.05"},
         {"1, 1000000000000000.02", "2, 92233720368547758.07", "3, 1.5"},
         {differs, QStringLiteral("Field : v is different in k = 3 "), differs,
          QStringLiteral("Field : v is different in k = 3 ")}, "k<->k"},
        {"PostgreSQL money key", TDriver::Postgres, "k MONEY, v INTEGER",
         {"1.05, 1", "1000000000000000.01, 2", "-92233720368547758.08, 3"},
         {"1.05, 1", "1000000000000000.01, 2", "-92233720368547758.08, 4", "1000000000000000.02, 5"},
         {QStringLiteral("Field : v is different in k = -92233720368547758 "),
          QStringLiteral("Field : v is different in k = -92233720368547758 "),
          QStringLiteral("Row : k = 1000000000000000  is not in System 1")}, "k<->k"},
        {"PostgreSQL uuid key", TDriver::Postgres, "k UUID, v INTEGER",
         {"'8e2d3c1a-0000-4000-8000-000000000001', 1"}, {"'8e2d3c1a-0000-4000-8000-000000000001', 1"}, {NoDifferences}, "k<->k"},
        {"PostgreSQL columns a and A", TDriver::Postgres, "k INTEGER, a INTEGER, \"A\" INTEGER",
         {"1, 1, 2"}, {"1, 1, 2"}, {NoDifferences}, "k<->k"},
        // Values that are no value of their column's type compare as the
        // engine's own text, and show as it in a key.
        {"PostgreSQL date infinities and the last date", TDriver::Postgres, "k INTEGER, v DATE, w TIMESTAMP",
         {"1, 'infinity', '-infinity'", "2, '5874897-12-31', 'infinity'", "3, 'infinity', 'infinity'",
          "4, '2024-01-01', '-infinity'"},
         {"1, 'infinity', '-infinity'", "2, '5874897-12-31', 'infinity'", "3, '-infinity', 'infinity'",
          "4, 'infinity', '-infinity'"},
         {QStringLiteral("Field : v is different in k = 3 "), QStringLiteral("Field : v is different in k = 4 "),
          QStringLiteral("Field : v is different in k = 3 "), QStringLiteral("Field : v is different in k = 4 ")}, "k<->k"},
        {"PostgreSQL timestamp key infinity", TDriver::Postgres, "k TIMESTAMP, v INTEGER",
         {"'infinity', 1", "'-infinity', 2"}, {"'-infinity', 3"},
         {QStringLiteral("Field : v is different in k = -infinity "), QStringLiteral("Row : k = infinity  is not in System 2"),
          QStringLiteral("Field : v is different in k = -infinity ")}, "k<->k"},
        {"SQLite date-times that are no dates", TDriver::Sqlite, "k INTEGER, v DATETIME",
         {"1, ''", "2, 'garbage'", "3, '2020-02-30'", "4, 20200101", "5, 1700000000", "6, '25:00:00'", "7, 'garbage'",
          "8, '2020-02-30'"},
         {"1, ''", "2, 'garbage'", "3, '2020-02-30'", "4, 20200101", "5, 1700000000", "6, '25:00:00'", "7, 'rubbish'",
          "8, '2020-02-28'"},
         {QStringLiteral("Field : v is different in k = 7 "), QStringLiteral("Field : v is different in k = 8 "),
          QStringLiteral("Field : v is different in k = 7 "), QStringLiteral("Field : v is different in k = 8 ")}, "k<->k"},
        {"SQLite text in an integer column", TDriver::Sqlite, "k INTEGER, v INTEGER",
         {"1, 'abc'", "2, 'abc'", "3, 'abc'"}, {"1, 'abc'", "2, 'abd'", "3, 3"},
         {QStringLiteral("Field : v is different in k = 2 "), QStringLiteral("Field : v is different in k = 3 "),
          QStringLiteral("Field : v is different in k = 2 "), QStringLiteral("Field : v is different in k = 3 ")}, "k<->k"},
        {"SQLite date key that is no date", TDriver::Sqlite, "k DATE, v INTEGER",
         {"'garbage', 1", "'2020-02-30', 2", "20200101, 3"}, {"'garbage', 1", "20200101, 4"},
         {QStringLiteral("Field : v is different in k = 20200101 "), QStringLiteral("Row : k = 2020-02-30  is not in System 2"),
          QStringLiteral("Field : v is different in k = 20200101 ")}, "k<->k"},
        {"MariaDB zero dates and long times", TDriver::MariaDb, "k INTEGER, v DATETIME, w TIME, d DATE",
         {"1, '0000-00-00 00:00:00', '838:59:59', '0000-00-00'", "2, '0000-00-00 00:00:00', '-838:59:59', NULL",
          "3, '0000-00-00 00:00:00', '838:59:59', NULL"},
         {"1, '0000-00-00 00:00:00', '838:59:59', '0000-00-00'", "2, '0000-00-00 00:00:00', '-838:59:59', NULL",
          "3, '2024-01-01 00:00:00', '838:59:59', NULL"},
         {QStringLiteral("Field : v is different in k = 3 "), QStringLiteral("Field : v is different in k = 3 ")}, "k<->k"},
        {"MariaDB dates of year 0", TDriver::MariaDb, "k INTEGER, d DATE, t DATETIME",
         {"1, '0000-01-01', '0000-01-01 10:00:00'", "2, '0000-12-31', NULL", "3, '0000-01-01', NULL"},
         {"1, '0000-01-01', '0000-01-01 10:00:00'", "2, '0000-12-31', NULL", "3, '0001-01-01', NULL"},
         {QStringLiteral("Field : d is different in k = 3 "), QStringLiteral("Field : d is different in k = 3 ")}, "k<->k"},
        {"MariaDB year 0 date key", TDriver::MariaDb, "k DATE, v INTEGER",
         {"'0000-01-01', 1", "'0001-01-01', 2"}, {"'0000-01-01', 3", "'0001-01-01', 2"},
         {QStringLiteral("Field : v is different in k = 0000-01-01 "),
          QStringLiteral("Field : v is different in k = 0000-01-01 ")}, "k<->k"},
        {"MariaDB zero date key", TDriver::MariaDb, "k DATETIME, v INTEGER",
         {"'0000-00-00 00:00:00', 1"}, {"'0000-00-00 00:00:00', 2"},
         {QStringLiteral("Field : v is different in k = 0000-00-00 00:00:00 "),
          QStringLiteral("Field : v is different in k = 0000-00-00 00:00:00 ")}, "k<->k"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Asked case by case because the engines change within the table. The first case whose
        // server is missing ends the whole test, and the cases after it do not run.
        REQUIRE_DRIVER(c.Engine);
        TRowRun run;
        // The count runs over all engines, so no two cases of the test share an alias.
        const QString one = QStringLiteral("Only1_%1").arg(++number);
        const QString two = QStringLiteral("Only2_%1").arg(number);
        // Both Systems get the same columns here, so a difference can come only from the rows.
        run.Add(c.Engine, one, TableOf(QString::fromLatin1(c.Columns), c.Rows1));
        run.Add(c.Engine, two, TableOf(QString::fromLatin1(c.Columns), c.Rows2));
        EXPECT_EQ(run.Run(one, two, QString::fromLatin1(c.Pair)), c.Lines);
    }
}

// The same data on two engines gives the lines one engine gives: System 1
// on the first engine of each pair, System 2 on PostgreSQL, and the same
// facts with the two Systems the other way round.
TEST(ExactRowsAcrossEngines, SameDataSameLines)
{
    // System 1 takes the columns of the engine under test and System 2 the PostgreSQL ones, so a
    // single case usually sets two different column types against each other.
    struct Case { const char* Name; TPerDriver Columns; QStringList Rows1, Rows2, Lines; };
    const QString differs = QStringLiteral("Field : v is different in k = 1 ");
    // Row 1 of the date-times at different digits: the first engine keeps .1236, PostgreSQL's
    // TIMESTAMP(3) has stored .124, and .1236 rounded to three digits is .124, so they agree. Row
    // 2 holds .5 against .6, which no rounding joins. In the char case the key shows as c and not
    // padded to three characters. The lines hold for every first engine, so a case may use only
    // values that its column types keep equally well.
    const Case cases[] = {
        {"identical rows", {"k BIGINT, v VARCHAR(10), n NUMERIC(12,3)", "k BIGINT, v VARCHAR(10), n NUMERIC(12,3)",
                            "k BIGINT, v VARCHAR(10), n NUMERIC(12,3)"},
         {"4294967297, 'x', 1.5", "2, NULL, NULL"}, {"4294967297, 'x', 1.5", "2, NULL, NULL"}, {NoDifferences}},
        {"text key", {"k VARCHAR(10), v INTEGER", "k VARCHAR(10), v INTEGER", "k VARCHAR(10), v INTEGER"},
         {"'a', 1", "'b', 2"}, {"'a', 1", "'c', 2"},
         {QStringLiteral("Row : k = b  is not in System 2"), QStringLiteral("Row : k = c  is not in System 1")}},
        {"numeric key", {"k NUMERIC(12,3), v INTEGER", "k NUMERIC(12,3), v INTEGER", "k NUMERIC(12,3), v INTEGER"},
         {"1, 1", "2.5, 2"}, {"1, 1", "2.5, 3"},
         {QStringLiteral("Field : v is different in k = 2.5 "), QStringLiteral("Field : v is different in k = 2.5 ")}},
        {"timestamp key", {"k DATETIME, v INTEGER", "k TIMESTAMP(6), v INTEGER", "k DATETIME(6), v INTEGER"},
         {"'2024-01-01 10:00:00', 1"}, {"'2024-01-01 10:00:00', 1"}, {NoDifferences}},
        {"differing value", {"k INTEGER, v INTEGER", "k INTEGER, v BIGINT", "k INTEGER, v BIGINT"},
         {"1, 4294967297"}, {"1, 1"}, {differs, differs}},
        // PostgreSQL reads a char(3) 'ab' back as 'ab ': a key and a value
        // of fixed length compare and show without their padding.
        {"char key and value against text",
         {"k VARCHAR(3), v VARCHAR(3), w INTEGER", "k CHAR(3), v CHAR(3), w INTEGER", "k VARCHAR(3), v VARCHAR(3), w INTEGER"},
         {"'ab', 'x', 1", "'c', 'y', 2", "'d', 'z', 3"}, {"'ab', 'x', 1", "'c', 'y', 5", "'e', 'z', 3"},
         {QStringLiteral("Field : w is different in k = c "), QStringLiteral("Row : k = d  is not in System 2"),
          QStringLiteral("Field : w is different in k = c "), QStringLiteral("Row : k = e  is not in System 1")}},
        {"char key on both sides",
         {"k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER"},
         {"'ab', 1", "'b', 2"}, {"'ab', 1", "'b', 3"},
         {QStringLiteral("Field : v is different in k = b "), QStringLiteral("Field : v is different in k = b ")}},
        // A varchar key ending in blanks finds the char row without them,
        // and the char key the varchar row, on engines that count blanks.
        {"varchar key ending in blanks against a char key",
         {"k VARCHAR(4), v INTEGER", "k CHAR(4), v INTEGER", "k VARCHAR(4), v INTEGER"},
         {"'ab ', 1", "'c', 2"}, {"'ab', 1", "'c', 3"},
         {QStringLiteral("Field : v is different in k = c "), QStringLiteral("Field : v is different in k = c ")}},
        // Each column holds the value its type can: PostgreSQL's
        // timestamp(3) rounds .1236 to .124, and so does the comparison,
        // of keys and of values.
        {"date-time key at fewer digits of a second",
         {"k DATETIME, v INTEGER", "k TIMESTAMP(3), v INTEGER", "k DATETIME(6), v INTEGER"},
         {"'2024-01-01 10:00:00.1236', 1", "'2024-01-01 10:00:00.5', 2"},
         {"'2024-01-01 10:00:00.1236', 1", "'2024-01-01 10:00:00.5', 2"}, {NoDifferences}},
        // MariaDB's DATETIME(3) cuts .1236 to .123, which PostgreSQL's
        // finer column is cut to as well.
        {"date-time key cut by the coarser column",
         {"k DATETIME, v INTEGER", "k TIMESTAMP(6), v INTEGER", "k DATETIME(3), v INTEGER"},
         {"'2024-01-01 10:00:00.1236', 1", "'2024-01-01 10:00:00.9999', 2"},
         {"'2024-01-01 10:00:00.1236', 1", "'2024-01-01 10:00:00.9999', 2"}, {NoDifferences}},
        {"double key against a single float key",
         {"k DOUBLE, v INTEGER", "k REAL, v INTEGER", "k DOUBLE, v INTEGER"},
         {"0.1, 1", "123456.7, 2", "2.5, 3"}, {"0.1, 1", "123456.7, 2", "2.5, 4"},
         {QStringLiteral("Field : v is different in k = 2.5 "), QStringLiteral("Field : v is different in k = 2.5 ")}},
        {"date-times at different digits of a second",
         {"k INTEGER, v DATETIME", "k INTEGER, v TIMESTAMP(3)", "k INTEGER, v DATETIME(6)"},
         {"1, '2024-01-01 10:00:00.1236'", "2, '2024-01-01 10:00:00.5'"},
         {"1, '2024-01-01 10:00:00.1236'", "2, '2024-01-01 10:00:00.6'"},
         {QStringLiteral("Field : v is different in k = 2 "), QStringLiteral("Field : v is different in k = 2 ")}},
        // A double copied into a single float column holds its nearest
        // single: the same value; one single apart is another.
        {"single float against a double",
         {"k INTEGER, v REAL", "k INTEGER, v REAL", "k INTEGER, v FLOAT"},
         {"1, 0.1", "2, 123456.7", "3, 1.0000001"}, {"1, 0.1", "2, 123456.7", "3, 1.0000002"},
         {QStringLiteral("Field : v is different in k = 3 "), QStringLiteral("Field : v is different in k = 3 ")}},
    };
    // The same facts walked the other way round: a row missing from one
    // System, a field differing under a key.
    const auto reversed = [](const QStringList& lines) {
        // Turns the expected lines of one direction into those of the other: \"Row : k = b  is not
        // in System 2\" becomes the same line ending in System 1. A line about a differing field
        // names no System and stays as it is.
        QStringList facts;
        for (QString line : lines) {
            // Only the last character is exchanged, and each line is tested once, so a line
            // already turned to 2 is not turned back.
            if (line.endsWith(QStringLiteral("System 1")))
                line.replace(line.size() - 1, 1, QLatin1Char('2'));
            else if (line.endsWith(QStringLiteral("System 2")))
                line.replace(line.size() - 1, 1, QLatin1Char('1'));
            facts << line;
        }
        // Swapping the Systems also swaps which walk comes first, so the order of the lines
        // changes and only their content can be compared. Sorting keeps doubles, so a field
        // reported twice must still be there twice.
        facts.sort();
        return facts;
    };
    // Keys with a fraction are part of the lines: 2.5 is written with a point in the C locale and
    // would be 2,5 in a German one.
    TFixedLocale locale{QLocale::c()};
    // PostgreSQL is System 2 of every pair, so without it there is nothing to run.
    REQUIRE_DRIVER(TDriver::Postgres);
    // ODBC left out as for ExactRows: its time stamps stop at the
    // millisecond.
    for (const TDriver first : DriversExcept({TDriver::Postgres, TDriver::Odbc})) {
        // A missing server ends the test here, and the engines after it are not tried.
        REQUIRE_DRIVER(first);
        // Starts again for each engine. The aliases then repeat, but each TRowRun has a
        // configuration of its own.
        int number = 0;
        for (const Case& c : cases) {
            ASSERT_NE(c.Columns.For(first), nullptr) << c.Name << ": no column types for " << DriverText(first);
            SCOPED_TRACE(DriverText(first).toStdString() + " against PostgreSQL: " + c.Name);
            TRowRun run;
            const QString one = QStringLiteral("Across1_%1").arg(++number);
            const QString two = QStringLiteral("Across2_%1").arg(number);
            run.Add(first, one, TableOf(QString::fromLatin1(c.Columns.For(first)), c.Rows1));
            run.Add(TDriver::Postgres, two, TableOf(QString::fromLatin1(c.Columns.For(TDriver::Postgres)), c.Rows2));
            // This direction is compared with the order of the lines included, so the two engines
            // have to walk the keys in the same order, whatever collation each sorts by.
            EXPECT_EQ(run.Run(one, two), c.Lines);
            // The same two databases with the Systems swapped: the object is used again, so
            // nothing is created anew and a difference can come only from the direction.
            QStringList back = run.Run(two, one);
            // Sorted like the list that reversed gives back; without it the two could hold the
            // same lines and still differ.
            back.sort();
            EXPECT_EQ(back, reversed(c.Lines)) << "PostgreSQL against " << DriverText(first).toStdString();
        }
    }
}

// Text of a binary collation is text, as the field comparison reads it.
TEST(ExactRowsOnOneEngine, MariadbBinaryCollationIsText)
{
    REQUIRE_MARIADB();
    // Declared before the query and the table, so it is destroyed after them and the alias stays
    // known as long as they use it.
    TTempConfig config;
    AddMysql(config, QStringLiteral("Db"),
             {QStringLiteral("CREATE TABLE t (code VARCHAR(10) COLLATE utf8mb4_bin, fixed CHAR(4) COLLATE utf8mb4_bin,"
                             " raw VARBINARY(8))"),
              QStringLiteral("INSERT INTO t VALUES ('ab', 'cd', X'01')")});
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Db"));
    query.SetSQLText(QStringLiteral("Select * from t"));
    query.Open();
    // Size is in characters for text: VARCHAR(10) has to give 10, although ten characters of
    // utf8mb4 can take 40 bytes. For the binary column it is bytes.
    struct Case { int Index; TFieldType Type; int Size; };
    // The first two differ from the third in kind, not in collation alone: a utf8mb4_bin column is
    // text compared by code, and only VARBINARY holds bytes. Were the first two taken for bytes,
    // their keys would show in hexadecimal.
    for (const Case c : {Case{0, ftString, 10}, Case{1, ftFixedChar, 4}, Case{2, ftVarBytes, 8}}) {
        EXPECT_EQ(query.Fields(c.Index)->DataType(), c.Type) << c.Index;
        EXPECT_EQ(query.Fields(c.Index)->Size(), c.Size) << c.Index;
    }
    EXPECT_EQ(query.Fields(0)->AsString(), QStringLiteral("ab"));
    // The same types are asked of the table's definitions, without opening it, since types known
    // before any row is read must agree with those of a query's result.
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("t"));
    QStringList names;
    table.GetFieldNames(names);
    EXPECT_EQ(table.FieldDefs()[0].DataType, ftString);
    EXPECT_EQ(table.FieldDefs()[1].DataType, ftFixedChar);
}

} // namespace
