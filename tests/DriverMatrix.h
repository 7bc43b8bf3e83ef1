// The drivers a shared test case runs on, once each: SQLite files, the
// throwaway PostgreSQL cluster, the throwaway MariaDB server, and ODBC data
// sources over that PostgreSQL cluster. A suite over them is
//
//   class Suite : public testing::TestWithParam<TDriver> { ... REQUIRE_DRIVER(GetParam()) ... };
//   INSTANTIATE_TEST_SUITE_P(Drivers, Suite, testing::ValuesIn(AllDrivers()), DriverName);
//
// and a suite comparing across engines runs over TDriverPair, its column
// types per driver in a TPerDriver.
//
// A server a case needs that is not running fails the case with a message
// saying which server and how to start it: a test program run by hand
// without its fixture must never look green.
#pragma once

#include "tests/TestSupport.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

enum class TDriver { Sqlite, Postgres, MariaDb, Odbc };

// Every driver of the matrix, in the order the suites run them.
const std::vector<TDriver>& AllDrivers();
// The drivers of the matrix that reach a database server (all but SQLite).
std::vector<TDriver> ServerDrivers();
// The matrix without the given drivers, for a suite some engines cannot run
// (the suite says why where it uses this).
std::vector<TDriver> DriversExcept(std::initializer_list<TDriver> left);

// "SQLite", "PostgreSQL", "MariaDB", "ODBC": the suffix of a test's name.
std::string DriverName(const testing::TestParamInfo<TDriver>& info);
QString DriverText(TDriver driver);
// So a failed case names its driver rather than the value's bytes.
void PrintTo(TDriver driver, std::ostream* os);

// System 1 on one driver and System 2 on another, or both on the same, for
// the suites that compare across engines.
struct TDriverPair
{
    TDriver One;
    TDriver Two;
};
// Each of the drivers paired with itself.
std::vector<TDriverPair> SameDriverPairs(const std::vector<TDriver>& drivers);
// A pair's name: the driver's for one with itself, else both joined by
// the word given ("SQLiteToPostgreSQL").
std::string DriverPairName(const TDriverPair& pair, const char* joiner);
void PrintTo(const TDriverPair& pair, std::ostream* os);

// A text that differs by driver, such as a column type, for a table of
// cases: given in the matrix's order, nullptr for a driver given none.
struct TPerDriver
{
    const char* Sqlite = nullptr;
    const char* Postgres = nullptr;
    const char* MariaDb = nullptr;
    const char* Odbc = nullptr;

    const char* For(TDriver driver) const;
};

// A new database on the driver made from the statements, with an alias
// naming it: the SQLite file, the server's database name, or for ODBC the
// data source name. Lines for the alias in place of the user name are for
// the server drivers that take them (PostgreSQL, MariaDB).
QString AddDatabase(TTempConfig& config, TDriver driver, const QString& alias, const QStringList& statements,
                    const QStringList& extraLines = {});

// Statements, in SQL every driver runs, that make the table (k INTEGER
// PRIMARY KEY, v VARCHAR(20)) with 10^digits rows, keys 0 upwards, each v
// the value given; they make a table d of the ten digits first, which may
// be made only once per database.
QStringList NumberedRows(const QString& table, int digits, const QString& value, bool makeDigits = true);

// The server's own name of a database AddDatabase made: for ODBC that of
// the PostgreSQL database the data source reaches.
QString ServerDatabase(TDriver driver, const QString& database);

// Runs statements on a database AddDatabase made, from a connection of its
// own (not the program's), as another user of the database would.
void ExecOn(TDriver driver, const QString& database, const QStringList& statements);

// Why the driver cannot be tested here, or "" when it can. A missing server
// is a fault of the run (the fixture was not started); a missing ODBC driver
// library is a gap of the machine.
struct TDriverCheck
{
    bool Ready = true;
    bool ServerMissing = false;
    QString Message;
};
TDriverCheck CheckDriver(TDriver driver);

// Fails the case when its server is not running, skips it when the machine
// lacks the ODBC driver library; either way says why.
#define REQUIRE_DRIVER(driver) \
    do { \
        const TDriverCheck driverCheck = CheckDriver(driver); \
        if (driverCheck.ServerMissing) GTEST_FAIL() << driverCheck.Message; \
        if (!driverCheck.Ready) GTEST_SKIP() << driverCheck.Message; \
    } while (0)
