// The table presence comparison: the tables listed on one side only. It
// works on the table lists the main window already holds, so it reads
// nothing from the databases itself.
#pragma once

#include <QList>
#include <QStringList>

struct TResultRecord;

// "System 2 Missing : " lines for System 1's tables (when checkInSystem2),
// then "System 1 Missing : " lines for System 2's (when checkInSystem1).
// Each table pairs with one of the other side: spelt exactly alike, else,
// among the tables left, alike but for letter case ("a" and "A" may be two
// tables of one database, and neither then stands in for the other).
// Records, when given, receives one record a line.
QStringList CompareTableNames(const QStringList& liveTables, const QStringList& devTables,
                              bool checkInSystem2, bool checkInSystem1, QList<TResultRecord>* records = nullptr);

// The database whose tables a database list line lists: the whole line
// when it is one of databaseNames (a name may hold a "."), else the text
// after its first "." (the whole line when it has none).
QString TableListDatabase(const QString& line, const QStringList& databaseNames);
