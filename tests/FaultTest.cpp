// Faults of a database under a run, as a table of cases: a server stopped,
// a backend ended by another session, a SQLite file locked by another
// connection, damaged, or replaced by something else, before the run or at
// its first progress step. quorvane-cli (the built executable) must end
// each with exit status 2, a message on standard error naming the
// database, nothing on standard output and no hang; the main window must
// come back with the one error box saying the same.
#include "compare/ComparisonHost.h"
#include "access/DMGlobal.h"
#include "tests/CliRun.h"
#include "tests/DriverTestSupport.h"
#include "tests/GuiTestSupport.h"
#include "tests/HeadlessHost.h"
#include "tests/StoppingRelay.h"
#include "tests/TestSupport.h"
#include "ui/fmQuorvane.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QString Live = QStringLiteral("Live");
const QString Dev = QStringLiteral("Dev");

// Overwrites the file from offset on with bytes that no SQLite page holds
// (0xFF is no page type), keeping its size.
void Damage(const QString& file, qint64 offset)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(offset));
    f.write(QByteArray(int(size - offset), '\xff'));
}

// Puts text in place of the file's bytes, as a copy over it would: the
// same file, other contents.
void ReplaceInPlace(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("these are notes, not a database\n").repeated(20));
}

// A server of its own for a case that stops it: started by the fixture's
// own script into a folder of the case, stopped by it at the latest when
// the case ends.
class TPrivateServer
{
public:
    TPrivateServer(const QString& script, const char* variable, const QString& what)
        : FScript(qEnvironmentVariable("QUORVANE_SOURCE_DIR") + QStringLiteral("/scripts/") + script)
    {
        const TCliRun start = RunCli({QStringLiteral("start"), FState.path()}, TCliOptions().Program(FScript));
        EXPECT_TRUE(start.Finished) << what;
        EXPECT_EQ(start.Status, 0) << start.Err;
        qputenv(variable, (FState.path() + QStringLiteral("/info")).toLocal8Bit());
        Info = ReadServerInfo(variable, what, script);
        QFile info(FState.path() + QStringLiteral("/info"));
        if (info.open(QIODevice::ReadOnly))
            for (const QByteArray& line : info.readAll().split('\n'))
                if (line.startsWith("pid="))
                    Pid = pid_t(line.mid(4).toInt());
    }
    ~TPrivateServer() { Stop(); }

    void Stop()
    {
        RunCli({QStringLiteral("stop"), FState.path()}, TCliOptions().Program(FScript));
    }

    TServerInfo Info;
    // The server's main process.
    pid_t Pid = 0;

private:
    QString FScript;
    QTemporaryDir FState;
};

// The Relayed ones reach Live over TCP through a relay that stops the
// server at the case's point.
enum class TBackend { Sqlite, Postgres, OwnPostgres, OwnMariaDb, RelayedPostgres, RelayedMariaDb };

// One case's databases: Live and Dev alike (a table t of 10000 rows), so a
// run without a fault finds no difference.
class TFaultWorld
{
public:
    explicit TFaultWorld(TBackend backend, const TStopPoint& stop = {})
    {
        switch (backend) {
        case TBackend::Sqlite: MakeSqlite(); break;
        case TBackend::Postgres: MakePostgres(TPgServer::Instance(), false); break;
        case TBackend::OwnPostgres: case TBackend::RelayedPostgres:
            FServer = std::make_unique<TPrivateServer>(QStringLiteral("pg-test-cluster.sh"), "QUORVANE_FAULT_PG_INFO",
                                                       QStringLiteral("PostgreSQL cluster of the fault case"));
            if (backend == TBackend::RelayedPostgres)
                FRelay = std::make_unique<TStoppingRelay>(TWireProtocol::Postgres, FServer->Info.Port, FServer->Pid, stop);
            MakePostgres(FServer->Info, true);
            break;
        case TBackend::OwnMariaDb: case TBackend::RelayedMariaDb:
            FServer = std::make_unique<TPrivateServer>(QStringLiteral("mariadb-test-server.sh"), "QUORVANE_FAULT_MARIADB_INFO",
                                                       QStringLiteral("MariaDB server of the fault case"));
            if (backend == TBackend::RelayedMariaDb)
                FRelay = std::make_unique<TStoppingRelay>(TWireProtocol::Mysql, FServer->Info.Port, FServer->Pid, stop);
            MakeMariaDb(FServer->Info);
            break;
        }
    }

    QString Folder() const { return FConfig.Folder(); }
    // The file of Live, on SQLite.
    const QString& LiveFile() const { return FLiveFile; }
    // Live's database on the server (its name there).
    const QString& LiveDatabase() const { return FLiveDatabase; }
    void StopServer() { FServer->Stop(); }
    const TServerInfo& ServerInfo() const { return FServer->Info; }
    // The relay Live is reached through; none where it is reached directly.
    const TStoppingRelay* Relay() const { return FRelay.get(); }

private:
    static QStringList Filled(const QString& create, const QString& payload)
    {
        // Ten digits joined four times give the rows; the payload widens
        // them where the file must be larger than SQLite's page cache.
        return {create, QStringLiteral("CREATE TABLE digits (x INTEGER)"),
                QStringLiteral("INSERT INTO digits VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)"),
                QStringLiteral("INSERT INTO t SELECT a.x + 10 * b.x + 100 * c.x + 1000 * d.x + 1, %1 "
                               "FROM digits a, digits b, digits c, digits d").arg(payload)};
    }

    void MakeSqlite()
    {
        // Rows of 800 bytes: the file outgrows SQLite's page cache, so the
        // pages a run reads after its first step come from the file.
        const QStringList statements = Filled(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"),
                                              QStringLiteral("replace(hex(zeroblob(400)), '0', 'x')"));
        FLiveFile = FConfig.AddSqlite(Live, statements);
        FConfig.AddSqlite(Dev, statements);
    }

    void MakePostgres(const TServerInfo& info, bool own)
    {
        TPgServer server;
        static_cast<TServerInfo&>(server) = info;
        const QStringList statements = Filled(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"),
                                              QStringLiteral("'value ' || a.x"));
        for (const QString& alias : {Live, Dev}) {
            const QString database = own ? QStringLiteral("fault_%1").arg(alias.toLower()) : server.NewDatabaseName();
            server.Exec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + database});
            server.Exec(database, statements);
            FConfig.AddAlias(alias, {QStringLiteral("DRIVER=POSTGRESQL"), QStringLiteral("DATABASE NAME=") + database,
                                     QStringLiteral("SERVER NAME=") + LiveHost(alias, server.Socket),
                                     QStringLiteral("PORT=%1").arg(LivePort(alias, server.Port)),
                                     QStringLiteral("USER NAME=") + server.User});
            if (alias == Live)
                FLiveDatabase = database;
        }
    }

    void MakeMariaDb(const TServerInfo& info)
    {
        TMariaDbServer server;
        static_cast<TServerInfo&>(server) = info;
        // Rows of 800 bytes: more than the sockets between client and
        // server hold, so a table read whole is still on its way when the
        // fault comes.
        const QStringList statements = Filled(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"),
                                              QStringLiteral("CONCAT('value ', a.x, REPEAT('x', 800))"));
        for (const QString& alias : {Live, Dev}) {
            const QString database = QStringLiteral("fault_%1").arg(alias.toLower());
            server.Exec(QString(), {QStringLiteral("CREATE DATABASE ") + database});
            server.Exec(database, statements);
            FConfig.AddAlias(alias, {QStringLiteral("DRIVER=MYSQL"), QStringLiteral("DATABASE NAME=") + database,
                                     QStringLiteral("SERVER NAME=") + LiveHost(alias, server.Socket),
                                     QStringLiteral("PORT=%1").arg(LivePort(alias, server.Port)),
                                     QStringLiteral("USER NAME=") + server.User});
            if (alias == Live)
                FLiveDatabase = database;
        }
    }

    // Where an alias reaches its server: Live through the relay where
    // there is one.
    QString LiveHost(const QString& alias, const QString& socket) const
    {
        return FRelay && alias == Live ? QStringLiteral("127.0.0.1") : socket;
    }
    int LivePort(const QString& alias, int port) const { return FRelay && alias == Live ? FRelay->Port() : port; }

    TTempConfig FConfig;
    std::unique_ptr<TPrivateServer> FServer;
    // Goes before the server, so that its processes run again to stop.
    std::unique_ptr<TStoppingRelay> FRelay;
    QString FLiveFile;
    QString FLiveDatabase;
};

// Ends every other session on Live's database, as an administrator's
// pg_terminate_backend would.
void TerminateBackends(const TFaultWorld& world)
{
    TPgServer::Instance().Exec(QStringLiteral("postgres"),
                               {QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                               "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                    .arg(world.LiveDatabase())});
}

enum class TWhen { BeforeRun, AtFirstProgress };
enum class TCommand { Tables, Fields, Rows };

struct TFaultCase
{
    const char* Name;
    TBackend Backend;
    TCommand Command;
    TWhen When;
    // Makes the fault; what it returns lives until the run has ended (a
    // lock held by another connection).
    std::function<std::shared_ptr<void>(TFaultWorld&)> Fault;
    // What the message must say besides the database's name ("" for
    // nothing more); the file's path where Live is a file.
    const char* Says;
    // The run's --timeout in seconds; 0 for none.
    int Timeout = 0;
    // Where the relay stops the server, for the Relayed backends.
    TStopPoint StopAt = {};
};

std::shared_ptr<void> LockLive(TFaultWorld& world)
{
    return std::make_shared<TLockHolder>(TDriver::Sqlite, world.LiveFile());
}
std::shared_ptr<void> LockLiveTable(TFaultWorld& world)
{
    return std::make_shared<TLockHolder>(TDriver::Postgres, world.LiveDatabase());
}
// Freezes (SIGSTOP) every server process of Live's database: a server
// that no longer answers, its connections still open. They run again
// (SIGCONT) when what it returns goes.
std::shared_ptr<void> FreezeLive(TFaultWorld& world)
{
    const TPgServer& pg = TPgServer::Instance();
    const QString name = QStringLiteral("fault-freeze");
    std::vector<pid_t> frozen;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(pg.Socket);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(QStringLiteral("postgres"));
        EXPECT_TRUE(db.open()) << db.lastError().text();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = '%1'").arg(world.LiveDatabase())))
            << query.lastError().text();
        while (query.next())
            if (const pid_t pid = pid_t(query.value(0).toLongLong()); ::kill(pid, SIGSTOP) == 0)
                frozen.push_back(pid);
    }
    QSqlDatabase::removeDatabase(name);
    EXPECT_FALSE(frozen.empty());
    return std::shared_ptr<void>(nullptr, [frozen](void*) {
        for (const pid_t pid : frozen)
            ::kill(pid, SIGCONT);
    });
}
std::shared_ptr<void> DamageSchema(TFaultWorld& world)
{
    // The first page past the file's header holds the schema.
    Damage(world.LiveFile(), 100);
    return {};
}
std::shared_ptr<void> DamagePages(TFaultWorld& world)
{
    // The schema and the table's root stay; its other pages do not.
    Damage(world.LiveFile(), 2 * 4096);
    return {};
}
std::shared_ptr<void> ReplaceLive(TFaultWorld& world)
{
    ReplaceInPlace(world.LiveFile());
    return {};
}
std::shared_ptr<void> StopServer(TFaultWorld& world)
{
    world.StopServer();
    return {};
}
std::shared_ptr<void> Terminate(TFaultWorld& world)
{
    TerminateBackends(world);
    return {};
}
// Ends every session on Live's database, as an administrator's KILL would.
std::shared_ptr<void> KillLive(TFaultWorld& world)
{
    const QString name = QStringLiteral("fault-kill");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + world.ServerInfo().Socket);
        db.setUserName(world.ServerInfo().User);
        EXPECT_TRUE(db.open()) << db.lastError().text();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                                              "AND ID <> CONNECTION_ID()").arg(world.LiveDatabase())))
            << query.lastError().text();
        QStringList ids;
        while (query.next())
            ids << query.value(0).toString();
        EXPECT_FALSE(ids.isEmpty());
        for (const QString& id : std::as_const(ids))
            EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("KILL ") + id));
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}
// The relay makes the fault.
std::shared_ptr<void> Relayed(TFaultWorld& /*world*/)
{
    return {};
}

// The points of a run where the relay stops the server: as it connects,
// right after (before the first statement, the driver's own included), in
// the middle of a table's rows, and at the end of the run's read-only
// transaction.
constexpr TStopPoint AtConnect{};
constexpr TStopPoint AfterConnect{"", 1, -1};
constexpr TStopPoint PostgresMidStream{"FETCH", 1, 32 * 1024};
constexpr TStopPoint MariaDbMidStream{"SET STATEMENT", 1, 1024 * 1024};
constexpr TStopPoint AtCommit{"COMMIT", 1, -1};

const TFaultCase FaultCases[] = {
    {"SqliteLockedTables", TBackend::Sqlite, TCommand::Tables, TWhen::BeforeRun, LockLive, "locked"},
    {"SqliteLockedFields", TBackend::Sqlite, TCommand::Fields, TWhen::BeforeRun, LockLive, "locked"},
    {"SqliteLockedRows", TBackend::Sqlite, TCommand::Rows, TWhen::BeforeRun, LockLive, "locked"},
    {"SqliteSchemaDamagedTables", TBackend::Sqlite, TCommand::Tables, TWhen::BeforeRun, DamageSchema, "damaged"},
    {"SqliteSchemaDamagedFields", TBackend::Sqlite, TCommand::Fields, TWhen::BeforeRun, DamageSchema, "damaged"},
    {"SqlitePagesDamagedRows", TBackend::Sqlite, TCommand::Rows, TWhen::BeforeRun, DamagePages, "damaged"},
    {"SqliteNotADatabase", TBackend::Sqlite, TCommand::Fields, TWhen::BeforeRun, ReplaceLive, "file is not a database"},
    {"SqliteDamagedMidRun", TBackend::Sqlite, TCommand::Rows, TWhen::AtFirstProgress, DamagePages, "damaged"},
    {"SqliteReplacedMidRun", TBackend::Sqlite, TCommand::Rows, TWhen::AtFirstProgress, ReplaceLive, "damaged"},
    {"PostgresBackendTerminatedMidRun", TBackend::Postgres, TCommand::Rows, TWhen::AtFirstProgress, Terminate,
     "connection to the server was lost"},
    {"PostgresStopped", TBackend::OwnPostgres, TCommand::Fields, TWhen::BeforeRun, StopServer, "Cannot connect"},
    {"PostgresStoppedMidRun", TBackend::OwnPostgres, TCommand::Rows, TWhen::AtFirstProgress, StopServer,
     "connection to the server was lost"},
    {"MariaDbStopped", TBackend::OwnMariaDb, TCommand::Fields, TWhen::BeforeRun, StopServer, "Cannot connect"},
    {"MariaDbStoppedMidRun", TBackend::OwnMariaDb, TCommand::Rows, TWhen::AtFirstProgress, StopServer,
     "connection to the server was lost"},
    // Another session's lock held past the run's bound.
    {"SqliteLockedPastTimeout", TBackend::Sqlite, TCommand::Rows, TWhen::BeforeRun, LockLive, "timed out after 1 s", 1},
    {"PostgresTableLockedPastTimeout", TBackend::Postgres, TCommand::Rows, TWhen::BeforeRun, LockLiveTable,
     "timed out after 1 s", 1},
    // A server that stops answering mid-run: only the client's own wait
    // can end it.
    {"PostgresBackendFrozenMidRun", TBackend::Postgres, TCommand::Rows, TWhen::AtFirstProgress, FreezeLive,
     "timed out after 1 s", 1},
    // A server stopped (SIGSTOP) at each step of a run: the run ends within
    // the bound and a second, and says how long it waited. A session ended
    // by the server's administrator.
    {"PostgresStoppedAtConnect", TBackend::RelayedPostgres, TCommand::Rows, TWhen::BeforeRun, Relayed,
     "timed out after 1 s", 1, AtConnect},
    {"PostgresStoppedAfterConnect", TBackend::RelayedPostgres, TCommand::Rows, TWhen::BeforeRun, Relayed,
     "timed out after 1 s", 1, AfterConnect},
    {"PostgresStoppedMidStream", TBackend::RelayedPostgres, TCommand::Rows, TWhen::BeforeRun, Relayed,
     "timed out after 1 s", 1, PostgresMidStream},
    {"MariaDbStoppedAtConnect", TBackend::RelayedMariaDb, TCommand::Rows, TWhen::BeforeRun, Relayed,
     "timed out after 1 s", 1, AtConnect},
    {"MariaDbStoppedAfterConnect", TBackend::RelayedMariaDb, TCommand::Rows, TWhen::BeforeRun, Relayed,
     "timed out after 1 s", 1, AfterConnect},
    {"MariaDbStoppedMidStream", TBackend::RelayedMariaDb, TCommand::Rows, TWhen::BeforeRun, Relayed,
     "timed out after 1 s", 1, MariaDbMidStream},
    {"MariaDbConnectionKilledMidRun", TBackend::OwnMariaDb, TCommand::Rows, TWhen::AtFirstProgress, KillLive,
     "connection to the server was lost"},
};

QStringList Arguments(TCommand command, const QString& folder, int timeout = 0)
{
    QStringList arguments;
    switch (command) {
    case TCommand::Tables: arguments = {QStringLiteral("tables"), Live, Dev}; break;
    case TCommand::Fields: arguments = {QStringLiteral("fields"), Live, QStringLiteral("t"), Dev, QStringLiteral("t")}; break;
    case TCommand::Rows:
        arguments = {QStringLiteral("rows"), Live, QStringLiteral("t"), Dev, QStringLiteral("t"), QStringLiteral("--key"),
                     QStringLiteral("id<->id")};
        break;
    }
    if (timeout > 0)
        arguments << QStringLiteral("--timeout") << QString::number(timeout);
    return arguments << QStringLiteral("--config") << folder;
}

class Faults : public testing::TestWithParam<TFaultCase>
{
};

TEST_P(Faults, TheCliEndsWithAnErrorNamingTheDatabase)
{
    const TFaultCase& c = GetParam();
    if (c.Backend == TBackend::Postgres)
        REQUIRE_POSTGRES();
    TFaultWorld world(c.Backend, c.StopAt);
    if (HasFailure())
        return;
    std::shared_ptr<void> held;
    TCliRun run;
    if (c.When == TWhen::BeforeRun) {
        held = c.Fault(world);
        run = RunCli(Arguments(c.Command, world.Folder(), c.Timeout));
    } else {
        run = RunCli(Arguments(c.Command, world.Folder(), c.Timeout),
                     TCliOptions().AtFirstProgress([&] { held = c.Fault(world); }));
    }
    held.reset();
    ASSERT_TRUE(run.Finished) << "still running after " << RunLimitMs / 1000 << " s";
    if (const TStoppingRelay* relay = world.Relay()) {
        ASSERT_GE(relay->StoppedAtMs(), 0) << "the run never reached the point where the server stops";
        EXPECT_LE(run.EndedAtMs - relay->StoppedAtMs(), (c.Timeout + 1) * 1000) << run.Err;
    }
    const QString& err = run.Err;
    EXPECT_EQ(run.Status, 2) << err;
    EXPECT_EQ(run.Out, QByteArray());
    // A stopped server holds both databases: either may be the first to
    // find it gone.
    const bool bothFaulted = c.Backend != TBackend::Sqlite && c.Backend != TBackend::Postgres;
    EXPECT_TRUE(err.contains(QStringLiteral("database '%1'").arg(Live), Qt::CaseInsensitive)
                || (bothFaulted && err.contains(QStringLiteral("database '%1'").arg(Dev), Qt::CaseInsensitive)))
        << err;
    if (!world.LiveFile().isEmpty()) {
        EXPECT_TRUE(err.contains(world.LiveFile())) << err;
    }
    EXPECT_TRUE(err.contains(QString::fromLatin1(c.Says), Qt::CaseInsensitive)) << err;
    // The driver's own words are no explanation.
    EXPECT_FALSE(err.contains(QStringLiteral("Parameter count mismatch"))) << err;
    EXPECT_FALSE(err.contains(QStringLiteral("QSql"))) << err;
    // Nor do the client library's notices reach the terminal on their own:
    // past the progress line there is the one message.
    // (A terminal ends each line with a carriage return too.)
    const QString shown = err.trimmed();
    const qsizetype erased = shown.lastIndexOf(QStringLiteral("\x1b[K"));
    const QString message = shown.mid(erased < 0 ? 0 : erased + 3);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Database '")) || message.startsWith(QStringLiteral("Cannot connect")))
        << err;
}

// A server stopped as the run ends its read-only transaction, its results
// all written: the run ends within the bound and a second, its results
// standing, since nothing it read was lost.
TEST(FaultsAtTheEnd, AServerStoppedAtCommitLeavesTheResults)
{
    for (const TBackend backend : {TBackend::RelayedPostgres, TBackend::RelayedMariaDb}) {
        SCOPED_TRACE(backend == TBackend::RelayedPostgres ? "PostgreSQL" : "MariaDB");
        TFaultWorld world(backend, AtCommit);
        if (HasFailure())
            return;
        const TCliRun run = RunCli(Arguments(TCommand::Rows, world.Folder(), 1));
        ASSERT_TRUE(run.Finished);
        ASSERT_GE(world.Relay()->StoppedAtMs(), 0) << "the run never reached its commit";
        EXPECT_LE(run.EndedAtMs - world.Relay()->StoppedAtMs(), 2000) << run.Err;
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, QByteArray("No Differences Found\n")) << run.Err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Faults, testing::ValuesIn(FaultCases),
                         [](const testing::TestParamInfo<TFaultCase>& info) { return std::string(info.param.Name); });

// The same faults through the main window: the comparison ends, the one
// error box says what failed and where, and the window is back with no
// result shown and no progress window left.
class FaultsInTheWindow : public testing::TestWithParam<TFaultCase>
{
};

TEST_P(FaultsInTheWindow, TheErrorBoxNamesTheDatabase)
{
    const TFaultCase& c = GetParam();
    TFaultWorld world(c.Backend);
    TErrorCatcher errors;
    THeadlessHost host;
    host.KeyPairs = QStringList{QStringLiteral("id<->id")};
    std::shared_ptr<void> held;
    bool faulted = false;
    if (c.When == TWhen::AtFirstProgress)
        host.ProgressLog = [&](const QString& call) {
            if (call == QStringLiteral("show") && !faulted) {
                faulted = true;
                held = c.Fault(world);
            }
        };
    TDMStandardHarrowfen manager;
    DMStandardHarrowfen = &manager;
    manager.SetToConnect(true, 0);
    manager.SetToConnect(true, 1);
    manager.ConnectDatabases(nullptr);
    SetComparisonHost(&host);
    {
        TFrmQuorvane window;
        window.FormActivate();
        const auto click = [&](const char* list, int row) {
            QListWidget* widget = Child<QListWidget>(&window, QString::fromLatin1(list));
            widget->setCurrentRow(row);
            Q_EMIT widget->itemClicked(widget->item(row));
        };
        click("LstDBLive", 1);  // Live (Dev sorts first)
        click("LstDBDev", 0);
        if (c.Command != TCommand::Tables) {
            click("LstLiveTables", 1);  // t (after digits)
            click("LstDevTables", 1);
        }
        if (c.When == TWhen::BeforeRun) {
            held = c.Fault(world);
            faulted = true;
        }
        const char* button = c.Command == TCommand::Tables ? "BtnTableDiff"
                             : c.Command == TCommand::Fields ? "BtnFieldDiff" : "BtnRowDiff";
        Child<QToolButton>(&window, QString::fromLatin1(button))->click();
        held.reset();
        // Back at the main window: no modal window left open over it.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    SetComparisonHost(nullptr);
    DMStandardHarrowfen = nullptr;
    EXPECT_TRUE(faulted) << "the run ended before its first progress step";
    EXPECT_TRUE(host.Shown.isEmpty());
    EXPECT_EQ(host.OpenProgressWindows, 0);
    ASSERT_EQ(errors.Messages.size(), 1) << errors.Messages.join(QLatin1Char('\n'));
    const QString& message = errors.Messages[0];
    EXPECT_TRUE(message.contains(QStringLiteral("database '%1'").arg(Live), Qt::CaseInsensitive)) << message;
    EXPECT_TRUE(message.contains(world.LiveFile())) << message;
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.Says), Qt::CaseInsensitive)) << message;
}

const TFaultCase WindowCases[] = {
    {"SqliteLockedFields", TBackend::Sqlite, TCommand::Fields, TWhen::BeforeRun, LockLive, "locked"},
    {"SqlitePagesDamagedRows", TBackend::Sqlite, TCommand::Rows, TWhen::BeforeRun, DamagePages, "damaged"},
    {"SqliteDamagedMidRun", TBackend::Sqlite, TCommand::Rows, TWhen::AtFirstProgress, DamagePages, "damaged"},
    {"SqliteReplacedMidRun", TBackend::Sqlite, TCommand::Rows, TWhen::AtFirstProgress, ReplaceLive, "damaged"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FaultsInTheWindow, testing::ValuesIn(WindowCases),
                         [](const testing::TestParamInfo<TFaultCase>& info) { return std::string(info.param.Name); });

} // namespace
