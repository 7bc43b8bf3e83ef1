// The one script of the database comparison's --sql: what makes a whole
// database (the target) match the other side's. Its schema changes come
// first, then the rows of every table pair in an order its foreign keys
// accept, checked statement by statement:
//   1. the deletes of the tables no foreign key references (which frees
//      their unique values for the inserts, as a table's own script does);
//   2. table by table, referenced tables first, its inserts, then its
//      updates: a row inserted or updated finds the row it references,
//      also one just inserted;
//   3. the deletes of the referenced tables, referencing tables first: a
//      row goes once no row references it any more, deleted or updated to
//      reference another, so an ON DELETE CASCADE takes nothing with it.
// All of it runs in one transaction where the engine's DDL is
// transactional (PostgreSQL, SQLite); elsewhere (MariaDB) the schema
// statements commit as they run, under a heading that says so, and the
// rows take one transaction of their own.
//
// Tables whose foreign keys run in a cycle cannot be ordered: they are
// written in name order, a comment says so, and the target's dialect
// defers or suspends the key checks around the rows (DeferForeignKeys).
// Written from text alone and never run by the program.
#pragma once

#include "compare/schema/SchemaScript.h"
#include "compare/sync/SyncScript.h"
#include "engine/Dialect.h"
#include "engine/SchemaObjects.h"

#include <QList>
#include <QString>
#include <QStringList>

// One foreign key's tables: Table references Referenced.
struct TTableReference
{
    QString Table;
    QString Referenced;

    bool operator==(const TTableReference&) const = default;
};

// The tables the foreign keys of a schema reading join, one entry per key.
QList<TTableReference> TableReferences(const TSchemaReading& reading);

// The row statements for one of the target's tables.
struct TTableRows
{
    // As the target's database spells it, as its foreign keys name it.
    QString Table;
    TSyncStatements Statements;
    // Why its rows are not in the script (they were not compared), said in
    // a comment; empty when they are.
    QString NotWritten;
};

// The script for the database of System targetSystem (1 or 2), the other
// side the model, written in the target's dialect: schema is its schema
// script's statements (SchemaScriptStatements), tables each table pair's
// row statements, references the foreign keys among the target's tables
// (a name matched exactly, else ignoring letter case). Empty when there is
// nothing to change and nothing to say.
QStringList DatabaseScript(const TDialect& dialect, const QString& database, int targetSystem,
                           const TSchemaStatements& schema, const QList<TTableRows>& tables,
                           const QList<TTableReference>& references);
