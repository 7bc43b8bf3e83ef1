// The schema comparison's "Generate SQL": the DDL that makes one side's
// schema match the other's, in the target's dialect and in dependency
// order: views, triggers and foreign keys go before what they depend on
// and come back after it; a table SQLite cannot alter is rebuilt. Written
// from text alone and never run by the program.
#pragma once

#include "compare/schema/SchemaDif.h"

// The script for System targetSystem (1 or 2), the other side the model;
// empty when there is nothing to change.
QStringList SchemaScript(const TSchemaCompareContext& context, int targetSystem);

// The heading line of a script for an engine whose DDL commits as it goes.
QString DdlCommitsNote();

// One target's schema script taken apart again, for a script that runs its
// statements inside a transaction of its own: the lines between its
// transaction's words (statements with their ";", comments as they stand),
// and whether it rebuilds tables, which decides those words
// (TDialect::BeginSchemaScript).
struct TSchemaStatements
{
    QStringList Statements;
    bool RebuildsTables = false;
};

// The script for System targetSystem among lines SchemaScript wrote in
// dialect (both directions' scripts may follow each other); no statements
// when the lines hold none for it.
TSchemaStatements SchemaScriptStatements(const QStringList& lines, int targetSystem, const TDialect& dialect);
