// The SQL literals of every dialect: any value, in a column of any type,
// gives a literal on one line that reads back as that value. SQLite reads
// back what it can (its own dialect, and the forms every dialect shares);
// the other forms are read by each dialect's own reader.
#include "engines/mysql/MysqlDialect.h"
#include "engines/postgres/PostgresDialect.h"
#include "engines/sqlite/SqliteDialect.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SqlLiteralReader.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace {

// Reads the input a piece at a time; past its end every piece is zero.
class TBytes
{
public:
    TBytes(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
    quint64 Word()
    {
        quint64 value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | Byte();
        return value;
    }
    QByteArray Rest()
    {
        const QByteArray rest(reinterpret_cast<const char*>(FData + FAt), qsizetype(FSize - FAt));
        FAt = FSize;
        return rest;
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt = 0;
};

const TFieldType Types[] = {ftString, ftMemo, ftFixedChar, ftWideString, ftSmallint, ftInteger, ftLargeint, ftAutoInc,
                            ftFloat, ftCurrency, ftBCD, ftBoolean, ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes,
                            ftBlob, ftGraphic, ftUnknown};

bool IsText(TFieldType type)
{
    return type == ftString || type == ftMemo || type == ftFixedChar || type == ftWideString;
}

bool IsBinary(TFieldType type)
{
    return type == ftBytes || type == ftVarBytes || type == ftBlob || type == ftGraphic;
}

bool IsNumeric(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftLargeint || type == ftAutoInc || type == ftFloat
           || type == ftCurrency || type == ftBCD;
}


// A value of each kind as a server could hand it over.
TVariant MakeValue(TVariant::TKind kind, TLiteralDialect dialect, TBytes& input)
{
    switch (kind) {
    case TVariant::vkNull: return TVariant();
    case TVariant::vkInteger: return TVariant::Integer(qint64(input.Word()));
    case TVariant::vkFloat: {
        const quint64 bits = input.Word();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return TVariant::Float(value);
    }
    case TVariant::vkCurrency: return TVariant::Currency(TCurrency{qint64(input.Word())});
    case TVariant::vkDecimal: {
        // Digits as servers write them.
        QByteArray digits = input.Rest();
        QByteArray normal;
        const bool asWritten = NormalDecimal(digits, normal) && digits == digits.trimmed() && digits.size() < 200;
        return TVariant::Decimal(asWritten ? digits : QByteArray("0"));
    }
    case TVariant::vkDateTime: {
        // From 4713 BC to 9999 AD; MariaDB keeps neither eras nor offsets.
        const qint64 firstDay = dialect == TLiteralDialect::Mysql ? QDate(1, 1, 1).toJulianDay() : 0;
        const qint64 days = QDate(9999, 12, 31).toJulianDay() - firstDay + 1;
        TTimeStamp value = TTimeStamp::FromDateTime(QDate::fromJulianDay(firstDay + qint64(input.Word() % quint64(days))),
                                                    qint64(input.Word() % quint64(TTimeStamp::MicrosecondsPerDay)));
        const uint8_t offset = input.Byte();
        value.HasOffset = dialect != TLiteralDialect::Mysql && (offset & 1);
        value.OffsetSeconds = value.HasOffset ? int(input.Word() % (2 * 57600 + 1)) - 57600 : 0;
        if (dialect == TLiteralDialect::Sqlite && (offset & 2))
            value.Source = input.Rest();
        return TVariant::DateTime(value);
    }
    case TVariant::vkText: return TVariant::Text(input.Rest());
    case TVariant::vkBoolean: return TVariant::Boolean(input.Byte() & 1);
    case TVariant::vkBytes: return TVariant::Bytes(input.Rest());
    }
    return TVariant();
}

TReading NumberOrText(const QByteArray& digits, TFieldType type)
{
    return IsText(type) ? TReading{TReading::Text, digits, {}} : TReading{TReading::Number, Normal(digits), {}};
}

// A NaN or an infinity, as a numeric or a text in a number column holds
// one: only PostgreSQL and SQLite take it back, quoted.
bool IsNanOrInfinity(const QByteArray& text)
{
    const QByteArray word = text.startsWith('-') || text.startsWith('+') ? text.mid(1) : text;
    return word.compare("NaN", Qt::CaseInsensitive) == 0 || word.compare("Infinity", Qt::CaseInsensitive) == 0;
}

TReading NanOrInfinityReading(TLiteralDialect dialect, const QByteArray& text)
{
    if (dialect == TLiteralDialect::Postgres || dialect == TLiteralDialect::Sqlite)
        return TReading{TReading::Text, text, {}};
    return TReading{};
}

TReading BooleanReading(TLiteralDialect dialect, bool value)
{
    const bool words = dialect == TLiteralDialect::Postgres || dialect == TLiteralDialect::Standard;
    return words ? TReading{TReading::Boolean, value ? "1" : "0", {}} : TReading{TReading::Number, value ? "1" : "0", {}};
}

// What the literal must read back as; nullopt for a date-time, which is
// checked by its moment.
std::optional<TReading> Expected(TLiteralDialect dialect, const TVariant& value, TFieldType type)
{
    switch (value.Kind()) {
    case TVariant::vkNull: return TReading{};
    case TVariant::vkInteger:
        if (type == ftBoolean)
            return BooleanReading(dialect, value.IntegerValue() != 0);
        return NumberOrText(QByteArray::number(value.IntegerValue()), type);
    case TVariant::vkFloat: {
        const double number = value.FloatValue();
        if (std::isfinite(number))
            return IsText(type) ? TReading{TReading::Text, QString::number(number, 'g', QLocale::FloatingPointShortest).toUtf8(), {}}
                                : TReading{TReading::Number, DecimalOfDouble(number), {}};
        if (dialect == TLiteralDialect::Postgres)
            return TReading{TReading::Text, std::isnan(number) ? "NaN" : number > 0 ? "Infinity" : "-Infinity", {}};
        if (dialect == TLiteralDialect::Sqlite && !std::isnan(number))
            return TReading{TReading::Number, number > 0 ? "9e999" : "-9e999", {}};
        return TReading{};
    }
    case TVariant::vkCurrency: {
        const qint64 units = value.CurrencyValue().Units;
        const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
        QByteArray digits = QByteArray::number(magnitude / 10000) + '.'
                            + QByteArray::number(magnitude % 10000).rightJustified(4, '0');
        if (units < 0)
            digits.prepend('-');
        return IsText(type) ? TReading{TReading::Text, Normal(digits), {}} : TReading{TReading::Number, Normal(digits), {}};
    }
    case TVariant::vkDecimal:
        if (IsNanOrInfinity(value.DecimalValue()) && !IsText(type))
            return NanOrInfinityReading(dialect, value.DecimalValue());
        return NumberOrText(value.DecimalValue(), type);
    case TVariant::vkDateTime: return std::nullopt;
    case TVariant::vkBytes: return TReading{TReading::Bytes, value.TextValue(), {}};
    case TVariant::vkText: {
        const QByteArray& bytes = value.TextValue();
        if (IsBinary(type))
            return TReading{TReading::Bytes, bytes, {}};
        if (IsNumeric(type) && NumberPattern().match(QString::fromLatin1(bytes)).hasMatch())
            return TReading{TReading::Number, Normal(bytes), {}};
        if (IsNumeric(type) && IsNanOrInfinity(bytes))
            return NanOrInfinityReading(dialect, bytes);
        // MySQL gets the bytes as they were read; elsewhere a text holds
        // what QString made of them.
        return TReading{TReading::Text, dialect == TLiteralDialect::Mysql ? bytes : QString::fromUtf8(bytes).toUtf8(), {}};
    }
    case TVariant::vkBoolean:
        if (IsText(type)) {
            const TReading reading = BooleanReading(dialect, value.BooleanValue());
            const bool words = reading.Form == TReading::Boolean;
            return TReading{TReading::Text, words ? QByteArray(value.BooleanValue() ? "TRUE" : "FALSE") : reading.Value, {}};
        }
        return BooleanReading(dialect, value.BooleanValue());
    }
    return TReading{};
}

// Whether a is at most units doubles away from b.
bool WithinUnits(double a, double b, int units)
{
    double low = b, high = b;
    for (int i = 0; i < units; ++i) {
        low = std::nextafter(low, -HUGE_VAL);
        high = std::nextafter(high, HUGE_VAL);
    }
    return a >= low && a <= high;
}

// The same reading, numbers by their value.
bool SameReading(const TReading& read, const TReading& expected)
{
    if (read.Form != expected.Form)
        return false;
    if (read.Form == TReading::Number && !expected.Value.startsWith("9e") && !expected.Value.startsWith("-9e"))
        return Normal(read.Value) == expected.Value;
    return read.Value == expected.Value;
}

// A date-time literal's text read back as the moment it stands for, as
// far as the column's type keeps it.
bool SameMoment(const TReading& read, const TVariant& value, TLiteralDialect dialect, TFieldType type)
{
    const TTimeStamp& expected = value.TimeStampValue();
    if (dialect == TLiteralDialect::Sqlite && !expected.Source.isEmpty())
        return read.Form == TReading::Text && read.Value == QString::fromUtf8(expected.Source).toUtf8();
    if (read.Form != TReading::Text)
        return false;
    if (dialect == TLiteralDialect::Standard)
        if (read.Keyword != (type == ftDate ? QLatin1String("DATE") : type == ftTime ? QLatin1String("TIME") : QLatin1String("TIMESTAMP")))
            return false;
    TTimeStamp back;
    if (!ReadTimeStamp(read.Value, back))
        return false;
    if (type != ftTime && back.Day != expected.Day)
        return false;
    if (type != ftDate && (back.Microsecond != expected.Microsecond || back.HasOffset != expected.HasOffset
                           || back.OffsetSeconds != expected.OffsetSeconds))
        return false;
    return true;
}

// The literal as SQLite reads it, where it is in a form SQLite reads as
// the dialect means it: its own dialect, and elsewhere NULL, numbers,
// plain quotes and X'..' bytes.
std::optional<TReading> SqliteReading(TLiteralDialect dialect, const QString& literal, const TReading& own)
{
    const bool shared = own.Form == TReading::Null || (own.Form == TReading::Bytes && literal.startsWith(QLatin1String("X'")))
                        || (own.Form == TReading::Number && !literal.startsWith(QLatin1Char('\''))
                            && !literal.startsWith(QLatin1String("CAST(")))
                        || (own.Form == TReading::Text && own.Keyword.isEmpty() && literal.startsWith(QLatin1Char('\'')));
    if (dialect != TLiteralDialect::Sqlite && !shared)
        return std::nullopt;
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        if (sqlite3_open(":memory:", &opened) != SQLITE_OK)
            std::abort();
        return opened;
    }();
    const QByteArray sql = "SELECT " + literal.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    FUZZ_CHECK(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, &tail) == SQLITE_OK);
    FUZZ_CHECK(tail == sql.constData() + sql.size());
    FUZZ_CHECK(sqlite3_step(statement) == SQLITE_ROW);
    TReading reading;
    switch (sqlite3_column_type(statement, 0)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER:
        reading = {TReading::Number, QByteArray::number(sqlite3_column_int64(statement, 0)), {}};
        break;
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(statement, 0);
        reading = {TReading::Number, std::isinf(number) ? QByteArray(number > 0 ? "9e999" : "-9e999") : DecimalOfDouble(number), {}};
        break;
    }
    case SQLITE_TEXT:
        reading = {TReading::Text, QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                              sqlite3_column_bytes(statement, 0)), {}};
        break;
    case SQLITE_BLOB:
        reading = {TReading::Bytes, QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                                               sqlite3_column_bytes(statement, 0)), {}};
        break;
    }
    sqlite3_finalize(statement);
    return reading;
}

} // namespace

namespace {

const TDialect& Writer(TLiteralDialect dialect)
{
    static const TDialect standard;
    static const TSqliteDialect sqlite;
    static const TPostgresDialect postgres;
    static const TMysqlDialect mysql;
    switch (dialect) {
    case TLiteralDialect::Sqlite: return sqlite;
    case TLiteralDialect::Postgres: return postgres;
    case TLiteralDialect::Mysql: return mysql;
    case TLiteralDialect::Standard: break;
    }
    return standard;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TBytes input(data, size);
    const auto dialect = TLiteralDialect(input.Byte() % 4);
    const TFieldType type = Types[input.Byte() % std::size(Types)];
    const auto kind = TVariant::TKind(input.Byte() % (TVariant::vkBytes + 1));
    const TVariant value = MakeValue(kind, dialect, input);

    const QString literal = Writer(dialect).Literal(value, type);
    FUZZ_CHECK(!literal.isEmpty());
    FUZZ_CHECK(!literal.contains(QLatin1Char('\n')) && !literal.contains(QLatin1Char('\r')));

    const std::optional<TReading> own = TLiteralReader(dialect, literal).Read();
    FUZZ_CHECK(own.has_value());
    const std::optional<TReading> expected = Expected(dialect, value, type);
    FUZZ_CHECK(expected ? SameReading(*own, *expected) : SameMoment(*own, value, dialect, type));

    if (const std::optional<TReading> sqlite = SqliteReading(dialect, literal, *own)) {
        // SQLite has no Booleans of its own, and reads digits beyond what
        // a 64-bit integer holds as a double: those are checked by the
        // reader above, integers by SQLite too. SQLite's reading of a
        // double's digits (3.40) may land a unit in the last place off,
        // whatever digits are written: a double is held to that.
        const bool number = own->Form == TReading::Number || own->Form == TReading::Boolean;
        FUZZ_CHECK(sqlite->Form == (number ? TReading::Number : own->Form));
        if (!number || own->Form == TReading::Boolean)
            FUZZ_CHECK(sqlite->Value == own->Value);
        else if (value.Kind() == TVariant::vkInteger)
            FUZZ_CHECK(Normal(sqlite->Value) == Normal(own->Value));
        else if (value.Kind() == TVariant::vkFloat && std::isfinite(value.FloatValue()))
            FUZZ_CHECK(WithinUnits(std::strtod(sqlite->Value.constData(), nullptr), value.FloatValue(), 2));
    }
    return 0;
}
