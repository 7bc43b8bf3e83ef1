// A field or parameter value: null, or one of the kinds the comparisons
// compare (64-bit integer, float, currency, exact decimal, date-time, text,
// bytes, Boolean), each kept exactly as the database gave it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Days since 30 December 1899, the fraction being the time of day.
double DateToDays(const QDate& date);
double TimeToDays(const QTime& time);
double DateTimeToDays(const QDateTime& dateTime);
QDateTime DaysToDateTime(double days);

// Fixed point with four decimals, the way money is kept.
struct TCurrency
{
    qint64 Units = 0;  // value times 10,000

    static TCurrency FromDouble(double value);
    double ToDouble() const { return double(Units) / 10000.0; }
    friend bool operator==(TCurrency a, TCurrency b) { return a.Units == b.Units; }
};

// A date, a time of day or both, at the microsecond, as servers keep them:
// the day counts from 30 December 1899 in the proleptic Gregorian calendar
// (so dates before year 1 survive: QDate's year -1 is 1 BC), and a value
// that carries a UTC offset (a timestamptz, a SQLite text written with
// "+02:00") keeps it, so that two such values compare as the moment they
// stand for.
struct TTimeStamp
{
    static constexpr qint64 MicrosecondsPerDay = 86400000000LL;

    qint64 Day = 0;
    qint64 Microsecond = 0;  // of the day, 0 to MicrosecondsPerDay - 1
    bool HasOffset = false;
    int OffsetSeconds = 0;   // east of UTC
    // The text the engine held, where it keeps dates as text (SQLite): a
    // key bound back as that very text finds its row whatever form the
    // text has.
    QByteArray Source;

    // From the platform's count of days (before the epoch whole days count
    // down and the time of day up), at the millisecond.
    static TTimeStamp FromDays(double days);
    static TTimeStamp FromDateTime(const QDate& date, qint64 microsecond);
    double ToDays() const;
    QDate Date() const;
    // The time of day at the millisecond, for the user's formats.
    QTime Time() const;
    // The moment as microseconds from the epoch, the offset taken off where
    // there is one: what two date-times compare by.
    qint64 UtcMicroseconds() const;

    // ISO texts: "2024-01-31" (years before 1 as "0044-03-15 BC" when
    // bcSuffix, else with a minus sign), "10:00:00" with ".ffffff" only
    // as far as there are digits, and "+02:00" when there is an offset.
    QString IsoDate(bool bcSuffix = true) const;
    QString IsoTime(bool withOffset = true) const;
    QString IsoDateTime(bool bcSuffix = true) const;
};

// Reads ISO-8601 text as databases write it: "2024-01-31",
// "2024-01-31 10:00:00", "2024-01-31T10:00:00.123456", a time alone
// ("10:00:00"), each followed by an optional offset ("Z", "+02", "+02:00",
// "-0530") and, for dates, an optional " BC". Fractions beyond the
// microsecond are dropped. False for any other text.
bool ReadTimeStamp(QByteArrayView text, TTimeStamp& value);

// Exact decimals kept as their digits. The normal form has a "-" only for a
// value below zero, no leading zeros before the point (but one "0"), no
// trailing zeros after it and no point without decimals: "-12.5", "0.001",
// "100". Reads "+1.50", "1e3", ".5", "5." too; false for anything else.
bool NormalDecimal(QByteArrayView text, QByteArray& normal);
// The normal form of a double: its shortest exact digits.
QByteArray DecimalOfDouble(double value);
// Orders two normal decimals by their value: negative, zero or positive.
int CompareDecimals(QByteArrayView normal1, QByteArrayView normal2);

class TVariant
{
public:
    // New kinds go at the end: callers switch on these.
    enum TKind { vkNull, vkInteger, vkFloat, vkCurrency, vkDateTime, vkText, vkBoolean, vkDecimal, vkBytes };

    TVariant() = default;
    static TVariant Integer(qint64 value);
    static TVariant Float(double value);
    static TVariant Currency(TCurrency value);
    // An exact decimal as its digits (as the server wrote them).
    static TVariant Decimal(const QByteArray& digits);
    static TVariant DateTime(double days);
    static TVariant DateTime(const TTimeStamp& value);
    static TVariant Text(const QByteArray& bytes);
    // A value of a field that is no value of the field's type (a date
    // 'infinity', text in a SQLite integer column), kept as the engine's
    // text for it: text, told apart from what a text field holds.
    static TVariant EngineText(const QByteArray& bytes);
    static TVariant Bytes(const QByteArray& bytes);
    static TVariant Boolean(bool value);

    TKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == vkNull; }
    bool IsEngineText() const { return FEngineText; }

    qint64 IntegerValue() const { return FInteger; }
    double FloatValue() const { return FFloat; }
    TCurrency CurrencyValue() const { return FCurrency; }
    // Digits as given; NormalDecimal gives the form to compare.
    const QByteArray& DecimalValue() const { return FText; }
    double DateTimeValue() const { return FTimeStamp.ToDays(); }
    const TTimeStamp& TimeStampValue() const { return FTimeStamp; }
    // Text as UTF-8 bytes; for bytes, the bytes.
    const QByteArray& TextValue() const { return FText; }
    bool BooleanValue() const { return FBoolean; }

private:
    TKind FKind = vkNull;
    qint64 FInteger = 0;
    double FFloat = 0;
    TCurrency FCurrency;
    TTimeStamp FTimeStamp;
    QByteArray FText;
    bool FBoolean = false;
    bool FEngineText = false;
};
