/*
 * Turns the context of a finished database comparison into text lines, one JSON object and a flat
 * list of records. The text and the JSON take their sums from one helper that walks the pair
 * results, so both give the same row figures. A pair with an error is reported by that error in
 * place of its figures. A failure of the stored procedures is held beside the pairs and shows in
 * each report on its own.
 */
#include "compare/database/DatabaseSummary.h"

#include "compare/FiguresJson.h"
#include "compare/ResultCounts.h"

#include <QJsonArray>

namespace {

// Only a count of exactly 1 takes the singular: 0 gives "0 rows", 1 gives "1 row".
QString Counted(qint64 count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// A pair by its System 1 name, and System 2's where it is spelt otherwise.
QString PairName(const TTablePairResult& pair)
{
    // The names are compared with letter case, so Orders and orders show as "Orders / orders".
    return pair.Table1 == pair.Table2 ? pair.Table1 : pair.Table1 + QStringLiteral(" / ") + pair.Table2;
}

// The count of rows not in System 2 is passed before the one for System 1. All five are of one
// type, so a swapped call would still compile.
QString RowsText(qint64 rows1, qint64 rows2, qint64 notIn2, qint64 notIn1, qint64 differing)
{
    return QStringLiteral("%1 in System 1, %2 in System 2; %3 not in System 2, %4 not in System 1, %5")
        .arg(Counted(rows1, "row", "rows"))
        .arg(rows2)
        .arg(notIn2)
        .arg(notIn1)
        .arg(Counted(differing, "differing", "differing"));
}

QString PairLine(const TTablePairResult& pair)
{
    QString text = PairName(pair) + QStringLiteral(" : ");
    // An error hides what the steps before it found: the line ends at "failed", without a word on
    // rows, fields or schema.
    if (!pair.Error.isEmpty())
        return text + QStringLiteral("failed");
    if (pair.RowsCompared)
        text += RowsText(pair.Rows1, pair.Rows2, pair.NotInSystem2, pair.NotInSystem1, pair.RowsDiffering);
    else
        text += QStringLiteral("rows not compared");
    text += pair.FieldsDiffer ? QStringLiteral("; fields differ") : QStringLiteral("; fields same");
    text += pair.SchemaDiffers ? QStringLiteral("; schema differs") : QStringLiteral("; schema same");
    return text;
}

struct TTotals
{
    qint64 Rows1 = 0, Rows2 = 0, NotInSystem1 = 0, NotInSystem2 = 0, RowsDiffering = 0;
    // Numbers of pairs, not of differences: a pair with five differing fields adds 1 to
    // FieldsDiffer.
    int FieldsDiffer = 0, SchemaDiffers = 0, RowsNotCompared = 0, Failed = 0;
    // The checksum figures of the pairs that took the walk, added up.
    std::optional<TChecksumFigures> Checksum;
};

TTotals TotalsOf(const TDatabaseCompareContext& context)
{
    TTotals totals;
    for (const TTablePairResult& pair : context.FPairs) {
        totals.Rows1 += pair.Rows1;
        totals.Rows2 += pair.Rows2;
        totals.NotInSystem1 += pair.NotInSystem1;
        totals.NotInSystem2 += pair.NotInSystem2;
        totals.RowsDiffering += pair.RowsDiffering;
        totals.FieldsDiffer += pair.FieldsDiffer ? 1 : 0;
        totals.SchemaDiffers += pair.SchemaDiffers ? 1 : 0;
        totals.Failed += pair.Error.isEmpty() ? 0 : 1;
        // A failed pair counts under Failed only, so the two counts never overlap: of three pairs,
        // one failed and one without usable keys, each count is 1.
        totals.RowsNotCompared += pair.Error.isEmpty() && !pair.RowsCompared ? 1 : 0;
        if (pair.Checksum) {
            // The sum is created at the first pair that has figures. With no such pair it stays
            // empty, and the JSON then leaves the key out instead of showing zeros.
            TChecksumFigures& sum = totals.Checksum ? *totals.Checksum : totals.Checksum.emplace();
            sum.Segments += pair.Checksum->Segments;
            sum.SegmentsChecked += pair.Checksum->SegmentsChecked;
            sum.RowsCovered += pair.Checksum->RowsCovered;
            sum.RowsRead += pair.Checksum->RowsRead;
        }
    }
    return totals;
}

QString SecondsText(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 1);
}

} // namespace

QString DatabaseErrorLine(const QString& message)
{
    // Each line is trimmed and its runs of blanks narrowed to one before the lines are joined:
    // "bad key", a line feed and "  near  x" become "Error : bad key near x".
    QStringList parts = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.simplified();
    return QStringLiteral("Error : ") + parts.join(QLatin1Char(' '));
}

QStringList DatabaseSummaryLines(const TDatabaseCompareContext& context)
{
    QStringList lines{QStringLiteral("Summary :")};
    for (const TTablePairResult& pair : context.FPairs)
        lines << PairLine(pair);
    const TTotals totals = TotalsOf(context);
    QString total = QStringLiteral("Total : %1, %2 on one side only; ")
                        .arg(Counted(context.FPairs.size(), "table pair", "table pairs"),
                             Counted(context.FTablesOnOneSide, "table", "tables"));
    total += RowsText(totals.Rows1, totals.Rows2, totals.NotInSystem2, totals.NotInSystem1, totals.RowsDiffering);
    total += QStringLiteral("; fields differ in %1, schema in %2; rows not compared in %3; %4 failed")
                 .arg(totals.FieldsDiffer)
                 .arg(totals.SchemaDiffers)
                 .arg(totals.RowsNotCompared)
                 .arg(totals.Failed);
    lines << total;
    // The "failed" count above covers table pairs only, so a failure of the procedures needs this
    // line to show in the summary.
    if (!context.FProcError.isEmpty())
        lines << QStringLiteral("Stored procedures : failed");
    return lines;
}

QStringList DatabaseResultLines(const TDatabaseCompareContext& context)
{
    QStringList lines;
    if (!context.FTableLines.isEmpty())
        lines << QStringLiteral("Tables :") << context.FTableLines;
    for (const TTablePairResult& pair : context.FPairs)
        if (!pair.Lines.isEmpty())
            lines << QStringLiteral("Table : ") + PairName(pair) << pair.Lines;
    // A copy, as the failure's line is added to it. That line also fills the section, so a run
    // whose procedures failed does not report that no differences were found.
    QStringList procs = context.FProcLines;
    if (!context.FProcError.isEmpty())
        procs << DatabaseErrorLine(context.FProcError);
    if (!procs.isEmpty())
        lines << QStringLiteral("Stored Procedures :") << procs;
    // This has to be asked before the summary goes in, as the summary always has lines.
    if (lines.isEmpty())
        lines << QStringLiteral("No Differences Found");
    lines << DatabaseSummaryLines(context);
    lines << QStringLiteral("Time : %1 s").arg(SecondsText(context.FElapsedMs));
    return lines;
}

QJsonObject DatabaseSummaryJson(const TDatabaseCompareContext& context)
{
    QJsonArray pairs;
    for (const TTablePairResult& pair : context.FPairs) {
        QJsonObject object{{QStringLiteral("table1"), pair.Table1}, {QStringLiteral("table2"), pair.Table2}};
        // A failed pair has only its names, the error and the figures added after this branch, so
        // a reader has to look for the error key before it reads the flags.
        if (!pair.Error.isEmpty()) {
            object.insert(QStringLiteral("error"), pair.Error);
        } else {
            object.insert(QStringLiteral("rows_compared"), pair.RowsCompared);
            if (pair.RowsCompared) {
                object.insert(QStringLiteral("rows1"), pair.Rows1);
                object.insert(QStringLiteral("rows2"), pair.Rows2);
                object.insert(QStringLiteral("missing_from_system1"), pair.NotInSystem1);
                object.insert(QStringLiteral("missing_from_system2"), pair.NotInSystem2);
                object.insert(QStringLiteral("rows_differing"), pair.RowsDiffering);
            } else {
                // Here the value is the reason as text; under the same key in the totals it is a
                // number of pairs.
                object.insert(QStringLiteral("rows_not_compared"), pair.RowsNotCompared);
            }
            object.insert(QStringLiteral("differences"), pair.Differences);
            object.insert(QStringLiteral("fields_differ"), pair.FieldsDiffer);
            object.insert(QStringLiteral("schema_differs"), pair.SchemaDiffers);
        }
        // Outside the branches above, as a failed pair may also have checksum figures and received
        // bytes from before it stopped.
        if (pair.Checksum)
            object.insert(QStringLiteral("checksum"), ChecksumFiguresJson(*pair.Checksum));
        object.insert(QStringLiteral("bytes_received"), BytesReceivedJson(pair.BytesReceived));
        pairs.append(object);
    }
    const TTotals totals = TotalsOf(context);
    // "failed" counts the procedures as one more failure: two failed pairs and failed procedures
    // give 3, where the text's total says 2. The bytes are the run's own figure, not a sum over
    // the pairs.
    QJsonObject totalsObject{
        {QStringLiteral("table_pairs"), int(context.FPairs.size())},
        {QStringLiteral("tables_on_one_side"), context.FTablesOnOneSide},
        {QStringLiteral("rows1"), totals.Rows1},
        {QStringLiteral("rows2"), totals.Rows2},
        {QStringLiteral("missing_from_system1"), totals.NotInSystem1},
        {QStringLiteral("missing_from_system2"), totals.NotInSystem2},
        {QStringLiteral("rows_differing"), totals.RowsDiffering},
        {QStringLiteral("fields_differ"), totals.FieldsDiffer},
        {QStringLiteral("schema_differs"), totals.SchemaDiffers},
        {QStringLiteral("rows_not_compared"), totals.RowsNotCompared},
        {QStringLiteral("failed"), totals.Failed + (context.FProcError.isEmpty() ? 0 : 1)},
        {QStringLiteral("bytes_received"), BytesReceivedJson(context.FBytesReceived)},
    };
    if (totals.Checksum)
        totalsObject.insert(QStringLiteral("checksum"), ChecksumFiguresJson(*totals.Checksum));
    QJsonObject summary{{QStringLiteral("comparison"), QStringLiteral("database")},
                        {QStringLiteral("kind"), QStringLiteral("summary")},
                        {QStringLiteral("pairs"), pairs},
                        {QStringLiteral("totals"), totalsObject},
                        {QStringLiteral("seconds"), double(context.FElapsedMs) / 1000.0}};
    if (!context.FProcError.isEmpty())
        summary.insert(QStringLiteral("procedures_error"), context.FProcError);
    return summary;
}

QList<TResultRecord> DatabaseRecords(const TDatabaseCompareContext& context)
{
    QList<TResultRecord> records = context.FTableRecords;
    for (const TTablePairResult& pair : context.FPairs)
        records << pair.Records;
    records << context.FProcRecords;
    if (!context.FProcError.isEmpty()) {
        TResultRecord record;
        record.Comparison = QStringLiteral("database");
        record.Kind = QStringLiteral("error");
        record.ObjectKind = QStringLiteral("procedure");
        // Detail keeps the message as it came, while Line holds the same single line the text
        // report shows.
        record.Detail = context.FProcError;
        record.Line = DatabaseErrorLine(context.FProcError);
        records << record;
    }
    return records;
}
