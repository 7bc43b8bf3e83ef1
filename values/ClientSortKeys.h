// Sort keys the client makes from a key's text where the database's own
// order of the key's type is known: the bytes of each compare as the values
// do on the server, equal exactly when the server holds the values equal.
#pragma once

#include "values/KeyOrder.h"

#include <memory>

// A fixed-width two's complement integer written in hexadecimal, most
// significant byte first (as PostgreSQL's binary form of a date, a time or
// a timestamp reads through encode(..., 'hex')): the sign bit is turned
// over, so that negative values sort before positive ones byte by byte.
std::shared_ptr<const TClientSortKeys> SignedHexSortKeys();

// A decimal number as text ("-12.50", "0", "NaN", "Infinity",
// "-Infinity"), in PostgreSQL numeric's order: -Infinity, the negative
// numbers, zero, the positive numbers, Infinity, then NaN, which is equal
// to itself. Trailing zeros of the fraction and leading zeros do not count
// (1.0 equals 1.00).
std::shared_ptr<const TClientSortKeys> DecimalSortKeys();

// PostgreSQL's binary forms in hexadecimal, as encode(..._send(...), 'hex')
// reads them, in the server's order of their types:
// - a real or a double precision (4 or 8 bytes of IEEE 754): -0 equals 0,
//   and every NaN is one value, after +Infinity;
std::shared_ptr<const TClientSortKeys> FloatSortKeys();
// - an interval (microseconds, days, months): by its span, a month counting
//   30 days, so that '1 mon', '30 days' and '720 hours' are one value;
std::shared_ptr<const TClientSortKeys> IntervalSortKeys();
// - a time with time zone (microseconds, zone in seconds west of UTC): by
//   its time in UTC, then by its zone, so one instant at two offsets is two
//   values.
std::shared_ptr<const TClientSortKeys> TimeWithZoneSortKeys();
