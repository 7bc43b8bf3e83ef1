// The value rules, one unit because each rule must agree with the others:
// the common forms a value is read in decide equality, key text and
// binding alike.
#include "values/ValueRules.h"

#include "base/Exception.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The one exit for a value that has no form of the kind asked for. Being noreturn, it lets ToFloat
// end without a return value after its switch.
[[noreturn]] void InvalidConversion()
{
    throw Exception(QStringLiteral("Invalid variant type conversion"));
}

// A number typed by a user of this locale; group separators are allowed,
// blanks around it too, anything else is no number.
double ParseNumber(const QByteArray& text)
{
    bool ok = false;
    // The default locale decides what the marks mean: "1.234,5" is 1234.5 to a German user. Empty
    // text is no number either, so it ends in the exception.
    const double value = QLocale().toDouble(QString::fromUtf8(text).trimmed(), &ok);
    if (!ok)
        InvalidConversion();
    return value;
}

// The normal digits of an exact decimal; one that is no number (a
// numeric NaN) has none.
bool DecimalDigits(const TVariant& value, QByteArray& normal)
{
    return NormalDecimal(value.DecimalValue(), normal);
}

// Floats become currency to the nearest ten-thousandth; one beyond the range
// of currency has no currency form.
TCurrency FloatToCurrency(double value)
{
    // The largest qint64 becomes 2^63 as a double, one more than the units can hold, which is why
    // the limit itself is refused below.
    constexpr double limit = double(std::numeric_limits<qint64>::max()) / 10000.0;
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        InvalidConversion();
    return TCurrency::FromDouble(value);
}

// Integers, currency and Booleans stay exact here; decimals, floats, date-times and texts pass
// through ToFloat, and a null ends in its exception. Currency counts ten-thousandths, so true,
// which is -1 as a number, is -10000 units.
TCurrency ToCurrency(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkInteger: {
        // Integer division leaves 922337203685477, the largest whole amount that can be multiplied
        // by 10000 without overflowing.
        constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10000;
        if (value.IntegerValue() > limit || value.IntegerValue() < -limit)
            InvalidConversion();
        return TCurrency{value.IntegerValue() * 10000};
    }
    case TVariant::vkCurrency: return value.CurrencyValue();
    case TVariant::vkBoolean: return TCurrency{value.BooleanValue() ? -10000 : 0};
    default: return FloatToCurrency(ToFloat(value));
    }
}

// A whole number typed by a user of this locale, in full; false for any
// other text.
bool ParseInteger(const QByteArray& text, qint64& number)
{
    bool ok = false;
    // Kept apart from ParseNumber because a double has 53 bits of precision: 9007199254740993
    // would come out as 9007199254740992. A text such as "2.5" gives false, and callers then try
    // it as a float.
    number = QLocale().toLongLong(QString::fromUtf8(text).trimmed(), &ok);
    return ok;
}

// The words true and false are taken in any letter case, and other text must be a number, so "2"
// is true and "abc" raises the conversion exception. A null raises it too, through ToFloat.
bool ToBoolean(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkBoolean: return value.BooleanValue();
    case TVariant::vkText: case TVariant::vkBytes: {
        const QString text = QString::fromUtf8(value.TextValue()).trimmed();
        if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
        return ParseNumber(value.TextValue()) != 0;
    }
    // Decided on the digits, as a very small decimal could become zero as a double. The comparison
    // counts on the normal form writing zero as plain "0".
    case TVariant::vkDecimal: return ToDecimal(value) != "0";
    case TVariant::vkInteger: return value.IntegerValue() != 0;
    default: return ToFloat(value) != 0;
    }
}

// Exactly equal; NaN is the same as NaN, as the database holds the same
// value.
bool SameFloat(double value1, double value2)
{
    return value1 == value2 || (std::isnan(value1) && std::isnan(value2));
}

// An integer against a float, in full 64 bits: equal only when the float
// is that whole number.
bool SameIntegerAndFloat(qint64 integer, double value)
{
    // The range is tested before the cast, which is undefined outside it; 2^63 itself is excluded
    // since the largest qint64 is one less. Casting the float to an integer, and not the other way
    // round, keeps 9007199254740993 apart from 9007199254740992.0.
    if (!std::isfinite(value) || value != std::trunc(value) || value < -9223372036854775808.0
        || value >= 9223372036854775808.0)
        return false;
    return qint64(value) == integer;
}

// Currency as a whole number, a half going to the even neighbour.
qint64 RoundCurrency(TCurrency amount)
{
    // Division truncates towards zero, so the rest carries the amount's sign and each direction
    // needs its own test. 25000 units (2.5) stay at 2, 35000 (3.5) go to 4, and -35000 go to -4.
    qint64 whole = amount.Units / 10000;
    const qint64 rest = amount.Units % 10000;
    if (rest > 5000 || (rest == 5000 && (whole & 1)))
        ++whole;
    else if (rest < -5000 || (rest == -5000 && (whole & 1)))
        --whole;
    return whole;
}

// An exact decimal (normal form) as a whole number the same way, digit by
// digit: money read in full goes beyond the range of currency.
QString RoundDecimal(const QByteArray& normal)
{
    // The sign is set aside so that rounding works on the magnitude alone, as RoundCurrency does
    // with its two mirrored tests.
    const bool negative = normal.startsWith('-');
    const QByteArray magnitude = negative ? normal.mid(1) : normal;
    const qsizetype point = magnitude.indexOf('.');
    QByteArray whole = point < 0 ? magnitude : magnitude.left(point);
    const QByteArray fraction = point < 0 ? QByteArray() : magnitude.mid(point + 1);
    // An exact half is the single digit 5, which holds only because the normal form has no
    // trailing zeros. "2.5" therefore stays at 2, while "2.51" is past the half and gives 3.
    const bool half = fraction == "5";
    // Reads the last digit before the point, so the normal form must have one there, as in "0.5".
    const bool odd = (whole.back() - '0') % 2 == 1;
    if (!fraction.isEmpty() && (fraction[0] > '5' || (fraction[0] == '5' && (!half || odd)))) {
        qsizetype i = whole.size() - 1;
        // The carry turns trailing nines into zeros and raises the digit before them. With "99.5"
        // the carry runs off the front, so a 1 is put before "00" to give "100".
        while (i >= 0 && whole[i] == '9')
            whole[i--] = '0';
        if (i < 0)
            whole.prepend('1');
        else
            ++whole[i];
    }
    // The sign returns only for a result other than zero: "-0.4" gives "0", not "-0".
    return QString::fromLatin1(negative && whole != "0" ? '-' + whole : whole);
}

// A value that is no date-time is taken as a count of days, so a text passes only if it is a
// number; a written date raises the conversion exception.
TTimeStamp ToTimeStamp(const TVariant& value)
{
    if (value.Kind() == TVariant::vkDateTime)
        return value.TimeStampValue();
    return TTimeStamp::FromDays(ToFloat(value));
}

QString DateText(const TTimeStamp& value)
{
    return QLocale().toString(value.Date(), ShortDateFormat());
}

// The offset's text is what IsoTime(true) has beyond the length of IsoTime(false), so the longer
// form must begin with the shorter one.
QString TimeText(const TTimeStamp& value)
{
    // The end of the day ("24:00:00", which PostgreSQL and MariaDB times
    // hold) is no time of day a locale can write: written as 23:59:59 it
    // would name another key.
    if (value.Microsecond >= TTimeStamp::MicrosecondsPerDay)
        return value.IsoTime(true);
    QString text = QLocale().toString(value.Time(), LongTimeFormat());
    // A time with its zone: 12:00+02 and 12:00+00 are two keys.
    if (value.HasOffset)
        text += value.IsoTime(true).mid(value.IsoTime(false).size());
    return text;
}

QString DateTimeText(const TTimeStamp& value)
{
    const QLocale locale;
    QString text = locale.toString(value.Date(), ShortDateFormat());
    // A value at exactly midnight is written as its date alone; any other microsecond count adds
    // the time.
    if (value.Microsecond != 0)
        text += QLatin1Char(' ') + locale.toString(value.Time(), LongTimeFormat());
    return text;
}

// Exact digits with the user's decimal separator.
QString DecimalText(const QByteArray& normal)
{
    QString text = QString::fromLatin1(normal);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

// Both kinds keep their content in TextValue, so callers can treat them alike.
bool IsTextual(const TVariant& value)
{
    return value.Kind() == TVariant::vkText || value.Kind() == TVariant::vkBytes;
}

// The meeting point of the kinds for comparisons and conversions that need no exact digits. True
// is -1, as in the other conversions here, and a null leaves the switch and raises the exception.
double ToFloat(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkInteger: return double(value.IntegerValue());
    case TVariant::vkFloat: return value.FloatValue();
    case TVariant::vkCurrency: return value.CurrencyValue().ToDouble();
    case TVariant::vkDecimal: {
        const QByteArray& digits = value.DecimalValue();
        // Tested on the digits as held, before any normalizing, since a NaN has no normal form.
        // This lets SameFieldValue find two decimal NaNs equal through SameFloat.
        if (digits.compare("NaN", Qt::CaseInsensitive) == 0)
            return std::numeric_limits<double>::quiet_NaN();
        bool ok = false;
        // QByteArray reads numbers with a point whatever the user's locale, which suits digits
        // from the database; user text goes through ParseNumber instead.
        const double number = digits.toDouble(&ok);
        if (!ok)
            InvalidConversion();
        return number;
    }
    case TVariant::vkDateTime: return value.DateTimeValue();
    case TVariant::vkText: case TVariant::vkBytes: return ParseNumber(value.TextValue());
    case TVariant::vkBoolean: return value.BooleanValue() ? -1.0 : 0.0;
    case TVariant::vkNull: break;
    }
    InvalidConversion();
}

// Whole-number text is tried in 64 bits first, and only what fails goes through a double. The text
// "2.5" thus rounds to 2 and "3.5" to 4 in the default rounding mode.
qint64 ToInteger(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkInteger: return value.IntegerValue();
    case TVariant::vkBoolean: return value.BooleanValue() ? -1 : 0;
    default: {
        qint64 number = 0;
        if (IsTextual(value) && ParseInteger(value.TextValue(), number))
            return number;
        // Whole numbers are reached by rounding, halves to the even one.
        const double rounded = std::nearbyint(ToFloat(value));
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused along with values too large to cast.
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            InvalidConversion();
        return qint64(rounded);
    }
    }
}

// The result is in normal form, so two equal numbers give the same bytes and SameFieldValue can
// compare them directly.
QByteArray ToDecimal(const TVariant& value)
{
    QByteArray normal;
    switch (value.Kind()) {
    case TVariant::vkDecimal:
        if (!DecimalDigits(value, normal))
            InvalidConversion();
        return normal;
    case TVariant::vkInteger: return QByteArray::number(value.IntegerValue());
    case TVariant::vkBoolean: return value.BooleanValue() ? QByteArrayLiteral("-1") : QByteArrayLiteral("0");
    case TVariant::vkCurrency: {
        const qint64 units = value.CurrencyValue().Units;
        // Each part loses its sign after the division, which also avoids taking the absolute value
        // of the smallest qint64. The fraction needs its leading zeros: 10050 units are "1.0050",
        // not "1.50".
        QByteArray digits = QByteArray::number(qAbs(units / 10000)) + '.'
                            + QByteArray::number(qAbs(units % 10000)).rightJustified(4, '0');
        // The sign is added from the units because the whole part may be zero: -5000 units divide
        // to 0 but mean -0.5.
        if (units < 0)
            digits.prepend('-');
        NormalDecimal(digits, normal);
        return normal;
    }
    case TVariant::vkText: case TVariant::vkBytes: {
        // A text in the user's form: group separators dropped, the
        // locale's separator made a point.
        const QLocale locale;
        QString text = QString::fromUtf8(value.TextValue()).trimmed();
        // Group separators must go first. German "1.234,5" becomes "1234,5" and then "1234.5";
        // with the steps swapped, the new point would be removed with the old one and leave
        // "12345".
        text.remove(locale.groupSeparator());
        text.replace(locale.decimalPoint(), QStringLiteral("."));
        if (!NormalDecimal(text.toLatin1(), normal))
            InvalidConversion();
        return normal;
    }
    default: return DecimalOfDouble(ToFloat(value));
    }
}

// Mostly independent of the locale: integers and decimals in plain digits, date-times in ISO form.
// Floats and currency go through FloatText and so take the user's decimal separator. A null gives
// a null string.
QString ToText(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkText: case TVariant::vkBytes: return QString::fromUtf8(value.TextValue());
    case TVariant::vkInteger: return QString::number(value.IntegerValue());
    case TVariant::vkBoolean: return value.BooleanValue() ? QStringLiteral("-1") : QStringLiteral("0");
    case TVariant::vkDecimal: return QString::fromLatin1(value.DecimalValue());
    case TVariant::vkDateTime: return value.TimeStampValue().IsoDateTime();
    case TVariant::vkNull: return QString();
    default: return FloatText(ToFloat(value));
    }
}

QString ShortDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

// Turns the locale's long format into one without a zone, so "HH:mm:ss t" becomes "HH:mm:ss".
// TimeText adds the offset itself where a value has one.
QString LongTimeFormat()
{
    // Drop each time zone field ("t" runs outside quoted text) with the
    // blanks before it.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // A doubled quote, which stands for a literal one, flips the state twice and leaves it
            // as it was.
            quoted = !quoted;
            result += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
                ++i;
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            // A format that begins with its zone has no blanks before it to drop, so those after
            // it go instead and the text does not start with a blank.
            if (result.isEmpty())
                while (i + 1 < format.size() && format[i + 1].isSpace())
                    ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString FloatText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero is caught here as well, so it gets no sign.
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded by the C library: "d.dddddddddddddde+XX".
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QByteArray printed(buffer);
    const qsizetype e = printed.indexOf('e');
    // Skips the character after the first digit, so the C library's own decimal separator never
    // reaches the result. 1234.5 prints as "1.23450000000000e+03", giving the digits 12345, once
    // the trailing zeros are gone, and exponent 3.
    QByteArray digits = printed.left(1) + printed.mid(2, e - 2);
    const int exponent = printed.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    const QString separator = QLocale().decimalPoint();
    QString text = value < 0 ? QStringLiteral("-") : QString();
    // Digits before the point: exponent + 1.
    const int before = exponent + 1;
    // Plain notation serves up to 15 digits before the point and down to exponent -5. 0.00001234
    // has exponent -5, so before is -4 and four zeros follow the separator; 1e14 is filled up with
    // zeros, while 1e15 becomes "1E15".
    if (before <= 15 && exponent >= -5) {
        if (before <= 0) {
            text += QLatin1Char('0') + separator + QString(-before, QLatin1Char('0')) + QString::fromLatin1(digits);
        } else if (digits.size() <= before) {
            text += QString::fromLatin1(digits) + QString(before - digits.size(), QLatin1Char('0'));
        } else {
            text += QString::fromLatin1(digits.left(before)) + separator + QString::fromLatin1(digits.mid(before));
        }
        return text;
    }
    text += QLatin1Char(digits[0]);
    if (digits.size() > 1)
        text += separator + QString::fromLatin1(digits.mid(1));
    text += QLatin1Char('E') + QString::number(exponent);
    return text;
}

// Groups the field types by how a key value is bound; a type not listed falls to ServerText.
TKeyBinding KeyBindingOf(TFieldType dataType)
{
    switch (dataType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return TKeyBinding::Integer;
    case ftString: case ftWideString: case ftFixedChar: case ftMemo: case ftFmtMemo: return TKeyBinding::Text;
    case ftBCD: return TKeyBinding::Decimal;
    case ftFloat: return TKeyBinding::Float;
    case ftCurrency: return TKeyBinding::Currency;
    case ftBoolean: return TKeyBinding::Boolean;
    case ftDate: return TKeyBinding::Date;
    case ftTime: return TKeyBinding::Time;
    case ftDateTime: return TKeyBinding::DateTime;
    case ftBytes: case ftVarBytes: case ftBlob: return TKeyBinding::Bytes;
    default: return TKeyBinding::ServerText;
    }
}

// The column's type, not the value's kind, chooses the form. Nulls and engine texts leave first,
// because a date column holding 'infinity' would fail in the conversions below.
QString ValueText(TFieldType dataType, const TVariant& value)
{
    if (value.IsNull())
        return QString();
    if (value.IsEngineText())
        return QString::fromUtf8(value.TextValue());
    switch (dataType) {
    case ftFixedChar:
        // The padding is the column's, not the value's: 'ab' in char(4).
        if (IsTextual(value))
            return QString::fromUtf8(Unpadded(value.TextValue()));
        return ToText(value);
    case ftString: case ftWideString: case ftMemo: case ftFmtMemo:
        return ToText(value);
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return QString::number(ToInteger(value));
    case ftBoolean:
        return ToBoolean(value) ? QStringLiteral("-1") : QStringLiteral("0");
    case ftFloat:
        return FloatText(ToFloat(value));
    case ftCurrency:
        // Currency columns print as whole numbers, halves to the even one. A decimal takes the
        // digit-wise path because ToCurrency would refuse an amount beyond its range.
        if (value.Kind() == TVariant::vkDecimal)
            return RoundDecimal(ToDecimal(value));
        return QString::number(RoundCurrency(ToCurrency(value)));
    case ftBCD: {
        // A numeric NaN has no digits: it prints as the engine spells it,
        // which the key text and the scripts' literals both need.
        QByteArray normal;
        if (value.Kind() == TVariant::vkDecimal && !DecimalDigits(value, normal))
            return QString::fromLatin1(value.DecimalValue());
        return DecimalText(ToDecimal(value));
    }
    case ftDate:
        return DateText(ToTimeStamp(value));
    case ftTime:
        return TimeText(ToTimeStamp(value));
    case ftDateTime:
        return DateTimeText(ToTimeStamp(value));
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary:
        // The bytes are written in lower-case hexadecimal, two digits each: the bytes 1 and 171
        // give "0x01ab".
        if (IsTextual(value))
            return QStringLiteral("0x") + QString::fromLatin1(value.TextValue().toHex());
        return ToText(value);
    default:
        return ToText(value);
    }
}

// The order of the tests matters: each one settles the most demanding pairs left, and later ones
// rely on those being gone. Two nulls are the same, a null and a value are not. Pairs that need a
// conversion can raise its exception, as an integer against the text "abc" does.
bool SameFieldValue(const TVariant& value1, const TVariant& value2)
{
    if (value1.IsNull() || value2.IsNull())
        return value1.IsNull() && value2.IsNull();
    using K = TVariant::TKind;
    const auto either = [&](K kind) { return value1.Kind() == kind || value2.Kind() == kind; };
    const auto both = [&](K kind1, K kind2) {
        return (value1.Kind() == kind1 && value2.Kind() == kind2) || (value1.Kind() == kind2 && value2.Kind() == kind1);
    };
    // Gives the value opposite the one of this kind; when both are of the kind it gives value2, so
    // two decimals still find a decimal here.
    const auto other = [&](K kind) -> const TVariant& { return value1.Kind() == kind ? value2 : value1; };
    const auto isTextual = [](K kind) { return kind == K::vkText || kind == K::vkBytes; };
    // A value kept as the engine's text is the same as that text alone.
    if (value1.IsEngineText() || value2.IsEngineText())
        return isTextual(value1.Kind()) && isTextual(value2.Kind()) && value1.TextValue() == value2.TextValue();

    if (both(K::vkDateTime, K::vkDateTime))
        return value1.TimeStampValue().UtcMicroseconds() == value2.TimeStampValue().UtcMicroseconds();
    // Against any other kind a date-time counts as its number of days, the same reading
    // ToTimeStamp uses in the other direction.
    if (either(K::vkDateTime))
        return SameFloat(ToFloat(value1), ToFloat(value2));
    if (either(K::vkDecimal)) {
        const K kind = other(K::vkDecimal).Kind();
        // These kinds have exact digits, so they are compared by them: the decimal 1.50 and 15000
        // currency units both become "1.5". A decimal against a float or a text goes on to the
        // float comparison below.
        if (kind == K::vkDecimal || kind == K::vkInteger || kind == K::vkCurrency || kind == K::vkBoolean) {
            QByteArray normal1, normal2;
            // A numeric NaN has no digits: it equals only itself.
            if (value1.Kind() == K::vkDecimal && value2.Kind() == K::vkDecimal
                && (!DecimalDigits(value1, normal1) || !DecimalDigits(value2, normal2)))
                return SameFloat(ToFloat(value1), ToFloat(value2));
            return ToDecimal(value1) == ToDecimal(value2);
        }
    }
    // The other value is brought to ten-thousandths first, so the float 0.10001 is the same as the
    // currency 0.1.
    if (either(K::vkCurrency))
        return ToCurrency(value1) == ToCurrency(value2);
    // The crossed names are intended: the value opposite the float is the integer, and the one
    // opposite the integer is the float.
    if (both(K::vkInteger, K::vkFloat))
        return SameIntegerAndFloat(other(K::vkFloat).IntegerValue(), other(K::vkInteger).FloatValue());
    if (value1.Kind() == K::vkInteger && isTextual(value2.Kind())) {
        qint64 number = 0;
        // A text that is no whole number falls through to the float test, where "5.0" still equals
        // 5.
        if (ParseInteger(value2.TextValue(), number))
            return number == value1.IntegerValue();
    }
    if (value2.Kind() == K::vkInteger && isTextual(value1.Kind())) {
        qint64 number = 0;
        if (ParseInteger(value1.TextValue(), number))
            return number == value2.IntegerValue();
    }
    if (either(K::vkFloat) || either(K::vkDecimal)
        || (either(K::vkInteger) && (isTextual(value1.Kind()) || isTextual(value2.Kind()))))
        return SameFloat(ToFloat(value1), ToFloat(value2));
    // As true is -1, it equals the integer -1 and not 1.
    if (both(K::vkInteger, K::vkInteger) || both(K::vkInteger, K::vkBoolean))
        return ToInteger(value1) == ToInteger(value2);
    if (isTextual(value1.Kind()) && isTextual(value2.Kind()))
        return value1.TextValue() == value2.TextValue();
    // What remains is a Boolean against a Boolean or against text, where "true" and any non-zero
    // number count as true.
    return ToBoolean(value1) == ToBoolean(value2);
}

// Removes blanks at the end only, no tabs or other white space; a text of nothing but blanks
// becomes empty.
QByteArray Unpadded(const QByteArray& text)
{
    qsizetype size = text.size();
    while (size > 0 && text[size - 1] == ' ')
        --size;
    return size == text.size() ? text : text.left(size);
}

TColumnRule ColumnRuleOf(const TFieldDef& def1, const TFieldDef& def2)
{
    TColumnRule rule;
    // One fixed-width column is enough, since its padding would otherwise make 'ab' in char(4)
    // differ from 'ab' in a varchar.
    rule.Unpadded = def1.DataType == ftFixedChar || def2.DataType == ftFixedChar;
    rule.Single = (def1.DataType == ftFloat && def1.Single) || (def2.DataType == ftFloat && def2.Single);
    const auto timed = [](TFieldType type) { return type == ftDateTime || type == ftTime; };
    if (timed(def1.DataType) && timed(def2.DataType)) {
        // A column that does not tell keeps the microsecond, as far as any
        // value read goes.
        const int fraction1 = def1.Fraction < 0 ? 6 : def1.Fraction;
        const int fraction2 = def2.Fraction < 0 ? 6 : def2.Fraction;
        // Equal precisions leave the rule's fraction as it was. For 0 against 6 digits it becomes
        // 0, and the coarser column says whether to round or cut, since the finer value must be
        // shortened the way that column does it.
        if (fraction1 != fraction2) {
            const TFieldDef& coarser = fraction1 < fraction2 ? def1 : def2;
            rule.Fraction = qMin(fraction1, fraction2);
            rule.RoundsFraction = coarser.RoundsFraction;
        }
    }
    return rule;
}

TTimeStamp AtFraction(const TTimeStamp& value, int digits, bool rounds)
{
    if (digits < 0 || digits >= 6)
        return value;
    // The scale is the number of microseconds in the last digit kept: 3 digits give 1000.
    qint64 scale = 1;
    for (int i = digits; i < 6; ++i)
        scale *= 10;
    TTimeStamp result = value;
    result.Source.clear();
    if (!rounds) {
        // Cutting stays within the day: at 3 digits 123456 becomes 123000.
        result.Microsecond -= result.Microsecond % scale;
        return result;
    }
    constexpr qint64 daysTo2000 = 36526;
    // Rounding counts from the start of 2000, with halves moving away from it. At 0 digits, half a
    // second past that point goes up to 1 second, while half a second before it goes back to a
    // full second before.
    const qint64 fromEpoch = (value.Day - daysTo2000) * TTimeStamp::MicrosecondsPerDay + value.Microsecond;
    const qint64 rounded = fromEpoch >= 0 ? (fromEpoch + scale / 2) / scale * scale
                                          : -((-fromEpoch + scale / 2) / scale * scale);
    const qint64 total = rounded + daysTo2000 * TTimeStamp::MicrosecondsPerDay;
    // Rounds the day down for negative totals too, so that the microseconds left are never
    // negative: a total of -1 is day -1 at its last microsecond. Rounding may also carry
    // 23:59:59.9996 at 3 digits into the next day.
    result.Day = total >= 0 ? total / TTimeStamp::MicrosecondsPerDay
                            : -((-total + TTimeStamp::MicrosecondsPerDay - 1) / TTimeStamp::MicrosecondsPerDay);
    result.Microsecond = total - result.Day * TTimeStamp::MicrosecondsPerDay;
    return result;
}

bool SameFieldValue(const TVariant& value1, const TVariant& value2, const TColumnRule& rule)
{
    // The column rule has nothing to shorten in a null or an engine text, so the plain comparison
    // decides.
    if (value1.IsNull() || value2.IsNull() || value1.IsEngineText() || value2.IsEngineText())
        return SameFieldValue(value1, value2);
    using K = TVariant::TKind;
    // Both sides are shortened, so the order of the two values does not matter.
    if (rule.Fraction >= 0 && value1.Kind() == K::vkDateTime && value2.Kind() == K::vkDateTime)
        return AtFraction(value1.TimeStampValue(), rule.Fraction, rule.RoundsFraction).UtcMicroseconds()
               == AtFraction(value2.TimeStampValue(), rule.Fraction, rule.RoundsFraction).UtcMicroseconds();
    if (rule.Unpadded && IsTextual(value1) && IsTextual(value2))
        return Unpadded(value1.TextValue()) == Unpadded(value2.TextValue());
    if (rule.Single && (value1.Kind() == K::vkFloat || value2.Kind() == K::vkFloat)) {
        // Texts, Booleans and date-times are left to the general comparison, even when the other
        // value is a float.
        const auto number = [](K kind) {
            return kind == K::vkFloat || kind == K::vkInteger || kind == K::vkDecimal || kind == K::vkCurrency;
        };
        if (number(value1.Kind()) && number(value2.Kind())) {
            // A single float read widens exactly, so rounding it back
            // leaves it as it is; the double goes to its nearest single.
            const float single1 = float(ToFloat(value1));
            const float single2 = float(ToFloat(value2));
            return single1 == single2 || (std::isnan(single1) && std::isnan(single2));
        }
    }
    return SameFieldValue(value1, value2);
}
