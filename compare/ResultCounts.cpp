/*
 * Tallies result lines by their fixed wording and turns the tally into status text. Counting skips
 * notes, sorts the rest by prefix and then by ending or marker, and sets Rows once a row
 * comparison line is recognised; the text adds the row figures only then. The literals must match
 * the lines the comparisons write, or lines count merely as differences.
 */
#include "compare/ResultCounts.h"

#include <QSet>

namespace {

const QString RowLine = QStringLiteral("Row : ");
const QString FieldLine = QStringLiteral("Field : ");
const QString DifferentIn = QStringLiteral(" is different in ");

QString Counted(int count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

bool IsNoteLine(const QString& line)
{
    return line.startsWith(QLatin1String("Note : ")) || line == QLatin1String("No Differences Found");
}

TResultCounts CountResultLines(const QStringList& results, int scriptLines)
{
    TResultCounts counts;
    // With 10 results and 3 script lines, 7 are read; a script count above the list size gives 0,
    // and a negative one is taken as 0.
    const int lines = int(qMax<qsizetype>(0, results.size() - qMax(0, scriptLines)));
    // Both passes report a differing row, each under its own side's key
    // names; a key read the same both times is one row.
    QSet<QString> differing;
    for (int i = 0; i < lines; ++i) {
        const QString& line = results[i];
        if (IsNoteLine(line))
            continue;
        ++counts.Lines;
        if (line.startsWith(RowLine)) {
            if (line.endsWith(QLatin1String(" is not in System 1"))) {
                ++counts.NotInSystem1;
                counts.Rows = true;
            } else if (line.endsWith(QLatin1String(" is not in System 2"))) {
                ++counts.NotInSystem2;
                counts.Rows = true;
            }
        } else if (line.startsWith(FieldLine)) {
            const qsizetype at = line.indexOf(DifferentIn, FieldLine.size());
            if (at >= 0) {
                // The text after the marker serves as the row's key, so several differing fields
                // of one row add a single entry.
                differing.insert(line.mid(at + DifferentIn.size()));
                counts.Rows = true;
            }
        }
    }
    counts.RowsDiffering = int(differing.size());
    return counts;
}

QString ResultCountsText(const TResultCounts& counts)
{
    QString text = Counted(counts.Lines, "difference line", "difference lines");
    if (counts.Rows)
        text += QStringLiteral(": %1 not in System 2, %2 not in System 1, %3")
                    .arg(Counted(counts.NotInSystem2, "row", "rows"), Counted(counts.NotInSystem1, "row", "rows"),
                         Counted(counts.RowsDiffering, "row differing", "rows differing"));
    return text;
}
