// Values and their conversion: a field of a query's result, its value read
// as each type the callers ask for.
#pragma once

#include "values/FieldTypes.h"
#include "values/FieldValues.h"
#include "values/Variant.h"

#include <QString>
#include <QVariant>

class Exception;
class QByteArray;
class QDate;
class QTime;

// Where a field reads its values: the result a query holds at its current
// row. A field knows no more of its query than this.
class TFieldSource
{
public:
    // The value as the driver gives it; null without a current row.
    virtual QVariant Value(int index) const = 0;
    // The value's text as the driver holds it in UTF-8; false when it holds
    // none so.
    virtual bool Utf8Text(int index, QByteArray& bytes) const = 0;
    virtual void RawValue(int index, TRawValue& raw) const = 0;
    // A value that cannot be read as asked, raised again naming the
    // source's database where it has one.
    [[noreturn]] virtual void RaiseReadFailure(const Exception& error) const = 0;

protected:
    ~TFieldSource() = default;
};

class TField
{
public:
    TField(const TFieldSource* source, int index, const TFieldDef& def)
        : FSource(source), FIndex(index), FFieldName(def.Name), FDataType(def.DataType), FSize(def.Size), FDef(def) {}

    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    quint16 Size() const { return FSize; }
    // A float of single precision (TFieldDef::Single).
    bool Single() const { return FDef.Single; }
    // The definition the field was made from: its type, size and what its
    // column keeps (TFieldDef).
    const TFieldDef& Def() const { return FDef; }
    int FieldNo() const { return FIndex + 1; }

    bool IsNull() const;
    QString AsString() const;
    qint32 AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    TCurrency AsCurrency() const;
    double AsDateTime() const;  // days since 30 December 1899
    // The value in full (ReadFieldValue).
    TVariant AsVariant() const;
    // The value as the driver holds it, good until the query moves on.
    void ReadRaw(TRawValue& raw) const;

private:
    [[noreturn]] void CannotAccess(const char* typeName) const;
    qint32 IntegerOf(const QVariant& value) const;
    bool BooleanOf(const QVariant& value) const;
    double FloatOf(const QVariant& value) const;
    double DateTimeOf(const QVariant& value) const;
    bool DateTimeOfText(double& days) const;
    double Days(const QDate& date, const QTime& time) const;

    const TFieldSource* FSource;
    int FIndex;
    QString FFieldName;
    TFieldType FDataType;
    quint16 FSize;
    TFieldDef FDef;
};
