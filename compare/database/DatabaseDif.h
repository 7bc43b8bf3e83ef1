// The database comparison: two whole databases in one run. The tables on
// one side only; then, for every table pair on both sides (names matched
// exactly first, then ignoring letter case), the fields, the schema and the
// rows, matched by the two tables' primary keys or by key pairs given for
// the table; then the stored procedures; then a summary with a line per
// table pair. The existing comparisons do the work, each through a host
// that keeps its lines and records for the pair.
//
// Table pairs may be compared several at a time, each on a thread with
// connections of its own, reached with the logins of the thread that
// started the run; the lines of each pair stay together and in table order
// whatever the number of threads. A pair that fails is reported with its
// failure and the run goes on to the others.
#pragma once

#include "access/SessionReplica.h"
#include "compare/ComparisonHost.h"
#include "compare/ResultRecord.h"
#include "compare/rows/RowFilters.h"
#include "compare/sync/SyncScript.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

struct TDatabaseCompareOptions
{
    // Shell globs over the table names (letter case ignored); none given
    // means every table. A pair is compared when System 1's name matches
    // a glob of TableGlobs and none of ExcludeGlobs; the presence check
    // looks at the tables of both sides that match them.
    QStringList TableGlobs;
    QStringList ExcludeGlobs;
    // System 1 table, "NAME1<->NAME2": key pairs for the tables named, in
    // place of their primary keys.
    QList<QPair<QString, QString>> TableKeyPairs;
    // The rows and fields every pair's row comparison compares; a pair
    // whose table lacks a field they name, or refuses the condition, fails.
    TRowFilters RowFilters;
    bool CheckInSystem2 = true;  // "Check 2"
    bool CheckInSystem1 = true;  // "Check 1"
    // Table pairs compared at a time. Above one, each thread connects the
    // two databases anew with Logins, which must then be given.
    int Jobs = 1;
    // The system whose database the run writes its script for (2: System
    // 2's, made to match System 1, "Check 2"; 1: System 1's), handed to the
    // host (KeepSyncScript) before the lines; 0 for none.
    int ScriptTarget = 0;
    std::optional<TSessionLogins> Logins;
};

// What one table pair came to.
struct TTablePairResult
{
    QString Table1;
    QString Table2;
    // The lines of its comparisons in order (fields, schema, rows), and
    // their records, each naming the pair's tables.
    QStringList Lines;
    QList<TResultRecord> Records;
    bool FieldsDiffer = false;
    bool SchemaDiffers = false;
    // Rows: whether they were compared, or why not; the counts of a
    // compared pair (Rows1, Rows2: rows in each table).
    bool RowsCompared = false;
    QString RowsNotCompared;
    qint64 Rows1 = 0;
    qint64 Rows2 = 0;
    int NotInSystem1 = 0;
    int NotInSystem2 = 0;
    int RowsDiffering = 0;
    // With a script asked for, the row statements for its target's table.
    TSyncStatements RowStatements;
    // The failure that ended the pair's comparison; empty when none did.
    QString Error;
    // What its comparisons told beside their lines (a row comparison that
    // could not take the checksum walk, for one).
    QStringList Notices;
    // Difference lines among Lines (notes and errors not counted).
    int Differences = 0;
    // The checksum walk's last figures, where the pair's rows took it.
    std::optional<TChecksumFigures> Checksum;
    // The bytes its comparisons received from both databases; none where a
    // connection keeps no count.
    std::optional<qint64> BytesReceived;
};

// The state of one run.
struct TDatabaseCompareContext
{
    QString FDatabase1;
    QString FDatabase2;
    TDatabaseCompareOptions FOptions;
    // The tables on one side only, as the table comparison writes them.
    QStringList FTableLines;
    QList<TResultRecord> FTableRecords;
    // Tables on one side only, among those the globs pick.
    int FTablesOnOneSide = 0;
    QList<TTablePairResult> FPairs;
    QStringList FProcLines;
    QList<TResultRecord> FProcRecords;
    QString FProcError;
    qint64 FElapsedMs = 0;
    // The bytes the whole run received, on every thread's connections.
    std::optional<qint64> FBytesReceived;
};

// Compares the two databases of the context with its options under one
// progress window of the host (bar 1 the table pairs done, bar 2 the pair
// under way, with the time it has left once it has run a second) and hands
// the lines (DatabaseResultLines) and the records to the host. Raises when
// a database cannot be listed or connected, or when the run is cancelled;
// a failing table pair or procedure listing is kept in the context.
void CompareDatabases(TDatabaseCompareContext& context);

// Whether anything differs anywhere, and whether anything failed.
bool DatabasesDiffer(const TDatabaseCompareContext& context);
bool DatabaseRunFailed(const TDatabaseCompareContext& context);
