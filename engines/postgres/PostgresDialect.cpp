#include "engines/postgres/PostgresDialect.h"

#include <cmath>

QString TPostgresDialect::BeginScript() const
{
    return QStringLiteral("BEGIN");
}

QString TPostgresDialect::BrowseKeyValue(const QString& field) const
{
    return QStringLiteral("CAST(%1 AS TEXT)").arg(field);
}

QString TPostgresDialect::BlockAddress(qint64 block) const
{
    return QStringLiteral("(%1,0)").arg(block);
}

QString TPostgresDialect::DeclareCursor(const QString& cursor, const QString& select) const
{
    return QStringLiteral("DECLARE ") + cursor + QStringLiteral(" NO SCROLL CURSOR FOR ") + select;
}

QString TPostgresDialect::FetchCursor(const QString& cursor, int rows) const
{
    return QStringLiteral("FETCH FORWARD %1 FROM ").arg(rows) + cursor;
}

QString TPostgresDialect::CloseCursor(const QString& cursor) const
{
    return QStringLiteral("CLOSE ") + cursor;
}

QString TPostgresDialect::LookupBlock(const QString& tableSQL, const QStringList& fields, const QStringList& casts,
                                      int count, const QStringList& order) const
{
    QStringList columns, condition;
    for (int i = 0; i < fields.size(); ++i) {
        columns << QStringLiteral("c%1").arg(i + 1);
        condition << Quote(fields[i]) + QStringLiteral(" = v.c%1").arg(i + 1);
    }
    QStringList rows;
    rows.reserve(count);
    for (int j = 1; j <= count; ++j) {
        QString row = QStringLiteral("(%1").arg(j);
        for (int i = 0; i < fields.size(); ++i) {
            const QString param = QStringLiteral(":b%1_%2").arg(j).arg(i + 1);
            const QString cast = i < casts.size() ? casts[i] : QString();
            row += cast.isEmpty() ? QStringLiteral(", ") + param : QStringLiteral(", CAST(%1 AS %2)").arg(param, cast);
        }
        rows << row + QLatin1Char(')');
    }
    return QStringLiteral("SELECT v.p AS quorvane_position, l.* FROM (VALUES ") + rows.join(QStringLiteral(", "))
           + QStringLiteral(") AS v(p, ") + columns.join(QStringLiteral(", "))
           + QStringLiteral(") CROSS JOIN LATERAL (SELECT * FROM ") + tableSQL + QStringLiteral(" WHERE ")
           + condition.join(QStringLiteral(" AND ")) + LookupOrder(order) + QStringLiteral(" LIMIT 1) AS l ORDER BY v.p");
}

// An escape string, which reads its backslashes the same whatever
// standard_conforming_strings says.
QString TPostgresDialect::TextLiteral(const QByteArray& bytes) const
{
    const QString text = QString::fromUtf8(bytes);
    bool plain = true;
    for (const QChar c : text)
        if (IsControl(c) || c == QLatin1Char('\\')) {
            plain = false;
            break;
        }
    if (plain)
        return Quoted(text);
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

QString TPostgresDialect::BytesLiteral(const QByteArray& bytes) const
{
    return QStringLiteral("decode('") + Hex(bytes) + QStringLiteral("', 'hex')");
}

// PostgreSQL has no operator between money and a number, so a key's
// condition needs the amount as money; a cast from numeric reads it
// whatever the server's money locale.
QString TPostgresDialect::NumberLiteral(const QString& number, TFieldType type) const
{
    if (type == ftCurrency)
        return QStringLiteral("CAST(%1 AS money)").arg(number);
    return TDialect::NumberLiteral(number, type);
}

QString TPostgresDialect::NonFiniteLiteral(double value) const
{
    if (std::isnan(value))
        return QStringLiteral("'NaN'");
    return value > 0 ? QStringLiteral("'Infinity'") : QStringLiteral("'-Infinity'");
}

QString TPostgresDialect::NanOrInfinityLiteral(const QByteArray& text) const
{
    return Quoted(QString::fromLatin1(text));
}

QString TPostgresDialect::TimeStampLiteral(const TTimeStamp& value, TFieldType type) const
{
    return Quoted(TimeStampText(value, type, true));
}
