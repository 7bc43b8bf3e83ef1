// What a database offers a walk over the rows of its tables: whether it
// reads whole tables in order while another is read, how its key fields
// compare and sort, and statements that look many keys up at once.
#pragma once

#include "engine/Engine.h"

#include <QString>
#include <QStringList>

// Whether each database reads whole tables ordered, front to back, with
// memory that stays flat.
bool StreamsOrderedRows(const QString& databaseName1, const QString& databaseName2);
// Whether a table of each database can be read that way side by side: not
// where both are one connection that reads one table at a time.
bool StreamsSideBySide(const QString& databaseName1, const QString& databaseName2);
// Whether the two databases have a connection each.
bool SeparateConnections(const QString& databaseName1, const QString& databaseName2);

// How a field of a table compares and sorts, with the ORDER BY term that
// sorts it that way.
TKeyOrdering KeyOrdering(const QString& databaseName, const QString& table, const QString& field);

// How many keys one lookup statement takes at most; 0 where the database
// has no such statement.
int LookupBlockSize(const QString& databaseName);

// A statement (":name" parameters) that looks count keys up in a table at
// once, each decided as "where field1 = :b<j>_1 and ..." decides key j
// (from 1): its rows are the first row each key finds, in the order of j,
// the first column giving j and the table's fields following.
QString LookupBlockSQL(const QString& databaseName, const QString& table, const QStringList& fields, int count);
