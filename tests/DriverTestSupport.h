// Helpers of the MySQL/MariaDB and ODBC tests: the throwaway MariaDB server
// started by the mariadb fixture, and ODBC data sources kept in a temporary
// odbc.ini of their own.
#pragma once

#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct TMariaDbServer : TServerInfo
{
    static const TMariaDbServer& Instance();
    // Runs statements as the test user on a database ("" for none).
    void Exec(const QString& database, const QStringList& statements) const;
    QString NewDatabaseName() const;
};

// A case that needs the server fails when it is not running.
#define REQUIRE_MARIADB() REQUIRE_DRIVER(TDriver::MariaDb)

// A new database on the test server made from the statements, with an alias
// naming it (user quorvane, over the unix socket given as SERVER NAME).
QString AddMysql(TTempConfig& config, const QString& alias, const QStringList& statements,
                 const QStringList& extraLines = {});

// Data sources in a temporary odbc.ini and odbcinst.ini, which the driver
// manager reads through ODBCINI and ODBCSYSINI for the rest of the process.
class TOdbcSources
{
public:
    static TOdbcSources& Instance();

    // Whether Debian's PostgreSQL and SQLite ODBC drivers were found.
    bool HasPostgresDriver() const { return !FPostgresDriver.isEmpty(); }
    bool HasSqliteDriver() const { return !FSqliteDriver.isEmpty(); }
    // What a case without the driver says when it is skipped.
    static QString MissingPostgresDriver();
    static QString MissingSqliteDriver();

    // A data source on a database of the PostgreSQL test cluster.
    void AddPostgres(const QString& dsn, const QString& database);
    // A data source on a SQLite file.
    void AddSqlite(const QString& dsn, const QString& file);

private:
    TOdbcSources();
    void Write() const;

    QTemporaryDir FDir;
    QString FPostgresDriver;
    QString FSqliteDriver;
    QString FSources;
};

// A new database on the PostgreSQL test cluster made from the statements,
// reached through a new ODBC data source, with an alias naming it.
QString AddOdbcPostgres(TTempConfig& config, const QString& alias, const QStringList& statements);
// A new SQLite file made from the statements, reached through a new ODBC
// data source, with an alias naming it.
QString AddOdbcSqlite(TTempConfig& config, const QString& alias, const QStringList& statements);

#define REQUIRE_ODBC_POSTGRES() REQUIRE_DRIVER(TDriver::Odbc)
#define REQUIRE_ODBC_SQLITE() \
    do { if (!TOdbcSources::Instance().HasSqliteDriver()) GTEST_SKIP() << TOdbcSources::MissingSqliteDriver(); } while (0)
