// A query's or stored procedure's parameters: their names, types and the
// values set on them.
#pragma once

#include "values/FieldTypes.h"
#include "values/Variant.h"

#include <QString>
#include <vector>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam
{
public:
    TParam() = default;
    TParam(const QString& name, TFieldType type, TParamType paramType)
        : FName(name), FDataType(type), FParamType(paramType) {}

    const QString& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type) { FDataType = type; }
    TParamType ParamType() const { return FParamType; }
    const TVariant& Value() const { return FValue; }
    bool IsNull() const { return FValue.IsNull(); }
    bool Bound() const { return FBound; }
    // Made by the caller (CreateParam) rather than read from a query's text:
    // such a parameter goes as null when it has no value, whatever its type.
    bool Declared() const { return FDeclared; }

    void Clear();
    void SetAsString(const QString& value);
    void SetAsInteger(qint64 value);
    void SetAsBoolean(bool value);
    void SetAsFloat(double value);
    void SetAsCurrency(TCurrency value);
    void SetAsDate(double days);
    void SetAsTime(double days);
    void SetAsDateTime(double days);
    // Any value in full (null too), with the type it goes as.
    void SetAsVariant(TFieldType type, const TVariant& value) { Set(type, value); }
    // Copies type and value.
    void AssignValue(const TParam& other);

private:
    friend class TParams;
    friend class TQuery;
    void Set(TFieldType type, const TVariant& value);

    QString FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    TVariant FValue;
    bool FBound = false;
    bool FDeclared = false;
};

class TParams
{
public:
    void Clear() { FItems.clear(); }
    TParam& CreateParam(TFieldType type, const QString& name, TParamType paramType);
    int Count() const { return int(FItems.size()); }
    TParam& operator[](int index) { return FItems[index]; }
    const TParam& operator[](int index) const { return FItems[index]; }
    TParam& Last() { return FItems.back(); }
    // The first parameter of that name, ignoring letter case; null when none.
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    // Copies type and value of each parameter of source into the first
    // parameter of the same name here.
    void AssignValues(const TParams& source);

private:
    std::vector<TParam> FItems;
};
