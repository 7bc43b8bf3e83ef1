// Key values of the row comparison: binding a key field's value to a lookup
// parameter, the text of a looked-up key in a result line, and whether two
// field values are the same.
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

#include "connections/DataAccess.h"

#include <QString>
#include <QStringList>

// Sets the query's newest parameter (the last one created) from the field,
// read and set as the key field's data type says:
//   ftString, ftWideString                  -> text       (ftString)
//   ftSmallint, ftInteger, ftWord, ftBytes,
//   ftVarBytes, ftAutoInc, ftLargeint       -> 32-bit int (ftInteger)
//   ftBoolean -> ftBoolean, ftFloat -> ftFloat, ftCurrency -> ftCurrency,
//   ftDate -> ftDate, ftTime -> ftTime, ftDateTime -> ftDateTime
//   any other type: nothing is read or set, the parameter keeps its type and
//   stays null.
// A null key is bound as 0, empty text, false or the zero date-time. A
// ftBytes or ftVarBytes key raises "Cannot access field '%s' as type Integer".
void BindParamValue(TQuery& query, TFieldType dataType, TField& field);

// The text of the value of the query's parameter at position (from 0), as its
// data type gives it: text as it stands; integers in decimal; a Boolean as
// -1 or 0; a float in general format (FloatText); currency rounded half to
// even to a whole number; a date in the short date format, a time in the long
// time format, a date-time as both with a blank between (the time left out at
// exactly midnight). Any other type, or no value, gives empty text.
QString ParamText(TQuery& query, int position);

// "name1 = value1 name2 = value2 ": each key name, " = ", the value text of
// the parameter at the same position, and a blank.
QString KeyText(TQuery& query, const QStringList& keyNames);

// Whether two field values (TField::AsVariant) are the same. Both null are
// the same; null and a value never are. Otherwise the pair is compared in a
// common form, the first fitting rule deciding: a date-time on either side,
// as floats (days); currency on either side, as currency; a float on either
// side, or an integer with a text, as floats; an integer with an integer or
// a Boolean, as integers (true being -1); two texts byte for byte (so letter
// case and trailing blanks count); a text with a Boolean, or two Booleans, as
// Booleans. Texts read as numbers or Booleans follow the user's locale; one
// that cannot be read raises "Invalid variant type conversion".
bool SameFieldValue(const TVariant& value1, const TVariant& value2);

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
