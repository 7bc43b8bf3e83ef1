/*
 * Makes throwaway databases on MariaDB, and on PostgreSQL and SQLite behind ODBC, and gives each
 * one an alias in the caller's configuration. The Add functions share one path: take a fresh name,
 * create the database, run the caller's statements on it, then write the alias. The ODBC ones add
 * a data source before the alias, because the alias names only that source. The single
 * TOdbcSources object holds the text of all sources added so far, and making it points the ODBC
 * driver manager at its temporary files.
 */
#include "tests/DriverTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

const TMariaDbServer& TMariaDbServer::Instance()
{
    // Initialised at the first call, so the server's details are read once and later callers share
    // the same object.
    static const TMariaDbServer server{ReadServerInfo("QUORVANE_MARIADB_INFO", QStringLiteral("MariaDB test server"),
                                                      QStringLiteral("mariadb-test-server.sh"))};
    return server;
}

void TMariaDbServer::Exec(const QString& database, const QStringList& statements) const
{
    ExecStatements(QStringLiteral("QMYSQL"),
                   [&](QSqlDatabase& db) {
                       // Qt applies connect options only when the connection opens, so they must
                       // be set in this callback, before that.
                       db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + Socket);
                       db.setUserName(User);
                       db.setDatabaseName(database);
                   },
                   statements);
}

QString TMariaDbServer::NewDatabaseName() const
{
    // The process number keeps programs running side by side apart, the counter the calls within
    // one: process 4711 makes qtest_4711_1, then qtest_4711_2.
    static int counter = 0;
    return QStringLiteral("qtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

QString AddMysql(TTempConfig& config, const QString& alias, const QStringList& statements, const QStringList& extraLines)
{
    const TMariaDbServer& server = TMariaDbServer::Instance();
    const QString database = server.NewDatabaseName();
    // Runs with no database selected, since the new one does not exist yet.
    server.Exec(QString(), {QStringLiteral("CREATE DATABASE ") + database});
    server.Exec(database, statements);
    QStringList lines{QStringLiteral("DRIVER=MYSQL"),
                      QStringLiteral("DATABASE NAME=") + database,
                      QStringLiteral("SERVER NAME=") + server.Socket};
    // Extra lines replace the user name line, so a caller that passes some must include the user
    // itself if the alias is to name one.
    if (!extraLines.isEmpty())
        lines += extraLines;
    else
        lines << QStringLiteral("USER NAME=") + server.User;
    config.AddAlias(alias, lines);
    return database;
}

namespace {
// The driver given by the build (a path found by CMake), if it is there.
QString DriverFile(const char* variable)
{
    // An unset variable and a path that is not a file both give an empty string, which
    // HasPostgresDriver and HasSqliteDriver read as no driver.
    const QString file = qEnvironmentVariable(variable);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}
}

TOdbcSources::TOdbcSources()
    : FPostgresDriver(DriverFile("QUORVANE_ODBC_PSQL")), FSqliteDriver(DriverFile("QUORVANE_ODBC_SQLITE"))
{
    // ODBCSYSINI names the directory that holds odbcinst.ini, while ODBCINI names the data source
    // file itself.
    qputenv("ODBCSYSINI", FDir.path().toUtf8());
    qputenv("ODBCINI", (FDir.path() + QStringLiteral("/odbc.ini")).toUtf8());
    QFile drivers(FDir.path() + QStringLiteral("/odbcinst.ini"));
    EXPECT_TRUE(drivers.open(QIODevice::WriteOnly));
    drivers.write(QStringLiteral("[Quorvane PostgreSQL]\nDriver=%1\n\n[Quorvane SQLite]\nDriver=%2\n")
                      .arg(FPostgresDriver, FSqliteDriver).toUtf8());
    // FSources is still empty here; this makes the file ODBCINI names exist before the first
    // source is added.
    Write();
}

QString TOdbcSources::MissingPostgresDriver()
{
    return QStringLiteral("No PostgreSQL ODBC driver (psqlodbcw.so, Debian's odbc-postgresql) was found when the build "
                          "was configured; QUORVANE_ODBC_PSQL names none. Install it and configure again.");
}

QString TOdbcSources::MissingSqliteDriver()
{
    return QStringLiteral("No SQLite ODBC driver (libsqlite3odbc.so, Debian's libsqliteodbc) was found when the build "
                          "was configured; QUORVANE_ODBC_SQLITE names none. Install it and configure again.");
}

TOdbcSources& TOdbcSources::Instance()
{
    static TOdbcSources sources;
    return sources;
}

void TOdbcSources::Write() const
{
    // The file is rewritten whole from FSources, so earlier sources stay in it.
    QFile file(FDir.path() + QStringLiteral("/odbc.ini"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(FSources.toUtf8());
}

// Booleans as SQL_BIT rather than the driver's default of text.
void TOdbcSources::AddPostgres(const QString& dsn, const QString& database)
{
    const TPgServer& pg = TPgServer::Instance();
    FSources += QStringLiteral("[%1]\nDriver=Quorvane PostgreSQL\nServername=%2\nPort=%3\nDatabase=%4\nBoolsAsChar=0\n\n")
                    .arg(dsn, pg.Socket).arg(pg.Port).arg(database);
    Write();
}

void TOdbcSources::AddSqlite(const QString& dsn, const QString& file)
{
    FSources += QStringLiteral("[%1]\nDriver=Quorvane SQLite\nDatabase=%2\n\n").arg(dsn, file);
    Write();
}

QString AddOdbcPostgres(TTempConfig& config, const QString& alias, const QStringList& statements)
{
    const TPgServer& pg = TPgServer::Instance();
    const QString database = pg.NewDatabaseName();
    // PostgreSQL has no connection without a database, so the new one is created from the postgres
    // database.
    pg.Exec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + database});
    pg.Exec(database, statements);
    const QString dsn = QStringLiteral("odbc_") + database;
    TOdbcSources::Instance().AddPostgres(dsn, database);
    config.AddAlias(alias, {QStringLiteral("DRIVER=ODBC"), QStringLiteral("ODBC DSN=") + dsn,
                            QStringLiteral("USER NAME=") + pg.User});
    return dsn;
}

QString AddOdbcSqlite(TTempConfig& config, const QString& alias, const QStringList& statements)
{
    static int counter = 0;
    const QString file = config.Path(QStringLiteral("odbc_%1.db").arg(++counter));
    ExecSqlite(file, statements);
    // The counter was raised for the file name, so odbc_1.db goes with the source ending in _1.
    const QString dsn = QStringLiteral("odbc_lite_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter);
    TOdbcSources::Instance().AddSqlite(dsn, file);
    config.AddAlias(alias, {QStringLiteral("DRIVER=ODBC"), QStringLiteral("ODBC DSN=") + dsn});
    return dsn;
}
