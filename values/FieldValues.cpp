#include "values/FieldValues.h"

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

bool IsWholeNumber(const QByteArray& text)
{
    qsizetype i = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

namespace {

QByteArray TextOf(const QByteArray* utf8, const QVariant& value)
{
    if (utf8)
        return *utf8;
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

bool IsNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

double SpecialNumber(const QByteArray& text, bool& ok)
{
    ok = true;
    const QByteArray trimmed = text.trimmed();
    if (trimmed.compare("NaN", Qt::CaseInsensitive) == 0)
        return std::nan("");
    if (trimmed.compare("Infinity", Qt::CaseInsensitive) == 0 || trimmed.compare("inf", Qt::CaseInsensitive) == 0)
        return HUGE_VAL;
    if (trimmed.compare("-Infinity", Qt::CaseInsensitive) == 0 || trimmed.compare("-inf", Qt::CaseInsensitive) == 0)
        return -HUGE_VAL;
    ok = false;
    return 0;
}

std::optional<double> FloatOf(const QByteArray* utf8, const QVariant& value)
{
    bool ok = false;
    if (!utf8 && IsNumber(value)) {
        const double number = value.toDouble(&ok);
        if (ok)
            return number;
    }
    const QByteArray text = TextOf(utf8, value).trimmed();
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    const double special = SpecialNumber(text, ok);
    if (ok)
        return special;
    // Money comes back as text with a currency symbol on some servers.
    QString digits = QString::fromUtf8(text);
    digits.remove(QRegularExpression(QStringLiteral("[^0-9.eE+-]")));
    const double parsed = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

// Whole numbers in full; a number with a fraction in an integer column (a
// SQLite column holds what it is given) stays the float it is.
std::optional<TVariant> IntegerOf(const QByteArray* utf8, const QVariant& value)
{
    bool ok = false;
    // An unsigned number past the signed range (MariaDB's BIGINT UNSIGNED)
    // would come out of toLongLong wrapped round to a negative one.
    const bool pastSigned = (value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong)
                            && value.toULongLong() > quint64(std::numeric_limits<qint64>::max());
    if (!utf8 && IsNumber(value) && !pastSigned && value.metaType().id() != QMetaType::Double
        && value.metaType().id() != QMetaType::Float) {
        const qlonglong number = value.toLongLong(&ok);
        if (ok)
            return TVariant::Integer(number);
    }
    const QByteArray text = TextOf(utf8, value).trimmed();
    const qlonglong number = text.toLongLong(&ok);
    if (ok)
        return TVariant::Integer(number);
    // A whole number wider than 64 bits keeps its digits as the engine's
    // text; as a float it would lose them.
    if (IsWholeNumber(text))
        return std::nullopt;
    const double real = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (real == std::trunc(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0)
        return TVariant::Integer(qint64(real));
    return TVariant::Float(real);
}

TVariant DecimalOf(const QByteArray* utf8, const QVariant& value)
{
    if (!utf8) {
        switch (value.metaType().id()) {
        case QMetaType::Double: case QMetaType::Float:
            return TVariant::Decimal(DecimalOfDouble(value.toDouble()));
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
            return TVariant::Decimal(value.toString().toLatin1());
        default:
            break;
        }
    }
    const QByteArray text = TextOf(utf8, value).trimmed();
    QByteArray normal;
    // A numeric NaN keeps its text; other text is no decimal and stays the
    // engine's text.
    if (NormalDecimal(text, normal) || text.compare("NaN", Qt::CaseInsensitive) == 0)
        return TVariant::Decimal(text);
    return TVariant::EngineText(TextOf(utf8, value));
}

// Money in full: PostgreSQL's money holds cents up to 92 quadrillion, more
// digits than a double keeps, and writes them as "$1,000.05" or "-$1.00"
// (as "($1.00)" under some locales); such text reads as the exact decimal
// it stands for. A number the driver gives as one stays the float it is.
std::optional<TVariant> CurrencyOf(const QByteArray* utf8, const QVariant& value)
{
    if (utf8 || value.metaType().id() == QMetaType::QString || value.metaType().id() == QMetaType::QByteArray) {
        // The amount without its symbol, group separators and blanks.
        QByteArray bare;
        for (const char c : TextOf(utf8, value))
            if (c != '$' && c != ',' && c != ' ' && uchar(c) < 0x80)
                bare += c;
        static const QRegularExpression amount(
            QRegularExpression::anchoredPattern(QStringLiteral("(-?)([0-9]+(?:\\.[0-9]+)?)|\\(([0-9]+(?:\\.[0-9]+)?)\\)")));
        const QRegularExpressionMatch match = amount.match(QString::fromLatin1(bare));
        QByteArray normal;
        if (match.hasMatch()) {
            const QString digits = match.hasCaptured(2) ? match.captured(1) + match.captured(2)
                                                        : QLatin1Char('-') + match.captured(3);
            if (NormalDecimal(digits.toLatin1(), normal))
                return TVariant::Decimal(normal);
        }
    }
    const std::optional<double> number = FloatOf(utf8, value);
    if (!number)
        return std::nullopt;
    return TVariant::Float(*number);
}

std::optional<TVariant> DateTimeOf(TFieldType type, const QByteArray* utf8, const QVariant& value)
{
    TTimeStamp stamp;
    switch (utf8 ? QMetaType::UnknownType : value.metaType().id()) {
    case QMetaType::QDate:
        // Qt's MySQL driver gives a zero date as no date, its text lost.
        if (!value.toDate().isValid())
            return TVariant::EngineText(QByteArrayLiteral("0000-00-00"));
        stamp = TTimeStamp::FromDateTime(value.toDate(), 0);
        break;
    case QMetaType::QTime:
        stamp = TTimeStamp::FromDateTime(QDate(1899, 12, 30), qint64(value.toTime().msecsSinceStartOfDay()) * 1000);
        break;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return TVariant::EngineText(QByteArrayLiteral("0000-00-00 00:00:00"));
        stamp = TTimeStamp::FromDateTime(dt.date(), qint64(dt.time().msecsSinceStartOfDay()) * 1000);
        break;
    }
    default: {
        const QByteArray text = TextOf(utf8, value);
        if (!ReadTimeStamp(text, stamp))
            return std::nullopt;
        stamp.Source = text;
        break;
    }
    }
    if (type == ftTime)
        stamp.Day = 0;
    return TVariant::DateTime(stamp);
}

std::optional<TVariant> BooleanOf(const QByteArray* utf8, const QVariant& value)
{
    if (utf8 || value.metaType().id() == QMetaType::QString) {
        const std::optional<bool> boolean = BooleanOfText(QString::fromUtf8(TextOf(utf8, value)));
        if (!boolean)
            return std::nullopt;
        return TVariant::Boolean(*boolean);
    }
    return TVariant::Boolean(value.toBool());
}

// A value that does not read as its field's type (SQLite keeps what it is
// given, PostgreSQL has 'infinity' dates, MariaDB zero dates) stays the
// engine's own text: it equals the same text on the other side, shows as
// that text and is written back as it.
TVariant ReadOrText(const std::optional<TVariant>& value, const QByteArray* utf8, const QVariant& driverValue)
{
    return value ? *value : TVariant::EngineText(TextOf(utf8, driverValue));
}

} // namespace

std::optional<bool> BooleanOfText(const QString& text)
{
    const QString word = text.trimmed().toLower();
    if (word == QStringLiteral("true") || word == QStringLiteral("t") || word == QStringLiteral("yes"))
        return true;
    if (word == QStringLiteral("false") || word == QStringLiteral("f") || word == QStringLiteral("no") || word.isEmpty())
        return false;
    bool ok = false;
    const double number = word.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number != 0;
}

TVariant ReadFieldValue(TFieldType type, const QByteArray* utf8, const QVariant& value)
{
    if (!utf8 && value.isNull()) {
        switch (type) {
        case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
            // A large object that is null reads as empty text.
            return TVariant::Text(QByteArray());
        default:
            return TVariant();
        }
    }
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return ReadOrText(IntegerOf(utf8, value), utf8, value);
    case ftFloat: {
        const std::optional<double> number = FloatOf(utf8, value);
        return ReadOrText(number ? std::optional(TVariant::Float(*number)) : std::nullopt, utf8, value);
    }
    case ftCurrency:
        return ReadOrText(CurrencyOf(utf8, value), utf8, value);
    case ftBCD:
        return DecimalOf(utf8, value);
    case ftDate: case ftTime: case ftDateTime:
        return ReadOrText(DateTimeOf(type, utf8, value), utf8, value);
    case ftBoolean:
        return ReadOrText(BooleanOf(utf8, value), utf8, value);
    default:
        return TVariant::Text(TextOf(utf8, value));
    }
}

void TRawValue::SetValue(QVariant&& value)
{
    switch (value.isNull() ? QMetaType::UnknownType : value.metaType().id()) {
    case QMetaType::UnknownType:
        Kind = Null;
        return;
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Read in full, an int gives what the same 64-bit integer gives.
        SetInteger(value.toLongLong());
        return;
    case QMetaType::Double:
        SetFloat(value.toDouble());
        return;
    default:
        Kind = Variant;
        Value = std::move(value);
        return;
    }
}

QVariant TRawValue::DriverValue() const
{
    switch (Kind) {
    case Integer: return QVariant(qlonglong(IntegerValue));
    case Float: return QVariant(FloatValue);
    case Variant: return Value;
    default: return QVariant();
    }
}

TVariant ReadFieldValue(TFieldType type, const TRawValue& raw)
{
    if (raw.Kind != TRawValue::Utf8)
        return ReadFieldValue(type, nullptr, raw.DriverValue());
    // Text kept in the buffer is shared rather than copied.
    if (raw.Text.data() == raw.Buffer.constData() && raw.Text.size() == raw.Buffer.size())
        return ReadFieldValue(type, &raw.Buffer, QVariant());
    const QByteArray bytes = raw.Text.toByteArray();
    return ReadFieldValue(type, &bytes, QVariant());
}

bool SameRawValue(const TRawValue& raw1, const TRawValue& raw2)
{
    if (raw1.Kind != raw2.Kind)
        return false;
    switch (raw1.Kind) {
    case TRawValue::Null:
        return true;
    case TRawValue::Integer:
        return raw1.IntegerValue == raw2.IntegerValue;
    case TRawValue::Float:
        // Every bit: 0.0 and -0.0 are two raw values, NaN one.
        return std::memcmp(&raw1.FloatValue, &raw2.FloatValue, sizeof(double)) == 0;
    case TRawValue::Utf8:
        return raw1.Text.size() == raw2.Text.size()
               && (raw1.Text.isEmpty() || std::memcmp(raw1.Text.data(), raw2.Text.data(), size_t(raw1.Text.size())) == 0);
    case TRawValue::Variant:
        break;
    }
    const QVariant& value1 = raw1.Value;
    const QVariant& value2 = raw2.Value;
    if (value1.metaType() != value2.metaType())
        return false;
    switch (value1.metaType().id()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Float:
        return std::memcmp(value1.constData(), value2.constData(), size_t(value1.metaType().sizeOf())) == 0;
    case QMetaType::QString:
        return value1.toString() == value2.toString();
    case QMetaType::QByteArray:
        return value1.toByteArray() == value2.toByteArray();
    case QMetaType::QDate:
        return value1.toDate() == value2.toDate();
    case QMetaType::QTime:
        return value1.toTime() == value2.toTime();
    default:
        // A date-time equals another of the same moment in another zone,
        // which reads as another value.
        return false;
    }
}
