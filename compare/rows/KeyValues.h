// Key values of the row comparison: binding a key field's value to a lookup
// parameter, the text of a looked-up key in a result line, and whether two
// field values are the same. Each rule is a plain function of values, so
// any way of walking the rows reaches the same lines.
//
// How the row comparison uses them, per walked row:
//   lookup.Params().Clear();
//   for each key name i:
//       lookup.Params().CreateParam(keyField(i)->DataType(), name, ptInput);
//       BindParamValue(lookup, keyField(i)->DataType(), *keyField(i));
//   ... set the lookup's text (the layer keeps each bound parameter), open it;
//   "Row : " + KeyText(lookup, names) + " is not in System 2"
//   SameFieldValue(walked->AsVariant(), found->AsVariant())
//
// Texts follow the user's locale as QLocale() gives it (the default locale,
// which the program leaves at the system's and tests may fix with
// QLocale::setDefault).
#pragma once

#include "access/DataAccess.h"

#include <QString>
#include <QStringList>
#include <optional>

// Sets the query's newest parameter (the last one created) from the field,
// its value in full, as the key field's data type says:
//   ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint
//                                -> 64-bit integer       (ftInteger, ftLargeint)
//   ftString, ftWideString, ftFixedChar, ftMemo, ftFmtMemo
//                                -> text                 (ftString)
//   ftBCD                        -> exact decimal digits (ftBCD)
//   ftBoolean, ftFloat, ftCurrency as themselves
//   ftDate, ftTime, ftDateTime   -> date-time at the microsecond, with its
//                                   UTC offset where it has one
//   ftBytes, ftVarBytes, ftBlob  -> bytes                (the key's type)
//   any other type               -> the value's text, which each driver
//                                   sends so that the server reads it as
//                                   the column's type   (the key's type)
// A null key binds null, whatever its type: SQL's "=" then finds no row,
// so a walked row with a null key is reported missing, never compared with
// an unrelated row.
void BindParamValue(TQuery& query, TFieldType dataType, TField& field);

// How BindParamValue binds a key of a data type.
enum class TKeyBinding { Integer, Text, Decimal, Float, Currency, Boolean, Date, Time, DateTime, Bytes, ServerText };
TKeyBinding KeyBindingOf(TFieldType dataType);

// The text of the value of the query's parameter at position (from 0), as its
// data type gives it: text kinds as the text; integers in full in decimal;
// an exact decimal as its digits (no leading or trailing zeros) with the
// locale's decimal separator; a Boolean as -1 or 0; a float in general
// format (FloatText); currency rounded half to even to a whole number; a
// date in the short date format, a time in the long time format, a
// date-time as both with a blank between (the time left out at exactly
// midnight); bytes as "0x" and their hex digits; any other type as the
// value's text. A null value gives empty text.
QString ParamText(TQuery& query, int position);

// The value text of a parameter's type and value, as ParamText gives it; a
// value kept as the engine's text shows as that text.
QString ValueText(TFieldType dataType, const TVariant& value);

// "name1 = value1 name2 = value2 ": each key name, " = ", the value text of
// the parameter at the same position, and a blank.
QString KeyText(TQuery& query, const QStringList& keyNames);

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

// The order of two key values where it can be decided without the server:
// null first, then integers and exact decimals by value, date-times by
// their moment (the engine's texts '-infinity' and 'infinity' before and
// after every date, as PostgreSQL orders them), texts and bytes byte for
// byte; nothing for other pairs.
// Two values this orders as 0 are the same under SameFieldValue.
std::optional<int> CompareKeyValues(const TVariant& value1, const TVariant& value2);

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
