// quorvane-cli run from outside, as a user or a script runs it, for the
// tests of its failures: with a limit past which a run counts as a hang,
// and optionally a fault made at its first progress step; and another
// session that holds a table locked while it lives.
#pragma once

#include "tests/DriverMatrix.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Long enough for any loaded machine, short of forever: a run still going
// after it counts as a hang.
constexpr int RunLimitMs = 120000;

struct TCliRun
{
    int Status = -1;
    bool Finished = false;
    QByteArray Out;
    QString Err;
    // When the run started and was seen to have ended, as SteadyMs tells
    // time.
    qint64 StartedAtMs = -1;
    qint64 EndedAtMs = -1;
};

// Runs the program QUORVANE_CLI names; with atFirstProgress, standard error
// is a terminal and atFirstProgress runs while the run is blocked at its
// first progress step. A run past RunLimitMs is killed and fails the test.
TCliRun RunCli(const QStringList& arguments, const std::function<void()>& atFirstProgress = {});

// Another user of the database, on a connection of its own that stays open
// as long as the object: it takes a lock that keeps every reader of t
// waiting, and can freeze its server process meanwhile.
class TLockHolder
{
public:
    // database: the file, the server's database or the data source.
    TLockHolder(TDriver driver, const QString& database);
    ~TLockHolder();
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    // Freezes the server process of the lock's session (SIGSTOP, until the
    // object goes): a backend that no longer runs, holding its lock.
    void FreezeBackend();

private:
    QString FName;
    qint64 FBackend = 0;
    bool FStopped = false;
};

