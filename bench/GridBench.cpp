// Times how fast a big table opens in the main window's grid: TTable::Open,
// the row count the grid asks for and the values of a first screenful, then
// a scroll to a far row, with the memory the process gained for each. Runs
// on a SQLite file and, when a cluster is described, on PostgreSQL; each
// table holds an integer key and text, number and date columns, and a
// second one without a primary key.
//   bench_grid [rows] [info file] [sqlite|postgres]
// (default 1000000 rows, $QUORVANE_PG_INFO, both drivers). Memory is the
// growth of the process's resident peak, so one driver per run gives the
// clearest figures.
#include "bench/BenchSupport.h"
#include "access/DataAccess.h"
#include "grid/Table.h"
#include "base/Exception.h"

#include <QAbstractItemModel>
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

constexpr int ScreenRows = 30;
// Counted from 0, so the model must hold 10001 rows before this row exists.
constexpr int FarRow = 10000;

// Runs the statements in order and stops at the first that fails; the error raised begins with
// that statement, so a failed setup shows how far it got.
void Exec(QSqlDatabase& db, const QStringList& statements)
{
    QSqlQuery query(db);
    for (const QString& statement : statements)
        if (!query.exec(statement))
            throw Exception(statement + QStringLiteral(": ") + query.lastError().text());
}

// Opens one table as the grid would and prints two timed stages. Both memory figures are the peak
// less the resident size before the open, and the peak is not reset between them, so the scroll's
// figure includes what the open took.
void Measure(const QString& databaseName, const QString& tableName, const char* label)
{
    TTable table;
    table.SetDatabaseName(databaseName);
    table.SetTableName(tableName);
    // With 50000 kB resident here and a later peak of 62000 kB, the printed line shows +12000 kB.
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    QElapsedTimer timer;
    timer.start();
    table.Open();
    QAbstractItemModel* model = table.Model();
    const int rows = model->rowCount();
    qint64 characters = 0;
    // Turning the cells to text makes the model deliver real values: 30 rows of 5 columns are 150
    // reads. A shorter table ends the loop at its last row.
    for (int row = 0; row < qMin(rows, ScreenRows); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            characters += model->data(model->index(row, column)).toString().size();
    const double openMs = Milliseconds(timer);
    const long openPeak = StatusKb("VmHWM:") - before;

    // What the grid does when the user drags the scroll bar down.
    timer.restart();
    // A model that fetches in steps grows with these calls; the loop ends once index 10000 exists
    // or the model has nothing more to fetch.
    while (model->rowCount() <= FarRow && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // Column 1 is the name. In a table of 500 rows the last one, index 499, is read instead.
    const QString far = model->data(model->index(qMin(FarRow, model->rowCount() - 1), 1)).toString();
    const double scrollMs = Milliseconds(timer);
    const long scrollPeak = StatusKb("VmHWM:") - before;
    std::printf("%-28s open + first %d rows: %9.1f ms, +%7ld kB peak (rowCount %d, %lld chars) | to row %d: %8.1f ms, +%7ld kB peak (%s)\n",
                label, ScreenRows, openMs, openPeak, rows, characters, FarRow, scrollMs, scrollPeak, qPrintable(far));
    // Sends the line out at once, even into a pipe, where it could otherwise wait in the buffer
    // while the next table runs.
    std::fflush(stdout);
}

QStringList SqliteTables(int rows)
{
    // Row 3 becomes 'customer 3', 3.75, 2000-01-04 and its note; the days repeat after 9000 rows.
    const QString fill = QStringLiteral(
        "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
        "INSERT INTO %2 SELECT n, 'customer ' || n, n * 1.25, date('2000-01-01', '+' || (n % 9000) || ' days'), "
        "'note for row ' || n || ' with some more text' FROM g");
    // The first arg puts the row count in place of %1, which leaves %2 for the table name. Both
    // tables get the same rows and differ only in the primary key.
    return {QStringLiteral("CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), day DATE, note TEXT)"),
            QStringLiteral("CREATE TABLE bench_heap (id INTEGER, name VARCHAR(40), amount NUMERIC(12,2), day DATE, note TEXT)"),
            fill.arg(rows).arg(QStringLiteral("bench_rows")), fill.arg(rows).arg(QStringLiteral("bench_heap"))};
}

QStringList PostgresTables(int rows)
{
    // Adding an integer to a date adds days in PostgreSQL, so row 3 gets 2000-01-04 here too.
    const QString fill = QStringLiteral(
        "INSERT INTO %2 SELECT n, 'customer ' || n, n * 1.25, date '2000-01-01' + (n % 9000), "
        "'note for row ' || n || ' with some more text' FROM generate_series(1, %1) AS n");
    // VACUUM cannot run inside a transaction block, so each one is a statement of its own. It
    // brings the planner's statistics up to date before the timing starts.
    return {QStringLiteral("CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), day DATE, note TEXT)"),
            QStringLiteral("CREATE TABLE bench_heap (id INTEGER, name VARCHAR(40), amount NUMERIC(12,2), day DATE, note TEXT)"),
            fill.arg(rows).arg(QStringLiteral("bench_rows")), fill.arg(rows).arg(QStringLiteral("bench_heap")),
            QStringLiteral("VACUUM ANALYZE bench_rows"), QStringLiteral("VACUUM ANALYZE bench_heap")};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const QString infoFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : qEnvironmentVariable("QUORVANE_PG_INFO");
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    TCluster cluster;
    // PostgreSQL runs only with a usable cluster description; a third argument other than the two
    // driver names limits nothing.
    const bool postgres = ReadCluster(infoFile, cluster) && only != QStringLiteral("sqlite");
    const bool sqlite = only != QStringLiteral("postgres");

    QTemporaryDir config;
    // Set before the first Session call, so that the aliases written below are the ones looked up,
    // not the user's own.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QDir().mkpath(config.path() + QStringLiteral("/quorvane"));
    const QString sqliteFile = config.path() + QStringLiteral("/bench.db");
    // The process id keeps runs that share a cluster from using the same database.
    const QString pgDatabase = QStringLiteral("bench_grid_") + QString::number(QCoreApplication::applicationPid());
    int status = 0;
    try {
        QFile aliases(config.path() + QStringLiteral("/quorvane/aliases.ini"));
        if (!aliases.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot create file ") + aliases.fileName());
        aliases.write(QStringLiteral("[BenchLite]\nDRIVER=SQLITE\nDATABASE NAME=%1\n\n").arg(sqliteFile).toUtf8());
        if (postgres)
            aliases.write(QStringLiteral("[BenchPg]\nDRIVER=POSTGRESQL\nDATABASE NAME=%1\nSERVER NAME=%2\nPORT=%3\nUSER NAME=%4\n\n")
                              .arg(pgDatabase, cluster.Socket).arg(cluster.Port).arg(cluster.User).toUtf8());
        // Writes out what is still buffered, so the aliases are complete on disk before Session
        // needs them.
        aliases.close();

        QElapsedTimer timer;
        timer.start();
        if (sqlite) {
            {
                // The inner block ends the life of db before removeDatabase, since Qt warns of a
                // connection still in use when a copy of it remains.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
                db.setDatabaseName(sqliteFile);
                if (!db.open())
                    throw Exception(db.lastError().text());
                Exec(db, SqliteTables(rows));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
        }
        if (postgres) {
            // Two rounds: the first connects to "postgres" to create the new database, the second
            // connects to that database and fills it.
            for (const QString& database : {QStringLiteral("postgres"), pgDatabase}) {
                {
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-setup"));
                    ConnectToCluster(db, cluster, database);
                    if (!db.open())
                        throw Exception(db.lastError().text());
                    Exec(db, database == pgDatabase ? PostgresTables(rows) : QStringList{QStringLiteral("CREATE DATABASE ") + pgDatabase});
                }
                QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
            }
        }
        std::printf("setup: %d rows a table in %.2f s\n", rows, Milliseconds(timer) / 1000);

        // The connection is opened first, so its cost is not counted.
        QStringList names;
        if (sqlite) {
            Session.GetTableNames(QStringLiteral("BenchLite"), QString(), names);
            Measure(QStringLiteral("BenchLite"), QStringLiteral("bench_rows"), "SQLite, primary key");
            Measure(QStringLiteral("BenchLite"), QStringLiteral("bench_heap"), "SQLite, no key");
        }
        if (postgres) {
            Session.GetTableNames(QStringLiteral("BenchPg"), QString(), names);
            Measure(QStringLiteral("BenchPg"), QStringLiteral("bench_rows"), "PostgreSQL, primary key");
            Measure(QStringLiteral("BenchPg"), QStringLiteral("bench_heap"), "PostgreSQL, no key");
        } else if (only != QStringLiteral("sqlite")) {
            std::printf("no PostgreSQL cluster described by '%s'\n", qPrintable(infoFile));
        }
    } catch (const std::exception& e) {
        // A failure sets the exit status but does not return, so the clean-up below still runs.
        std::printf("failed: %s\n", e.what());
        status = 1;
    }
    // Comes before the drop, because PostgreSQL refuses to drop a database that still has
    // connections.
    Session.CloseSessionConnections();
    if (postgres) {
        {
            // Connects to "postgres", as a database cannot be dropped from a connection to itself.
            // IF EXISTS covers a setup that failed before creating it.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-cleanup"));
            ConnectToCluster(db, cluster, QStringLiteral("postgres"));
            if (db.open())
                QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + pgDatabase);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-cleanup"));
    }
    return status;
}
