// Read transactions: a database read inside one read-only transaction.
#pragma once

#include <QString>

// Reads a database inside one read-only transaction while the object lives:
// every read sees the same snapshot, nothing can be written, and the
// driver's per-statement locking is paid once. Ended when the object goes,
// also after a failure. Objects for the same connection share the outermost
// one's transaction.
class TReadTransaction
{
public:
    explicit TReadTransaction(const QString& databaseName);
    ~TReadTransaction();
    TReadTransaction(const TReadTransaction&) = delete;
    TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
    QString FConnectionName;
};
