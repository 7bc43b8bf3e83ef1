// The SQL functions Quorvane adds to each SQLite connection, through which
// a lookup compares a key whose pair's columns keep less on the other side
// (TSqliteDialect::RuledKey): SQLite keeps doubles only and date-times as
// the text it was given, so it cannot round either in plain SQL.
#pragma once

struct sqlite3;

// quorvane_single(x): a number rounded to the nearest single-precision
// float; anything else as it is.
// quorvane_fraction(x, digits, rounds): a date-time text read as the
// moment it stands for (its offset taken off), at digits of a second,
// rounded when rounds is 1 and cut when 0, as whole microseconds from the
// epoch; anything that is no date-time text as it is.
void AddKeyFunctions(sqlite3* connection);
