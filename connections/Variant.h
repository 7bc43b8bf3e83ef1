// A field or parameter value: null, or one of the kinds the comparisons
// compare (32-bit integer, float, currency, date-time, text, Boolean).
#pragma once

#include <QByteArray>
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

class TVariant
{
public:
    enum TKind { vkNull, vkInteger, vkFloat, vkCurrency, vkDateTime, vkText, vkBoolean };

    TVariant() = default;
    static TVariant Integer(qint32 value);
    static TVariant Float(double value);
    static TVariant Currency(TCurrency value);
    static TVariant DateTime(double days);
    static TVariant Text(const QByteArray& bytes);
    static TVariant Boolean(bool value);

    TKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == vkNull; }

    qint32 IntegerValue() const { return FInteger; }
    double FloatValue() const { return FFloat; }
    TCurrency CurrencyValue() const { return FCurrency; }
    double DateTimeValue() const { return FFloat; }
    const QByteArray& TextValue() const { return FText; }
    bool BooleanValue() const { return FBoolean; }

private:
    TKind FKind = vkNull;
    qint32 FInteger = 0;
    double FFloat = 0;
    TCurrency FCurrency;
    QByteArray FText;
    bool FBoolean = false;
};
