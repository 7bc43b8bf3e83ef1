// Times the row comparison on two tables of N rows each (integer key, text,
// float, numeric, date, timestamp, Boolean and a 40-character text), where
// 1% of the rows are missing on each side and 1% differ in one field, on
// SQLite files and on two databases of a PostgreSQL cluster reached over TCP
// on 127.0.0.1. Runs the comparison headless, checks the lines against the
// lines expected and prints N, seconds, rows walked per second and the peak
// memory of the run.
//   bench_rowdif [N] [sqlite|postgres|both] [info file] [cleared]
// N defaults to 100000, the drivers to both, the cluster to the info file
// that scripts/pg-test-cluster.sh writes ($QUORVANE_PG_INFO; "-" for it).
// With "cleared" the runs have both boxes cleared: every row is still
// looked up (found rows are not read again), but no line is kept, which
// shows the memory of a run with the result list aside. Without a cluster
// the PostgreSQL part is skipped; exits with 77 when nothing ran.
#include "bench/BenchSupport.h"
#include "tests/HeadlessHost.h"
#include "compare/RowDif.h"
#include "connections/DataAccess.h"
#include "connections/Exception.h"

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

namespace {

// Runs statements on a connection of its own, set up by configure.
void Exec(const QString& driver, const std::function<void(QSqlDatabase&)>& configure, const QStringList& statements)
{
    static int counter = 0;
    const QString name = QStringLiteral("bench-setup-%1").arg(++counter);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery query(db);
        for (const QString& statement : statements)
            if (error.isEmpty() && !query.exec(statement))
                error = statement.left(200) + QStringLiteral(": ") + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw Exception(error);
}

// The fields after the key, in table order; row i of System 2 differs from
// System 1's in field (i / 100) % 7 when i % 100 == 3.
const char* const FieldNames[] = {"name", "ratio", "amount", "day", "stamp", "flag", "note"};

bool MissingOnLive(int i) { return i % 100 == 1; }
bool MissingOnDev(int i) { return i % 100 == 2; }
bool Differs(int i) { return i % 100 == 3; }

// Puts each value in place of its token ("{n}", "{d0}" ...); the SQL holds
// too many "%" signs for QString::arg.
QString Fill(QString text, const QList<QPair<QString, QString>>& values)
{
    for (const auto& [token, value] : values)
        text.replace(token, value);
    return text;
}

// The tokens of one side: "{n}", "{missing}" (the remainder of i / 100 that
// this side lacks) and "{d0}" to "{d6}", true where row i differs in field k.
QList<QPair<QString, QString>> SideValues(int n, bool live, const QString& trueText, const QString& falseText)
{
    QList<QPair<QString, QString>> values{{QStringLiteral("{n}"), QString::number(n)},
                                          {QStringLiteral("{missing}"), live ? QStringLiteral("1") : QStringLiteral("2")}};
    for (int k = 0; k < 7; ++k)
        values.append({QStringLiteral("{d%1}").arg(k),
                       QStringLiteral("(NOT ") + (live ? trueText : falseText)
                           + QStringLiteral(" AND i % 100 = 3 AND (i / 100) % 7 = ") + QString::number(k)
                           + QLatin1Char(')')});
    return values;
}

// The table of one side as an INSERT ... SELECT over 1..n in key order, in
// each driver's words.
QStringList SqliteTable(int n, bool live)
{
    return {
        QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(30), ratio DOUBLE, amount NUMERIC(12,2),"
                       " day DATE, stamp DATETIME, flag BOOLEAN, note VARCHAR(40))"),
        Fill(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {n})"
                 " INSERT INTO t SELECT i,"
                 " CASE WHEN {d0} THEN 'dev ' ELSE 'name ' END || i,"
                 " i * 0.25 + CASE WHEN {d1} THEN 1 ELSE 0 END,"
                 " (i % 100000) / 100.0 + CASE WHEN {d2} THEN 1 ELSE 0 END,"
                 " date('2020-01-01', '+' || (i % 3000 + CASE WHEN {d3} THEN 1 ELSE 0 END) || ' days'),"
                 " datetime('2020-01-01 00:00:00', '+' || (i + CASE WHEN {d4} THEN 1 ELSE 0 END) || ' seconds'),"
                 " CASE WHEN {d5} THEN 1 - i % 2 ELSE i % 2 END,"
                 " CASE WHEN {d6} THEN printf('x%039d', i) ELSE printf('%040d', i) END"
                 " FROM n WHERE i % 100 <> {missing}"),
             SideValues(n, live, QStringLiteral("1"), QStringLiteral("0"))),
    };
}

QStringList PostgresTable(int n, bool live)
{
    return {
        QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(30), ratio DOUBLE PRECISION,"
                       " amount NUMERIC(12,2), day DATE, stamp TIMESTAMP, flag BOOLEAN, note VARCHAR(40))"),
        Fill(QStringLiteral(
                 "INSERT INTO t SELECT i,"
                 " CASE WHEN {d0} THEN 'dev ' ELSE 'name ' END || i,"
                 " i * 0.25 + CASE WHEN {d1} THEN 1 ELSE 0 END,"
                 " (i % 100000) / 100.0 + CASE WHEN {d2} THEN 1 ELSE 0 END,"
                 " DATE '2020-01-01' + (i % 3000 + CASE WHEN {d3} THEN 1 ELSE 0 END),"
                 " TIMESTAMP '2020-01-01' + (i + CASE WHEN {d4} THEN 1 ELSE 0 END) * INTERVAL '1 second',"
                 " (i % 2 = 1) <> {d5},"
                 " CASE WHEN {d6} THEN 'x' || lpad(i::text, 39, '0') ELSE lpad(i::text, 40, '0') END"
                 " FROM generate_series(1, {n}) AS i WHERE i % 100 <> {missing}"),
             SideValues(n, live, QStringLiteral("true"), QStringLiteral("false"))),
        QStringLiteral("VACUUM ANALYZE t"),
    };
}

// Pass 1's lines in key order, then pass 2's.
QStringList ExpectedLines(int n)
{
    QStringList pass1, pass2;
    for (int i = 1; i <= n; ++i) {
        const QString field = QStringLiteral("Field : %1 is different in id = %2 ")
                                  .arg(QLatin1String(FieldNames[(i / 100) % 7])).arg(i);
        if (!MissingOnLive(i)) {
            if (MissingOnDev(i))
                pass1 << QStringLiteral("Row : id = %1  is not in System 2").arg(i);
            else if (Differs(i))
                pass1 << field;
        }
        if (!MissingOnDev(i)) {
            if (MissingOnLive(i))
                pass2 << QStringLiteral("Row : id = %1  is not in System 1").arg(i);
            else if (Differs(i))
                pass2 << field;
        }
    }
    return pass1 + pass2;
}

int RowCount(int n, bool live)
{
    int count = 0;
    for (int i = 1; i <= n; ++i)
        count += live ? !MissingOnLive(i) : !MissingOnDev(i);
    return count;
}

// One comparison of the two aliases; false when the lines are not the
// lines expected.
bool Measure(const char* label, int n, const QString& live, const QString& dev, bool report = true)
{
    THeadlessHost host;
    host.KeyPairs = QStringList{QStringLiteral("id<->id")};
    SetComparisonHost(&host);
    const double before = PeakMiB();
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    try {
        CompareRows(live, QStringLiteral("t"), dev, QStringLiteral("t"), report, report, false);
    } catch (...) {
        SetComparisonHost(nullptr);
        throw;
    }
    const double seconds = Seconds(timer);
    const double peak = PeakMiB();
    SetComparisonHost(nullptr);

    const int walked = RowCount(n, true) + RowCount(n, false);
    const QStringList lines = host.Shown.value(0);
    std::printf("%-10s N=%d  %.3f s  %.0f rows/s  peak %.1f MiB (%.1f MiB before the run)  %lld lines%s\n", label,
                n, seconds, walked / seconds, peak, before, qlonglong(lines.size()),
                report ? "" : "  (boxes cleared)");
    const QStringList expected = report ? ExpectedLines(n) : QStringList{QStringLiteral("No Differences Found")};
    if (lines == expected)
        return true;
    QStringList sortedLines = lines, sortedExpected = expected;
    std::sort(sortedLines.begin(), sortedLines.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    if (sortedLines == sortedExpected) {
        std::printf("%-10s the lines expected, in another order\n", label);
        return true;
    }
    std::printf("%-10s UNEXPECTED LINES: %lld found, %lld expected; first found: %s\n", label, qlonglong(lines.size()),
                qlonglong(expected.size()), qPrintable(lines.value(0)));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const QString drivers = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("both");
    const QString infoFile = argc > 3 && qstrcmp(argv[3], "-") != 0 ? QString::fromLocal8Bit(argv[3])
                                                                    : qEnvironmentVariable("QUORVANE_PG_INFO");
    const bool cleared = argc > 4 && qstrcmp(argv[4], "cleared") == 0;
    if (n < 1) {
        std::printf("usage: bench_rowdif [N] [sqlite|postgres|both] [info file|-] [cleared]\n");
        return 2;
    }
    const bool runSqlite = drivers != QStringLiteral("postgres");
    TCluster cluster;
    const bool runPostgres = drivers != QStringLiteral("sqlite") && ReadCluster(infoFile, cluster);
    if (drivers != QStringLiteral("sqlite") && !runPostgres)
        std::printf("no PostgreSQL cluster described by '%s': PostgreSQL skipped\n", qPrintable(infoFile));
    if (!runSqlite && !runPostgres)
        return 77;

    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    QDir().mkpath(folder.path() + QStringLiteral("/quorvane"));
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString pgLive = QStringLiteral("bench_rows_live_") + suffix;
    const QString pgDev = QStringLiteral("bench_rows_dev_") + suffix;
    const auto superuser = [&cluster](const QString& database) {
        return [&cluster, database](QSqlDatabase& db) { ConnectToCluster(db, cluster, database); };
    };

    bool ok = true;
    try {
        QString aliases;
        QElapsedTimer timer;
        if (runSqlite) {
            timer.start();
            for (const bool live : {true, false}) {
                const QString file = folder.path() + (live ? QStringLiteral("/live.db") : QStringLiteral("/dev.db"));
                Exec(QStringLiteral("QSQLITE"), [&file](QSqlDatabase& db) { db.setDatabaseName(file); },
                     SqliteTable(n, live));
                aliases += QStringLiteral("[%1]\nDRIVER=SQLITE\nDATABASE NAME=%2\n\n")
                               .arg(live ? QStringLiteral("LiteLive") : QStringLiteral("LiteDev"), file);
            }
            std::printf("setup SQLite: %d rows a side in %.2f s\n", n, Seconds(timer));
        }
        if (runPostgres) {
            timer.restart();
            Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                 {QStringLiteral("CREATE DATABASE ") + pgLive, QStringLiteral("CREATE DATABASE ") + pgDev});
            Exec(QStringLiteral("QPSQL"), superuser(pgLive), PostgresTable(n, true));
            Exec(QStringLiteral("QPSQL"), superuser(pgDev), PostgresTable(n, false));
            // Over TCP, as a server across a network is reached.
            for (const QString& database : {pgLive, pgDev})
                aliases += QStringLiteral("[%1]\nDRIVER=POSTGRESQL\nDATABASE NAME=%1\nSERVER NAME=127.0.0.1\nPORT=%2\nUSER NAME=%3\n\n")
                               .arg(database).arg(cluster.Port).arg(cluster.User);
            std::printf("setup PostgreSQL: %d rows a side in %.2f s\n", n, Seconds(timer));
        }
        QFile aliasFile(folder.path() + QStringLiteral("/quorvane/aliases.ini"));
        if (!aliasFile.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file ") + aliasFile.fileName());
        aliasFile.write(aliases.toUtf8());
        aliasFile.close();

        if (runSqlite)
            ok = Measure("SQLite", n, QStringLiteral("LiteLive"), QStringLiteral("LiteDev"), !cleared) && ok;
        if (runPostgres)
            ok = Measure("PostgreSQL", n, pgLive, pgDev, !cleared) && ok;
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        ok = false;
    }
    Session.CloseSessionConnections();
    if (runPostgres) {
        try {
            Exec(QStringLiteral("QPSQL"), superuser(QStringLiteral("postgres")),
                 {QStringLiteral("DROP DATABASE IF EXISTS ") + pgLive, QStringLiteral("DROP DATABASE IF EXISTS ") + pgDev});
        } catch (const std::exception& e) {
            std::printf("clean-up failed: %s\n", e.what());
        }
    }
    return ok ? 0 : 1;
}
