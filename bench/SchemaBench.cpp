// Times the schema comparison of two whole databases of N tables each (a
// primary key, two indexes, a foreign key to the table before and a
// trigger per table) and 50 views, built by the same statements but for
// the second index of every twentieth table, which System 2 lacks: SQLite
// against SQLite, PostgreSQL against PostgreSQL and MariaDB against
// MariaDB (both servers reached over TCP on 127.0.0.1). Runs the comparison
// headless a few times, checks its difference lines against the missing
// indexes, and prints per engine the first run (which connects), the
// median of the runs, the lines and the peak memory.
//   bench_schema [N] [runs] [engines]
// N defaults to 200, runs to 5; engines is "all" (the default) or a comma
// list of sqlite, postgres, mariadb. The PostgreSQL cluster is the one
// scripts/pg-test-cluster.sh describes ($QUORVANE_PG_INFO), the MariaDB
// server the one scripts/mariadb-test-server.sh describes
// ($QUORVANE_MARIADB_INFO). An engine whose server is not there is skipped;
// exits with 77 when nothing ran.
#include "bench/BenchSupport.h"
#include "tests/HeadlessHost.h"
#include "compare/ResultCounts.h"
#include "compare/schema/SchemaDif.h"
#include "tests/TestSupport.h"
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
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Picks the SQL dialect in Schema: how the trigger is written, whether a trigger function comes
// first, and whether the script is wrapped in a transaction.
enum class TBenchEngine { Sqlite, Postgres, Mariadb };

constexpr int ViewCount = 50;

// Runs statements on a connection of its own, set up by configure.
void Exec(const QString& driver, const std::function<void(QSqlDatabase&)>& configure, const QStringList& statements)
{
    // Qt keys connections by name, and adding a name already in use replaces the old connection,
    // so each call takes a fresh number.
    static int counter = 0;
    const QString name = QStringLiteral("bench-setup-%1").arg(++counter);
    // Declared outside the block so that a failure can be thrown after the connection has been
    // removed, leaving no registered connection behind on either path.
    QString error;
    {
        // The inner block destroys db and query before removeDatabase runs; Qt warns about a
        // connection still in use if a handle outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery query(db);
        // The first error, a failed open included, stops all further statements from running: the
        // loop goes on but finds error set. The message keeps at most 200 characters of the
        // statement.
        for (const QString& statement : statements)
            if (error.isEmpty() && !query.exec(statement))
                error = statement.left(200) + QStringLiteral(": ") + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw Exception(error);
}

// System 2 lacks the second index of these tables.
bool LacksSecondIndex(int table)
{
    // Holds for tables 7, 27, 47 and so on, so a run with N of 7 or less has no missing index at
    // all.
    return table % 20 == 7;
}

// Counts with the same predicate that Schema builds by, so the expected number follows any change
// to the rule. For N = 200 the tables are 7, 27, ... 187, which gives 10.
int MissingIndexes(int n)
{
    int missing = 0;
    for (int i = 0; i < n; ++i)
        missing += LacksSecondIndex(i) ? 1 : 0;
    return missing;
}

// The statements of one side, in the engine's words.
QStringList Schema(TBenchEngine engine, int n, bool live)
{
    QStringList statements;
    // One transaction around the whole script spares SQLite a commit to disk per statement. If a
    // statement fails, Exec skips the COMMIT too and nothing of the script is kept.
    if (engine == TBenchEngine::Sqlite)
        statements << QStringLiteral("BEGIN");
    // PostgreSQL triggers call a function rather than hold a body, so this one must exist before
    // the first trigger; the triggers of all tables share it.
    if (engine == TBenchEngine::Postgres)
        statements << QStringLiteral("CREATE FUNCTION touch() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$BEGIN NEW.c := NEW.a + 1; RETURN NEW; END$$");
    for (int i = 0; i < n; ++i) {
        const QString t = QStringLiteral("t%1").arg(i);
        // Table 0 has no predecessor and refers to itself; table 5 refers to t4. The parent thus
        // exists by the time its foreign key is declared, so the order of the loop matters.
        const QString parent = QStringLiteral("t%1").arg(qMax(0, i - 1));
        statements << QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, parent_id INTEGER, "
                                     "a INTEGER NOT NULL DEFAULT 0, b VARCHAR(40), c INTEGER, "
                                     "CONSTRAINT fk_%1_parent FOREIGN KEY (parent_id) REFERENCES %2 (id) "
                                     "ON DELETE CASCADE)")
                          .arg(t, parent);
        statements << QStringLiteral("CREATE INDEX ix_%1_a ON %1 (a)").arg(t);
        // The one place where the two sides differ. Any other use of live here would add
        // differences that Measure does not expect.
        if (live || !LacksSecondIndex(i))
            statements << QStringLiteral("CREATE INDEX ix_%1_bc ON %1 (b, c DESC)").arg(t);
        switch (engine) {
        case TBenchEngine::Sqlite:
            // SQLite cannot assign to NEW, so the trigger updates the stored row after the insert;
            // the other two engines set c before the row is written.
            statements << QStringLiteral("CREATE TRIGGER tr_%1 AFTER INSERT ON %1 BEGIN "
                                         "UPDATE %1 SET c = NEW.a + 1 WHERE id = NEW.id; END").arg(t);
            break;
        case TBenchEngine::Postgres:
            statements << QStringLiteral("CREATE TRIGGER tr_%1 BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION touch()").arg(t);
            break;
        case TBenchEngine::Mariadb:
            statements << QStringLiteral("CREATE TRIGGER tr_%1 BEFORE INSERT ON %1 FOR EACH ROW SET NEW.c = NEW.a + 1").arg(t);
            break;
        }
    }
    // Spreads the views evenly over the tables: with N = 200, v0 reads t0, v1 reads t4 and v49
    // reads t196. With fewer than 50 tables several views share one. As j stays below ViewCount,
    // the table number stays below N.
    for (int j = 0; j < ViewCount; ++j)
        statements << QStringLiteral("CREATE VIEW v%1 AS SELECT id, a, b FROM t%2 WHERE a > %1")
                          .arg(j).arg(j * n / ViewCount);
    if (engine == TBenchEngine::Sqlite)
        statements << QStringLiteral("COMMIT");
    return statements;
}

// Compares the two whole databases runs times; prints a line of the table,
// false when the difference lines are not the missing indexes.
bool Measure(const char* label, int n, int runs, const QString& live, const QString& dev)
{
    std::vector<double> seconds;
    QStringList lines;
    // Called once before the loop rather than per run, so the peak printed below belongs to all
    // runs of this engine together.
    ResetPeak();
    for (int run = 0; run < runs; ++run) {
        // A fresh host per run keeps the lines of one run apart from those of the next. It dies at
        // the end of the loop body, so both ways out of the run must unregister it first.
        THeadlessHost host;
        SetComparisonHost(&host);
        QElapsedTimer timer;
        timer.start();
        try {
            CompareSchema(live, QString(), dev, QString(), true, true, false);
        } catch (...) {
            // Unregisters the host before the exception unwinds it, then lets main report the
            // failure.
            SetComparisonHost(nullptr);
            throw;
        }
        // The time is taken before the lines are copied out, so that work is not measured.
        seconds.push_back(Seconds(timer));
        SetComparisonHost(nullptr);
        // Overwritten on each pass: the checks below look at the lines of the last run.
        lines = host.Shown.value(0);
    }
    // Must be read before the sort, which loses the order of the runs. main refuses fewer than one
    // run, so the vector is not empty here.
    const double first = seconds.front();
    std::sort(seconds.begin(), seconds.end());
    // With 5 runs this is the third fastest; with an even number it is the upper of the two middle
    // values, so 4 runs also give the third. The connecting first run takes part.
    const double median = seconds[seconds.size() / 2];
    int notes = 0;
    QStringList differences;
    for (const QString& line : std::as_const(lines)) {
        // Note lines are kept out of the differences, and those that start with "Note : " are
        // counted for the table; other lines that IsNoteLine accepts go uncounted.
        if (!IsNoteLine(line))
            differences << line;
        else if (line.startsWith(QStringLiteral("Note : ")))
            ++notes;
    }
    // The widths match the heading that main prints; change both together.
    std::printf("| %-21s | %6d | %5d | %9.3f | %9.3f | %11lld | %5d | %8.1f |\n", label, n, ViewCount, first, median,
                qlonglong(differences.size()), notes, PeakMiB());
    // Shows each engine's row as soon as it is measured, even when the output goes to a pipe or
    // file and is buffered.
    std::fflush(stdout);
    // Each missing index once, named with its table, and nothing else; none
    // where the engine's reading says it cannot tell indexes.
    bool indexesRead = true;
    // All three texts must stand in the same line; one such note lowers the expected number of
    // differences to zero.
    for (const QString& line : std::as_const(lines))
        if (line.startsWith(QStringLiteral("Note : ")) && line.contains(QStringLiteral("cannot tell"))
            && line.contains(QStringLiteral("indexes")))
            indexesRead = false;
    if (!indexesRead)
        std::printf("%s: the reading cannot tell indexes; no index difference expected\n", label);
    // The count catches missing and surplus lines; the loop after it catches a right number of
    // wrong ones, such as a table difference in place of an index. Zero differences pass where
    // zero are expected.
    bool ok = differences.size() == (indexesRead ? MissingIndexes(n) : 0);
    for (const QString& line : std::as_const(differences))
        ok = ok && line.startsWith(QStringLiteral("Index")) && line.contains(QStringLiteral("_bc"));
    if (!ok) {
        std::printf("%s: UNEXPECTED LINES: %lld differences, %d expected (the missing ix_*_bc); first lines:\n", label,
                    qlonglong(differences.size()), MissingIndexes(n));
        // Takes from all lines, notes included, since a note may explain the mismatch; mid copes
        // with fewer than five.
        for (const QString& line : lines.mid(0, 5))
            std::printf("  %s\n", qPrintable(line));
    }
    return ok;
}

} // namespace

// Sets up both databases of each chosen engine, writes their aliases to one file, measures engine
// by engine and drops the server databases again. Returns 0 when all checks held, 1 on a failure
// or unexpected lines, 2 on bad arguments and 77 when no engine could run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, so the range check below turns "abc" into the
    // usage message.
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    QString engines = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("all");
    if (engines == QStringLiteral("all"))
        engines = QStringLiteral("sqlite,postgres,mariadb");
    // Names are matched exactly, without trimming: "sqlite, postgres" selects SQLite alone.
    // Unknown names are ignored, and a list with no known name ends in 77.
    const QStringList wanted = engines.split(QLatin1Char(','));
    if (n < 1 || runs < 1) {
        std::printf("usage: bench_schema [N] [runs] [all|sqlite,postgres,mariadb]\n");
        return 2;
    }
    TCluster cluster;
    const QString infoFile = qEnvironmentVariable("QUORVANE_PG_INFO");
    const bool havePostgres = ReadCluster(infoFile, cluster);
    const TServerInfo mariadb = ReadServerInfo("QUORVANE_MARIADB_INFO", QStringLiteral("MariaDB test server"),
                                               QStringLiteral("mariadb-test-server.sh"));
    const bool runSqlite = wanted.contains(QStringLiteral("sqlite"));
    const bool runPostgres = havePostgres && wanted.contains(QStringLiteral("postgres"));
    const bool runMariadb = mariadb.Available && wanted.contains(QStringLiteral("mariadb"));
    if (!havePostgres && wanted.contains(QStringLiteral("postgres")))
        std::printf("no PostgreSQL cluster described by '%s': PostgreSQL skipped\n", qPrintable(infoFile));
    if (!mariadb.Available && wanted.contains(QStringLiteral("mariadb")))
        std::printf("no MariaDB server described by $QUORVANE_MARIADB_INFO: MariaDB skipped\n");
    if (!runSqlite && !runPostgres && !runMariadb)
        return 77;

    // Holds the SQLite files and the alias file, and is deleted with them when main returns.
    QTemporaryDir folder;
    // Set before any comparison runs, so that the aliases come from the temporary folder and not
    // from the user's own configuration.
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    QDir().mkpath(folder.path() + QStringLiteral("/quorvane"));
    // The process id keeps two benchmarks running at once on the same server from creating or
    // dropping each other's databases.
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString serverLive = QStringLiteral("bench_schema_live_") + suffix;
    const QString serverDev = QStringLiteral("bench_schema_dev_") + suffix;
    // The inner lambda copies the database name, because the argument may be a temporary that is
    // gone when Exec calls it; cluster lives as long as main and is held by reference.
    const auto superuser = [&cluster](const QString& database) {
        return [&cluster, database](QSqlDatabase& db) { ConnectToCluster(db, cluster, database); };
    };
    const auto mariadbUser = [&mariadb](const QString& database) {
        return [&mariadb, database](QSqlDatabase& db) {
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(mariadb.Port);
            db.setUserName(mariadb.User);
            db.setDatabaseName(database);
        };
    };

    bool ok = true;
    try {
        // Collects the alias sections of each engine that runs; the section names must equal those
        // handed to Measure below.
        QString aliases;
        QElapsedTimer timer;
        if (runSqlite) {
            timer.start();
            for (const bool live : {true, false}) {
                const QString file = folder.path() + (live ? QStringLiteral("/live.db") : QStringLiteral("/dev.db"));
                // SQLite creates the file when the connection opens, so no separate step makes the
                // database.
                Exec(QStringLiteral("QSQLITE"), [&file](QSqlDatabase& db) { db.setDatabaseName(file); },
                     Schema(TBenchEngine::Sqlite, n, live));
                aliases += QStringLiteral("[%1]\nDRIVER=SQLITE\nDATABASE NAME=%2\n\n")
                               .arg(live ? QStringLiteral("LiteLive") : QStringLiteral("LiteDev"), file);
            }
            std::printf("setup SQLite: %d tables a side in %.2f s\n", n, Seconds(timer));
        }
        if (runPostgres) {
            timer.restart();
            // Connects to the postgres database because the new ones do not exist yet. Exec opens
            // no transaction, which matters as PostgreSQL refuses CREATE DATABASE inside one.
            Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                 {QStringLiteral("CREATE DATABASE ") + serverLive, QStringLiteral("CREATE DATABASE ") + serverDev});
            Exec(QStringLiteral("QPSQL"), superuser(serverLive), Schema(TBenchEngine::Postgres, n, true));
            Exec(QStringLiteral("QPSQL"), superuser(serverDev), Schema(TBenchEngine::Postgres, n, false));
            // Over TCP, as a server across a network is reached.
            aliases += QStringLiteral("[PgLive]\nDRIVER=POSTGRESQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n"
                                      "[PgDev]\nDRIVER=POSTGRESQL\nDATABASE NAME=%4\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                           .arg(serverLive).arg(cluster.Port).arg(cluster.User, serverDev);
            std::printf("setup PostgreSQL: %d tables a side in %.2f s\n", n, Seconds(timer));
        }
        if (runMariadb) {
            timer.restart();
            // An empty database name connects without selecting one, as neither exists yet.
            Exec(QStringLiteral("QMYSQL"), mariadbUser(QString()),
                 {QStringLiteral("CREATE DATABASE ") + serverLive, QStringLiteral("CREATE DATABASE ") + serverDev});
            Exec(QStringLiteral("QMYSQL"), mariadbUser(serverLive), Schema(TBenchEngine::Mariadb, n, true));
            Exec(QStringLiteral("QMYSQL"), mariadbUser(serverDev), Schema(TBenchEngine::Mariadb, n, false));
            aliases += QStringLiteral("[MyLive]\nDRIVER=MYSQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n"
                                      "[MyDev]\nDRIVER=MYSQL\nDATABASE NAME=%4\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                           .arg(serverLive).arg(mariadb.Port).arg(mariadb.User, serverDev);
            std::printf("setup MariaDB: %d tables a side in %.2f s\n", n, Seconds(timer));
        }
        // Written once all setups are done and closed before the first Measure, so the comparison
        // finds complete sections on disk.
        QFile aliasFile(folder.path() + QStringLiteral("/quorvane/aliases.ini"));
        if (!aliasFile.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file ") + aliasFile.fileName());
        aliasFile.write(aliases.toUtf8());
        aliasFile.close();

        std::printf("| %-21s | %6s | %5s | %9s | %9s | %11s | %5s | %8s |\n", "engines", "tables", "views", "first s",
                    "median s", "differences", "notes", "peak MiB");
        std::printf("|-----------------------|--------|-------|-----------|-----------|-------------|-------|----------|\n");
        // Measure stands left of && so that it runs even when an earlier engine has already failed
        // the check.
        if (runSqlite)
            ok = Measure("SQLite/SQLite", n, runs, QStringLiteral("LiteLive"), QStringLiteral("LiteDev")) && ok;
        if (runPostgres)
            ok = Measure("PostgreSQL/PostgreSQL", n, runs, QStringLiteral("PgLive"), QStringLiteral("PgDev")) && ok;
        if (runMariadb)
            ok = Measure("MariaDB/MariaDB", n, runs, QStringLiteral("MyLive"), QStringLiteral("MyDev")) && ok;
    } catch (const std::exception& e) {
        // A failure in setup or comparison skips the engines still to come but falls through to
        // the clean-up below.
        std::printf("failed: %s\n", e.what());
        ok = false;
    }
    // Must come before the drops: PostgreSQL refuses to drop a database that still has sessions
    // open.
    Session.CloseSessionConnections();
    if (runPostgres) {
        try {
            // IF EXISTS covers a setup that failed before creating one or both databases. A failed
            // drop is reported but leaves the exit code as it was.
            Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                 {QStringLiteral("DROP DATABASE IF EXISTS ") + serverLive,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + serverDev});
        } catch (const std::exception& e) {
            std::printf("clean-up failed: %s\n", e.what());
        }
    }
    // Has a try block of its own, so trouble on the PostgreSQL side does not leave the MariaDB
    // databases behind.
    if (runMariadb) {
        try {
            Exec(QStringLiteral("QMYSQL"), mariadbUser(QString()),
                 {QStringLiteral("DROP DATABASE IF EXISTS ") + serverLive,
                  QStringLiteral("DROP DATABASE IF EXISTS ") + serverDev});
        } catch (const std::exception& e) {
            std::printf("clean-up failed: %s\n", e.what());
        }
    }
    return ok ? 0 : 1;
}
