/*
 * Runs the access and comparison code against a live MariaDB server and checks the values,
 * messages and report lines that come back. A test usually begins with AddMysql, which runs its
 * statements in a database and registers an alias in FConfig; from then on Session, TTable, TQuery
 * and the Compare functions reach the data through that alias. The first fixture stays with
 * MariaDB alone, while the second sets the same data up in PostgreSQL too and compares across the
 * engines. Row, field and routine comparisons deliver their results to a headless host, so one has
 * to be installed before they run and removed before it is destroyed.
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
#include <sys/resource.h>

namespace {

// Every kind of column the mapping names, and some it does not know.
const QString KindsTable = QStringLiteral(
    "CREATE TABLE Kinds (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
    " memo LONGTEXT, flag BOOLEAN, tiny TINYINT, small SMALLINT, medium MEDIUMINT, whole INT,"
    " wide INT UNSIGNED, big BIGINT, amount DECIMAL(12,3), ratio FLOAT, precise DOUBLE, day DATE, clock TIME(3),"
    " stamp DATETIME, moment TIMESTAMP NULL, raw BINARY(8), varraw VARBINARY(16), picture BLOB,"
    " photo LONGBLOB, mood ENUM('sad','happy'), tags SET('a','bb','ccc'), born YEAR, odd POINT)");

// GoogleTest builds a new fixture object for each test, so aliases such as Db can be used again
// from test to test without meeting.
class Mysql : public testing::Test
{
protected:
    // Runs before the test body, and GoogleTest leaves the body out after a skip or a fatal
    // failure here, so the tests use the server instance without checking for it again.
    void SetUp() override { REQUIRE_MARIADB(); }

    // Listing the tables makes the alias connect, so the connection tests use this both to prove
    // that an alias works and to bring out the error of one that is refused.
    QStringList Tables(const QString& database)
    {
        QStringList tables;
        Session.GetTableNames(database, QString(), tables);
        return tables;
    }

    TTempConfig FConfig;
};

// The server is reached through its socket (as SERVER NAME or SOCKET) or
// over TCP, with connect options passed along.
TEST_F(Mysql, ConnectsThroughTheSocketOrHostAndPort)
{
    // The server's own name of the database is kept, since the aliases written by hand below have
    // to lead to the database that the alias Base already uses.
    const TMariaDbServer& server = TMariaDbServer::Instance();
    const QString database = AddMysql(FConfig, QStringLiteral("Base"), {QStringLiteral("CREATE TABLE t (a INT)")});
    const QList<QStringList> ways = {
        {QStringLiteral("SERVER NAME=") + server.Socket},
        {QStringLiteral("SOCKET=") + server.Socket},
        {QStringLiteral("SERVER NAME=127.0.0.1"), QStringLiteral("PORT=%1").arg(server.Port)},
        {QStringLiteral("SERVER NAME=127.0.0.1"), QStringLiteral("PORT=%1").arg(server.Port),
         QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"), QStringLiteral("client_compress=")},
    };
    for (int i = 0; i < ways.size(); ++i) {
        const QString alias = QStringLiteral("Way%1").arg(i);
        // Each way gets an alias of its own, Way0 to Way3, so that it is connected by its own
        // parameters and not through what an earlier way set up.
        FConfig.AddAlias(alias, QStringList{QStringLiteral("DRIVER=MYSQL"), QStringLiteral("DATABASE NAME=") + database,
                                            QStringLiteral("USER NAME=quorvane")} + ways[i]);
        // Finding exactly the table t shows that the alias reached the right database, not merely
        // the server.
        EXPECT_EQ(Tables(alias), QStringList{QStringLiteral("t")}) << ways[i].join(QLatin1Char(' '));
    }
}

// Nothing in a parameter may reach the driver as another option.
TEST_F(Mysql, RefusesParametersThatWouldBecomeOtherOptions)
{
    const TMariaDbServer& server = TMariaDbServer::Instance();
    struct Case { QString Line; QString Error; };
    // Qt's connect options are one string separated by semicolons. The first line would therefore
    // turn into a timeout and a second option UNIX_SOCKET, and the third would add CLIENT_SSL
    // behind the socket path. The second line has no semicolon but is no option of the driver, and
    // it is refused with an error rather than dropped in silence.
    const Case cases[] = {
        {QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5;UNIX_SOCKET=/tmp/x"),
         QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad': the parameter MYSQL_OPT_CONNECT_TIMEOUT=5;UNIX_SOCKET=/tmp/x cannot be passed to the MySQL driver")},
        {QStringLiteral("OPEN MODE=READ ONLY"),
         QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad': the parameter OPEN MODE=READ ONLY cannot be passed to the MySQL driver")},
        {QStringLiteral("SOCKET=/tmp/a;CLIENT_SSL"),
         QStringLiteral("Cannot connect to database 'Bad': Alias 'Bad': the socket path /tmp/a;CLIENT_SSL cannot be passed to the MySQL driver")},
    };
    for (const Case& c : cases) {
        // A configuration for each case lets all of them use the alias Bad, which the expected
        // messages name.
        TTempConfig config;
        config.AddAlias(QStringLiteral("Bad"), {QStringLiteral("DRIVER=MYSQL"), QStringLiteral("SERVER NAME=") + server.Socket,
                                                QStringLiteral("USER NAME=quorvane"), c.Line});
        EXPECT_EQ(ErrorOf([&] { Tables(QStringLiteral("Bad")); }), c.Error);
    }
    // The server's own refusals name the database.
    FConfig.AddAlias(QStringLiteral("Nowhere"), {QStringLiteral("DRIVER=MYSQL"), QStringLiteral("SERVER NAME=") + server.Socket,
                                                 QStringLiteral("USER NAME=quorvane"), QStringLiteral("DATABASE NAME=no_such_db")});
    const QString error = ErrorOf([&] { Tables(QStringLiteral("Nowhere")); });
    // The server words the rest of the message itself, so the test holds to the prefix added here
    // and the database name within it.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot connect to database 'Nowhere': "))) << error;
    EXPECT_TRUE(error.contains(QStringLiteral("no_such_db"))) << error;
}

// A query's fields have the types the table's definitions give, so the row
// comparison reads and binds their values as those types.
TEST_F(Mysql, ResultFieldsHaveTheTypesOfTheirColumns)
{
    AddMysql(FConfig, QStringLiteral("Db"), {KindsTable});
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("Kinds"));
    QStringList names;
    // The names come in the order of the table's definitions, so one index below serves the names,
    // the definitions and the fields of SELECT *.
    table.GetFieldNames(names);
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Db"));
    query.SetSQLText(QStringLiteral("SELECT * FROM Kinds"));
    // No row was inserted into Kinds, so the field types have to come from the description of the
    // result and not from values.
    query.Open();
    // Stops the test on a differing count, because the loop indexes the query's fields by the
    // number of names.
    ASSERT_EQ(query.FieldCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const TFieldDef& def = table.FieldDefs()[i];
        TField* field = query.Fields(i);
        EXPECT_EQ(field->FieldName(), def.Name);
        // The result does not tell an enumeration or set from a fixed
        // character column.
        const bool enumeration = def.Name == QStringLiteral("mood") || def.Name == QStringLiteral("tags");
        EXPECT_EQ(field->DataType(), enumeration ? ftFixedChar : def.DataType) << def.Name;
        // Sizes have to agree even for mood and tags, whose types are allowed to differ.
        EXPECT_EQ(field->Size(), def.Size) << def.Name;
    }
    // Statements go as text: a server-side statement would make the driver
    // reserve a buffer of 4 GB for the geometry column.
    rusage usage{};
    // On Linux ru_maxrss is the highest resident size of the whole process so far, in kilobytes.
    // It does not fall when memory is freed, so a large buffer already released would still show.
    // The limit of 1024 * 1024 kilobytes is 1 GB, well under the 4 GB such a buffer takes.
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "peak resident kilobytes";
}

// Inside a read transaction every read sees the database as it was when the
// first one ran, and writes are refused; afterwards both work as before.
TEST_F(Mysql, ReadTransactionKeepsOneSnapshotAndRefusesWrites)
{
    // The snapshot depends on a transactional engine, so InnoDB is named instead of relying on the
    // server's default.
    const QString database = AddMysql(FConfig, QStringLiteral("Db"), {
        QStringLiteral("CREATE TABLE t (a INT) ENGINE=InnoDB"), QStringLiteral("INSERT INTO t VALUES (1)")});
    // A new query for each call sends the SELECT again, so the count is the server's present
    // answer and not a result held from before.
    auto count = [] {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Db"));
        query.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM t"));
        query.Open();
        return query.FieldByNumber(1)->AsInteger();
    };
    // Goes through the same alias as the transaction; an insert sent by another connection would
    // not be subject to its read-only state.
    auto insert = [] {
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Db"));
        query.SetSQLText(QStringLiteral("INSERT INTO t VALUES (3)"));
        query.Open();
    };
    {
        // The block sets the transaction's life: it ends with the closing brace, before the counts
        // that expect to see the new rows.
        TReadTransaction transaction(QStringLiteral("Db"));
        // This first read fixes the snapshot, so it has to come before the insert from outside;
        // placed after it, the count would be 2.
        EXPECT_EQ(count(), 1);
        // The server helper writes by the database's own name, outside the alias's transaction, so
        // the row is stored while the snapshot is still open.
        TMariaDbServer::Instance().Exec(database, {QStringLiteral("INSERT INTO t VALUES (2)")});
        EXPECT_EQ(count(), 1);
        EXPECT_FALSE(ErrorOf(insert).isEmpty());
    }
    // The 2 proves two things: the row from outside is now visible, and the refused insert left
    // nothing behind, which would have made it 3.
    EXPECT_EQ(count(), 2);
    insert();
    EXPECT_EQ(count(), 3);
}

// Names reach the server in backticks, so spaces, quotes and keywords
// survive, in the grid as in queries.
TEST_F(Mysql, TablesOfAnyNameOpenForBrowsing)
{
    // Inside backticks a doubled backtick stands for one, so the third statement makes a table
    // named odd`name with a column back`tick.
    AddMysql(FConfig, QStringLiteral("Db"), {
        QStringLiteral("CREATE TABLE `Order Lines` (`key` INT PRIMARY KEY, `the \"text\"` VARCHAR(10))"),
        QStringLiteral("INSERT INTO `Order Lines` VALUES (1, 'one')"),
        QStringLiteral("CREATE TABLE `odd``name` (`back``tick` INT)"),
        QStringLiteral("INSERT INTO `odd``name` VALUES (2)")});
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("Order Lines"));
    EXPECT_EQ(table.SQLName(), QStringLiteral("`Order Lines`"));
    table.Open();
    // The model is used right below, so the test ends here if the table did not open.
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.Model()->columnCount(), 2);
    EXPECT_EQ(table.Model()->rowCount(), 1);
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Db"));
    // The column name is quoted for the engine behind the alias, and SQLName gives the table
    // already quoted, so neither may be wrapped in backticks again.
    query.SetSQLText(QStringLiteral("SELECT ") + Session.QuoteName(QStringLiteral("Db"), QStringLiteral("the \"text\""))
                     + QStringLiteral(" FROM ") + table.SQLName());
    query.Open();
    EXPECT_EQ(query.FieldByNumber(1)->AsString(), QStringLiteral("one"));
    TTable odd;
    odd.SetDatabaseName(QStringLiteral("Db"));
    odd.SetTableName(QStringLiteral("odd`name"));
    // The same query object takes new text and is opened again; the value 2 comes from the second
    // table, so a result left from the first would be noticed.
    query.SetSQLText(QStringLiteral("SELECT ") + Session.QuoteName(QStringLiteral("Db"), QStringLiteral("back`tick"))
                     + QStringLiteral(" FROM ") + odd.SQLName());
    query.Open();
    EXPECT_EQ(query.FieldByNumber(1)->AsInteger(), 2);
}

// Backticks, quotes, blanks, colons and dots in names reach the server
// quoted, in the row comparison's key and lookup queries as elsewhere.
TEST_F(Mysql, RowComparisonWithNamesThatNeedQuoting)
{
    // Three of these columns serve as the key and the other three are compared, so each kind of
    // odd name passes through one of the two roles.
    const QString columns = QStringLiteral(
        "`Line No` INT, `select` VARCHAR(10), `Say \"hi\"` VARCHAR(10), `x:y` VARCHAR(10), `a.b` INT, `back``tick` INT");
    const QString table = QStringLiteral("`Order Lines 2.0`");
    // The keys (1, c, 5) and (2, c, 6) are the same in both databases. Row 1 differs in select
    // alone, 's' against 'S!', and row 2 in a.b alone, 1 against 2.
    AddMysql(FConfig, QStringLiteral("One"), {
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns),
        QStringLiteral("INSERT INTO %1 VALUES (1, 's', 'h', 'c', 1, 5), (2, 's', 'h', 'c', 1, 6)").arg(table)});
    AddMysql(FConfig, QStringLiteral("Two"), {
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns),
        QStringLiteral("INSERT INTO %1 VALUES (1, 'S!', 'h', 'c', 1, 5), (2, 's', 'h', 'c', 2, 6)").arg(table)});
    THeadlessHost host;
    // A pair joins the field of the first table to that of the second with <->. The colon in x:y
    // matters here, since Qt reads a colon in SQL as the start of a named placeholder.
    host.KeyPairs = QStringList{QStringLiteral("Line No<->Line No"), QStringLiteral("x:y<->x:y"),
                                QStringLiteral("back`tick<->back`tick")};
    SetComparisonHost(&host);
    CompareRows(QStringLiteral("One"), QStringLiteral("Order Lines 2.0"), QStringLiteral("Two"),
                QStringLiteral("Order Lines 2.0"), true, true, false);
    // The host is a local variable, so its pointer is taken back before the function returns.
    SetComparisonHost(nullptr);
    // The rows are compared in both directions, so each of the two differences is reported twice,
    // first for all rows one way and then for all rows the other way.
    EXPECT_EQ(host.Shown, QList<QStringList>{(QStringList{
        QStringLiteral("Field : select is different in Line No = 1 x:y = c back`tick = 5 "),
        QStringLiteral("Field : a.b is different in Line No = 2 x:y = c back`tick = 6 "),
        QStringLiteral("Field : select is different in Line No = 1 x:y = c back`tick = 5 "),
        QStringLiteral("Field : a.b is different in Line No = 2 x:y = c back`tick = 6 "),
    })});
}

// ------------------------------------------------- comparisons across engines

class MysqlComparisons : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_MARIADB();
        REQUIRE_POSTGRES();
        SetComparisonHost(&FHost);
    }
    // GoogleTest calls this even when SetUp skipped or failed. It runs before the members are
    // destroyed, so no pointer to FHost outlives it.
    void TearDown() override { SetComparisonHost(nullptr); }

    TTempConfig FConfig;
    // Supplies the key pairs a row comparison asks for and collects what is reported in Shown, one
    // list of lines for each comparison.
    THeadlessHost FHost;
};

TEST_F(MysqlComparisons, TableNamesAgainstPostgres)
{
    AddMysql(FConfig, QStringLiteral("My"), {
        QStringLiteral("CREATE TABLE Customers (a INT)"), QStringLiteral("CREATE TABLE orders (a INT)"),
        QStringLiteral("CREATE TABLE only_my (a INT)")});
    // PostgreSQL folds an unquoted name to lower case, so the quotes are needed to give Orders its
    // capital.
    FConfig.AddPostgres(QStringLiteral("Pg"), {
        QStringLiteral("CREATE TABLE customers (a INT)"), QStringLiteral("CREATE TABLE \"Orders\" (a INT)"),
        QStringLiteral("CREATE TABLE only_pg (a INT)")});
    QStringList my, pg;
    Session.GetTableNames(QStringLiteral("My"), QString(), my);
    Session.GetTableNames(QStringLiteral("Pg"), QString(), pg);
    // Customers matches customers and orders matches Orders, so letter case makes no difference
    // and just the two tables without a partner are listed. System 1 is the first list passed.
    EXPECT_EQ(CompareTableNames(my, pg, true, true),
              (QStringList{QStringLiteral("System 2 Missing : only_my"), QStringLiteral("System 1 Missing : only_pg")}));
}

// The same design in each engine's words differs only where the mapping
// gives the engines different types: MariaDB's fixed binary against
// PostgreSQL's bytea, and a size that really differs.
TEST_F(MysqlComparisons, FieldDefinitionsAgainstPostgres)
{
    // The longest value of mood, 'happy', has five characters, which is why the column is expected
    // to equal VARCHAR(5) on the other side.
    AddMysql(FConfig, QStringLiteral("My"), {QStringLiteral(
        "CREATE TABLE Kinds (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
        " small SMALLINT, whole INT, big BIGINT, flag BOOLEAN, ratio DOUBLE, amount DECIMAL(12,3), day DATE,"
        " clock TIME, stamp DATETIME, picture BLOB, raw BINARY(8), mood ENUM('sad','happy'), label VARCHAR(30))")});
    // Without its quotes the table would be named kinds, not the Kinds that the comparison is
    // given.
    FConfig.AddPostgres(QStringLiteral("Pg"), {QStringLiteral(
        "CREATE TABLE \"Kinds\" (id SERIAL PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
        " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE PRECISION, amount NUMERIC(12,3),"
        " day DATE, clock TIME, stamp TIMESTAMP, picture BYTEA, raw BYTEA, mood VARCHAR(5), label VARCHAR(40))")});
    CompareFieldDefs(QStringLiteral("My"), QStringLiteral("Kinds"), QStringLiteral("Pg"), QStringLiteral("Kinds"), true, true);
    // A changed field gives one line for each system. The lines go by system and then by name, so
    // label stands before raw although the tables declare it last.
    EXPECT_EQ(FHost.Shown, QList<QStringList>{(QStringList{
        QStringLiteral("CHANGE) System 1 Field : Name : label Type : String Size : 30"),
        QStringLiteral("CHANGE) System 1 Field : Name : raw Type : Bytes Size : 8"),
        QStringLiteral("CHANGE) System 2 Field : Name : label Type : String Size : 40"),
        QStringLiteral("CHANGE) System 2 Field : Name : raw Type : Blob Size : 0"),
    })});
}

// Routines are matched by their "name;1" entries; the server's own
// PostgreSQL functions are listed on that side only.
TEST_F(MysqlComparisons, StoredProceduresAgainstPostgres)
{
    // The pairs add_one and tidy differ by one parameter each, step on the PostgreSQL side and
    // removed on the MariaDB side, and each server has one routine of its own.
    AddMysql(FConfig, QStringLiteral("My"), {
        QStringLiteral("CREATE FUNCTION add_one(value INT) RETURNS INT DETERMINISTIC RETURN value + 1"),
        QStringLiteral("CREATE PROCEDURE tidy(IN days INT, OUT removed INT) BEGIN SET removed = days; END"),
        QStringLiteral("CREATE PROCEDURE my_only() SELECT 1")});
    FConfig.AddPostgres(QStringLiteral("Pg"), {
        QStringLiteral("CREATE FUNCTION add_one(value integer, step integer) RETURNS integer LANGUAGE sql AS 'SELECT value + step'"),
        QStringLiteral("CREATE PROCEDURE tidy(days integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE pg_only() LANGUAGE sql AS 'SELECT 1'")});
    CompareStoredProcs(QStringLiteral("My"), QStringLiteral("Pg"));
    // The lines are read from Shown[0] below, so a missing report has to end the test here.
    ASSERT_EQ(FHost.Shown.size(), 1);
    QStringList ours;
    int builtIn = 0;
    for (const QString& line : FHost.Shown[0]) {
        // How many functions PostgreSQL brings depends on its version, so their lines are counted
        // instead of listed. The line for pg_only has the same ending and is kept apart by its
        // full text.
        if (line.endsWith(QStringLiteral(" not in system 1")) && line != QStringLiteral("SP pg_only;1 not in system 1"))
            ++builtIn;
        else
            ours << line;
    }
    EXPECT_EQ(ours, (QStringList{
        QStringLiteral("SP my_only;1 not in system 2"),
        QStringLiteral("SP Param : removed not in system My.tidy"),
        QStringLiteral("SP Param : step not in system Pg.add_one"),
        QStringLiteral("SP pg_only;1 not in system 1"),
    }));
    QStringList pgEntries;
    Session.GetStoredProcNames(QStringLiteral("Pg"), pgEntries);
    // The 3 are the routines made above, add_one, tidy and pg_only. Every other entry must have
    // given one line, so a built-in function lost or reported twice changes the count.
    EXPECT_EQ(builtIn, pgEntries.size() - 3);
}

// Rows matched by an integer key and by a date key, their values compared
// across the engines: MariaDB's tinyint(1) reads as a Boolean like
// PostgreSQL's boolean, dates as dates.
TEST_F(MysqlComparisons, RowsAgainstPostgres)
{
    // Both engines accept these type names, so one column list makes both tables.
    const QString columns = QStringLiteral("id INTEGER, name VARCHAR(20), amount DOUBLE PRECISION, day DATE, flag BOOLEAN");
    auto table = [&](const QStringList& rows) {
        QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(columns)};
        for (const QString& row : rows)
            statements << QStringLiteral("INSERT INTO t VALUES (%1)").arg(row);
        return statements;
    };
    // Against the PostgreSQL rows below, row 1 is equal, row 2 differs in day and flag, and row 3
    // has no partner, just as row 4 has none on the other side.
    AddMysql(FConfig, QStringLiteral("My"), table({"1, 'Ann', 1.5, '2024-01-31', TRUE", "2, 'Bob', 2.5, '2024-02-01', FALSE",
                                                  "3, 'Cy', 3, '2024-03-01', TRUE"}));
    FConfig.AddPostgres(QStringLiteral("Pg"), table({"1, 'Ann', 1.5, '2024-01-31', TRUE", "2, 'Bob', 2.5, '2024-02-02', TRUE",
                                                     "4, 'Dee', 4, '2024-04-01', FALSE"}));
    FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
    CompareRows(QStringLiteral("My"), QStringLiteral("t"), QStringLiteral("Pg"), QStringLiteral("t"), true, true, false);
    // Matched by day, Bob's rows no longer meet, 2024-02-01 against 2024-02-02, so what were two
    // differing fields become a missing row on each side. Only 2024-01-31 finds a partner.
    FHost.KeyPairs = QStringList{QStringLiteral("day<->day")};
    CompareRows(QStringLiteral("My"), QStringLiteral("t"), QStringLiteral("Pg"), QStringLiteral("t"), true, true, false);
    const QLocale locale;
    // The report writes dates in the short format of the locale, so the expected text is built the
    // same way and holds whatever locale the test runs in.
    auto day = [&](int month, int dayOfMonth) {
        return locale.toString(QDate(2024, month, dayOfMonth), locale.dateFormat(QLocale::ShortFormat));
    };
    // One list for each CompareRows call, in their order. The differences of id 2 appear in both
    // directions, while a missing row appears once, in the direction that starts from the table
    // holding it.
    EXPECT_EQ(FHost.Shown, (QList<QStringList>{
        {QStringLiteral("Field : day is different in id = 2 "), QStringLiteral("Field : flag is different in id = 2 "),
         QStringLiteral("Row : id = 3  is not in System 2"),
         QStringLiteral("Field : day is different in id = 2 "), QStringLiteral("Field : flag is different in id = 2 "),
         QStringLiteral("Row : id = 4  is not in System 1")},
        {QStringLiteral("Row : day = %1  is not in System 2").arg(day(2, 1)),
         QStringLiteral("Row : day = %1  is not in System 2").arg(day(3, 1)),
         QStringLiteral("Row : day = %1  is not in System 1").arg(day(2, 2)),
         QStringLiteral("Row : day = %1  is not in System 1").arg(day(4, 1))},
    }));
}

} // namespace
