/*
 * Converts dates, times and money between Qt's types and plain numbers, and builds variants by
 * setting the kind together with the field that kind reads. Date-times share the floating-point
 * field with floats, so the kind alone tells a day count from a number.
 */
#include "connections/Variant.h"

#include <cmath>

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MillisecondsPerDay = 86400000.0;
}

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
    // Truncation toward zero undoes the join by sign: -1.25 splits into day -1 and a fraction of
    // 0.25, which is 06:00.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    qint64 msecs = qint64(std::llround(fraction * MillisecondsPerDay));
    qint64 dayCount = qint64(whole);
    // Rounding can reach a full 86,400,000 milliseconds, which is no time of day, so a day is
    // carried away from the epoch: 1.9999999999 becomes day 2 at 00:00, -1.9999999999 day -2.
    if (msecs >= qint64(MillisecondsPerDay)) {
        msecs -= qint64(MillisecondsPerDay);
        dayCount += days >= 0 ? 1 : -1;
    }
    return QDateTime(Epoch.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

TCurrency TCurrency::FromDouble(double value)
{
    return TCurrency{qint64(std::llround(value * 10000.0))};
}

TVariant TVariant::Integer(qint32 value)
{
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

TVariant TVariant::DateTime(double days)
{
    TVariant v;
    v.FKind = vkDateTime;
    v.FFloat = days;
    return v;
}

TVariant TVariant::Text(const QByteArray& bytes)
{
    TVariant v;
    v.FKind = vkText;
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
