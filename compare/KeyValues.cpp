/*
 * Carries key values through a row comparison: a field's value is bound to a query parameter,
 * parameters are turned back into readable text, and two field values are tested for equality.
 * These entry points rest on a set of converters between variant kinds, most of which meet in
 * ToFloat and throw when a value has no form of the wanted kind. BindParamValue writes to the last
 * parameter while KeyText reads by position, so parameters must be added in the order of the key
 * names. Number parsing and the text of floats, dates and times follow the default QLocale.
 */
#include "compare/KeyValues.h"

#include "connections/Exception.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

[[noreturn]] void InvalidConversion()
{
    throw Exception(QStringLiteral("Invalid variant type conversion"));
}

// BindParamValue passes -1 for an empty list, the index that "count - 1" gives there.
[[noreturn]] void ListIndexOutOfBounds(int index)
{
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// A number typed by a user of this locale; group separators are allowed,
// blanks around it too, anything else is no number.
double ParseNumber(const QByteArray& text)
{
    bool ok = false;
    // The same text can mean different numbers: "1.234" is 1234 in a German locale and 1.234 in an
    // English one. Empty or blank text fails too.
    const double value = QLocale().toDouble(QString::fromUtf8(text).trimmed(), &ok);
    if (!ok)
        InvalidConversion();
    return value;
}

// A date counts as its number of days and true as -1. Null leaves the switch and throws, so
// callers that accept null must test for it first.
double ToFloat(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkInteger: return value.IntegerValue();
    case TVariant::vkFloat: return value.FloatValue();
    case TVariant::vkCurrency: return value.CurrencyValue().ToDouble();
    case TVariant::vkDateTime: return value.DateTimeValue();
    case TVariant::vkText: return ParseNumber(value.TextValue());
    case TVariant::vkBoolean: return value.BooleanValue() ? -1.0 : 0.0;
    case TVariant::vkNull: break;
    }
    InvalidConversion();
}

// Floats become currency to the nearest ten-thousandth; one beyond the range
// of currency has no currency form.
TCurrency FloatToCurrency(double value)
{
    constexpr double limit = double(std::numeric_limits<qint64>::max()) / 10000.0;
    // NaN compares false with everything, so the range test alone would let it through. The limit
    // is about 922337203685477.58, beyond which the count of ten-thousandths no longer fits 64
    // bits.
    if (!std::isfinite(value) || std::fabs(value) >= limit)
        InvalidConversion();
    return TCurrency::FromDouble(value);
}

TCurrency ToCurrency(const TVariant& value)
{
    switch (value.Kind()) {
    // Units are ten-thousandths, so 5 becomes 50000. Widening comes before the multiplication
    // because 32 bits would overflow from 214749 on.
    case TVariant::vkInteger: return TCurrency{qint64(value.IntegerValue()) * 10000};
    case TVariant::vkCurrency: return value.CurrencyValue();
    case TVariant::vkBoolean: return TCurrency{value.BooleanValue() ? -10000 : 0};
    default: return FloatToCurrency(ToFloat(value));
    }
}

qint32 ToInteger(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkInteger: return value.IntegerValue();
    case TVariant::vkBoolean: return value.BooleanValue() ? -1 : 0;
    default: {
        // Whole numbers are reached by rounding, halves to the even one.
        const double rounded = std::nearbyint(ToFloat(value));
        // Written as a negated "in range" so that NaN fails as well; converting an out-of-range
        // double to qint32 would be undefined. 2.5 arrives here as 2 and 3.5 as 4.
        if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
            InvalidConversion();
        return qint32(rounded);
    }
    }
}

bool ToBoolean(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkBoolean: return value.BooleanValue();
    case TVariant::vkText: {
        const QString text = QString::fromUtf8(value.TextValue()).trimmed();
        if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Text other than the two words must be a number: "0" is false, "-1" is true, and "yes"
        // throws.
        return ParseNumber(value.TextValue()) != 0;
    }
    default: return ToFloat(value) != 0;
    }
}

QString ToText(const TVariant& value)
{
    switch (value.Kind()) {
    case TVariant::vkText: return QString::fromUtf8(value.TextValue());
    case TVariant::vkInteger: return QString::number(value.IntegerValue());
    case TVariant::vkBoolean: return value.BooleanValue() ? QStringLiteral("-1") : QStringLiteral("0");
    case TVariant::vkNull: return QString();
    // Floats, currency and dates end here; a date therefore comes out as its day count, not as a
    // calendar date.
    default: return FloatText(ToFloat(value));
    }
}

// Currency as a whole number, a half going to the even neighbour.
qint64 RoundCurrency(TCurrency amount)
{
    // Division truncates toward zero and the remainder keeps the sign, hence the two mirrored
    // branches. 25000 units (2.5) stay 2, 35000 become 4, and -15000 become -2.
    qint64 whole = amount.Units / 10000;
    const qint64 rest = amount.Units % 10000;
    if (rest > 5000 || (rest == 5000 && (whole & 1)))
        ++whole;
    else if (rest < -5000 || (rest == -5000 && (whole & 1)))
        --whole;
    return whole;
}

// The date and the time of day of a count of days, without going through the
// local time zone (whose daylight saving gaps would move some times).
void SplitDays(double days, QDate& date, QTime& time)
{
    constexpr qint64 msecsPerDay = 86400000;
    double whole = std::trunc(days);
    // The fraction counts forward from midnight even for negative values: -1.25 is 06:00 on 29
    // December 1899, one day before the base date.
    qint64 msecs = std::llround(std::fabs(days - whole) * double(msecsPerDay));
    // Rounding to milliseconds can fill the whole day, as with 0.999999999; that carries into the
    // neighbouring day, since 86400000 is no valid time of day.
    if (msecs >= msecsPerDay) {
        msecs -= msecsPerDay;
        whole += days >= 0 ? 1 : -1;
    }
    date = QDate(1899, 12, 30).addDays(qint64(whole));
    time = QTime::fromMSecsSinceStartOfDay(int(msecs));
}

QString DateText(double days)
{
    QDate date;
    QTime time;
    SplitDays(days, date, time);
    return QLocale().toString(date, ShortDateFormat());
}

QString TimeText(double days)
{
    QDate date;
    QTime time;
    SplitDays(days, date, time);
    return QLocale().toString(time, LongTimeFormat());
}

QString DateTimeText(double days)
{
    QDate date;
    QTime time;
    SplitDays(days, date, time);
    const QLocale locale;
    QString text = locale.toString(date, ShortDateFormat());
    // The test is on rounded milliseconds, so a whole day count shows the date alone while a half
    // day adds noon.
    if (time.msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + locale.toString(time, LongTimeFormat());
    return text;
}

} // namespace

QString ShortDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString LongTimeFormat()
{
    // Drop each time zone field ("t" runs outside quoted text) with the
    // blanks before it.
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
        } else if (!quoted && c == QLatin1Char('t')) {
            while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t'))
                ++i;
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
            // A zone at the very start has no blanks before it, so those after it go instead: "t
            // HH:mm:ss" becomes "HH:mm:ss".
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
    // Also catches negative zero, which would otherwise print with a sign.
    if (value == 0)
        return QStringLiteral("0");

    // 15 significant digits, rounded by the C library: "d.dddddddddddddde+XX".
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QByteArray printed(buffer);
    const qsizetype e = printed.indexOf('e');
    // Skips the character after the first digit, the decimal point. 1234.5 prints as
    // "1.23450000000000e+03", giving digits 12345 after the zeros are dropped, and exponent 3.
    QByteArray digits = printed.left(1) + printed.mid(2, e - 2);
    const int exponent = printed.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    const QString separator = QLocale().decimalPoint();
    QString text = value < 0 ? QStringLiteral("-") : QString();
    // Digits before the point: exponent + 1.
    const int before = exponent + 1;
    // Plain notation covers exponents -5 to 14: 0.00001234 has before = -4 and gets four zeros
    // after the point, and 1200 is "12" padded with two zeros. 1e15 falls through and becomes
    // "1E15".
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

// Fills the parameter added last, so the caller must add it just before this call.
void BindParamValue(TQuery& query, TFieldType dataType, TField& field)
{
    if (query.Params().Count() == 0)
        ListIndexOutOfBounds(-1);
    TParam& param = query.Params().Last();
    // A null key finds nothing, as "= NULL" finds nothing: the parameter
    // keeps the key's type and goes as null.
    if (field.IsNull())
        return;
    switch (dataType) {
    case ftString: case ftWideString:
        param.SetAsString(field.AsString());
        break;
    case ftSmallint: case ftInteger: case ftWord: case ftBytes: case ftVarBytes: case ftAutoInc: case ftLargeint:
        param.SetAsInteger(field.AsInteger());
        break;
    case ftBoolean:
        param.SetAsBoolean(field.AsBoolean());
        break;
    case ftFloat:
        param.SetAsFloat(field.AsFloat());
        break;
    case ftCurrency:
        param.SetAsCurrency(field.AsCurrency());
        break;
    case ftDate:
        param.SetAsDate(field.AsDateTime());
        break;
    case ftTime:
        param.SetAsTime(field.AsDateTime());
        break;
    case ftDateTime:
        param.SetAsDateTime(field.AsDateTime());
        break;
    default:
        // No typed reading for this kind of key: the parameter keeps the
        // key's type and no value, so the lookup finds no row.
        break;
    }
}

QString ParamText(TQuery& query, int position)
{
    if (position < 0 || position >= query.Params().Count())
        ListIndexOutOfBounds(position);
    const TParam& param = query.Params()[position];
    const TVariant& value = param.Value();
    if (value.IsNull())
        return QString();
    switch (param.DataType()) {
    case ftString: case ftWideString:
        return ToText(value);
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint:
        return QString::number(ToInteger(value));
    case ftBoolean:
        return ToBoolean(value) ? QStringLiteral("-1") : QStringLiteral("0");
    case ftFloat:
        return FloatText(ToFloat(value));
    case ftCurrency:
        return QString::number(RoundCurrency(ToCurrency(value)));
    case ftDate:
        return DateText(ToFloat(value));
    case ftTime:
        return TimeText(ToFloat(value));
    case ftDateTime:
        return DateTimeText(ToFloat(value));
    default:
        return QString();
    }
}

// Pairs name i with parameter i, giving for example "ID = 7 CODE = AB " with a trailing blank.
// More names than parameters throws; a null value leaves its place empty.
QString KeyText(TQuery& query, const QStringList& keyNames)
{
    QString text;
    for (int i = 0; i < keyNames.size(); ++i)
        text += keyNames[i] + QStringLiteral(" = ") + ParamText(query, i) + QLatin1Char(' ');
    return text;
}

// Null equals only null. Otherwise the tests run in order of precedence and the first matching
// kind decides how both sides are converted, so reordering them changes results. A text that
// cannot be converted throws rather than counting as different.
bool SameFieldValue(const TVariant& value1, const TVariant& value2)
{
    if (value1.IsNull() || value2.IsNull())
        return value1.IsNull() && value2.IsNull();
    const auto either = [&](TVariant::TKind kind) { return value1.Kind() == kind || value2.Kind() == kind; };
    const auto both = [&](TVariant::TKind kind1, TVariant::TKind kind2) {
        return (value1.Kind() == kind1 && value2.Kind() == kind2) || (value1.Kind() == kind2 && value2.Kind() == kind1);
    };
    using K = TVariant::TKind;
    if (either(K::vkDateTime))
        return ToFloat(value1) == ToFloat(value2);
    // Both sides are rounded to ten-thousandths, so a float 0.30000000000000004 equals currency
    // 0.3.
    if (either(K::vkCurrency))
        return ToCurrency(value1) == ToCurrency(value2);
    if (either(K::vkFloat) || both(K::vkInteger, K::vkText))
        return ToFloat(value1) == ToFloat(value2);
    // True converts to -1 here, so it equals the integer -1 but not 1.
    if (both(K::vkInteger, K::vkInteger) || both(K::vkInteger, K::vkBoolean))
        return ToInteger(value1) == ToInteger(value2);
    // Compares the stored bytes, so case and trailing blanks count.
    if (both(K::vkText, K::vkText))
        return value1.TextValue() == value2.TextValue();
    // Only two booleans, or a boolean and a text, are left by now.
    return ToBoolean(value1) == ToBoolean(value2);
}
