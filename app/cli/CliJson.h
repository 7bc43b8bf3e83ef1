// quorvane-cli's --format json: JSON Lines on standard output, one object
// a result line (ResultRecordJson), then one summary object of what the
// lines amount to, so a script reads every difference and the verdict
// without parsing the text lines.
//
//   {"comparison":"rows","kind":"missing","system":2,"table1":"t","table2":"t",
//    "object_kind":"row","key":{"id":"3"},"line":"Row : id = 3  is not in System 2"}
//   {"comparison":"rows","kind":"summary","differences":1,"missing_from_system1":0,
//    "missing_from_system2":1,"different":0,"rows_differing":0,"notes":0,"exit_status":1}
#pragma once

#include "compare/ComparisonHost.h"
#include "compare/ResultCounts.h"
#include "compare/ResultRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The object as one line of JSON Lines: compact UTF-8 and a line feed.
QByteArray JsonLine(const QJsonObject& object);

// The summary object: "kind" "summary", the comparison, the difference
// lines (counts.Lines), the records missing from each System and
// different, the rows differing (for a row comparison), the notes and the
// exit status the run ends with. A "Generate SQL" script, where one is
// given, goes in as "script", an array of its lines, so that it never
// breaks the stream of objects.
QJsonObject SummaryJson(const QString& comparison, const QList<TResultRecord>& records, const TResultCounts& counts,
                        int exitStatus, const std::optional<QStringList>& script = std::nullopt);

// Adds to a summary what the run told besides its results: "notices", the
// lines it wrote to standard error (a table the checksum walk could not
// hash), and "checksum", that walk's segments, segments checked, rows
// covered by equal segments and rows read.
void AddRunNotes(QJsonObject& summary, const QStringList& notices, const std::optional<TChecksumFigures>& checksum);

// The records, one a line, then the summary.
QByteArray JsonLinesText(const QList<TResultRecord>& records, const QJsonObject& summary);
