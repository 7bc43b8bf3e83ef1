// The stored procedure comparison: procedures that one database lists and
// the other does not, and parameter names of a procedure that the other
// side's procedure of the same entry lacks. Both directions always run; the
// lines stay in the order in which they are found.
#pragma once

#include "access/DataAccess.h"
#include "compare/ResultRecord.h"

#include <QString>
#include <QStringList>
#include <memory>

class TProgress;

// The state of one run; it owns the two procedure components and the lists
// and frees them when the run ends, also when it fails.
struct TSPCompareContext
{
    std::unique_ptr<TStoredProc> FProc1 = std::make_unique<TStoredProc>();
    std::unique_ptr<TStoredProc> FProc2 = std::make_unique<TStoredProc>();
    // Entries ("name;number") in the order the servers list them.
    QStringList FProcNames1;
    QStringList FProcNames2;
    QStringList FResults;
    // One record a line, kept only where the host takes records.
    bool FKeepRecords = false;
    QList<TResultRecord> FRecords;
    QString FDatabase1;
    QString FDatabase2;
    // 1-based position of the first ";" in the entry being checked; 0 when
    // it has none.
    qint32 FSemicolonPos = 0;
};

// Compares the procedures of Database1 (System 1) and Database2 (System 2)
// and returns once the host has shown the lines.
void CompareStoredProcs(const QString& Database1, const QString& Database2);

// Lists both sides' entries under a progress window of their own.
void FetchProcNames(TSPCompareContext& context, const QString& Database1, const QString& Database2);
// Walks System 1's entries against System 2's; moves bar 1.
void CheckProcsInSystem2(TSPCompareContext& context, TProgress& progress);
// Walks System 2's entries against System 1's; moves bar 2.
void CheckProcsInSystem1(TSPCompareContext& context, TProgress& progress);
// Reports the parameters of ThisProc (already named) that the other side's
// procedure of the entry OtherNames[OtherIndex] lacks.
void CompareProcParams(TSPCompareContext& context, TStoredProc& ThisProc, TStoredProc& OtherProc,
                       const QStringList& OtherNames, int OtherIndex, const QString& ThisDatabase,
                       const QString& OtherDatabase);
// Appends the name of each parameter to list, in collection order.
void GetParamNames(const TParams& params, QStringList& list);
