// Statements through libpq on the driver's own connection, for the
// PostgreSQL catalog: the pieces it shares with them.
#pragma once

#include "engine/Engine.h"

#include <QSqlDatabase>
#include <QString>
#include <libpq-fe.h>
#include <functional>
#include <memory>

// The oids of the built-in types the layer reads (fixed in every server,
// listed in the server's pg_type catalog).
enum TPostgresType {
    pgBool = 16, pgBytea = 17, pgName = 19, pgInt8 = 20, pgInt2 = 21, pgInt4 = 23, pgText = 25, pgOid = 26,
    pgFloat4 = 700, pgFloat8 = 701, pgMoney = 790, pgBpchar = 1042, pgVarchar = 1043, pgDate = 1082,
    pgTime = 1083, pgTimestamp = 1114, pgTimestamptz = 1184, pgTimetz = 1266, pgNumeric = 1700
};

// The libpq connection behind a Qt connection; none for another driver.
PGconn* PostgresHandle(QSqlDatabase& db);
// Types whose text the layer reads itself: texts as they stand, numerics
// to their last digit, dates and times with their microseconds, offset and
// era, as the server writes them.
bool IsTextType(Oid type);

// Sends the server a request to cancel what runs on the connection, and
// returns without waiting for it: callable from any thread, as often as
// needed, as long as the connection is open.
std::function<void()> PostgresCanceller(PGconn* connection);
// Notices of the server (a session ended by an administrator, a warning of
// a statement) are dropped rather than printed by libpq.
void KeepNoticesQuiet(PGconn* connection);

// A statement prepared by the protocol, values read as a lookup reads them.
std::unique_ptr<TDriverStatement> MakePostgresStatement(std::shared_ptr<TStatementRegistry> registry, PGconn* connection,
                                                        const QString& text, const TEngine& catalog);
// A query's rows read through a cursor of its own, a batch at a time.
std::unique_ptr<TDriverStatement> MakePostgresStream(std::shared_ptr<TStatementRegistry> registry, PGconn* connection,
                                                     const QString& text, const TEngine& catalog);
// The same, each batch asked for only once the last is read, so that other
// statements may run on the connection between batches.
std::unique_ptr<TDriverStatement> MakePostgresCursor(std::shared_ptr<TStatementRegistry> registry, PGconn* connection,
                                                     const QString& text, const TEngine& catalog);
