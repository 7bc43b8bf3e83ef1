// Stored procedures: a procedure of a database and its parameters.
#pragma once

#include "access/Params.h"

#include <QString>

class TStoredProc
{
public:
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name) { FDatabaseName = name; }
    const QString& StoredProcName() const { return FStoredProcName; }
    // A new name drops the parameters of the previous one.
    void SetStoredProcName(const QString& name);

    // Whether the server describes the procedure; never raises for an
    // unknown one.
    bool DescriptionsAvailable();
    // Fills empty Params from the server's description; an unnamed result
    // becomes a parameter named "Result".
    void Prepare();
    void UnPrepare() { FPrepared = false; }
    bool Prepared() const { return FPrepared; }
    TParams& Params() { return FParams; }

private:
    QString FDatabaseName;
    QString FStoredProcName;
    TParams FParams;
    bool FPrepared = false;
};
