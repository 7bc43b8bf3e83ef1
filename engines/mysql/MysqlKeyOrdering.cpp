// How MariaDB's keys order for a walk that pairs rows on the client: text
// under a binary collation by its bytes, under another one-level collation
// by its sort key, dates and date-times by their text, and timestamps,
// times and floats by a number read beside them.
#include "engines/mysql/MysqlEngine.h"

#include "engines/mysql/MysqlDialect.h"
#include "values/ClientSortKeys.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// A key text under a collation that folds letter case or accents compares
// on the client by the collation's sort key (WEIGHT_STRING), where that
// key is one weight after another: two values are equal exactly when their
// weights are, under PAD SPACE once the shorter is padded with a blank's
// weight, and ORDER BY sorts by the same rule. A collation whose sort key
// holds several levels one after the other (accents after letters) sorts
// otherwise, and stays with the server; so does a sort key longer than the
// server sorts by (max_sort_length), whose tail a sort without an index
// would pass over.
void WeighByCollation(QSqlDatabase& db, const QString& quotedField, const QString& characterSet,
                      const QString& collation, qint64 characters, TKeyOrdering& ordering)
{
    // The names go into the SQL text: only the catalog's plain names do.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plainName.match(characterSet).hasMatch() || !plainName.match(collation).hasMatch() || characters <= 0)
        return;
    const auto text = [&](const char* literal) {
        return QStringLiteral("CONVERT('%1' USING %2) COLLATE %3").arg(QLatin1String(literal), characterSet, collation);
    };
    const auto weight = [&](const char* literal) { return QStringLiteral("WEIGHT_STRING(%1)").arg(text(literal)); };
    QSqlQuery query = RunBoundQuery(db, QStringLiteral("SELECT HEX(%1), %2 = CONCAT(%3, %4), %5 = %6, @@max_sort_length")
                                            .arg(weight(" "), weight("ab"), weight("a"), weight("b"), text("a"), text("a ")));
    if (!query.next())
        return;
    const QByteArray blank = QByteArray::fromHex(query.value(0).toByteArray());
    const bool oneLevel = query.value(1).toInt() == 1;
    const bool padSpace = query.value(2).toInt() == 1;
    const qint64 sortLength = query.value(3).toLongLong();
    // A character may weigh as two (an expansion such as 'ß').
    if (blank.isEmpty() || !oneLevel || characters * 2 * blank.size() > sortLength)
        return;
    ordering.Compare = TKeyCompare::Weights;
    ordering.SortKey = QStringLiteral("WEIGHT_STRING(%1)").arg(quotedField);
    ordering.Pad = padSpace ? blank : QByteArray();
    ordering.Collation = collation.toLower();
}

// Keys whose text would not follow the server's order pair by a number
// read beside them, which the client turns into bytes in order
// (DecimalSortKeys). A TIMESTAMP is stored in UTC and read in the session's
// time zone, so its text goes back an hour where the offset falls:
// UNIX_TIMESTAMP gives the stored value itself, with the column's digits of
// a second (0 for the zero timestamp, which no other value can be). A TIME
// may be negative, down to -838:59:59: TIME_TO_SEC gives its signed seconds
// and their fraction, -0.5 for -00:00:00.5. A FLOAT's text keeps six
// digits, but as a DOUBLE it is whole, and a DOUBLE's text is the shortest
// that reads back as the same value, so distinct values never share a text
// and the texts sort as the values do (-0 equal to 0, as the server holds
// them; no column holds a NaN or an infinity).
void OrderByNumber(const QString& type, const QString& quotedField, TKeyOrdering& ordering)
{
    QString number;
    if (type == QStringLiteral("timestamp"))
        number = QStringLiteral("UNIX_TIMESTAMP(%1)");
    else if (type == QStringLiteral("time"))
        number = QStringLiteral("TIME_TO_SEC(%1)");
    else if (type == QStringLiteral("float") || type == QStringLiteral("double"))
        number = QStringLiteral("CAST(%1 AS DOUBLE)");
    else
        return;
    ordering.Compare = TKeyCompare::Weights;
    ordering.SortKey = QStringLiteral("CAST(%1 AS CHAR CHARACTER SET ascii)").arg(number.arg(quotedField));
    ordering.Pad = QByteArray();
    ordering.ClientKeys = DecimalSortKeys();
    ordering.ReadInSessionZone = type == QStringLiteral("timestamp");
}

qint64 SortLength(QSqlDatabase& db)
{
    QSqlQuery query = RunBoundQuery(db, QStringLiteral("SELECT @@max_sort_length"));
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

TKeyOrdering TMysqlEngine::KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                                        const QString& databaseName) const
{
    TKeyOrdering ordering = TEngine::KeyOrdering(db, table, field, databaseName);
    QString name = TableReference(db, table, databaseName);
    name = name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    QSqlQuery query = RunBoundQuery(db, QStringLiteral(
        "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLLATION_NAME, COLUMN_TYPE, CHARACTER_SET_NAME,"
        " CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"), {name, field});
    while (query.next()) {
        if (query.value(0).toString() != name || query.value(1).toString() != field)
            continue;
        const QString type = query.value(2).toString().toLower();
        const QString collation = query.value(3).toString().toLower();
        // An unsigned BIGINT may hold values past the client's signed
        // integers, which would sort otherwise than on the server.
        if (ordering.Compare == TKeyCompare::Integer && type == QStringLiteral("bigint")
            && query.value(4).toString().contains(QStringLiteral("unsigned"), Qt::CaseInsensitive))
            ordering.Compare = TKeyCompare::Database;
        // CHAR drops its trailing blanks when read, so only VARCHAR keeps
        // what the comparison sees.
        if (ordering.Compare == TKeyCompare::Database && type == QStringLiteral("varchar")) {
            if (collation.endsWith(QStringLiteral("_nopad_bin")))
                ordering.Compare = TKeyCompare::Bytes;
            else if (collation.endsWith(QStringLiteral("_bin")))
                ordering.Compare = TKeyCompare::PadBytes;
        }
        if (ordering.Compare == TKeyCompare::Database && !collation.isEmpty() && !collation.endsWith(QStringLiteral("_bin"))
            && (type == QStringLiteral("varchar") || type == QStringLiteral("char")))
            WeighByCollation(db, Dialect().Quote(field), query.value(5).toString(), collation,
                             query.value(6).toLongLong(), ordering);
        // A DATE or DATETIME reads as text of fixed width, its year in four
        // digits and its fraction in the column's digits, so that text
        // sorts as the server sorts the values and is equal exactly when
        // they are.
        if (ordering.Compare == TKeyCompare::Database && (type == QStringLiteral("date") || type == QStringLiteral("datetime"))) {
            ordering.Compare = TKeyCompare::Weights;
            ordering.SortKey = QStringLiteral("CAST(%1 AS CHAR CHARACTER SET ascii)").arg(Dialect().Quote(field));
            ordering.Pad = QByteArray();
            ordering.Collation = QStringLiteral("MariaDB ") + query.value(4).toString().toLower();
        }
        // The column's whole type (its digits of a second, its precision)
        // must be the same on both sides for the numbers to meet.
        if (ordering.Compare == TKeyCompare::Database) {
            OrderByNumber(type, Dialect().Quote(field), ordering);
            if (ordering.Compare == TKeyCompare::Weights)
                ordering.Collation = QStringLiteral("MariaDB ") + query.value(4).toString().toLower();
        }
        // Exact numbers meet by value whatever their scale (1.5 = 1.50), as
        // the server compares a DECIMAL with a DECIMAL or an unsigned
        // BIGINT: their text, made into bytes in numeric order.
        if (ordering.Compare == TKeyCompare::Database
            && (type == QStringLiteral("decimal") || type == QStringLiteral("bigint"))) {
            ordering.Compare = TKeyCompare::Weights;
            ordering.SortKey = QStringLiteral("CAST(%1 AS CHAR CHARACTER SET ascii)").arg(Dialect().Quote(field));
            ordering.Pad = QByteArray();
            ordering.ClientKeys = DecimalSortKeys();
            ordering.Collation = QStringLiteral("MariaDB exact number");
        }
        // Binary strings compare byte by byte, a BINARY's padding bytes
        // included, and sort so: their bytes are their own sort key. One
        // longer than the server sorts by (max_sort_length) stays with the
        // server: a sort without an index would pass over its tail.
        if (ordering.Compare == TKeyCompare::Database
            && (type == QStringLiteral("binary") || type == QStringLiteral("varbinary"))
            && query.value(6).toLongLong() <= SortLength(db)) {
            ordering.Compare = TKeyCompare::Weights;
            ordering.SortKey = QStringLiteral("HEX(%1)").arg(Dialect().Quote(field));
            ordering.Pad = QByteArray();
            ordering.Collation = QStringLiteral("MariaDB bytes");
        }
        break;
    }
    return ordering;
}
