// quorvane-cli database: two whole databases in one run, printed as text or
// as JSON Lines, with the progress on a terminal.
#pragma once

#include "app/cli/CommandLine.h"

class TCliHost;

// Refuses the options whose work inside the table pairs' comparisons is not
// done by database, rather than passing them over: a script would take the
// output for what it asked for.
void CheckDatabaseOptions(const TCliCommand& command);

// Compares the two connected databases through the host (its progress
// line on a terminal) and prints the report; returns
// 0 when nothing differs, 1 when something does, 2 when a table pair or the
// procedures failed (the report still printed). Raises an Exception when the
// run cannot be made at all, before anything is printed.
int RunDatabaseCommand(const TCliCommand& command, TCliHost& host, const QString& database1, const QString& database2);
