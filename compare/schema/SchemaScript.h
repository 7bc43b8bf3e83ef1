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
