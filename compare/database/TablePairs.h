// The table pairs of a database comparison, each compared in turn by the
// field, schema and row comparisons through a host that keeps the pair's
// lines and records: on the calling thread with one job, else on that many
// threads, each with a session and connections of its own, logged in as
// the calling thread was. The lines of each pair stay its own whatever the
// number of threads; the calling thread keeps the progress window.
#pragma once

#include "compare/database/DatabaseDif.h"

#include <functional>

// Compares every pair of context.FPairs, filling in each pair's result,
// under one progress window of the host: bar 1 the pairs done (with the
// rows walked so far), bar 2 the pair begun last, with the time it has
// left once it has run a second. A failing pair keeps its failure; what
// ends the whole run (a cancel, a thread that cannot connect) is raised
// once every thread has stopped. True where the pairs were compared on the
// connections of other threads, false where on this thread's.
bool CompareTablePairs(TDatabaseCompareContext& context);

// Runs a comparison through a host that keeps what it shows: its lines
// and records. Its progress draws nothing but still stops a run that was
// asked to stop; it pairs no keys.
void RunKeepingLines(const std::function<void()>& run, QStringList& lines, QList<TResultRecord>& records);
