#include "engine/Dialect.h"

#include "base/Exception.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

bool IsTextType(TFieldType type)
{
    switch (type) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString:
        return true;
    default:
        return false;
    }
}

bool IsBinaryType(TFieldType type)
{
    switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: case ftParadoxOle: case ftDBaseOle:
        return true;
    default:
        return false;
    }
}

bool IsNumericType(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftFloat: case ftCurrency:
    case ftBCD:
        return true;
    default:
        return false;
    }
}

// Fixed point with four decimals, written with as many as it needs.
QString CurrencyText(TCurrency value)
{
    const bool negative = value.Units < 0;
    const quint64 units = negative ? quint64(0) - quint64(value.Units) : quint64(value.Units);
    QString text = QString::number(units / 10000);
    const quint64 fraction = units % 10000;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// A numeric NaN or infinity as the engine wrote it.
bool IsNanOrInfinity(const QByteArray& text)
{
    QByteArrayView word = text;
    if (word.startsWith('-') || word.startsWith('+'))
        word = word.sliced(1);
    return word.compare("NaN", Qt::CaseInsensitive) == 0 || word.compare("Infinity", Qt::CaseInsensitive) == 0;
}

bool LooksNumeric(const QByteArray& text)
{
    // Anchored at the very end: "$" alone lets a final line break through.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
    return number.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

QString TDialect::Quote(const QString& name) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TDialect::Literal(const TVariant& value, TFieldType type) const
{
    switch (value.Kind()) {
    case TVariant::vkNull:
        return QStringLiteral("NULL");
    case TVariant::vkInteger:
        if (type == ftBoolean)
            return BooleanLiteral(value.IntegerValue() != 0);
        return NumberLiteral(QString::number(value.IntegerValue()), type);
    case TVariant::vkFloat:
        if (std::isfinite(value.FloatValue()))
            return NumberLiteral(QString::number(value.FloatValue(), 'g', QLocale::FloatingPointShortest), type);
        return NonFiniteLiteral(value.FloatValue());
    case TVariant::vkCurrency:
        return NumberLiteral(CurrencyText(value.CurrencyValue()), type);
    case TVariant::vkDateTime:
        return TimeStampLiteral(value.TimeStampValue(), type);
    case TVariant::vkDecimal:
        if (IsNanOrInfinity(value.DecimalValue()) && !IsTextType(type))
            return NanOrInfinityLiteral(value.DecimalValue());
        return NumberLiteral(QString::fromLatin1(value.DecimalValue()), type);
    case TVariant::vkBytes:
        return BytesLiteral(value.TextValue());
    case TVariant::vkText:
        if (IsBinaryType(type))
            return BytesLiteral(value.TextValue());
        // Numbers some drivers hand over as text (64-bit integers) go bare
        // into a number column.
        if (IsNumericType(type) && LooksNumeric(value.TextValue()))
            return NumberLiteral(QString::fromLatin1(value.TextValue()), type);
        if (IsNumericType(type) && IsNanOrInfinity(value.TextValue()))
            return NanOrInfinityLiteral(value.TextValue());
        return TextLiteral(value.TextValue());
    case TVariant::vkBoolean:
        if (IsTextType(type))
            return Quoted(BooleanLiteral(value.BooleanValue()));
        return BooleanLiteral(value.BooleanValue());
    }
    return QStringLiteral("NULL");
}

QString TDialect::BeginScript() const
{
    return QStringLiteral("START TRANSACTION");
}

QString TDialect::CommitScript() const
{
    return QStringLiteral("COMMIT");
}

QString TDialect::PageAfterKey(const QString& select, const QString& keyOrder, int keyFields, int rows) const
{
    QString sql = select;
    if (keyFields > 0) {
        QStringList marks;
        for (int i = 0; i < keyFields; ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" WHERE (%1) > (%2)").arg(keyOrder, marks.join(QStringLiteral(", ")));
    }
    return sql + QStringLiteral(" ORDER BY %1 LIMIT %2").arg(keyOrder).arg(rows);
}

QString TDialect::PageFromPosition(const QString& select, qint64 position, int rows) const
{
    return select + QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(position);
}

QString TDialect::WriteReturning(const QString& write, const QString& selectList) const
{
    return write + QStringLiteral(" RETURNING ") + selectList;
}

QString TDialect::BrowseKeyValue(const QString& field) const
{
    return field;
}

QString TDialect::BlockAddress(qint64 /*block*/) const
{
    return {};
}

namespace {

[[noreturn]] void RaiseNoServerCursor()
{
    throw Exception(QStringLiteral("The dialect has no statements for a server cursor"), TErrorKind::Misuse);
}

} // namespace

QString TDialect::DeclareCursor(const QString& /*cursor*/, const QString& /*select*/) const
{
    RaiseNoServerCursor();
}

QString TDialect::FetchCursor(const QString& /*cursor*/, int /*rows*/) const
{
    RaiseNoServerCursor();
}

QString TDialect::CloseCursor(const QString& /*cursor*/) const
{
    RaiseNoServerCursor();
}

QString TDialect::UnpaddedKey(const QString& field) const
{
    return field;
}

QString TDialect::LookupOrder(const QStringList& order) const
{
    QStringList quoted;
    for (const QString& field : order)
        quoted << Quote(field);
    return quoted.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + quoted.join(QStringLiteral(", "));
}

QString TDialect::LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& /*casts*/,
                              int count, const QStringList& order) const
{
    QStringList blocks;
    blocks.reserve(count);
    const QStringList conditions = LookupConditions(fields, count);
    for (int j = 1; j <= count; ++j)
        blocks << QStringLiteral("SELECT * FROM (SELECT %1 AS quorvane_position, q.* FROM %2 q WHERE %3%4 LIMIT 1) b%1")
                      .arg(j).arg(tableSQL, conditions[j - 1], LookupOrder(order));
    return blocks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
}

QStringList TDialect::LookupConditions(const QStringList& fields, int count) const
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << Quote(field);
    QStringList conditions;
    conditions.reserve(count);
    for (int j = 1; j <= count; ++j) {
        QString condition;
        for (int i = 0; i < quoted.size(); ++i) {
            if (i > 0)
                condition += QStringLiteral(" AND ");
            condition += quoted[i] + QStringLiteral(" = :b%1_%2").arg(j).arg(i + 1);
        }
        conditions << condition;
    }
    return conditions;
}

QString TDialect::DateTimeText(const TTimeStamp& value, TFieldType type) const
{
    if (type == ftDate)
        return value.IsoDate();
    if (type == ftTime)
        return value.IsoTime();
    return value.IsoDateTime();
}

QString TDialect::TextLiteral(const QByteArray& bytes) const
{
    const QString text = QString::fromUtf8(bytes);
    if (std::none_of(text.cbegin(), text.cend(), IsControl))
        return Quoted(text);
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\''))
            escaped += QStringLiteral("''");
        else if (IsControl(c))
            escaped += QStringLiteral("\\%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return QStringLiteral("U&'") + escaped + QLatin1Char('\'');
}

QString TDialect::BytesLiteral(const QByteArray& bytes) const
{
    return QStringLiteral("X'") + Hex(bytes) + QLatin1Char('\'');
}

QString TDialect::BooleanLiteral(bool value) const
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString TDialect::NumberLiteral(const QString& number, TFieldType type) const
{
    return IsTextType(type) ? Quoted(number) : number;
}

QString TDialect::NonFiniteLiteral(double /*value*/) const
{
    return QStringLiteral("NULL");
}

QString TDialect::NanOrInfinityLiteral(const QByteArray& /*text*/) const
{
    return QStringLiteral("NULL");
}

QString TDialect::TimeStampLiteral(const TTimeStamp& value, TFieldType type) const
{
    const QString keyword = type == ftDate   ? QStringLiteral("DATE ")
                            : type == ftTime ? QStringLiteral("TIME ")
                                             : QStringLiteral("TIMESTAMP ");
    return keyword + Quoted(TimeStampText(value, type, true));
}

QString TDialect::Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString TDialect::Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

bool TDialect::IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString TDialect::TimeStampText(const TTimeStamp& value, TFieldType type, bool full)
{
    if (type == ftDate)
        return value.IsoDate(full);
    if (type == ftTime)
        return value.IsoTime(full);
    return value.IsoDateTime(full);
}

QString TDialect::Family() const
{
    return QStringLiteral("SQL");
}

bool TDialect::TransactionalDdl() const
{
    return false;
}

QStringList TDialect::CreateSchemaObject(const TSchemaObject& object, bool sameEngine) const
{
    if (sameEngine && !object.Statement.isEmpty())
        return {object.Statement};
    return {};
}

QStringList TDialect::DropSchemaObject(const TSchemaObject& /*object*/) const
{
    return {};
}

QStringList TDialect::AlterColumn(const TSchemaObject& /*from*/, const TSchemaObject& /*to*/) const
{
    return {};
}

QStringList TDialect::RebuildTable(const QString& /*table*/, const QString& /*wantedCreate*/,
                                   const QStringList& /*keptFields*/, const QStringList& /*recreate*/) const
{
    return {};
}
