/*
 * Builds the "NAME1<->NAME2" strings that say which key fields of two tables belong together. One
 * path reads both primary keys through Session and joins them by position, handing back a failure
 * as text in its result. The other splits pairs the caller supplies and looks each half up in its
 * own table's field list, throwing at the first name it cannot find.
 */
#include "compare/KeyPairs.h"

#include "access/DataAccess.h"
#include "base/Exception.h"

namespace {

const QString KeySeparator = QStringLiteral("<->");

// The field of the table's list that the user meant: the same name, or
// failing that the first that differs only in letter case.
QString TableField(const QStringList& fields, const QString& name, const QString& pair, int side)
{
    // The whole list is searched for the exact spelling first: with fields "id" and "ID", the name
    // "ID" must give "ID", where a search ignoring case would stop at "id".
    if (fields.contains(name))
        return name;
    for (const QString& field : fields)
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    throw Exception(QStringLiteral("The key pair '%1' names '%2', which is not a field of System %3's table (its fields: %4)")
                        .arg(pair, name)
                        .arg(side)
                        .arg(fields.join(QStringLiteral(", "))));
}

} // namespace

TPrimaryKeyPairing PairPrimaryKeys(const QString& database1, const QString& table1, const QString& database2,
                                   const QString& table2, const QString& keyOption)
{
    const QStringList keys1 = Session.PrimaryKeyFields(database1, table1);
    const QStringList keys2 = Session.PrimaryKeyFields(database2, table2);
    const auto noKey = [&keyOption](const QString& table, const QString& database) {
        return QStringLiteral("Table '%1' of database '%2' has no primary key: give %3 to pair its key fields")
            .arg(table, database, keyOption);
    };
    // Either Problem is set or Pairs is filled, never both. The equal length checked below keeps
    // keys2[i] in range; keys (A, B) and (X, Y) give "A<->X" and "B<->Y", whatever the names.
    TPrimaryKeyPairing pairing;
    if (keys1.isEmpty())
        pairing.Problem = noKey(table1, database1);
    else if (keys2.isEmpty())
        pairing.Problem = noKey(table2, database2);
    else if (keys1.size() != keys2.size())
        pairing.Problem = QStringLiteral("The primary keys of table '%1' of database '%2' (%3) and table '%4' of "
                                         "database '%5' (%6) differ in length: give %7 to pair key fields")
                              .arg(table1, database1, keys1.join(QStringLiteral(", ")), table2, database2,
                                   keys2.join(QStringLiteral(", ")), keyOption);
    else
        for (qsizetype i = 0; i < keys1.size(); ++i)
            pairing.Pairs << keys1[i] + KeySeparator + keys2[i];
    return pairing;
}

QStringList MatchKeyPairs(const QStringList& fields1, const QStringList& fields2, const QStringList& keyPairs)
{
    QStringList pairs;
    for (const QString& pair : keyPairs) {
        // The first separator splits the pair, so "id<->a<->b" gives "id" and "a<->b".
        const qsizetype separator = pair.indexOf(KeySeparator);
        const QString name1 = TableField(fields1, pair.left(separator), pair, 1);
        const QString name2 = TableField(fields2, pair.mid(separator + KeySeparator.size()), pair, 2);
        pairs << name1 + KeySeparator + name2;
    }
    return pairs;
}
