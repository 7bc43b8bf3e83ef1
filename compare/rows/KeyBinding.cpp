#include "compare/rows/KeyBinding.h"
#include "values/FieldValues.h"

#include "base/Exception.h"

#include <cstring>

namespace {

[[noreturn]] void ListIndexOutOfBounds(int index)
{
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

void BindParamValue(TQuery& query, TFieldType dataType, TField& field, bool unpadded)
{
    if (query.Params().Count() == 0)
        ListIndexOutOfBounds(-1);
    TParam& param = query.Params().Last();
    const TKeyBinding binding = KeyBindingOf(dataType);
    const TFieldType integerType = dataType == ftLargeint ? ftLargeint : ftInteger;
    if (field.IsNull()) {
        param.SetAsVariant(binding == TKeyBinding::Integer ? integerType
                           : binding == TKeyBinding::Text  ? ftString
                                                           : dataType,
                           TVariant());
        return;
    }
    const TVariant value = field.AsVariant();
    if (value.IsEngineText()) {
        // Bound back as the text the engine gave, which it reads as the
        // column's type again; an integer past 64 bits as the exact number
        // it is, since MariaDB would compare its text with the column as
        // doubles, which hold it only to 16 digits.
        if (binding == TKeyBinding::Integer && IsWholeNumber(value.TextValue()))
            param.SetAsVariant(ftBCD, TVariant::Decimal(value.TextValue()));
        else
            param.SetAsVariant(dataType, value);
        return;
    }
    switch (binding) {
    case TKeyBinding::Integer:
        param.SetAsVariant(integerType, TVariant::Integer(ToInteger(value)));
        break;
    case TKeyBinding::Text:
        // A fixed-length key is looked for without the blanks its column
        // pads it with, which the other side's column may not have.
        param.SetAsVariant(ftString, TVariant::Text(IsTextual(value) ? (dataType == ftFixedChar || unpadded
                                                                            ? Unpadded(value.TextValue())
                                                                            : value.TextValue())
                                                                     : field.AsString().toUtf8()));
        break;
    case TKeyBinding::Decimal:
        param.SetAsVariant(ftBCD, value.Kind() == TVariant::vkDecimal ? value : TVariant::Decimal(ToDecimal(value)));
        break;
    case TKeyBinding::Float:
        param.SetAsVariant(ftFloat, TVariant::Float(ToFloat(value)));
        break;
    case TKeyBinding::Currency:
        // Money read in full is bound as its digits, which the server reads
        // as the column's type at any size.
        if (value.Kind() == TVariant::vkDecimal)
            param.SetAsVariant(ftCurrency, value);
        else
            param.SetAsCurrency(field.AsCurrency());
        break;
    case TKeyBinding::Boolean:
        param.SetAsBoolean(field.AsBoolean());
        break;
    case TKeyBinding::Date: case TKeyBinding::Time: case TKeyBinding::DateTime:
        param.SetAsVariant(dataType, value.Kind() == TVariant::vkDateTime ? value : TVariant::DateTime(field.AsDateTime()));
        break;
    case TKeyBinding::Bytes:
        param.SetAsVariant(dataType, TVariant::Bytes(value.TextValue()));
        break;
    case TKeyBinding::ServerText:
        param.SetAsVariant(dataType, TVariant::Text(IsTextual(value) ? value.TextValue() : ToText(value).toUtf8()));
        break;
    }
}

QString ParamText(TQuery& query, int position)
{
    if (position < 0 || position >= query.Params().Count())
        ListIndexOutOfBounds(position);
    const TParam& param = query.Params()[position];
    return ValueText(param.DataType(), param.Value());
}

// Name i goes with parameter i, so keys A and B holding 1 and 2 give "A = 1 B = 2 ", the last
// blank included. More names than parameters raises.
QString KeyText(TQuery& query, const QStringList& keyNames)
{
    QString text;
    for (int i = 0; i < keyNames.size(); ++i)
        text += keyNames[i] + QStringLiteral(" = ") + ParamText(query, i) + QLatin1Char(' ');
    return text;
}

void ReadKeyValue(TField& field, TKeyCompare compare, TKeyValue& value)
{
    TRawValue raw;
    ReadKeyValue(field, compare, value, raw);
}

void ReadKeyValue(TField& field, TKeyCompare compare, TKeyValue& value, TRawValue& raw)
{
    // An integer or a text the driver holds as such reads as it stands, as
    // its full reading would give it; anything else is read in full.
    field.ReadRaw(raw);
    const TFieldType type = field.DataType();
    const bool integerType = ClientCanOrder(TKeyCompare::Integer, type);
    const bool textType = ClientCanOrder(TKeyCompare::Bytes, type);
    if (raw.Kind == TRawValue::Null && (integerType || textType || compare == TKeyCompare::Weights)) {
        value.Null = true;
        return;
    }
    if (compare == TKeyCompare::Integer && integerType) {
        const int id = raw.Kind == TRawValue::Variant ? raw.Value.metaType().id() : QMetaType::UnknownType;
        if (raw.Kind == TRawValue::Integer || id == QMetaType::UInt || id == QMetaType::Short || id == QMetaType::UShort) {
            value.Null = false;
            value.Integer = raw.Kind == TRawValue::Integer ? raw.IntegerValue : raw.Value.toLongLong();
            return;
        }
    }
    if ((((compare == TKeyCompare::Bytes || compare == TKeyCompare::PadBytes) && textType)
         || compare == TKeyCompare::Weights) && raw.Kind == TRawValue::Utf8) {
        value.Null = false;
        qsizetype size = raw.Text.size();
        // A fixed-length key orders and pairs as its lookup binds it.
        while (type == ftFixedChar && size > 0 && raw.Text.data()[size - 1] == ' ')
            --size;
        value.Bytes.resize(size);
        if (size > 0)
            std::memcpy(value.Bytes.data(), raw.Text.data(), size_t(size));
        return;
    }
    if (KeyValueOf(ReadFieldValue(type, raw), compare, value)) {
        if (type == ftFixedChar && !value.Null)
            value.Bytes = Unpadded(value.Bytes);
        return;
    }
    if (compare == TKeyCompare::Integer)
        throw Exception(QStringLiteral("Invalid variant type conversion"));
    value.Bytes = field.AsString().toUtf8();
}
