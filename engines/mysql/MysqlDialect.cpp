#include "engines/mysql/MysqlDialect.h"

QString TMysqlDialect::Quote(const QString& name) const
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

QString TMysqlDialect::LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& /*casts*/,
                                   int count, const QStringList& order) const
{
    const QStringList conditions = LookupConditions(fields, count);
    QStringList blocks;
    blocks.reserve(count);
    for (int j = 1; j <= count; ++j)
        blocks << QStringLiteral("(SELECT %1 AS quorvane_position, q.* FROM %2 q WHERE %3%4 LIMIT 1)")
                      .arg(j).arg(tableSQL, conditions[j - 1], LookupOrder(order));
    return blocks.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
}

QString TMysqlDialect::LookupBlockStart(const QString& tableSQL)
{
    return QStringLiteral("(SELECT 1 AS quorvane_position, q.* FROM %1 q WHERE ").arg(tableSQL);
}

// Without an alias, so that the driver names each column's table.
QString TMysqlDialect::LookupBlockShape(const QString& tableSQL)
{
    return QStringLiteral("SELECT 0 AS quorvane_position, %1.* FROM %1 LIMIT 0").arg(tableSQL);
}

QString TMysqlDialect::DateTimeText(const TTimeStamp& value, TFieldType type) const
{
    if (type == ftDate)
        return value.IsoDate(false);
    if (type == ftTime)
        return value.IsoTime(false);
    return value.IsoDate(false) + QLatin1Char(' ') + value.IsoTime(false);
}

// The bytes as they are, in the character set they were read in: no SQL
// mode nor client character set changes them.
QString TMysqlDialect::TextLiteral(const QByteArray& bytes) const
{
    const QString text = QString::fromUtf8(bytes);
    for (const QChar c : text)
        if (IsControl(c) || c == QLatin1Char('\\') || c.unicode() > 0x7f)
            return QStringLiteral("_utf8mb4 X'") + Hex(bytes) + QLatin1Char('\'');
    return Quoted(text);
}

QString TMysqlDialect::BooleanLiteral(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString TMysqlDialect::TimeStampLiteral(const TTimeStamp& value, TFieldType type) const
{
    return Quoted(TimeStampText(value, type, false));
}
