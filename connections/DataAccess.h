// The data-access layer: the session, database, table, query and stored
// procedure components the rest of the program works with. It is the only
// code that speaks to database drivers; everything above it names databases
// by their alias and uses these operations. Each component has a header of
// its own; this one gathers them for the callers that use several.
#pragma once

#include "connections/Field.h"
#include "connections/Params.h"
#include "connections/Query.h"
#include "connections/ReadTransaction.h"
#include "connections/Session.h"
#include "connections/StoredProc.h"
#include "connections/Table.h"
