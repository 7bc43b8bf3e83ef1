// The checksum walk's functions on a SQLite connection, registered by the
// program on its own in-process connection (nothing is written to the
// file): quorvane_canonical(value, kind), a value's text as the servers
// write the same value, and the aggregate quorvane_hash_sum(text, ...), the
// sum modulo 2^64 of each row's 64-bit hash (TDialect::RowHashSum).
#pragma once

#include "values/FieldTypes.h"

#include <QByteArray>

struct sqlite3;

// The kind letter a field type's values are written by: 'b' bytes in hex,
// 'c' fixed-length text without its trailing blanks, 'd', 't' and 's' a
// date, a time and a date-time in ISO form at UTC, 'v' any other value
// by its own type (integers in full, floats in their shortest exact form,
// text as it is).
char SqliteCanonicalKind(TFieldType type);

void RegisterChecksumFunctions(sqlite3* connection);

// The hash of one row's texts, each given as a null for NULL: the first 8
// bytes of the MD5 of the parts, read big-endian.
quint64 RowHash(const QByteArray* const* texts, int count);
