// A MySQL/MariaDB table read front to back through the client library, each
// row as the server sends it, rather than through Qt's driver, which reads a
// whole result before its first row.
#pragma once

#include "connections/Catalog.h"

#include <memory>

class TMysqlCatalog;

// The rows of a statement without parameters, each value read as the
// catalog's statements read it (FLOAT widened exactly, date-times with
// fractions as the server writes them). Until it is read to the end or
// finished, nothing else may run on its connection. None where db is not an
// open connection of Qt's MySQL driver.
std::unique_ptr<TDriverStatement> MakeMysqlStream(std::shared_ptr<TStatementRegistry> registry, QSqlDatabase& db,
                                                  const QString& text, const TMysqlCatalog& catalog);
