/*
 * Pairs two table lists once, turns each name left without a partner into a result line and, on
 * request, a matching record, and separately extracts the database name from a list line.
 */
#include "compare/tables/TableDif.h"

#include "compare/NamePairs.h"
#include "compare/ResultRecord.h"

namespace {

TResultRecord MissingTable(int system, const QString& table, const QString& line)
{
    // system is the side lacking the table, so the name goes under the other side: 2 fills Table1,
    // 1 fills Table2.
    TResultRecord record = ResultRecordOf("tables", "missing", system, line);
    (system == 2 ? record.Table1 : record.Table2) = table;
    record.ObjectKind = QStringLiteral("table");
    record.Object = table;
    return record;
}

} // namespace

QStringList CompareTableNames(const QStringList& liveTables, const QStringList& devTables,
                              bool checkInSystem2, bool checkInSystem1, QList<TResultRecord>* records)
{
    // Partners1 is indexed like liveTables, Partners2 like devTables; a negative entry means no
    // partner.
    const TNamePairs pairs = PairNames(liveTables, devTables, CompareIgnoringCase);
    QStringList results;
    if (checkInSystem2)
        for (int i = 0; i < liveTables.size(); ++i)
            if (pairs.Partners1[i] < 0) {
                results << QStringLiteral("System 2 Missing : ") + liveTables[i];
                if (records)
                    *records << MissingTable(2, liveTables[i], results.last());
            }
    if (checkInSystem1)
        for (int j = 0; j < devTables.size(); ++j)
            if (pairs.Partners2[j] < 0) {
                results << QStringLiteral("System 1 Missing : ") + devTables[j];
                if (records)
                    *records << MissingTable(1, devTables[j], results.last());
            }
    return results;
}

QString TableListDatabase(const QString& line, const QStringList& databaseNames)
{
    // Must precede the split, or a database named "my.db" would come back as "db".
    if (databaseNames.contains(line, Qt::CaseInsensitive))
        return line;
    // Only the first dot splits: "a.b.c" gives "b.c".
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    return dot < 0 ? line : line.mid(dot + 1);
}
