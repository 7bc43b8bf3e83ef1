/*
 * Shapes a comparison's outcome as JSON Lines text. SummaryJson tallies the records into one
 * object, AddRunNotes extends that same object in place, and JsonLinesText puts the records in
 * their order with the summary last. The summary must therefore be complete before JsonLinesText
 * gets it. Nothing is written out or remembered between calls.
 */
#include "app/cli/CliJson.h"

#include "compare/FiguresJson.h"

#include <QJsonArray>
#include <QJsonDocument>

QByteArray JsonLine(const QJsonObject& object)
{
    // Compact JSON escapes line feeds inside strings, so the one added here is the only one in the
    // line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject SummaryJson(const QString& comparison, const QList<TResultRecord>& records, const TResultCounts& counts,
                        int exitStatus, const std::optional<QStringList>& script)
{
    // Indexed by System number, so slot 0 stays unused: a missing record with System 2 raises
    // missing[2], told as missing_from_system2.
    int missing[3] = {0, 0, 0};
    int different = 0;
    int notes = 0;
    for (const TResultRecord& record : records) {
        if (record.Kind == QLatin1String("missing") && record.System >= 1 && record.System <= 2)
            ++missing[record.System];
        else if (record.Kind == QLatin1String("different"))
            ++different;
        else if (record.Kind == QLatin1String("note"))
            ++notes;
    }
    QJsonObject summary;
    summary.insert(QStringLiteral("comparison"), comparison);
    summary.insert(QStringLiteral("kind"), QStringLiteral("summary"));
    summary.insert(QStringLiteral("differences"), counts.Lines);
    summary.insert(QStringLiteral("missing_from_system1"), missing[1]);
    summary.insert(QStringLiteral("missing_from_system2"), missing[2]);
    summary.insert(QStringLiteral("different"), different);
    if (comparison == QLatin1String("rows") || counts.Rows)
        summary.insert(QStringLiteral("rows_differing"), counts.RowsDiffering);
    summary.insert(QStringLiteral("notes"), notes);
    summary.insert(QStringLiteral("exit_status"), exitStatus);
    // An empty script still gives an empty array; only nullopt leaves the key out.
    if (script)
        summary.insert(QStringLiteral("script"), QJsonArray::fromStringList(*script));
    return summary;
}

void AddRunNotes(QJsonObject& summary, const QStringList& notices, const std::optional<TChecksumFigures>& checksum)
{
    if (!notices.isEmpty())
        summary.insert(QStringLiteral("notices"), QJsonArray::fromStringList(notices));
    if (checksum)
        summary.insert(QStringLiteral("checksum"), ChecksumFiguresJson(*checksum));
}

QByteArray JsonLinesText(const QList<TResultRecord>& records, const QJsonObject& summary)
{
    QByteArray text;
    for (const TResultRecord& record : records)
        text += JsonLine(ResultRecordJson(record));
    return text + JsonLine(summary);
}
