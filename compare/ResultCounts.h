// What a list of result lines amounts to, for the status line under the
// results: how many difference lines, and, for the row comparison's lines,
// how many rows each side lacks and how many rows differ.
#pragma once

#include <QString>
#include <QStringList>

struct TResultCounts
{
    int Lines = 0;           // difference lines (a "Generate SQL" script and notes not counted)
    bool Rows = false;       // some of them are the row comparison's
    int NotInSystem1 = 0;    // "Row : ... is not in System 1"
    int NotInSystem2 = 0;    // "Row : ... is not in System 2"
    int RowsDiffering = 0;   // rows with "Field : ... is different in" lines, each key once
};

// Whether a result line is a note ("Note : ...", which the schema comparison
// writes for what it could not compare) or the "No Differences Found" a
// comparison with only notes shows: lines that are no differences.
bool IsNoteLine(const QString& line);

// Counts the comparison's lines; the last scriptLines of them are a "Generate
// SQL" script, which holds no difference, and notes count for nothing.
TResultCounts CountResultLines(const QStringList& results, int scriptLines = 0);

// "5 difference lines: 2 rows not in System 2, 1 row not in System 1, 1 row
// differing", or "3 difference lines" for other comparisons.
QString ResultCountsText(const TResultCounts& counts);
