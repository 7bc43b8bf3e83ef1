// A MySQL/MariaDB table read front to back through the client library, each
// row as the server sends it, rather than through Qt's driver, which reads a
// whole result before its first row.
#pragma once

#include "engine/Engine.h"

#include <memory>

class TMysqlEngine;

// Streamed: the server sends every row at once and nothing else may run on
// the connection until they are read or the statement is finished. Cursor:
// the server keeps the rows and sends a batch when asked, so other
// statements may run in between.
enum class TMysqlReading { Streamed, Cursor };

// The rows of a statement without parameters, each value read as the
// catalog's statements read it (FLOAT widened exactly, date-times with
// fractions as the server writes them). None where db is not an open
// connection of Qt's MySQL driver.
std::unique_ptr<TDriverStatement> MakeMysqlStream(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db,
                                                  const QString& text, const TMysqlEngine& catalog,
                                                  TMysqlReading reading);

// Stops the statement running on the connection: KILL QUERY over a
// connection of its own, made with the same parameters. False when the
// request could not be made; the statement then fails with the server's
// "interrupted" error, unless it ended first.
bool KillMysqlQuery(QSqlDatabase& db);

// The socket of an open connection of Qt's MySQL driver; -1 for none.
int MysqlSocket(QSqlDatabase& db);
