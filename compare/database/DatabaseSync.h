// The script of a database comparison run (its --sql): the schema of the
// run's table pairs and the rows it compared, for the database of the
// run's script target, put together by DatabaseScript.
#pragma once

#include "compare/database/DatabaseDif.h"

#include <QStringList>

// Reads the schema of the pairs compared without failure again, on both
// sides, for their schema script and the foreign keys that order the rows;
// a pair whose rows were not compared, or whose comparison failed, is named
// in a comment.
QStringList DatabaseSyncScript(const TDatabaseCompareContext& context);
