// The data-access layer: the session, database, query and stored
// procedure components the rest of the program works with. It is the only
// code that speaks to database drivers; everything above it names databases
// by their alias and uses these operations. Each component has a header of
// its own; this one gathers them for the callers that use several.
#pragma once

#include "access/Field.h"
#include "access/OpenDatabase.h"
#include "access/Params.h"
#include "access/Query.h"
#include "access/ReadTransaction.h"
#include "access/Session.h"
#include "access/StoredProc.h"
