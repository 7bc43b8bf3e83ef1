/*
 * Runs a program as a child process under a time limit and collects its output, exit status and
 * start and end times. The child's standard error, and if asked its input, can be a
 * pseudo-terminal, which is emptied while the child runs and can be held still to make a fault at
 * a known moment. The database clients that run scripts go through the same path. A separate lock
 * holder keeps a table or database locked over its own Qt connection for as long as the object
 * lives, and can freeze the server process behind that lock.
 */
#include "tests/CliRun.h"

#include "tests/DriverTestSupport.h"
#include "tests/StoppingRelay.h"
#include "tests/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

// Where a run stands when its first progress step is drawn: the CLI draws
// progress on a terminal only, so its standard error is a pseudo-terminal
// whose output is stopped (XOFF) before the run. The CLI then blocks in the
// write of its first progress line, with its key queries open; the fault
// is made there, and output started again (XON).
bool BlockedInFirstProgressWrite(qint64 pid)
{
    // Linux shows here the number and hexadecimal arguments of the system call a process is
    // blocked in. Number 1 is write on x86-64. The space after 0x2 matters, as 0x20 would match
    // without it. A file that cannot be opened counts as "not yet", and the caller asks again on
    // its next turn.
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    // write(2) on file descriptor 2.
    return syscall.readAll().startsWith("1 0x2 ");
}

} // namespace

// Problems are reported as test failures, not thrown, and the caller still gets a result. Status
// is -1 when the program did not start, overran its limit or crashed.
TCliRun RunCli(const QStringList& arguments, const TCliOptions& options)
{
    TCliRun run;
    run.Arguments = arguments;
    const bool atFirstProgress = bool(options.FAtFirstProgress);
    // A fault at the first progress step needs a terminal, so None becomes Error; a terminal the
    // caller chose is kept.
    const TTerminal terminal = atFirstProgress && options.FTerminal == TTerminal::None ? TTerminal::Error : options.FTerminal;
    int master = -1, slave = -1;
    if (terminal != TTerminal::None) {
        if (!OpenPseudoTerminal(master, slave))
            return run;
        if (atFirstProgress) {
            // Sent before the process starts; later, the first progress line could slip through
            // before output is held.
            const char stop = '\x13';
            EXPECT_EQ(::write(master, &stop, 1), 1);
        }
    }
    QProcess process;
    process.setProgram(options.FProgram.isEmpty() ? qEnvironmentVariable("QUORVANE_CLI") : options.FProgram);
    process.setArguments(arguments);
    if (!options.FEnvironment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Split at the first "=" only: "A=b=c" sets A to "b=c". The system's environment is copied
        // first because setProcessEnvironment replaces the whole of it.
        for (const QString& setting : options.FEnvironment)
            environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(environment);
    }
    // The null device gives a child that reads its input an immediate end of file instead of a
    // wait on an open pipe.
    if (terminal != TTerminal::InputAndError)
        process.setStandardInputFile(options.FInput.isEmpty() ? QProcess::nullDevice() : options.FInput);
    if (!options.FOutputFile.isEmpty())
        process.setStandardOutputFile(options.FOutputFile);
    // Runs in the child between fork and exec, after QProcess has set up the standard channels, so
    // dup2 replaces its pipes. FInChild runs there too and must keep to calls allowed after a
    // fork.
    process.setChildProcessModifier([slave, terminal, inChild = options.FInChild] {
        if (terminal == TTerminal::InputAndError)
            ::dup2(slave, STDIN_FILENO);
        if (terminal != TTerminal::None)
            ::dup2(slave, STDERR_FILENO);
        if (inChild)
            inChild();
    });
    run.StartedAtMs = SteadyMs();
    process.start();
    const bool started = process.waitForStarted();
    EXPECT_TRUE(started) << process.program() << ": " << process.errorString();
    // Emptied on each turn, since a full terminal buffer would block the child in its write. The
    // loop ends at the first read that yields nothing, so the master must not be a blocking one.
    const auto drain = [&] {
        char buffer[4096];
        ssize_t n;
        while (master >= 0 && (n = ::read(master, buffer, sizeof buffer)) > 0)
            run.Terminal.append(buffer, n);
    };
    QElapsedTimer timer;
    timer.start();
    bool faulted = !atFirstProgress;
    while (process.state() != QProcess::NotRunning && timer.elapsed() < options.FLimitMs) {
        // Sets the pace of the loop, at most 20 ms a turn, and lets QProcess collect the child's
        // piped output meanwhile.
        process.waitForFinished(20);
        if (!faulted && process.state() != QProcess::NotRunning && BlockedInFirstProgressWrite(process.processId())) {
            // The fault comes before output is started again; the other way round, the run could
            // move on before the fault is made. The flag keeps it to one time.
            options.FAtFirstProgress();
            faulted = true;
            const char start = '\x11';
            EXPECT_EQ(::write(master, &start, 1), 1);
        }
        drain();
        if (options.FWhileRunning && process.state() != QProcess::NotRunning)
            options.FWhileRunning(process.processId(), run.Terminal, master);
    }
    run.EndedAtMs = SteadyMs();
    run.Finished = process.state() == QProcess::NotRunning;
    if (!run.Finished) {
        ADD_FAILURE() << QFileInfo(process.program()).fileName() << " " << arguments.join(QLatin1Char(' ')) << " still ran after "
                      << options.FLimitMs / 1000 << " s";
        process.kill();
        process.waitForFinished();
    }
    // Picks up what was written between the last turn and the exit, and so has to come before the
    // master is closed.
    drain();
    if (atFirstProgress) {
        EXPECT_TRUE(faulted) << "the run ended before its first progress step";
        // Held from its start, the terminal's first bytes are those of the
        // write the run was blocked in: a progress line.
        EXPECT_TRUE(run.Terminal.startsWith('\r')) << run.Terminal.left(80).toStdString();
    }
    if (master >= 0) {
        ::close(slave);
        ::close(master);
    }
    // Exit codes are not negative, so -1 cannot be mistaken for one.
    run.Status = started && run.Finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    // On a terminal a progress line is wiped with a carriage return; what
    // follows is the message.
    run.Err = QString::fromLocal8Bit(process.readAllStandardError() + run.Terminal);
    return run;
}

// Each client is set to stop at the first failing statement, so a broken script shows in Status.
// ODBC shares the psql branch because its databases are on the same PostgreSQL server.
TCliRun RunClient(TDriver driver, const QString& database, const QString& script)
{
    switch (driver) {
    case TDriver::Sqlite:
        return RunCli({QStringLiteral("-bail"), database}, TCliOptions().Program(QStringLiteral("sqlite3")).Input(script));
    case TDriver::Postgres: case TDriver::Odbc: {
        const TPgServer& pg = TPgServer::Instance();
        return RunCli({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-h"), pg.Socket, QStringLiteral("-p"), QString::number(pg.Port),
                       QStringLiteral("-U"), pg.User, QStringLiteral("-d"), ServerDatabase(driver, database), QStringLiteral("-f"), script},
                      TCliOptions().Program(QStringLiteral("psql")));
    }
    case TDriver::MariaDb: {
        const TMariaDbServer& server = TMariaDbServer::Instance();
        return RunCli({QStringLiteral("--socket=") + server.Socket, QStringLiteral("-u"), server.User, database},
                      TCliOptions().Program(QStringLiteral("mariadb")).Input(script));
    }
    }
    return TCliRun();
}

// The connection stays in Qt's registry under FName after the local handle is gone, which keeps
// the lock held until the destructor. The UUID lets several holders exist at once.
TLockHolder::TLockHolder(TDriver driver, const QString& database) : FName(QStringLiteral("lock-") + QUuid::createUuid().toString())
{
    QStringList statements;
    QSqlDatabase db;
    switch (driver) {
    case TDriver::Sqlite:
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(database);
        statements << QStringLiteral("BEGIN EXCLUSIVE");
        break;
    case TDriver::Postgres: case TDriver::Odbc: {
        const TPgServer& pg = TPgServer::Instance();
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
        db.setHostName(pg.Socket);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(ServerDatabase(driver, database));
        // LOCK TABLE works only inside a transaction and lasts until it ends, so BEGIN comes first
        // and nothing commits. This mode conflicts even with a plain SELECT.
        statements << QStringLiteral("BEGIN") << QStringLiteral("LOCK TABLE t IN ACCESS EXCLUSIVE MODE");
        break;
    }
    case TDriver::MariaDb: {
        const TMariaDbServer& server = TMariaDbServer::Instance();
        db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), FName);
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + server.Socket);
        db.setUserName(server.User);
        db.setDatabaseName(database);
        // Another session's write lock keeps even a plain SELECT waiting.
        statements << QStringLiteral("LOCK TABLES t WRITE");
        break;
    }
    }
    EXPECT_TRUE(db.open()) << db.lastError().text();
    QSqlQuery query(db);
    for (const QString& statement : std::as_const(statements))
        EXPECT_TRUE(query.exec(statement)) << statement << ": " << query.lastError().text();
    // Asked on the connection that holds the lock, so the number is that of the lock's own server
    // process. For the other drivers, ODBC included, FreezeBackend fails its first check.
    if (driver == TDriver::Postgres && query.exec(QStringLiteral("SELECT pg_backend_pid()")) && query.next())
        FBackend = query.value(0).toLongLong();
}

TLockHolder::~TLockHolder()
{
    // Woken first, because a stopped backend could not notice the connection closing and would
    // keep the lock.
    if (FStopped)
        ::kill(pid_t(FBackend), SIGCONT);
    QSqlDatabase::removeDatabase(FName);
}

void TLockHolder::FreezeBackend()
{
    ASSERT_GT(FBackend, 0) << "the lock's backend process is not known";
    ASSERT_EQ(::kill(pid_t(FBackend), SIGSTOP), 0) << "cannot stop the backend " << FBackend;
    // Set only once the signal was delivered, so the destructor wakes only a process that was
    // stopped here.
    FStopped = true;
}
