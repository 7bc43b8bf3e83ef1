// quorvane-cli run from outside, as a user or a script runs it (and the
// engines' own clients, which apply its scripts): arguments, environment,
// standard input, a terminal where one is wanted, and a limit past which a
// run counts as a hang; what it printed and how it ended. And another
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

// Which standard streams a pseudo-terminal takes the place of.
enum class TTerminal { None, Error, InputAndError };

struct TCliRun
{
    QStringList Arguments;
    // The exit code; -1 for a run that did not start or did not exit.
    int Status = -1;
    bool Finished = false;
    QByteArray Out;
    // All of standard error as text, whether a pipe or the terminal took it.
    QString Err;
    // What the terminal received, byte for byte.
    QByteArray Terminal;
    // When the run started and was seen to have ended, as SteadyMs tells
    // time.
    qint64 StartedAtMs = -1;
    qint64 EndedAtMs = -1;
};

// How a run is made, told in a chain (TCliOptions().Input(file).LimitMs(n));
// all may stay as they are.
class TCliOptions
{
public:
    // "" for quorvane-cli as QUORVANE_CLI names it.
    TCliOptions& Program(const QString& program) { FProgram = program; return *this; }
    // NAME=value settings over this process's own environment.
    TCliOptions& Environment(const QStringList& settings) { FEnvironment = settings; return *this; }
    // The file standard input reads; "" for /dev/null.
    TCliOptions& Input(const QString& file) { FInput = file; return *this; }
    // The file standard output goes into; "" for a pipe.
    TCliOptions& OutputFile(const QString& file) { FOutputFile = file; return *this; }
    TCliOptions& Terminal(TTerminal terminal) { FTerminal = terminal; return *this; }
    // Runs in the child before the program starts (a limit, a signal).
    TCliOptions& InChild(const std::function<void()>& work) { FInChild = work; return *this; }
    // Runs about every 20 ms while the program runs, with its process id,
    // what the terminal has received so far and the terminal's master side,
    // through which it may type.
    TCliOptions& WhileRunning(const std::function<void(qint64 pid, const QByteArray& terminal, int master)>& work)
    {
        FWhileRunning = work;
        return *this;
    }
    // Runs while the program is blocked at its first progress step, which
    // standard error being a terminal makes it draw: the terminal's output
    // is held (XOFF) from the start, and let go (XON) once this has run.
    TCliOptions& AtFirstProgress(const std::function<void()>& work) { FAtFirstProgress = work; return *this; }
    // Past this a run is killed and fails the test.
    TCliOptions& LimitMs(int limit) { FLimitMs = limit; return *this; }

private:
    friend TCliRun RunCli(const QStringList& arguments, const TCliOptions& options);

    QString FProgram;
    QStringList FEnvironment;
    QString FInput;
    QString FOutputFile;
    TTerminal FTerminal = TTerminal::None;
    std::function<void()> FInChild;
    std::function<void(qint64, const QByteArray&, int)> FWhileRunning;
    std::function<void()> FAtFirstProgress;
    int FLimitMs = RunLimitMs;
};

TCliRun RunCli(const QStringList& arguments, const TCliOptions& options = TCliOptions());

// Runs the SQL file on a database AddDatabase made, with its engine's own
// client (sqlite3, psql, mariadb; psql on the database behind an ODBC data
// source), stopping at the first error.
TCliRun RunClient(TDriver driver, const QString& database, const QString& script);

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

