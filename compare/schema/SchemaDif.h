// The schema comparison: what two tables, or two whole databases, hold
// beyond their fields' types and sizes (columns' nullability, defaults,
// collations and identity; keys, constraints, indexes and triggers; views
// and sequences), matched by name or, for objects whose names the engine
// made up, by what they define. It reads only the catalogs, inside
// read-only transactions, and hands its lines (and with Generate SQL the
// scripts that bring one side in line with the other) to the host.
#pragma once

#include <QString>

// Compares Table1 of Database1 (System 1) with Table2 of Database2
// (System 2), or with both tables empty the two whole databases, and
// returns once the host has shown the lines. CheckInSystem2 ("Check 2")
// asks whether System 2 has what System 1 has, CheckInSystem1 ("Check 1")
// the other way round; GenerateSQL adds, for each pass, the script that
// makes the checked side's schema match the other's.
void CompareSchema(const QString& Database1, const QString& Table1, const QString& Database2, const QString& Table2,
                   bool CheckInSystem2, bool CheckInSystem1, bool GenerateSQL);
