// The time bound a user sets (an alias's TIMEOUT, quorvane-cli --timeout):
// quorvane-cli run from outside against a table another session holds
// locked, on every driver, ends with exit status 2, a message naming the
// database and saying it timed out, and nothing on standard output; with
// the bound set and nothing in the way, it answers as it always does.
#include "tests/CliRun.h"
#include "tests/DriverMatrix.h"
#include "tests/DriverTestSupport.h"
#include "tests/StoppingRelay.h"
#include "tests/TestSupport.h"

#include <unistd.h>

namespace {

const QStringList TableT{QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(10))"),
                         QStringLiteral("INSERT INTO t VALUES (1, 'a')"),
                         QStringLiteral("INSERT INTO t VALUES (2, 'b')")};

// bound: the run's bound in seconds, which it ends within, with a second
// to spare.
void ExpectTimedOut(const TCliRun& run, const QString& database, int bound)
{
    EXPECT_LE(run.EndedAtMs - run.StartedAtMs, (bound + 1) * 1000) << run.Err;
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.constData();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("'%1'").arg(database))) << run.Err;
    EXPECT_TRUE(run.Err.contains(QStringLiteral("timed out after"))) << run.Err;
}

// Live: t on the driver, with the lines (TIMEOUT) in its alias; Dev: the
// same rows in a SQLite file. Gives what LockHolder needs to reach Live.
QString AddLive(TTempConfig& config, TDriver driver, const QStringList& lines)
{
    QString database;
    QStringList alias;
    switch (driver) {
    case TDriver::Sqlite:
        database = config.Path(QStringLiteral("live.db"));
        ExecSqlite(database, TableT);
        alias << QStringLiteral("DRIVER=SQLITE") << QStringLiteral("DATABASE NAME=") + database;
        break;
    case TDriver::Odbc:
        // The data source as the matrix makes it, under an alias of our own.
        database = AddOdbcPostgres(config, QStringLiteral("LiveSource"), TableT);
        alias << QStringLiteral("DRIVER=ODBC") << QStringLiteral("ODBC DSN=") + database
              << QStringLiteral("USER NAME=") + TPgServer::Instance().User;
        break;
    case TDriver::Postgres:
        return config.AddPostgres(QStringLiteral("Live"), TableT,
                                  QStringList(lines) << QStringLiteral("USER NAME=") + TPgServer::Instance().User);
    case TDriver::MariaDb:
        return AddMysql(config, QStringLiteral("Live"), TableT,
                        QStringList(lines) << QStringLiteral("USER NAME=") + TMariaDbServer::Instance().User);
    }
    config.AddAlias(QStringLiteral("Live"), alias + lines);
    return database;
}

QStringList Rows(const QStringList& options = {})
{
    return QStringList{QStringLiteral("rows"), QStringLiteral("Live"), QStringLiteral("t"), QStringLiteral("Dev"),
                       QStringLiteral("t"), QStringLiteral("--key"), QStringLiteral("id<->id")}
           + options;
}

class Timeout : public testing::TestWithParam<TDriver>
{
};

// The bound from the alias and from the command line alike.
TEST_P(Timeout, ALockedTableEndsTheRunWhenTheBoundRunsOut)
{
    REQUIRE_DRIVER(GetParam());
    const struct
    {
        const char* Name;
        QStringList AliasLines;
        QStringList Options;
    } cases[] = {
        {"alias TIMEOUT", {QStringLiteral("TIMEOUT=1")}, {}},
        {"--timeout over the alias's none", {}, {QStringLiteral("--timeout"), QStringLiteral("1")}},
        {"--timeout over the alias's longer one", {QStringLiteral("TIMEOUT=3600")}, {QStringLiteral("--timeout=1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempConfig config;
        const QString database = AddLive(config, GetParam(), c.AliasLines);
        config.AddSqlite(QStringLiteral("Dev"), TableT);
        TLockHolder lock(GetParam(), database);
        ExpectTimedOut(RunCli(Rows(c.Options)), QStringLiteral("Live"), 1);
    }
}

// With a bound that does not run out, the run gives what it gives without
// one.
TEST_P(Timeout, ABoundThatDoesNotRunOutChangesNothing)
{
    REQUIRE_DRIVER(GetParam());
    TTempConfig config;
    const QString database = AddLive(config, GetParam(), {QStringLiteral("TIMEOUT=30")});
    config.AddSqlite(QStringLiteral("Dev"), TableT);
    ExecOn(GetParam(), database, {QStringLiteral("UPDATE t SET name = 'x' WHERE id = 2")});
    const TCliRun run = RunCli(Rows());
    EXPECT_EQ(run.Status, 1) << run.Err;
    // Once from each side, as the comparison reports it without a bound.
    EXPECT_EQ(QString::fromLocal8Bit(run.Out),
              QStringLiteral("Field : name is different in id = 2 \nField : name is different in id = 2 \n")) << run.Err;
    const TCliRun tables = RunCli({QStringLiteral("tables-of"), QStringLiteral("Live"), QStringLiteral("--timeout"),
                                   QStringLiteral("30")});
    EXPECT_EQ(tables.Status, 0) << tables.Err;
    EXPECT_EQ(QString::fromLocal8Bit(tables.Out), QStringLiteral("t\n")) << tables.Err;
}

INSTANTIATE_TEST_SUITE_P(Drivers, Timeout, testing::ValuesIn(AllDrivers()), DriverName);

// The lock's holder frozen in the middle of its transaction: the lock
// stays, and only the bound ends the wait.
TEST(TimeoutPostgres, ALockHeldByAFrozenBackendEndsTheRunWhenTheBoundRunsOut)
{
    REQUIRE_POSTGRES();
    TTempConfig config;
    const QString database = AddLive(config, TDriver::Postgres, {QStringLiteral("TIMEOUT=2")});
    config.AddSqlite(QStringLiteral("Dev"), TableT);
    TLockHolder lock(TDriver::Postgres, database);
    lock.FreezeBackend();
    ExpectTimedOut(RunCli(Rows()), QStringLiteral("Live"), 2);
}

// A server that takes the connection but never answers: the bound ends
// the connecting.
TEST(TimeoutConnect, AServerThatNeverAnswersEndsTheConnectWhenTheBoundRunsOut)
{
    int port = 0;
    const int listener = ListenOnLoopback(port);
    ASSERT_GE(listener, 0);
    for (const char* driver : {"POSTGRESQL", "MYSQL"}) {
        SCOPED_TRACE(driver);
        TTempConfig config;
        config.AddAlias(QStringLiteral("Silent"), {QStringLiteral("DRIVER=") + QLatin1String(driver),
                                                   QStringLiteral("SERVER NAME=127.0.0.1"),
                                                   QStringLiteral("PORT=%1").arg(port),
                                                   QStringLiteral("DATABASE NAME=x"), QStringLiteral("TIMEOUT=1")});
        const TCliRun run = RunCli({QStringLiteral("tables-of"), QStringLiteral("Silent")});
        ExpectTimedOut(run, QStringLiteral("Silent"), 1);
        EXPECT_TRUE(run.Err.startsWith(QStringLiteral("Cannot connect to database 'Silent': timed out after 1 s"))) << run.Err;
    }
    ::close(listener);
}

} // namespace
