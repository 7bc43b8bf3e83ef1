// Times the stored procedure comparison on two PostgreSQL databases with a
// given number of procedures each, on top of the server's own functions
// that both sides list. Needs a running cluster, described by the info file
// that scripts/pg-test-cluster.sh writes:
//   bench_storedprocs [count] [info file]     (default 1000, $QUORVANE_PG_INFO)
// Exits with 77 when there is no cluster to use.
#include "bench/BenchSupport.h"
#include "tests/HeadlessHost.h"
#include "compare/procs/Storedprocs.h"
#include "access/DataAccess.h"
#include "base/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Runs the statements in order over a connection opened just for this call. The first failure
// fills error, which makes the loop skip the rest; the exception waits until the connection is
// removed, so a failed call leaves no connection name behind.
void Exec(const TCluster& cluster, const QString& database, const QStringList& statements)
{
    const QString name = QStringLiteral("bench-") + database;
    QString error;
    {
        // Qt wants the objects using a connection gone before removeDatabase, or it warns that the
        // connection is still in use; this inner block destroys db and query in time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ConnectToCluster(db, cluster, database);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery query(db);
        for (const QString& statement : statements)
            if (error.isEmpty() && !query.exec(statement))
                error = statement + QStringLiteral(": ") + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw Exception(error);
}

// Every procedure takes (a integer, b text); every tenth on System 1 has an
// extra parameter, every fifteenth on System 2 another; every fiftieth is
// missing on System 2, and System 2 has one of its own per hundred.
QString MakeProcedures(int count, bool live)
{
    // QString::arg replaces a percent sign only when a place number directly follows, so format's
    // %s and the modulo signs reach the server unchanged. With a count of 1000, System 1 gets 1000
    // functions and System 2 gets 980 plus 10 procedures. At i = 30 each side has its own extra
    // parameter; at i = 150 System 2 has no function at all.
    return QStringLiteral(R"(
        DO $$ BEGIN
          FOR i IN 1..%1 LOOP
            IF %2 OR i % 50 <> 0 THEN
              EXECUTE format('CREATE FUNCTION bench_p%s(a integer, b text%s) RETURNS integer LANGUAGE sql AS ''SELECT 1''',
                             i, CASE WHEN %2 AND i % 10 = 0 THEN ', extra boolean'
                                     WHEN NOT %2 AND i % 15 = 0 THEN ', added date' ELSE '' END);
            END IF;
            IF NOT %2 AND i % 100 = 0 THEN
              EXECUTE format('CREATE PROCEDURE bench_q%s(x integer) LANGUAGE sql AS ''SELECT 1''', i);
            END IF;
          END LOOP;
        END $$)").arg(count).arg(live ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString infoFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("QUORVANE_PG_INFO");
    TCluster cluster;
    if (!ReadCluster(infoFile, cluster)) {
        std::printf("no PostgreSQL cluster described by '%s'\n", qPrintable(infoFile));
        return 77;
    }

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QDir().mkpath(config.path() + QStringLiteral("/quorvane"));
    // The process id keeps simultaneous runs apart: process 4242 uses bench_live_4242 and
    // bench_dev_4242.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString live = QStringLiteral("bench_live_") + suffix;
    const QString dev = QStringLiteral("bench_dev_") + suffix;
    int status = 0;
    try {
        QFile aliases(config.path() + QStringLiteral("/quorvane/aliases.ini"));
        if (!aliases.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file ") + aliases.fileName());
        // Section and database share one name, so live and dev serve below both as alias and as
        // database name. The first arg call fills %1 and %2 together, the later ones %3 and %4.
        for (const QString& database : {live, dev})
            aliases.write(QStringLiteral("[%1]\nDRIVER=POSTGRESQL\nDATABASE NAME=%1\nSERVER NAME=%2\nPORT=%3\nUSER NAME=%4\n\n")
                              .arg(database, cluster.Socket).arg(cluster.Port).arg(cluster.User).toUtf8());
        aliases.close();

        QElapsedTimer timer;
        timer.start();
        // CREATE DATABASE cannot run inside a transaction block, so each one is a statement of its
        // own, sent through the postgres database.
        Exec(cluster, QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + live, QStringLiteral("CREATE DATABASE ") + dev});
        Exec(cluster, live, {MakeProcedures(count, true)});
        Exec(cluster, dev, {MakeProcedures(count, false)});
        std::printf("setup: %d procedures a side in %.2f s\n", count, Seconds(timer));

        QStringList entries1, entries2;
        timer.restart();
        Session.GetStoredProcNames(live, entries1);
        Session.GetStoredProcNames(dev, entries2);
        std::printf("listing: %lld and %lld entries in %.3f s\n", qlonglong(entries1.size()),
                    qlonglong(entries2.size()), Seconds(timer));

        THeadlessHost host;
        SetComparisonHost(&host);
        for (int run = 1; run <= 2; ++run) {
            // Without this, value(0) would still be the first run's lines in the second run.
            host.Shown.clear();
            timer.restart();
            CompareStoredProcs(live, dev);
            std::printf("run %d: %lld lines in %.3f s\n", run, qlonglong(host.Shown.value(0).size()), Seconds(timer));
        }
        // The host is a local of this block and not owned by the installer, so it is taken out
        // before it is destroyed.
        SetComparisonHost(nullptr);
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        status = 1;
    }
    // PostgreSQL refuses to drop a database that still has sessions, so these connections must go
    // first.
    Session.CloseSessionConnections();
    // Clean-up also runs after a failure above, where IF EXISTS covers databases that were not
    // created yet. Its own failure is printed but leaves the exit status alone.
    try {
        Exec(cluster, QStringLiteral("postgres"), {QStringLiteral("DROP DATABASE IF EXISTS ") + live,
                                                  QStringLiteral("DROP DATABASE IF EXISTS ") + dev});
    } catch (const std::exception& e) {
        std::printf("clean-up failed: %s\n", e.what());
    }
    return status;
}
