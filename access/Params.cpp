// A query's or stored procedure's parameters: their types and the values
// set on them.
#include "access/Params.h"

void TParam::Set(TFieldType type, const TVariant& value)
{
    FDataType = type;
    FValue = value;
    // Set even for a null value, which lets TQuery::BoundValues tell a deliberate null from a
    // parameter that was given nothing.
    FBound = true;
}

// The type and the bound flag stay, so a parameter set before still counts as bound and goes as
// null.
void TParam::Clear()
{
    FValue = TVariant();
}

void TParam::SetAsString(const QString& value) { Set(ftString, TVariant::Text(value.toUtf8())); }
void TParam::SetAsInteger(qint64 value) { Set(ftInteger, TVariant::Integer(value)); }
void TParam::SetAsBoolean(bool value) { Set(ftBoolean, TVariant::Boolean(value)); }
void TParam::SetAsFloat(double value) { Set(ftFloat, TVariant::Float(value)); }
void TParam::SetAsCurrency(TCurrency value) { Set(ftCurrency, TVariant::Currency(value)); }
void TParam::SetAsDate(double days) { Set(ftDate, TVariant::DateTime(days)); }
void TParam::SetAsTime(double days) { Set(ftTime, TVariant::DateTime(days)); }
void TParam::SetAsDateTime(double days) { Set(ftDateTime, TVariant::DateTime(days)); }

// The two flags travel with the value; the name and the parameter type stay the target's own.
void TParam::AssignValue(const TParam& other)
{
    FDataType = other.FDataType;
    FValue = other.FValue;
    FBound = other.FBound;
    FDeclared = other.FDeclared;
}

TParam& TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    FItems.emplace_back(name, type, paramType);
    FItems.back().FDeclared = true;
    // The reference lasts until the next CreateParam, which may move the vector's items.
    return FItems.back();
}

TParam* TParams::FindParam(const QString& name)
{
    for (TParam& param : FItems)
        if (param.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const
{
    return const_cast<TParams*>(this)->FindParam(name);
}

// Names without a match here are skipped. Where source repeats a name, the last one wins: a = 1
// followed by A = 2 leaves a at 2.
void TParams::AssignValues(const TParams& source)
{
    for (const TParam& param : source.FItems)
        if (TParam* target = FindParam(param.Name()))
            target->AssignValue(param);
}
