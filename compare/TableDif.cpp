/*
 * Lists the tables each side lacks, ignoring letter case, and extracts the database name from a
 * table list line. Each requested check scans the other list once per table; System 2's gaps come
 * first, in list order.
 */
#include "compare/TableDif.h"

namespace {
bool Listed(const QStringList& list, const QString& name)
{
    for (const QString& line : list)
        if (line.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
}

QStringList CompareTableNames(const QStringList& liveTables, const QStringList& devTables,
                              bool checkInSystem2, bool checkInSystem1)
{
    QStringList results;
    if (checkInSystem2)
        for (const QString& table : liveTables)
            if (!Listed(devTables, table))
                results << QStringLiteral("System 2 Missing : ") + table;
    if (checkInSystem1)
        for (const QString& table : devTables)
            if (!Listed(liveTables, table))
                results << QStringLiteral("System 1 Missing : ") + table;
    return results;
}

QString TableListDatabase(const QString& line, const QStringList& databaseNames)
{
    // A full match is tried first so that a listed database name containing a dot is not cut.
    // Otherwise the text after the first dot is returned: "a.b.c" gives "b.c".
    if (databaseNames.contains(line, Qt::CaseInsensitive))
        return line;
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    return dot < 0 ? line : line.mid(dot + 1);
}
