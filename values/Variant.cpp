/*
 * Reads database text into exact dates, times and decimals and turns them back into day counts and
 * ISO text. ReadTimeStamp takes the date itself and leaves clock and offset to ReadClock; the
 * TTimeStamp it fills, a day count plus microseconds, is what the day-count, UTC and ISO methods
 * work from. SplitDecimal breaks a decimal into digits and a point position, from which
 * NormalDecimal writes the one form CompareDecimals expects. The TVariant factories store a value
 * beside its kind unconverted, except that a date-time in days becomes a TTimeStamp.
 */
#include "values/Variant.h"

#include <QLocale>
#include <QVarLengthArray>

#include <cmath>

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MillisecondsPerDay = 86400000.0;

// Reads count digits at at; false when one is no digit.
bool ReadDigits(QByteArrayView text, qsizetype at, qsizetype count, int& number)
{
    // The range is checked before reading, so at may lie at or past the end. number has no
    // overflow check; the callers here ask for at most six digits.
    if (count <= 0 || at + count > text.size())
        return false;
    number = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

qsizetype DigitRun(QByteArrayView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end - at;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.f..." at at, then an optional offset;
// at is moved past what was read.
bool ReadClock(QByteArrayView text, qsizetype& at, TTimeStamp& value)
{
    int hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, at, 2, hour) || at + 2 >= text.size() || text[at + 2] != ':'
        || !ReadDigits(text, at + 3, 2, minute))
        return false;
    at += 5;
    qint64 fraction = 0;
    if (at < text.size() && text[at] == ':') {
        if (!ReadDigits(text, at + 1, 2, second))
            return false;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            const qsizetype digits = DigitRun(text, at + 1);
            if (digits == 0)
                return false;
            // The first decimal is worth 100000 microseconds and each further one a tenth of the
            // one before: ".25" gives 200000 + 50000. From the seventh on scale is 0, which cuts
            // the rest off without rounding.
            qint64 scale = 100000;
            for (qsizetype i = 0; i < digits; ++i, scale /= 10)
                if (scale > 0)
                    fraction += (text[at + 1 + i] - '0') * scale;
            at += 1 + digits;
        }
    }
    // 24:00:00 passes as the end of the day and is stored as 86400000000 microseconds, so
    // UtcMicroseconds gives the same moment as midnight of the next day.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && fraction == 0;
    if ((hour > 23 && !endOfDay) || minute > 59 || second > 59)
        return false;
    value.Microsecond = ((hour * 60LL + minute) * 60 + second) * 1000000 + fraction;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        value.HasOffset = true;
        value.OffsetSeconds = 0;
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        int parts[3] = {0, 0, 0};
        qsizetype p = at + 1;
        // "-0530" reads 05, sees two more digits, reads 30 and stops: -(5 * 3600 + 30 * 60) =
        // -19800. A colon must be followed by two digits; a single leftover digit is left to the
        // caller's end-of-text check.
        for (int k = 0; k < 3; ++k) {
            if (k > 0 && p < text.size() && text[p] == ':')
                ++p;
            else if (k > 0 && DigitRun(text, p) < 2)
                break;
            if (!ReadDigits(text, p, 2, parts[k]))
                return false;
            p += 2;
        }
        value.HasOffset = true;
        value.OffsetSeconds = sign * (parts[0] * 3600 + parts[1] * 60 + parts[2]);
        at = p;
    }
    return true;
}

// Splits "[-]digits[.digits][e[+-]digits]" into its sign, its digits and
// the place of the point among them; false for anything else.
bool SplitDecimal(QByteArrayView text, bool& negative, QVarLengthArray<char, 64>& digits, qsizetype& point)
{
    // point counts the digits before the decimal point, and an exponent moves it: "12.5e-3" gives
    // 125 with point 2 - 3 = -1, "1e3" gives 1 with point 4. It may thus lie outside the digits.
    qsizetype i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    digits.clear();
    point = -1;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.append(c);
            any = true;
        } else if (c == '.' && point < 0) {
            point = digits.size();
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (point < 0)
        point = digits.size();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        int sign = 1;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            sign = text[i++] == '-' ? -1 : 1;
        const qsizetype run = DigitRun(text, i);
        // Six digits keep the exponent within an int and the zeros NormalDecimal writes for it to
        // about a million.
        if (run == 0 || run > 6)
            return false;
        int exponent = 0;
        ReadDigits(text, i, run, exponent);
        i += run;
        point += sign * exponent;
    }
    return i == text.size();
}

} // namespace

double DateToDays(const QDate& date)
{
    return date.isValid() ? double(Epoch.daysTo(date)) : 0.0;
}

double TimeToDays(const QTime& time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / MillisecondsPerDay : 0.0;
}

// Before the epoch the platform counts whole days down and the time of day
// up (-1.25 is 29 December 1899, 06:00), so the parts are joined by sign.
double DateTimeToDays(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = DateToDays(dateTime.date());
    const double time = TimeToDays(dateTime.time());
    return days >= 0 ? days + time : days - time;
}

QDateTime DaysToDateTime(double days)
{
    const TTimeStamp value = TTimeStamp::FromDays(days);
    return QDateTime(value.Date(), value.Time());
}

// Rounds to the nearest ten-thousandth, halves away from zero: 1.23456 becomes 12346 units. The
// units must fit 64 bits, about 922 trillion either way.
TCurrency TCurrency::FromDouble(double value)
{
    return TCurrency{qint64(std::llround(value * 10000.0))};
}

// ------------------------------------------------------------ TTimeStamp

TTimeStamp TTimeStamp::FromDays(double days)
{
    // trunc rather than floor, because the fraction is a time of day on both sides of the epoch:
    // -1.25 is day -1 at 06:00, where floor would give day -2 and 0.75.
    const double whole = std::trunc(days);
    qint64 msecs = qint64(std::llround(std::fabs(days - whole) * MillisecondsPerDay));
    qint64 dayCount = qint64(whole);
    if (msecs >= qint64(MillisecondsPerDay)) {
        msecs -= qint64(MillisecondsPerDay);
        dayCount += days >= 0 ? 1 : -1;
    }
    TTimeStamp value;
    value.Day = dayCount;
    value.Microsecond = msecs * 1000;
    return value;
}

TTimeStamp TTimeStamp::FromDateTime(const QDate& date, qint64 microsecond)
{
    TTimeStamp value;
    value.Day = date.isValid() ? Epoch.daysTo(date) : 0;
    value.Microsecond = microsecond;
    return value;
}

double TTimeStamp::ToDays() const
{
    const double time = double(Microsecond) / double(MicrosecondsPerDay);
    return Day >= 0 ? double(Day) + time : double(Day) - time;
}

QDate TTimeStamp::Date() const
{
    return Epoch.addDays(Day);
}

QTime TTimeStamp::Time() const
{
    // Cuts below the millisecond. The cap shows an end-of-day 24:00:00 as 23:59:59.999, since
    // QTime has no hour 24.
    return QTime::fromMSecsSinceStartOfDay(int(qMin(Microsecond / 1000, qint64(86399999))));
}

qint64 TTimeStamp::UtcMicroseconds() const
{
    // On day 0, 10:00+02:00 is 36000000000 - 7200000000 = 28800000000, the same as 08:00Z; a value
    // without an offset counts as it stands. The cast comes first because an hour in microseconds
    // overflows an int.
    return Day * MicrosecondsPerDay + Microsecond - (HasOffset ? qint64(OffsetSeconds) * 1000000 : 0);
}

QString TTimeStamp::IsoDate(bool bcSuffix) const
{
    const QDate date = Date();
    const int year = date.year();
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(qAbs(year), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'));
    if (year < 0)
        return bcSuffix ? text + QStringLiteral(" BC") : QLatin1Char('-') + text;
    return text;
}

QString TTimeStamp::IsoTime(bool withOffset) const
{
    const qint64 seconds = Microsecond / 1000000;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                       .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (const qint64 fraction = Microsecond % 1000000) {
        // Padded to six places before the end zeros go: 5000 microseconds become "005000", then
        // ".005"; unpadded they would read ".5".
        QString digits = QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    if (withOffset && HasOffset) {
        // The sign is taken from the whole offset, since -1800 / 3600 is 0 and "-00:30" would lose
        // its minus.
        const int offset = qAbs(OffsetSeconds);
        text += (OffsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                + QStringLiteral("%1:%2").arg(offset / 3600, 2, 10, QLatin1Char('0')).arg(offset / 60 % 60, 2, 10, QLatin1Char('0'));
        if (offset % 60)
            text += QStringLiteral(":%1").arg(offset % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

// BC belongs after the time, where ReadTimeStamp looks for it: "0044-03-15 10:00:00 BC". So the
// date is fetched with a minus, which is then removed.
QString TTimeStamp::IsoDateTime(bool bcSuffix) const
{
    const bool bc = Date().year() < 0;
    QString text = IsoDate(false);
    if (bc && bcSuffix)
        text.remove(0, 1);
    text += QLatin1Char(' ') + IsoTime();
    if (bc && bcSuffix)
        text += QStringLiteral(" BC");
    return text;
}

bool ReadTimeStamp(QByteArrayView text, TTimeStamp& value)
{
    // Also clears Source, so a caller that keeps the engine's text sets it after this call. On
    // false, value may hold parts already read.
    value = TTimeStamp();
    text = text.trimmed();
    bool bc = false;
    if (text.size() > 3 && (text.endsWith(" BC") || text.endsWith(" bc"))) {
        bc = true;
        text = text.first(text.size() - 3).trimmed();
    }
    // A date: a year of four or more digits, then "-MM-DD".
    const qsizetype yearDigits = DigitRun(text, 0);
    // The dashes tell a date from a time alone, which falls through to ReadClock below. The length
    // test covers "-MM-DD" and comes first, so the indexing stays inside the text.
    if (yearDigits >= 4 && yearDigits <= 6 && text.size() >= yearDigits + 6 && text[yearDigits] == '-'
        && text[yearDigits + 3] == '-') {
        int year = 0, month = 0, day = 0;
        if (!ReadDigits(text, 0, yearDigits, year) || !ReadDigits(text, yearDigits + 1, 2, month)
            || !ReadDigits(text, yearDigits + 4, 2, day))
            return false;
        if (year == 0)
            return false;
        const QDate date(bc ? -year : year, month, day);
        if (!date.isValid())
            return false;
        value.Day = Epoch.daysTo(date);
        qsizetype at = yearDigits + 6;
        if (at == text.size())
            return true;
        if (text[at] != ' ' && text[at] != 'T' && text[at] != 't')
            return false;
        ++at;
        if (!ReadClock(text, at, value))
            return false;
        return at == text.size();
    }
    if (bc)
        return false;
    qsizetype at = 0;
    return ReadClock(text, at, value) && at == text.size();
}

// ---------------------------------------------------------------- decimals

bool NormalDecimal(QByteArrayView text, QByteArray& normal)
{
    // Values are compared by this form one by one, so it is written out
    // at once: the digits are read by place, places before or after them
    // being zeros.
    bool negative = false;
    QVarLengthArray<char, 64> digits;
    qsizetype point = 0;
    // The digits are copied out before normal is written, so text may be a view of normal itself.
    // On false normal is left as it was.
    if (!SplitDecimal(text.trimmed(), negative, digits, point))
        return false;
    const qsizetype count = digits.size();
    const auto digit = [&](qsizetype place) { return place >= 0 && place < count ? digits[place] : '0'; };
    // The whole part runs from first to the point, the fraction from the
    // point to last.
    qsizetype first = 0;
    // "007.50" is 00750 with point 3: first stops at 2 and last at 4, which leaves "7.5".
    while (first < point && digit(first) == '0')
        ++first;
    qsizetype last = count;
    while (last > point && digit(last - 1) == '0')
        --last;
    const bool wholeZero = first >= point;
    const bool fraction = last > point;
    // Zero has one form: "-0.00" loses its minus.
    const bool sign = negative && !(wholeZero && !fraction);
    // Must match the writes below to the byte, as they go through a bare pointer: "-12.5" takes 1
    // + 2 + (1 + 3 - 2) = 5.
    normal.resize(qsizetype(sign) + (wholeZero ? 1 : point - first) + (fraction ? 1 + last - point : 0));
    char* out = normal.data();
    if (sign)
        *out++ = '-';
    if (wholeZero)
        *out++ = '0';
    for (qsizetype place = first; place < point; ++place)
        *out++ = digit(place);
    if (fraction) {
        *out++ = '.';
        for (qsizetype place = point; place < last; ++place)
            *out++ = digit(place);
    }
    return true;
}

QByteArray DecimalOfDouble(double value)
{
    if (std::isnan(value))
        return QByteArrayLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    QByteArray normal;
    // The shortest digits that read back as the same double, so 0.1 stays "0.1". A form such as
    // "1e+21" is spread into zeros by NormalDecimal.
    NormalDecimal(QByteArray::number(value, 'g', QLocale::FloatingPointShortest), normal);
    return normal;
}

int CompareDecimals(QByteArrayView normal1, QByteArrayView normal2)
{
    const bool negative1 = normal1.startsWith('-');
    const bool negative2 = normal2.startsWith('-');
    if (negative1 != negative2)
        return negative1 ? -1 : 1;
    const QByteArrayView magnitude1 = negative1 ? normal1.sliced(1) : normal1;
    const QByteArrayView magnitude2 = negative2 ? normal2.sliced(1) : normal2;
    const qsizetype point1 = magnitude1.indexOf('.') < 0 ? magnitude1.size() : magnitude1.indexOf('.');
    const qsizetype point2 = magnitude2.indexOf('.') < 0 ? magnitude2.size() : magnitude2.indexOf('.');
    int order = 0;
    // Without leading zeros, more digits before the point mean a larger magnitude: "100" has 3 and
    // "99.5" has 2.
    if (point1 != point2) {
        order = point1 < point2 ? -1 : 1;
    } else {
        // Same number of digits before the point: digit by digit, a missing
        // decimal counting as a zero.
        const qsizetype length = qMax(magnitude1.size(), magnitude2.size());
        for (qsizetype i = 0; i < length && order == 0; ++i) {
            const char c1 = i < magnitude1.size() ? magnitude1[i] : '0';
            const char c2 = i < magnitude2.size() ? magnitude2[i] : '0';
            if (c1 != c2)
                order = c1 < c2 ? -1 : 1;
        }
    }
    return negative1 ? -order : order;
}

// ---------------------------------------------------------------- TVariant

TVariant TVariant::Integer(qint64 value)
{
    // A factory sets the kind and its own field; the others keep their defaults. Getters do not
    // convert, so check Kind before calling one.
    TVariant v;
    v.FKind = vkInteger;
    v.FInteger = value;
    return v;
}

TVariant TVariant::Float(double value)
{
    TVariant v;
    v.FKind = vkFloat;
    v.FFloat = value;
    return v;
}

TVariant TVariant::Currency(TCurrency value)
{
    TVariant v;
    v.FKind = vkCurrency;
    v.FCurrency = value;
    return v;
}

// The digits are stored unchecked: "1.50" and "1.5" stay different bytes until NormalDecimal is
// applied.
TVariant TVariant::Decimal(const QByteArray& digits)
{
    TVariant v;
    v.FKind = vkDecimal;
    v.FText = digits;
    return v;
}

TVariant TVariant::DateTime(double days)
{
    return DateTime(TTimeStamp::FromDays(days));
}

TVariant TVariant::DateTime(const TTimeStamp& value)
{
    TVariant v;
    v.FKind = vkDateTime;
    v.FTimeStamp = value;
    return v;
}

TVariant TVariant::Text(const QByteArray& bytes)
{
    TVariant v;
    v.FKind = vkText;
    v.FText = bytes;
    return v;
}

// The kind stays vkText, so code that must tell it from a text field's value asks IsEngineText as
// well.
TVariant TVariant::EngineText(const QByteArray& bytes)
{
    TVariant v = Text(bytes);
    v.FEngineText = true;
    return v;
}

TVariant TVariant::Bytes(const QByteArray& bytes)
{
    TVariant v;
    v.FKind = vkBytes;
    v.FText = bytes;
    return v;
}

TVariant TVariant::Boolean(bool value)
{
    TVariant v;
    v.FKind = vkBoolean;
    v.FBoolean = value;
    return v;
}
