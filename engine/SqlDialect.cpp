#include "engine/SqlDialect.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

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

QString Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// A character that would end the line or that a client may take as
// something other than itself.
bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Control characters as char(n) joined to the quoted runs between them.
QString SqliteText(const QString& text)
{
    QStringList parts;
    QString run;
    for (const QChar c : text) {
        if (!IsControl(c)) {
            run += c;
            continue;
        }
        if (!run.isEmpty())
            parts << Quoted(run);
        run.clear();
        parts << QStringLiteral("char(%1)").arg(c.unicode());
    }
    if (!run.isEmpty())
        parts << Quoted(run);
    // SQLite refuses an expression nested more than 1000 deep, and a long
    // chain of || nests one level a part: a text of many lines is joined
    // in parenthesised groups, groups of groups as far as needed.
    constexpr qsizetype group = 64;
    while (parts.size() > group) {
        QStringList groups;
        for (qsizetype i = 0; i < parts.size(); i += group)
            groups << QLatin1Char('(') + parts.mid(i, group).join(QStringLiteral(" || ")) + QLatin1Char(')');
        parts = groups;
    }
    return parts.join(QStringLiteral(" || "));
}

// An escape string, which reads its backslashes the same whatever
// standard_conforming_strings says.
QString PostgresEscapedText(const QString& text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\'': escaped += QStringLiteral("''"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        default:
            if (IsControl(c))
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return QStringLiteral("E'") + escaped + QLatin1Char('\'');
}

QString StandardEscapedText(const QString& text)
{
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

QString TextLiteral(TSqlDialect dialect, const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    bool plain = true;
    for (const QChar c : text) {
        if (IsControl(c)
            || (c == QLatin1Char('\\') && (dialect == TSqlDialect::Postgres || dialect == TSqlDialect::Mysql))
            || (c.unicode() > 0x7f && dialect == TSqlDialect::Mysql)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return Quoted(text);
    switch (dialect) {
    case TSqlDialect::Sqlite: return SqliteText(text);
    case TSqlDialect::Postgres: return PostgresEscapedText(text);
    // The bytes as they are, in the character set they were read in: no SQL
    // mode nor client character set changes them.
    case TSqlDialect::Mysql: return QStringLiteral("_utf8mb4 X'") + Hex(bytes) + QLatin1Char('\'');
    case TSqlDialect::Standard: return StandardEscapedText(text);
    }
    return Quoted(text);
}

QString BytesLiteral(TSqlDialect dialect, const QByteArray& bytes)
{
    if (dialect == TSqlDialect::Postgres)
        return QStringLiteral("decode('") + Hex(bytes) + QStringLiteral("', 'hex')");
    return QStringLiteral("X'") + Hex(bytes) + QLatin1Char('\'');
}

QString BooleanLiteral(TSqlDialect dialect, bool value)
{
    switch (dialect) {
    case TSqlDialect::Sqlite: case TSqlDialect::Mysql:
        return value ? QStringLiteral("1") : QStringLiteral("0");
    case TSqlDialect::Postgres: case TSqlDialect::Standard:
        break;
    }
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// A number's own text in a column of the given type: bare, or quoted for a
// text column, where a bare number would be compared as a number. PostgreSQL
// has no operator between money and a number, so a key's condition needs
// the amount as money; a cast from numeric reads it whatever the server's
// money locale.
QString NumberLiteral(TSqlDialect dialect, const QString& number, TFieldType type)
{
    if (dialect == TSqlDialect::Postgres && type == ftCurrency)
        return QStringLiteral("CAST(%1 AS money)").arg(number);
    return IsTextType(type) ? Quoted(number) : number;
}

QString FloatLiteral(TSqlDialect dialect, double value, TFieldType type)
{
    if (std::isfinite(value))
        return NumberLiteral(dialect, QString::number(value, 'g', QLocale::FloatingPointShortest), type);
    // Only some engines keep what is no number.
    if (dialect == TSqlDialect::Postgres)
        return std::isnan(value) ? QStringLiteral("'NaN'")
                                 : (value > 0 ? QStringLiteral("'Infinity'") : QStringLiteral("'-Infinity'"));
    if (dialect == TSqlDialect::Sqlite && !std::isnan(value))
        return value > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
    return QStringLiteral("NULL");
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

// ISO form at the precision the value holds (microseconds, its UTC offset
// and its era where it has them); SQLite gets back the very text it held.
QString TimeStampLiteral(TSqlDialect dialect, const TTimeStamp& value, TFieldType type)
{
    // That text may hold anything SQLite keeps, a line break or a NUL too.
    if (dialect == TSqlDialect::Sqlite && !value.Source.isEmpty())
        return TextLiteral(dialect, value.Source);
    // MariaDB keeps neither offsets nor eras; what it read has none.
    const bool full = dialect != TSqlDialect::Mysql;
    QString text;
    QString keyword;
    if (type == ftDate) {
        text = value.IsoDate(full);
        keyword = QStringLiteral("DATE ");
    } else if (type == ftTime) {
        text = value.IsoTime(full);
        keyword = QStringLiteral("TIME ");
    } else {
        text = value.IsoDateTime(full);
        keyword = QStringLiteral("TIMESTAMP ");
    }
    return dialect == TSqlDialect::Standard ? keyword + Quoted(text) : Quoted(text);
}

// A numeric NaN or infinity as the engine wrote it; a text such as SQLite
// keeps in a number column can be one too.
bool IsNanOrInfinity(const QByteArray& text)
{
    QByteArrayView word = text;
    if (word.startsWith('-') || word.startsWith('+'))
        word = word.sliced(1);
    return word.compare("NaN", Qt::CaseInsensitive) == 0 || word.compare("Infinity", Qt::CaseInsensitive) == 0;
}

// Such a number for a number column: quoted on PostgreSQL, which reads the
// quoted word as the number and would take a bare NaN for a column's name,
// and on SQLite, which keeps the word as the text it was read as; MariaDB
// and the others hold no such number.
QString NanOrInfinityLiteral(TSqlDialect dialect, const QByteArray& text)
{
    if (dialect == TSqlDialect::Postgres || dialect == TSqlDialect::Sqlite)
        return Quoted(QString::fromLatin1(text));
    return QStringLiteral("NULL");
}

bool LooksNumeric(const QByteArray& text)
{
    // Anchored at the very end: "$" alone lets a final line break through.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?")));
    return number.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

QString SqlLiteral(TSqlDialect dialect, const TVariant& value, TFieldType type)
{
    switch (value.Kind()) {
    case TVariant::vkNull:
        return QStringLiteral("NULL");
    case TVariant::vkInteger:
        if (type == ftBoolean)
            return BooleanLiteral(dialect, value.IntegerValue() != 0);
        return NumberLiteral(dialect, QString::number(value.IntegerValue()), type);
    case TVariant::vkFloat:
        return FloatLiteral(dialect, value.FloatValue(), type);
    case TVariant::vkCurrency:
        return NumberLiteral(dialect, CurrencyText(value.CurrencyValue()), type);
    case TVariant::vkDateTime:
        return TimeStampLiteral(dialect, value.TimeStampValue(), type);
    case TVariant::vkDecimal:
        if (IsNanOrInfinity(value.DecimalValue()) && !IsTextType(type))
            return NanOrInfinityLiteral(dialect, value.DecimalValue());
        return NumberLiteral(dialect, QString::fromLatin1(value.DecimalValue()), type);
    case TVariant::vkBytes:
        return BytesLiteral(dialect, value.TextValue());
    case TVariant::vkText:
        if (IsBinaryType(type))
            return BytesLiteral(dialect, value.TextValue());
        // Numbers some drivers hand over as text (64-bit integers) go bare
        // into a number column.
        if (IsNumericType(type) && LooksNumeric(value.TextValue()))
            return NumberLiteral(dialect, QString::fromLatin1(value.TextValue()), type);
        if (IsNumericType(type) && IsNanOrInfinity(value.TextValue()))
            return NanOrInfinityLiteral(dialect, value.TextValue());
        return TextLiteral(dialect, value.TextValue());
    case TVariant::vkBoolean:
        if (IsTextType(type))
            return Quoted(BooleanLiteral(dialect, value.BooleanValue()));
        return BooleanLiteral(dialect, value.BooleanValue());
    }
    return QStringLiteral("NULL");
}

QString BeginTransactionSql(TSqlDialect dialect)
{
    switch (dialect) {
    case TSqlDialect::Sqlite: case TSqlDialect::Postgres:
        return QStringLiteral("BEGIN");
    case TSqlDialect::Mysql: case TSqlDialect::Standard:
        break;
    }
    return QStringLiteral("START TRANSACTION");
}

QString CommitTransactionSql(TSqlDialect /*dialect*/)
{
    return QStringLiteral("COMMIT");
}
