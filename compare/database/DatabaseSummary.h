// The database comparison's report: its lines for the results window and
// the text output, section by section, then the summary; and the summary
// as one JSON object for output another program parses.
#pragma once

#include "compare/database/DatabaseDif.h"

#include <QJsonObject>
#include <QStringList>

// "Tables :" and the tables on one side only; for each table pair with
// something to say a "Table : " heading and its lines; "Stored
// Procedures :" and theirs; "No Differences Found" when no section has a
// line; then "Summary :", a line per table pair, a "Total : " line and
// last a "Time : " line.
QStringList DatabaseResultLines(const TDatabaseCompareContext& context);

// The summary lines alone, without the time.
QStringList DatabaseSummaryLines(const TDatabaseCompareContext& context);

// {"comparison":"database","kind":"summary","pairs":[...],"totals":{...},
// "seconds":...}, counts as numbers, named as the other comparisons'
// summaries name them (missing_from_system1, rows_differing, ...).
QJsonObject DatabaseSummaryJson(const TDatabaseCompareContext& context);

// Every record of the run in the lines' order: tables, each pair's, the
// procedures'; each pair's records name its tables.
QList<TResultRecord> DatabaseRecords(const TDatabaseCompareContext& context);

// A failure as one result line, "Error : " and the message: a server's
// message may run over several lines.
QString DatabaseErrorLine(const QString& message);
