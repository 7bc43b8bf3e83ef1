// The value rules of the row comparison, as plain functions of values so
// that any way of walking the rows reaches the same lines: whether two field
// values are the same, the text a value shows as in a result line, how a
// key of a data type binds, and the common forms all of them read values
// in. Binding and reading keys through queries is compare/rows/KeyBinding's.
//
// Texts follow the user's locale as QLocale() gives it (the default locale,
// which the program leaves at the system's and tests may fix with
// QLocale::setDefault).
#pragma once

#include "values/FieldTypes.h"
#include "values/Variant.h"

#include <QByteArray>
#include <QString>

// How a key of a data type is bound to a lookup parameter (BindParamValue):
//   ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint   -> Integer
//   ftString, ftWideString, ftFixedChar, ftMemo, ftFmtMemo -> Text
//   ftBCD -> Decimal, ftFloat -> Float, ftCurrency -> Currency,
//   ftBoolean -> Boolean, ftDate -> Date, ftTime -> Time,
//   ftDateTime -> DateTime, ftBytes, ftVarBytes, ftBlob -> Bytes,
//   any other type -> ServerText (the value's text, which each driver sends
//   so that the server reads it as the column's type).
enum class TKeyBinding { Integer, Text, Decimal, Float, Currency, Boolean, Date, Time, DateTime, Bytes, ServerText };
TKeyBinding KeyBindingOf(TFieldType dataType);

// The value text of a parameter's type and value: text kinds as the text;
// integers in full in decimal; an exact decimal as its digits (no leading or
// trailing zeros) with the locale's decimal separator; a Boolean as -1 or 0;
// a float in general format (FloatText); currency rounded half to even to a
// whole number; a date in the short date format, a time in the long time
// format, a date-time as both with a blank between (the time left out at
// exactly midnight); bytes as "0x" and their hex digits; any other type as
// the value's text. A null value gives empty text; a value kept as the
// engine's text shows as that text.
QString ValueText(TFieldType dataType, const TVariant& value);

// Whether two field values (TField::AsVariant) are the same. Both null are
// the same; null and a value never are. A value kept as the engine's text
// (TVariant::EngineText) is the same as a text or bytes of those bytes only.
// Otherwise the pair is compared in a common form, the first fitting rule
// deciding:
//   1. two date-times: the same moment at the microsecond, each one's UTC
//      offset taken off where it carries one;
//   2. a date-time with anything else: both as floats (days);
//   3. an exact decimal with a decimal, an integer, currency or a Boolean:
//      exactly, at any precision and scale (true being -1);
//   4. currency on either side: as currency;
//   5. a float on either side (with a decimal too), or an integer with a
//      text: as floats, exactly; NaN equals NaN; an integer against a float
//      or a text holding a whole number compares all 64 bits;
//   6. an integer with an integer or a Boolean: as 64-bit integers (true
//      being -1);
//   7. two texts (or bytes) byte for byte, so letter case and trailing
//      blanks count;
//   8. a text with a Boolean, or two Booleans: as Booleans.
// Texts read as numbers or Booleans follow the user's locale; one that
// cannot be read raises "Invalid variant type conversion".
bool SameFieldValue(const TVariant& value1, const TVariant& value2);

// What the two columns of a pair of fields keep, where it makes values the
// same that the rules above tell apart: each column holds the value its
// type can hold, so a value is compared as the coarser column keeps it.
struct TColumnRule
{
    // Either field is fixed-length text (char(n)): texts compare without
    // their trailing blanks, as SQL compares char.
    bool Unpadded = false;
    // Either field is a single-precision float: floats compare rounded to
    // the nearest single.
    bool Single = false;
    // The two fields are date-times whose columns keep different digits of
    // a second's fraction: both compare at the coarser column's digits,
    // rounded or cut as that column does (-1: as they are).
    int Fraction = -1;
    bool RoundsFraction = false;
};
TColumnRule ColumnRuleOf(const TFieldDef& def1, const TFieldDef& def2);
// SameFieldValue under the pair's column rule.
bool SameFieldValue(const TVariant& value1, const TVariant& value2, const TColumnRule& rule);
// The text without its trailing blanks, as a fixed-length column's value
// is compared and a key of one is bound and shown.
QByteArray Unpadded(const QByteArray& text);
// The date-time at digits of a second's fraction, rounded half away from
// zero (counted from 2000-01-01, as PostgreSQL rounds) or cut.
TTimeStamp AtFraction(const TTimeStamp& value, int digits, bool rounds);

// The common forms of a value, as the rules above read it and a key binds
// it; a value without such a form raises "Invalid variant type conversion".
// Whether the value is text or bytes.
bool IsTextual(const TVariant& value);
// A 64-bit integer: a text as a whole number typed in the user's locale,
// anything else rounded, halves to the even one.
qint64 ToInteger(const TVariant& value);
// A float; a date-time as days.
double ToFloat(const TVariant& value);
// The normal digits of an exact decimal.
QByteArray ToDecimal(const TVariant& value);
// The value's text: a Boolean as -1 or 0, a date-time in ISO form, a float
// as FloatText gives it.
QString ToText(const TVariant& value);

// The general number format of a float: at most 15 significant digits, no
// trailing zeros, the locale's decimal separator; scientific ("1E-6",
// "1.5E20", "-2.5E-7": mantissa, "E", a minus sign only for a negative
// exponent, no leading zeros in the exponent) when the value is below
// 0.00001 or has more than 15 digits before the point. Zero is "0"; a value
// that is no number is "NAN", "INF" or "-INF".
QString FloatText(double value);

// The user's formats the value texts use.
QString ShortDateFormat();
// The locale's long time format without a time zone, which a key value
// never carries.
QString LongTimeFormat();
