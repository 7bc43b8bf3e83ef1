// The SQL a script for one database is written in: its values as literals
// that give back exactly the value read, and the words around a
// transaction. Each catalog declares its dialect; names are quoted by the
// catalog itself (TSession::QuoteName). Every literal fits on one line, so a
// script holds one statement per line whatever its texts hold.
#pragma once

#include "values/FieldTypes.h"
#include "values/Variant.h"

#include <QString>

enum class TSqlDialect {
    // ISO SQL: typed date and time literals, X'..' bytes, U&'..' for
    // control characters.
    Standard,
    Sqlite,
    Postgres,
    // MySQL and MariaDB, read the same under any SQL mode and character set
    // of the client.
    Mysql
};

// The value as a literal for a column of the given type; the type decides
// the literal's form where the value's kind leaves a choice (bytes or text,
// date or date-time, a number kept as text).
QString SqlLiteral(TSqlDialect dialect, const TVariant& value, TFieldType type);

// The statements that begin and commit a script's transaction, without the
// closing ";".
QString BeginTransactionSql(TSqlDialect dialect);
QString CommitTransactionSql(TSqlDialect dialect);
