// Runs one quorvane-cli command: connects the databases it names, runs the
// comparison through the command-line host and prints what the results
// viewer would show.
#pragma once

#include "app/cli/CommandLine.h"

// Prints the lines on standard output, one a line; returns 0 when a
// comparison found no differences (and for the listings), 1 when it found
// some. Raises an Exception on any error, before anything is printed.
int RunCliCommand(const TCliCommand& command);
