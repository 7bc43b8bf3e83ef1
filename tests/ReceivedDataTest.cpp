// The bytes quorvane-cli received from its databases, as its JSON summaries
// of rows and database tell them: counted on a server's TCP connection and
// growing with the rows that travel, by the merge and by the checksum walk,
// on every thread's connections; null over a unix-domain socket, whose
// kernel keeps no count, and through ODBC, which keeps its socket to
// itself; 0 for SQLite, which is read inside the process.
#include "compare/ComparisonHost.h"
#include "compare/rows/ChooseWalk.h"
#include "compare/rows/RowDif.h"
#include "tests/CliRun.h"
#include "tests/HeadlessHost.h"
#include "tests/DriverMatrix.h"
#include "tests/DriverTestSupport.h"
#include "tests/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The last line of standard output as an object: the summary.
QJsonObject Summary(const TCliRun& run)
{
    const QList<QByteArray> lines = run.Out.trimmed().split('\n');
    const QJsonDocument document = QJsonDocument::fromJson(lines.last());
    EXPECT_TRUE(document.isObject()) << run.Out.constData() << run.Err.toStdString();
    return document.object();
}

class ReceivedData : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override { REQUIRE_DRIVER(GetParam()); }

    // System 1's table t of 10^digits rows and System 2's, a row in fifty
    // of it changed, in new databases: Live<n> and Dev<n> through the
    // server's unix-domain socket, LiveTcp<n> and DevTcp<n> over TCP on
    // 127.0.0.1.
    void Tables(int n, int digits)
    {
        const QString live = AddDatabase(FConfig, GetParam(), QStringLiteral("Live%1").arg(n),
                                         NumberedRows(QStringLiteral("t"), digits, QStringLiteral("value")));
        const QString dev = AddDatabase(FConfig, GetParam(), QStringLiteral("Dev%1").arg(n),
                                        NumberedRows(QStringLiteral("t"), digits, QStringLiteral("value"))
                                            << QStringLiteral("UPDATE t SET v = 'other' WHERE k % 50 = 7"));
        const bool pg = GetParam() == TDriver::Postgres;
        const TServerInfo& server = pg ? static_cast<const TServerInfo&>(TPgServer::Instance())
                                       : static_cast<const TServerInfo&>(TMariaDbServer::Instance());
        for (const auto& [alias, database] : {std::pair{QStringLiteral("LiveTcp%1"), live}, std::pair{QStringLiteral("DevTcp%1"), dev}})
            FConfig.AddAlias(alias.arg(n), {pg ? QStringLiteral("DRIVER=POSTGRESQL") : QStringLiteral("DRIVER=MYSQL"),
                                            QStringLiteral("DATABASE NAME=") + database,
                                            QStringLiteral("SERVER NAME=127.0.0.1"),
                                            QStringLiteral("PORT=%1").arg(server.Port),
                                            QStringLiteral("USER NAME=") + server.User});
    }

    TCliRun Cli(const QString& arguments, const QStringList& more = {})
    {
        const TCliRun run = RunCli(arguments.split(QLatin1Char(' ')) + more
                                   << QStringLiteral("--format") << QStringLiteral("json") << QStringLiteral("--config")
                                   << FConfig.Folder());
        EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
        return run;
    }

    TTempConfig FConfig;
};

TEST_P(ReceivedData, CountedOverTcpAndGrowingWithTheRowsThatTravel)
{
    Tables(1, 2);
    Tables(2, 4);
    for (const QStringList& walk : {QStringList(), QStringList{QStringLiteral("--checksum")}}) {
        SCOPED_TRACE(walk.join(QLatin1Char(' ')).toStdString());
        const QJsonObject small = Summary(Cli(QStringLiteral("rows LiveTcp1 t DevTcp1 t"), walk));
        const QJsonObject big = Summary(Cli(QStringLiteral("rows LiveTcp2 t DevTcp2 t"), walk));
        ASSERT_TRUE(small.value(QStringLiteral("bytes_received")).isDouble()) << QJsonDocument(small).toJson().constData();
        ASSERT_TRUE(big.value(QStringLiteral("bytes_received")).isDouble()) << QJsonDocument(big).toJson().constData();
        const double smallBytes = small.value(QStringLiteral("bytes_received")).toDouble();
        const double bigBytes = big.value(QStringLiteral("bytes_received")).toDouble();
        // Both tables' rows at least, a hundred times as many in the big
        // ones; the checksum walk reads the fiftieth part that differs.
        EXPECT_GT(smallBytes, walk.isEmpty() ? 2 * 100 * 5 : 2 * 2 * 5);
        EXPECT_GT(bigBytes, smallBytes * (walk.isEmpty() ? 10 : 3));
        EXPECT_EQ(big.contains(QStringLiteral("checksum")), !walk.isEmpty());

        // Over the unix-domain socket the count is unknown, said as null.
        const QJsonObject socket = Summary(Cli(QStringLiteral("rows Live1 t Dev1 t"), walk));
        ASSERT_TRUE(socket.contains(QStringLiteral("bytes_received")));
        EXPECT_TRUE(socket.value(QStringLiteral("bytes_received")).isNull());
    }
}

// The database comparison counts each pair's bytes and the whole run's,
// which holds them all, on as many threads as it runs; the checksum walk's
// figures come with each pair and added up in the totals.
TEST_P(ReceivedData, DatabaseRunCountsEveryPairOnEveryThread)
{
    Tables(1, 3);
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        const QJsonObject summary = Summary(
            Cli(QStringLiteral("database LiveTcp1 DevTcp1 --checksum --jobs %1").arg(QLatin1String(jobs))));
        const QJsonArray pairs = summary.value(QStringLiteral("pairs")).toArray();
        ASSERT_EQ(pairs.size(), 2) << QJsonDocument(summary).toJson().constData();
        double pairBytes = 0;
        for (const QJsonValue& pair : pairs) {
            const QJsonObject object = pair.toObject();
            ASSERT_TRUE(object.value(QStringLiteral("bytes_received")).isDouble()) << QJsonDocument(object).toJson().constData();
            EXPECT_GT(object.value(QStringLiteral("bytes_received")).toDouble(), 0);
            pairBytes += object.value(QStringLiteral("bytes_received")).toDouble();
            // The digits' table d has no primary key: its rows are not compared.
            if (object.value(QStringLiteral("table1")).toString() == QLatin1String("t")) {
                const QJsonObject checksum = object.value(QStringLiteral("checksum")).toObject();
                EXPECT_GE(checksum.value(QStringLiteral("segments")).toDouble(), 1) << QJsonDocument(object).toJson().constData();
                EXPECT_GE(checksum.value(QStringLiteral("rows_read")).toDouble(), 20);
            }
        }
        const QJsonObject totals = summary.value(QStringLiteral("totals")).toObject();
        ASSERT_TRUE(totals.value(QStringLiteral("bytes_received")).isDouble()) << QJsonDocument(totals).toJson().constData();
        EXPECT_GE(totals.value(QStringLiteral("bytes_received")).toDouble(), pairBytes);
        EXPECT_GE(totals.value(QStringLiteral("checksum")).toObject().value(QStringLiteral("rows_read")).toDouble(), 20);
    }
    const QJsonObject socket = Summary(Cli(QStringLiteral("database Live1 Dev1")));
    EXPECT_TRUE(socket.value(QStringLiteral("totals")).toObject().value(QStringLiteral("bytes_received")).isNull());
    for (const QJsonValue& pair : socket.value(QStringLiteral("pairs")).toArray())
        EXPECT_TRUE(pair.toObject().value(QStringLiteral("bytes_received")).isNull());
}

// The checksum walk's progress line tells the data read so far where it is
// counted, and says nothing of it where it is not.
TEST_P(ReceivedData, ChecksumProgressLineTellsTheDataReadSoFar)
{
    Tables(1, 3);
    THeadlessHost host;
    host.KeyPairs = QStringList{QStringLiteral("k<->k")};
    QStringList statuses;
    host.ProgressLog = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("status ")))
            statuses << line;
    };
    const TComparisonHostScope installed(host);
    SetRowStrategyForTesting(TRowStrategy::Checksum);
    for (const bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "TCP" : "unix-domain socket");
        statuses.clear();
        CompareRows(tcp ? QStringLiteral("LiveTcp1") : QStringLiteral("Live1"), QStringLiteral("t"),
                    tcp ? QStringLiteral("DevTcp1") : QStringLiteral("Dev1"), QStringLiteral("t"), true, true, false);
        EXPECT_EQ(LastRowStrategy(), TRowStrategy::Checksum);
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.last().contains(QRegularExpression(QStringLiteral(", [0-9.]+ (bytes|kB|MB) received$"))), tcp)
            << statuses.last().toStdString();
    }
    SetRowStrategyForTesting(TRowStrategy::Automatic);
}

INSTANTIATE_TEST_SUITE_P(Servers, ReceivedData, testing::Values(TDriver::Postgres, TDriver::MariaDb), DriverName);

// SQLite is read inside the process: nothing is received.
TEST(ReceivedDataInProcess, SqliteReceivesNothing)
{
    TTempConfig config;
    config.AddSqlite(QStringLiteral("Live"), NumberedRows(QStringLiteral("t"), 2, QStringLiteral("value")));
    config.AddSqlite(QStringLiteral("Dev"), NumberedRows(QStringLiteral("t"), 2, QStringLiteral("other")));
    for (const char* command : {"rows Live t Dev t", "rows Live t Dev t --checksum", "database Live Dev"}) {
        SCOPED_TRACE(command);
        const TCliRun run = RunCli(QString::fromLatin1(command).split(QLatin1Char(' '))
                                   << QStringLiteral("--format") << QStringLiteral("json") << QStringLiteral("--config")
                                   << config.Folder());
        const QJsonObject summary = Summary(run);
        const QJsonValue bytes = summary.contains(QStringLiteral("totals"))
                                     ? summary.value(QStringLiteral("totals")).toObject().value(QStringLiteral("bytes_received"))
                                     : summary.value(QStringLiteral("bytes_received"));
        EXPECT_TRUE(bytes.isDouble()) << run.Out.constData();
        EXPECT_EQ(bytes.toDouble(), 0);
    }
}

// ODBC's driver manager keeps the connection's socket to itself: the count
// is unknown, said as null.
TEST(ReceivedDataThroughOdbc, OdbcKeepsNoCount)
{
    REQUIRE_DRIVER(TDriver::Odbc);
    TTempConfig config;
    AddDatabase(config, TDriver::Odbc, QStringLiteral("Live"), NumberedRows(QStringLiteral("t"), 2, QStringLiteral("value")));
    AddDatabase(config, TDriver::Odbc, QStringLiteral("Dev"), NumberedRows(QStringLiteral("t"), 2, QStringLiteral("other")));
    const TCliRun run = RunCli(QStringList{QStringLiteral("rows"), QStringLiteral("Live"), QStringLiteral("t"),
                                           QStringLiteral("Dev"), QStringLiteral("t"), QStringLiteral("--key"),
                                           QStringLiteral("k<->k"), QStringLiteral("--format"), QStringLiteral("json"),
                                           QStringLiteral("--config"), config.Folder()});
    const QJsonObject summary = Summary(run);
    ASSERT_TRUE(summary.contains(QStringLiteral("bytes_received"))) << run.Out.constData() << run.Err.toStdString();
    EXPECT_TRUE(summary.value(QStringLiteral("bytes_received")).isNull());
}

} // namespace
