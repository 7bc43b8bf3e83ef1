/*
 * Exercises databases reached through ODBC: how an alias becomes a connection, how a read
 * transaction ends, how tables are browsed, and how comparisons against MariaDB turn out. Each
 * test first creates its database and alias through a temporary configuration, then works by alias
 * name through the shared Session, TQuery, TTable or the comparison functions. The comparisons
 * return their findings or hand them to a host registered globally. That host must be in place
 * before they run, and the tests read its Shown lists afterwards.
 */
#include "compare/fields/FieldDef.h"
#include "tests/HeadlessHost.h"
#include "compare/rows/RowDif.h"
#include "compare/procs/Storedprocs.h"
#include "compare/tables/TableDif.h"
#include "access/DataAccess.h"
#include "grid/Table.h"
#include "tests/DriverTestSupport.h"

#include <QSqlTableModel>

namespace {

// The PostgreSQL design every test reaches through its ODBC data source.
const QStringList KindsDesign = {
    QStringLiteral("CREATE TABLE \"Kinds\" (id SERIAL PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
                   " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio REAL, precise DOUBLE PRECISION,"
                   " amount NUMERIC(12,3), day DATE, clock TIME, stamp TIMESTAMP, picture BYTEA, odd UUID)"),
    QStringLiteral("CREATE TABLE plain (k INTEGER)"),
    QStringLiteral("CREATE VIEW v_plain AS SELECT k FROM plain"),
    QStringLiteral("CREATE TABLE dup (k INTEGER)"),
    QStringLiteral("CREATE SCHEMA extra"),
    QStringLiteral("CREATE TABLE extra.dup (k INTEGER)"),
    QStringLiteral("CREATE TABLE extra.side (k INTEGER, n_ame INTEGER)"),
    QStringLiteral("CREATE TABLE extra.\"sideXtable\" (other INTEGER)"),
};

class Odbc : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_ODBC_POSTGRES(); }

    // Listing tables needs an open connection, so the connection tests use this call to provoke
    // one; a refused alias surfaces here as the exception whose text they check.
    QStringList Tables(const QString& database)
    {
        QStringList tables;
        Session.GetTableNames(database, QString(), tables);
        return tables;
    }

    TTempConfig FConfig;
};

// The data source is named by ODBC DSN; the login and connection attributes
// travel with it, and nothing else can.
TEST_F(Odbc, ConnectsByDataSourceName)
{
    // The helper returns the data source name, which lets further aliases point at the same
    // source.
    const QString dsn = AddOdbcPostgres(FConfig, QStringLiteral("Db"), {QStringLiteral("CREATE TABLE t (a INTEGER)")});
    // A second alias for the same source, written out by hand with a user and a login timeout.
    // Both parameters must be accepted for the table list to arrive.
    FConfig.AddAlias(QStringLiteral("Timed"), {QStringLiteral("DRIVER=ODBC"), QStringLiteral("ODBC DSN=") + dsn,
                                               QStringLiteral("USER NAME=") + TPgServer::Instance().User,
                                               QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5")});
    EXPECT_EQ(Tables(QStringLiteral("Db")), QStringList{QStringLiteral("t")});
    EXPECT_EQ(Tables(QStringLiteral("Timed")), QStringList{QStringLiteral("t")});

    // Lines holds what follows DRIVER=ODBC in the alias, and Error is the whole message expected,
    // compared exactly.
    struct Case { QStringList Lines; QString Error; };
    // A semicolon separates attributes in an ODBC connection string, so a value such as "a;PWD=b"
    // would bring in an attribute of its own; the message quotes the refused text. OPEN MODE is
    // refused without any semicolon, because the parameter itself is not one that is passed on.
    const Case cases[] = {
        {{}, QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad' gives no ODBC DSN (the data source name)")},
        {{QStringLiteral("ODBC DSN=") + dsn + QStringLiteral(";UID=postgres")},
         QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad': the data source name %1;UID=postgres cannot be passed to the ODBC driver").arg(dsn)},
        {{QStringLiteral("ODBC DSN=") + dsn, QStringLiteral("USER NAME=a;PWD=b")},
         QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad': the parameter USER NAME=a;PWD=b cannot be passed to the ODBC driver")},
        {{QStringLiteral("ODBC DSN=") + dsn, QStringLiteral("OPEN MODE=READ ONLY")},
         QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad': the parameter OPEN MODE=READ ONLY cannot be passed to the ODBC driver")},
        {{QStringLiteral("ODBC DSN=") + dsn, QStringLiteral("SQL_ATTR_TRACE=1;TRACEFILE=/tmp/x")},
         QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad': the parameter SQL_ATTR_TRACE=1;TRACEFILE=/tmp/x cannot be passed to the ODBC driver")},
    };
    for (const Case& c : cases) {
        // A fresh configuration for each case lets the alias Bad be defined anew, with no lines
        // left from the case before.
        TTempConfig config;
        config.AddAlias(QStringLiteral("Bad"), QStringList{QStringLiteral("DRIVER=ODBC")} + c.Lines);
        EXPECT_EQ(ErrorOf([&] { Tables(QStringLiteral("Bad")); }), c.Error);
    }
    // The driver manager's own refusal names the database.
    FConfig.AddAlias(QStringLiteral("Unknown"), {QStringLiteral("DRIVER=ODBC"), QStringLiteral("ODBC DSN=no_such_source")});
    const QString error = ErrorOf([&] { Tables(QStringLiteral("Unknown")); });
    // Only the start and one phrase are checked, since the rest of the wording belongs to the
    // driver manager.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot connect to database 'Unknown': "))) << error;
    EXPECT_TRUE(error.contains(QStringLiteral("Data source name not found"))) << error;
}

// A read transaction holds auto-commit off until it ends; what is written
// afterwards is committed at once.
TEST_F(Odbc, ReadTransactionEndsWithAutoCommitBack)
{
    const QString dsn = AddOdbcPostgres(FConfig, QStringLiteral("Db"), {QStringLiteral("CREATE TABLE t (a INTEGER)")});
    // Connections are kept per alias, so Watcher reads the same database over a connection of its
    // own and sees only what Db has committed.
    FConfig.AddAlias(QStringLiteral("Watcher"), {QStringLiteral("DRIVER=ODBC"), QStringLiteral("ODBC DSN=") + dsn,
                                                 QStringLiteral("USER NAME=") + TPgServer::Instance().User});
    // COUNT(*) yields one row even for an empty table, so the field can be read without testing
    // for the end. Fields are numbered from 1.
    auto count = [](const QString& database) {
        TQuery query;
        query.SetDatabaseName(database);
        query.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM t"));
        query.Open();
        return query.FieldByNumber(1)->AsInteger();
    };
    {
        // The transaction ends with this block. Had auto-commit stayed off afterwards, the INSERT
        // below would remain pending on Db and Watcher would count 0 instead of 1.
        TReadTransaction transaction(QStringLiteral("Db"));
        EXPECT_EQ(count(QStringLiteral("Db")), 0);
    }
    TQuery insert;
    insert.SetDatabaseName(QStringLiteral("Db"));
    insert.SetSQLText(QStringLiteral("INSERT INTO t VALUES (1)"));
    // Open is what runs the statement, although an INSERT gives no rows back.
    insert.Open();
    EXPECT_EQ(count(QStringLiteral("Watcher")), 1);
}

// The table is named without its schema although it lies in extra. Its neighbour sideXtable has
// one column, so a count of two shows that the columns of side alone were taken.
TEST_F(Odbc, TablesOpenForBrowsing)
{
    // The INSERT comes after the design because the statements run in order and extra.side must
    // exist first.
    AddOdbcPostgres(FConfig, QStringLiteral("Db"), KindsDesign + QStringList{QStringLiteral("INSERT INTO extra.side VALUES (1, 2)")});
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("side"));
    table.Open();
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.Model()->columnCount(), 2);
    EXPECT_EQ(table.Model()->rowCount(), 1);
}

// A SQLite file through its ODBC driver: the driver reports its own view of
// SQLite's declared types.
TEST(OdbcOnSqlite, ListsTablesAndReadsRows)
{
    REQUIRE_ODBC_SQLITE();
    TTempConfig config;
    AddOdbcSqlite(config, QStringLiteral("Lite"), {
        QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(20), born DATE)"),
        QStringLiteral("CREATE VIEW v_people AS SELECT name FROM people"),
        QStringLiteral("INSERT INTO people VALUES (1, 'Ann', '2024-02-29')")});
    QStringList tables;
    Session.GetTableNames(QStringLiteral("Lite"), QString(), tables);
    // The view is listed along with the table.
    EXPECT_EQ(tables, (QStringList{QStringLiteral("people"), QStringLiteral("v_people")}));
    TTable table;
    table.SetDatabaseName(QStringLiteral("Lite"));
    table.SetTableName(QStringLiteral("people"));
    QStringList names;
    // The table is never opened in this test; its definitions are read while it is closed.
    table.GetFieldNames(names);
    // Stops the test here if the count is wrong, as the lines below index up to 2.
    ASSERT_EQ(table.FieldDefs().size(), 3);
    EXPECT_EQ(table.FieldDefs()[1].DataType, ftString);
    EXPECT_EQ(table.FieldDefs()[1].Size, 20);
    EXPECT_EQ(table.FieldDefs()[2].DataType, ftDate);
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Lite"));
    query.SetSQLText(QStringLiteral("SELECT name FROM people WHERE born = :born"));
    // Parameters count from 0, unlike fields, and a date is set as a number of days, hence the
    // conversion. SQLite has no date type and holds born as the text 2024-02-29, so the row is
    // found only if the bound date reaches it in that same form.
    query.Params()[0].SetAsDate(DateToDays(QDate(2024, 2, 29)));
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByNumber(1)->AsString(), QStringLiteral("Ann"));
}

// ------------------------------------------------- comparisons across engines

class OdbcComparisons : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_ODBC_POSTGRES();
        REQUIRE_MARIADB();
        // The comparison code finds its host through this global setting, so it has to be made
        // before a test calls a comparison.
        SetComparisonHost(&FHost);
    }
    // FHost dies with the fixture, right after this call; without the reset the global pointer
    // would be left dangling.
    void TearDown() override { SetComparisonHost(nullptr); }

    TTempConfig FConfig;
    // GoogleTest builds a new fixture for each test, so reports from one test do not show up in
    // the next.
    THeadlessHost FHost;
};

// customers and Customers count as the same table despite their case, so only the two unmatched
// names are reported. "System 2 Missing" lists what the first list has and the second lacks.
TEST_F(OdbcComparisons, TableNamesAgainstMariaDb)
{
    AddOdbcPostgres(FConfig, QStringLiteral("Odbc"), {
        QStringLiteral("CREATE TABLE customers (a INT)"), QStringLiteral("CREATE TABLE only_odbc (a INT)")});
    AddMysql(FConfig, QStringLiteral("My"), {
        QStringLiteral("CREATE TABLE Customers (a INT)"), QStringLiteral("CREATE TABLE only_my (a INT)")});
    QStringList odbc, my;
    Session.GetTableNames(QStringLiteral("Odbc"), QString(), odbc);
    Session.GetTableNames(QStringLiteral("My"), QString(), my);
    EXPECT_EQ(CompareTableNames(odbc, my, true, true),
              (QStringList{QStringLiteral("System 2 Missing : only_odbc"), QStringLiteral("System 1 Missing : only_my")}));
}

// Fifteen columns are declared in each engine's own types, such as BYTEA against LONGBLOB or
// TIMESTAMP against DATETIME. Fourteen must be taken as equal; label alone differs, 40 against 30.
TEST_F(OdbcComparisons, FieldDefinitionsAgainstMariaDb)
{
    AddOdbcPostgres(FConfig, QStringLiteral("Odbc"), {QStringLiteral(
        "CREATE TABLE kinds (id SERIAL PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT, small SMALLINT,"
        " whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE PRECISION, amount NUMERIC(12,3), day DATE,"
        " clock TIME, stamp TIMESTAMP, picture BYTEA, label VARCHAR(40))")});
    AddMysql(FConfig, QStringLiteral("My"), {QStringLiteral(
        "CREATE TABLE kinds (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
        " small SMALLINT, whole INT, big BIGINT, flag BOOLEAN, ratio DOUBLE, amount DECIMAL(12,3), day DATE,"
        " clock TIME, stamp DATETIME, picture LONGBLOB, label VARCHAR(30))")});
    CompareFieldDefs(QStringLiteral("Odbc"), QStringLiteral("kinds"), QStringLiteral("My"), QStringLiteral("kinds"), true, true);
    // One changed field gives two lines, one for each system, within a single report.
    EXPECT_EQ(FHost.Shown, QList<QStringList>{(QStringList{
        QStringLiteral("CHANGE) System 1 Field : Name : label Type : String Size : 40"),
        QStringLiteral("CHANGE) System 2 Field : Name : label Type : String Size : 30"),
    })});
}

// Functions and procedures are compared together by name. The shared parameters value and days
// give no line, and each parameter line carries the routine that declares the extra one: step
// belongs to Odbc.add_one, removed to My.tidy.
TEST_F(OdbcComparisons, StoredProceduresAgainstMariaDb)
{
    AddOdbcPostgres(FConfig, QStringLiteral("Odbc"), {
        QStringLiteral("CREATE FUNCTION add_one(value integer, step integer) RETURNS integer LANGUAGE sql AS 'SELECT value + step'"),
        QStringLiteral("CREATE PROCEDURE tidy(days integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE odbc_only() LANGUAGE sql AS 'SELECT 1'")});
    AddMysql(FConfig, QStringLiteral("My"), {
        QStringLiteral("CREATE FUNCTION add_one(value INT) RETURNS INT DETERMINISTIC RETURN value + 1"),
        QStringLiteral("CREATE PROCEDURE tidy(IN days INT, OUT removed INT) BEGIN SET removed = days; END"),
        QStringLiteral("CREATE PROCEDURE my_only() SELECT 1")});
    CompareStoredProcs(QStringLiteral("Odbc"), QStringLiteral("My"));
    EXPECT_EQ(FHost.Shown, QList<QStringList>{(QStringList{
        QStringLiteral("SP Param : step not in system Odbc.add_one"),
        QStringLiteral("SP odbc_only;1 not in system 2"),
        QStringLiteral("SP my_only;1 not in system 1"),
        QStringLiteral("SP Param : removed not in system My.tidy"),
    })});
}

// Rows matched by an integer key and by a date key, which travels to each
// side as that side's driver takes a date.
TEST_F(OdbcComparisons, RowsAgainstMariaDb)
{
    // Both engines run this same text, so it may use only types they share. The explicit NULL
    // matters for row 3: MariaDB can otherwise treat a TIMESTAMP column as NOT NULL and would not
    // keep the missing stamp.
    const QString columns = QStringLiteral("id INTEGER, name VARCHAR(20), day DATE, stamp TIMESTAMP NULL, flag BOOLEAN");
    // Builds the statements for one side: the table first, then one INSERT for each row, whose
    // text goes between the parentheses as it stands.
    auto table = [&](const QStringList& rows) {
        QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(columns)};
        for (const QString& row : rows)
            statements << QStringLiteral("INSERT INTO t VALUES (%1)").arg(row);
        return statements;
    };
    // Row 1 is equal on both sides, row 2 differs in stamp (11:00 against 11:30) and in flag, and
    // row 3 exists only in My.
    AddOdbcPostgres(FConfig, QStringLiteral("Odbc"), table({"1, 'Ann', '2024-01-31', '2024-01-31 10:00:00', TRUE",
                                                            "2, 'Bob', '2024-02-01', '2024-02-01 11:00:00', FALSE"}));
    AddMysql(FConfig, QStringLiteral("My"), table({"1, 'Ann', '2024-01-31', '2024-01-31 10:00:00', TRUE",
                                                  "2, 'Bob', '2024-02-01', '2024-02-01 11:30:00', TRUE",
                                                  "3, 'Cy', '2024-03-01', NULL, FALSE"}));
    for (const char* pair : {"id<->id", "day<->day"}) {
        // The pair replaces the earlier one, so the second pass matches by day alone. Shown is not
        // cleared between passes and ends up with one report for each.
        FHost.KeyPairs = QStringList{QString::fromLatin1(pair)};
        CompareRows(QStringLiteral("Odbc"), QStringLiteral("t"), QStringLiteral("My"), QStringLiteral("t"), true, true, false);
    }
    const QLocale locale;
    // Reports write a date key in the default locale's short format, so the expected text is
    // computed; in US English 1 March 2024 would be 3/1/24.
    const QString march = locale.toString(QDate(2024, 3, 1), locale.dateFormat(QLocale::ShortFormat));
    const QString february = locale.toString(QDate(2024, 2, 1), locale.dateFormat(QLocale::ShortFormat));
    // Both reports tell the same story, keyed by id and then by day: each difference in row 2 is
    // expected twice, the missing row once. The texts are compared exactly, including the trailing
    // space and the double space before "is".
    EXPECT_EQ(FHost.Shown, (QList<QStringList>{
        {QStringLiteral("Field : stamp is different in id = 2 "), QStringLiteral("Field : flag is different in id = 2 "),
         QStringLiteral("Field : stamp is different in id = 2 "), QStringLiteral("Field : flag is different in id = 2 "),
         QStringLiteral("Row : id = 3  is not in System 1")},
        {QStringLiteral("Field : stamp is different in day = %1 ").arg(february),
         QStringLiteral("Field : flag is different in day = %1 ").arg(february),
         QStringLiteral("Field : stamp is different in day = %1 ").arg(february),
         QStringLiteral("Field : flag is different in day = %1 ").arg(february),
         QStringLiteral("Row : day = %1  is not in System 1").arg(march)},
    }));
}

} // namespace
