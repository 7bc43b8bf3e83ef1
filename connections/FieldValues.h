// How a field's value is read in full: the value a driver gives for a column
// of a field type, as the TVariant the comparisons and the generated SQL
// work with. Integers keep 64 bits, exact decimals their digits, single
// floats the float they are, date-times their microseconds, UTC offset and
// era; large objects that are null read as empty text.
#pragma once

#include "connections/FieldTypes.h"
#include "connections/Variant.h"

#include <QVariant>
#include <optional>

// utf8 is the value as UTF-8 text where the driver holds it so (null
// otherwise), value what the driver gives for it otherwise. A value that
// cannot be read as its type raises "Cannot access field '<fieldName>' as
// type <kind>".
TVariant ReadFieldValue(TFieldType type, const QString& fieldName, const QByteArray* utf8, const QVariant& value);

// A Boolean written as text, as drivers hand some over: "true", "t", "yes",
// "false", "f", "no", empty, or a number (non-zero is true), letter case and
// blanks aside; no value for any other text.
std::optional<bool> BooleanOfText(const QString& text);
