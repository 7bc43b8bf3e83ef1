// The field definition comparison: which fields one table has and the other
// lacks, and which fields of the same name differ in type or size. It reads
// only the two tables' definitions and hands its sorted lines to the host.
#pragma once

#include "access/DataAccess.h"
#include "compare/ResultRecord.h"
#include "grid/Table.h"

#include <QString>
#include <QStringList>
#include <memory>

// The state of one run; it owns the table components and the lists and
// frees them when the run ends, also when it fails.
struct TFieldDefCompareContext
{
    std::unique_ptr<TTable> FTable1 = std::make_unique<TTable>();
    std::unique_ptr<TTable> FTable2 = std::make_unique<TTable>();
    QStringList FFieldNames1;
    QStringList FFieldNames2;
    QStringList FResults;
    // One record a line, kept only where the host takes records.
    bool FKeepRecords = false;
    QList<TResultRecord> FRecords;
    // The definitions being compared; they belong to the tables.
    const TFieldDef* FFieldDef1 = nullptr;
    const TFieldDef* FFieldDef2 = nullptr;
    bool FFound = false;
};

// Compares the fields of Table1 in Database1 (System 1) with those of Table2
// in Database2 (System 2) and returns once the host has shown the lines.
// CheckInSystem2 ("Check 2") asks whether System 2 has System 1's fields,
// CheckInSystem1 ("Check 1") whether System 1 has System 2's.
void CompareFieldDefs(const QString& Database1, const QString& Table1, const QString& Database2,
                      const QString& Table2, bool CheckInSystem2, bool CheckInSystem1);

// Walks System 1's definitions and looks for each among System 2's.
void CheckFieldsInSystem2(TFieldDefCompareContext& context);
// Walks System 2's definitions and looks for each among System 1's.
void CheckFieldsInSystem1(TFieldDefCompareContext& context);

// The name a result line prints for a field type number; empty for a
// number that has none (ftUnknown among them).
QString GetFieldTypeName(int DataType);
