// Values and their conversion: a result field's value read as each type
// the callers ask for, with ISO date and time text taken apart by hand.
#include "access/Field.h"

#include "base/Exception.h"
#include "values/FieldValues.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

QDateTime ParseDateTime(const QVariant& value);

inline char16_t CodeAt(QStringView text, qsizetype i) { return text[i].unicode(); }
inline char16_t CodeAt(QByteArrayView text, qsizetype i) { return uchar(text[i]); }

// Reads the digits text[at, at + count) as a number; false when one is no
// digit.
template <typename TText>
bool ReadDigits(TText text, qsizetype at, qsizetype count, int& number)
{
    if (at + count > text.size())
        return false;
    number = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = CodeAt(text, i);
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    return true;
}

// "hh:mm", "hh:mm:ss" and "hh:mm:ss.fff..." from at to the end of the text.
template <typename TText>
bool ReadTime(TText text, qsizetype at, QTime& time)
{
    int hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, at, 2, hour) || text.size() < at + 5 || CodeAt(text, at + 2) != u':'
        || !ReadDigits(text, at + 3, 2, minute))
        return false;
    qsizetype end = at + 5;
    double fraction = 0;
    if (end < text.size()) {
        if (CodeAt(text, end) != u':' || !ReadDigits(text, end + 1, 2, second))
            return false;
        end += 3;
        if (end < text.size()) {
            if (CodeAt(text, end) != u'.' || end + 1 == text.size())
                return false;
            double scale = 0.1;
            for (qsizetype i = end + 1; i < text.size(); ++i, scale /= 10) {
                const char16_t c = CodeAt(text, i);
                if (c < u'0' || c > u'9')
                    return false;
                fraction += (c - u'0') * scale;
            }
        }
    }
    time = QTime(hour, minute, second, qMin(int(fraction * 1000 + 0.5), 999));
    return time.isValid();
}

// ISO text as written ("2024-01-31", "2024-01-31 10:00:00.250", "10:00:00"),
// taken apart by hand: the local time zone's rules, which QDateTime would
// apply, cost a look at the system's zone data per value and move the times
// that a daylight saving change skips. False for any other text.
template <typename TText>
bool ReadIsoDateTime(TText text, QDate& date, QTime& time)
{
    while (!text.isEmpty() && CodeAt(text, text.size() - 1) == u' ')
        text.chop(1);
    int year = 0, month = 0, day = 0;
    if (text.size() >= 10 && CodeAt(text, 4) == u'-' && CodeAt(text, 7) == u'-' && ReadDigits(text, 0, 4, year)
        && ReadDigits(text, 5, 2, month) && ReadDigits(text, 8, 2, day)) {
        date = QDate(year, month, day);
        time = QTime(0, 0);
        return date.isValid()
               && (text.size() == 10
                   || ((CodeAt(text, 10) == u' ' || CodeAt(text, 10) == u'T') && ReadTime(text, 11, time)));
    }
    date = QDate(1899, 12, 30);
    return ReadTime(text, 0, time);
}

// The date and time of day a value stands for.
bool SplitDateTime(const QVariant& value, QDate& date, QTime& time)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        date = value.toDate();
        time = QTime(0, 0);
        return date.isValid();
    case QMetaType::QTime:
        date = QDate(1899, 12, 30);
        time = value.toTime();
        return time.isValid();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        date = dt.date();
        time = dt.time();
        return dt.isValid();
    }
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (ReadIsoDateTime(QStringView(text), date, time))
        return true;
    const QDateTime dt = ParseDateTime(value);
    date = dt.date();
    time = dt.time();
    return dt.isValid();
}

QDateTime ParseDateTime(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.metaType().id() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    const QString text = value.toString().trimmed();
    // Dates and times kept as ISO-8601 text: "2024-01-31", "2024-01-31 10:00:00",
    // "2024-01-31T10:00:00.250", "10:00:00".
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        if (time.isValid())
            return QDateTime(QDate(1899, 12, 30), time);
    }
    return dt;
}

} // namespace

bool TField::IsNull() const
{
    return FSource->Value(FIndex).isNull();
}

void TField::CannotAccess(const char* typeName) const
{
    const Exception error(QStringLiteral("Cannot access field '%1' as type %2").arg(FFieldName, QString::fromLatin1(typeName)),
                          TErrorKind::Conversion);
    // The value came from a database, and a damaged one gives such values.
    if (FSource)
        FSource->RaiseReadFailure(error);
    throw error;
}

QString TField::AsString() const
{
    const QVariant value = FSource->Value(FIndex);
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

qint32 TField::AsInteger() const
{
    return IntegerOf(FSource->Value(FIndex));
}

qint32 TField::IntegerOf(const QVariant& value) const
{
    if (FDataType == ftBytes || FDataType == ftVarBytes || FDataType == ftBlob)
        CannotAccess("Integer");
    if (value.isNull())
        return 0;
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (ok)
        return qint32(n);
    const double d = value.toDouble(&ok);
    if (!ok)
        CannotAccess("Integer");
    return qint32(d);
}

bool TField::AsBoolean() const
{
    return BooleanOf(FSource->Value(FIndex));
}

bool TField::BooleanOf(const QVariant& value) const
{
    if (value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::QString) {
        const std::optional<bool> boolean = BooleanOfText(value.toString());
        if (!boolean)
            CannotAccess("Boolean");
        return *boolean;
    }
    return value.toBool();
}

double TField::AsFloat() const
{
    return FloatOf(FSource->Value(FIndex));
}

double TField::FloatOf(const QVariant& value) const
{
    if (value.isNull())
        return 0;
    if (FDataType == ftDate || FDataType == ftTime || FDataType == ftDateTime)
        return DateTimeOf(value);
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
        // Money comes back as text with a currency symbol on some servers.
        QString text = value.toString();
        text.remove(QRegularExpression(QStringLiteral("[^0-9.eE+-]")));
        const double parsed = text.toDouble(&ok);
        if (!ok)
            CannotAccess("Float");
        return parsed;
    }
    return d;
}

TCurrency TField::AsCurrency() const
{
    return TCurrency::FromDouble(AsFloat());
}

double TField::AsDateTime() const
{
    double days = 0;
    if (DateTimeOfText(days))
        return days;
    return DateTimeOf(FSource->Value(FIndex));
}

double TField::DateTimeOf(const QVariant& value) const
{
    if (value.isNull())
        return 0;
    QDate date;
    QTime time;
    if (!SplitDateTime(value, date, time))
        CannotAccess("DateTime");
    return Days(date, time);
}

// From ISO text the driver holds as UTF-8 (SQLite keeps dates so); false
// when it holds none.
bool TField::DateTimeOfText(double& days) const
{
    QByteArray bytes;
    QDate date;
    QTime time;
    if (!FSource->Utf8Text(FIndex, bytes) || !ReadIsoDateTime(QByteArrayView(bytes), date, time))
        return false;
    days = Days(date, time);
    return true;
}

double TField::Days(const QDate& date, const QTime& time) const
{
    if (FDataType == ftTime)
        return TimeToDays(time);
    // Before the epoch whole days count down and the time of day up.
    const double days = DateToDays(date);
    return days >= 0 ? days + TimeToDays(time) : days - TimeToDays(time);
}

// The value is read from the query once; a comparison reads every field of
// two rows per key. Text the driver holds as UTF-8 is taken as it stands.
TVariant TField::AsVariant() const
{
    TRawValue raw;
    FSource->RawValue(FIndex, raw);
    return ReadFieldValue(FDataType, raw);
}

void TField::ReadRaw(TRawValue& raw) const
{
    FSource->RawValue(FIndex, raw);
}
