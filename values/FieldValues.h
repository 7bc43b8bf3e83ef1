// How a field's value is read in full: the value a driver gives for a column
// of a field type, as the TVariant the comparisons and the generated SQL
// work with. Integers keep 64 bits, exact decimals their digits, single
// floats the float they are, date-times their microseconds, UTC offset and
// era; large objects that are null read as empty text.
#pragma once

#include "values/FieldTypes.h"
#include "values/Variant.h"

#include <QByteArrayView>
#include <QVariant>
#include <optional>

// A field's value as the driver holds it, before it is read in full: its
// UTF-8 text where the driver holds it so, else the driver's value, kept
// apart when it is null, a 64-bit integer or a double. The text may point
// into the driver's current row, so a raw value is good only until its
// query moves on. Reading one in full (ReadFieldValue) is a function of the
// field type and the raw value alone: two raw values that are the same
// read as the same value.
struct TRawValue
{
    enum TKind { Null, Integer, Float, Utf8, Variant };

    TKind Kind = Null;
    qint64 IntegerValue = 0;
    double FloatValue = 0;
    QByteArrayView Text;
    QVariant Value;
    // Where the text is kept when the driver hands over a copy.
    QByteArray Buffer;

    void SetNull() { Kind = Null; }
    void SetInteger(qint64 value)
    {
        Kind = Integer;
        IntegerValue = value;
    }
    void SetFloat(double value)
    {
        Kind = Float;
        FloatValue = value;
    }
    void SetUtf8(QByteArrayView bytes)
    {
        Kind = Utf8;
        Text = bytes;
    }
    void SetValue(QVariant&& value);
    // The driver's value it stands for (a null one for Null), where it is
    // not text.
    QVariant DriverValue() const;
};

// utf8 is the value as UTF-8 text where the driver holds it so (null
// otherwise), value what the driver gives for it otherwise. A value that
// cannot be read as its type (a date 'infinity', text in a SQLite integer
// column) reads as the engine's text for it: no value fails.
TVariant ReadFieldValue(TFieldType type, const QByteArray* utf8, const QVariant& value);
TVariant ReadFieldValue(TFieldType type, const TRawValue& raw);

// Whether two raw values are certainly the same raw value, so that read as
// fields of one type they give one value: the same text, or driver values
// of one type that are equal in every bit. False says nothing.
bool SameRawValue(const TRawValue& raw1, const TRawValue& raw2);

// A Boolean written as text, as drivers hand some over: "true", "t", "yes",
// "false", "f", "no", empty, or a number (non-zero is true), letter case and
// blanks aside; no value for any other text.
std::optional<bool> BooleanOfText(const QString& text);

// Whether the text is a whole number: "[+-]digits".
bool IsWholeNumber(const QByteArray& text);
