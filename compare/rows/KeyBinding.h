// Keys of the row comparison as they travel through queries: binding a key
// field's value to a lookup parameter, the text of a looked-up key in a
// result line, and reading a key field for the client's key order. The
// rules themselves are values/ValueRules' and values/KeyOrder's; this unit
// applies them to fields and parameters.
//
// How the row comparison uses them, per walked row:
//   lookup.Params().Clear();
//   for each key name i:
//       lookup.Params().CreateParam(keyField(i)->DataType(), name, ptInput);
//       BindParamValue(lookup, keyField(i)->DataType(), *keyField(i));
//   ... set the lookup's text (the layer keeps each bound parameter), open it;
//   "Row : " + KeyText(lookup, names) + " is not in System 2"
//   SameFieldValue(walked->AsVariant(), found->AsVariant())
#pragma once

#include "access/DataAccess.h"
#include "values/KeyOrder.h"
#include "values/ValueRules.h"

#include <QString>
#include <QStringList>

// Sets the query's newest parameter (the last one created) from the field,
// its value in full, as the key field's data type says (KeyBindingOf):
//   Integer     -> 64-bit integer       (ftInteger, ftLargeint)
//   Text        -> text                 (ftString)
//   Decimal     -> exact decimal digits (ftBCD)
//   Boolean, Float, Currency as themselves
//   Date, Time, DateTime -> date-time at the microsecond, with its UTC
//                  offset where it has one
//   Bytes       -> bytes                (the key's type)
//   ServerText  -> the value's text, which each driver sends so that the
//                  server reads it as the column's type   (the key's type)
// A null key binds null, whatever its type: SQL's "=" then finds no row,
// so a walked row with a null key is reported missing, never compared with
// an unrelated row. Unpadded says the key's pair has a fixed-length side
// (TColumnRule::Unpadded): a text key then binds without trailing blanks,
// as a fixed-length one always does.
void BindParamValue(TQuery& query, TFieldType dataType, TField& field, bool unpadded = false);

// The text of the value of the query's parameter at position (from 0), as
// ValueText gives it for the parameter's data type.
QString ParamText(TQuery& query, int position);

// "name1 = value1 name2 = value2 ": each key name, " = ", the value text of
// the parameter at the same position, and a blank.
QString KeyText(TQuery& query, const QStringList& keyNames);

// The value of a key field in the current row, read for its kind. A walk
// that reads a key a row hands in the raw value it reads through, so that
// none is made and freed per row.
void ReadKeyValue(TField& field, TKeyCompare compare, TKeyValue& value);
void ReadKeyValue(TField& field, TKeyCompare compare, TKeyValue& value, TRawValue& raw);
