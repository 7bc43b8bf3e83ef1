// The schema comparison: what two tables, or two whole databases, hold
// beyond their fields' types and sizes (columns' nullability, defaults,
// collations and identity; keys, constraints, indexes and triggers; views
// and sequences), matched by name or, for objects whose names the engine
// made up, by what they define. It reads only the catalogs, inside
// read-only transactions, and hands its lines (and with Generate SQL the
// scripts that bring one side in line with the other) to the host.
//
// The lines: the differences, sorted; "No Differences Found" in their
// place when there are none but there are notes; then the notes, each
// beginning "Note : " (what was not compared across engines, what a side's
// engine cannot tell), which are no differences (IsNoteLine in
// ResultCounts.h; CountResultLines leaves them out); then the scripts.
#pragma once

#include "compare/ResultRecord.h"
#include "engine/Dialect.h"
#include "engine/SchemaObjects.h"

#include <QList>
#include <QString>
#include <QStringList>

// Compares Table1 of Database1 (System 1) with Table2 of Database2
// (System 2), or with both tables empty the two whole databases, and
// returns once the host has shown the lines. CheckInSystem2 ("Check 2")
// asks whether System 2 has what System 1 has, CheckInSystem1 ("Check 1")
// the other way round; GenerateSQL adds, for each pass, the script that
// makes the checked side's schema match the other's.
void CompareSchema(const QString& Database1, const QString& Table1, const QString& Database2, const QString& Table2,
                   bool CheckInSystem2, bool CheckInSystem1, bool GenerateSQL);

// One side of a run: what was read and how its SQL is written.
struct TSchemaSide
{
    QString Database;
    const TDialect* Dialect = nullptr;
    TSchemaReading Reading;
    // The kinds its engine cannot tell, which the run leaves alone.
    QList<TSchemaKind> UnknownKinds;
};

// An object and its partner; either is null where its side lacks it.
struct TSchemaMatch
{
    const TSchemaObject* Object1 = nullptr;
    const TSchemaObject* Object2 = nullptr;
    // The paired tables it belongs to (-1: a view or a sequence).
    int TablePair = -1;
    // The attributes that differ, among those compared.
    QStringList Differing;
};

// The state of one run.
struct TSchemaCompareContext
{
    TSchemaSide Sides[2];
    // Each side's table of each pair, as its database spells it.
    QList<QPair<QString, QString>> TablePairs;
    // Two databases of one engine compare everything; two engines only what
    // both write alike.
    bool SameFamily = true;
    QList<TSchemaMatch> Matches;
    QStringList Differences;
    QStringList Notes;
    // One record a difference line, kept only where the host takes records.
    bool KeepRecords = false;
    QList<TResultRecord> Records;
};

// Sets the context's sides to the two databases and reads the schema of
// each side's table of every pair (with wholeDatabases the views and
// sequences too), inside read transactions the caller holds.
void ReadSchemaPairs(TSchemaCompareContext& context, const QString& database1, const QString& database2,
                     const QList<QPair<QString, QString>>& tablePairs, bool wholeDatabases);
// Pairs the objects both sides read (context.Matches).
void MatchSchemaObjects(TSchemaCompareContext& context);
// The lines of one pass: System 1's objects missing from System 2 or
// different (checkedSystem 2), or System 2's missing from System 1
// (checkedSystem 1; "different" too when reportDifferent).
void CheckSchemaInSystem(TSchemaCompareContext& context, int checkedSystem, bool reportDifferent);
