// What an engine can do, as plain data each engine fills in once when it is
// made: the walks, the queries and the grid ask this record rather than the
// engine's name or the shape of an answer.
#pragma once

struct TEngineCapabilities
{
    // Whether a whole table can be read ordered, front to back, while
    // another is read the same way, with memory that stays flat.
    bool StreamsOrderedRows = false;
    // Whether two such reads may be open at once on one connection.
    bool StreamsTwoAtOnce = true;
    // Whether a result read row by row keeps the connection busy until it
    // is read to the end, so that no other statement may run meanwhile.
    bool StreamingBlocksConnection = false;
    // Whether a grid reads the engine's tables in pages of its own, with a
    // short statement per page (the dialect's page statements), instead of
    // through Qt's table model: the PostgreSQL driver fetches the model's
    // whole result at once, and on SQLite the model restarts its unfinished
    // read at each write, so rows read before are listed again.
    bool BrowsesInPages = false;
    // Whether a query's rows are read in batches through a cursor the
    // dialect declares, inside a read transaction, where streaming blocks
    // the connection.
    bool ServerCursor = false;
    // Whether the engine reads a query that reads alone on its connection
    // through a stream of its own (TEngine::Stream), its rows coming in
    // batches that follow one another unasked.
    bool OwnStream = false;
    // Whether the engine reads a query through a cursor of its own client
    // library (TEngine::Cursor), the server sending a batch at a time when
    // asked, so that other statements may run on the connection meanwhile.
    bool OwnCursor = false;
    // Whether waits on the server are watched, so that one past the bound
    // is given up even when the server stops answering and so never
    // enforces the bound itself.
    bool WatchesServer = false;
    // Whether NULLs come after every value in an ascending ORDER BY
    // (PostgreSQL) rather than before them (SQLite, MariaDB).
    bool NullsSortLast = false;
    // How many keys one statement of the dialect's block lookup takes at
    // most; 0 where the engine looks keys up one at a time.
    int LookupBlockSize = 0;
    // How many columns one result may hold at most; 0 where the engine
    // sets no bound a table could reach. The block lookup reads a column
    // of its own before a table's.
    int ResultColumnLimit = 0;
};
