#include "compare/tables/TableDif.h"
#include "access/Session.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

TEST(TableDif, ReportsTablesOnOneSideInTheEnabledDirections)
{
    const QStringList live{QStringLiteral("Orders"), QStringLiteral("CUSTOMERS"), QStringLiteral("Audit.db"), QStringLiteral("Twice"), QStringLiteral("Twice")};
    const QStringList dev{QStringLiteral("customers"), QStringLiteral("Audit.DBF"), QStringLiteral("orders"), QStringLiteral("Extra")};
    struct Case { bool Check2; bool Check1; QStringList Expected; };
    const Case cases[] = {
        {true, true, {QStringLiteral("System 2 Missing : Audit.db"), QStringLiteral("System 2 Missing : Twice"),
                      QStringLiteral("System 2 Missing : Twice"), QStringLiteral("System 1 Missing : Audit.DBF"),
                      QStringLiteral("System 1 Missing : Extra")}},
        {true, false, {QStringLiteral("System 2 Missing : Audit.db"), QStringLiteral("System 2 Missing : Twice"),
                       QStringLiteral("System 2 Missing : Twice")}},
        {false, true, {QStringLiteral("System 1 Missing : Audit.DBF"), QStringLiteral("System 1 Missing : Extra")}},
        {false, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareTableNames(live, dev, c.Check2, c.Check1), c.Expected);
    EXPECT_EQ(CompareTableNames({}, dev, true, true).size(), dev.size());
}

// A table spelt exactly alike on the other side is its partner; only the
// tables left pair when they differ in letter case, each with one table.
TEST(TableDif, PairsExactNamesBeforeThoseThatDifferInCaseOnly)
{
    struct Case { QStringList Live; QStringList Dev; QStringList Expected; };
    const Case cases[] = {
        {{"a", "A"}, {"a"}, {"System 2 Missing : A"}},
        {{"A", "a"}, {"a"}, {"System 2 Missing : A"}},
        {{"a"}, {"A", "a"}, {"System 1 Missing : A"}},
        {{"x", "X"}, {"X"}, {"System 2 Missing : x"}},
        {{"a", "A"}, {"A", "a"}, {}},
        {{"Customers"}, {"customers"}, {}},
        {{"a", "B"}, {"A", "b"}, {}},
        // Case-blind partners in list order, one each.
        {{"Ab", "AB"}, {"ab"}, {"System 2 Missing : AB"}},
        {{"Ab", "AB", "ab"}, {"aB", "ab"}, {"System 2 Missing : AB"}},
        {{"t", "t"}, {"t"}, {"System 2 Missing : t"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareTableNames(c.Live, c.Dev, true, true), c.Expected) << c.Live.join(' ').toStdString()
                                                                           << " / " << c.Dev.join(' ').toStdString();
}

// Engines whose table names keep their letter case: System 1 holds "a" and
// "A", System 2 "a" only, and the table missing is reported as the list
// shows it. SQLite's names ignore case; ODBC reaches the same PostgreSQL.
class TableNamesOfServers : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override { REQUIRE_DRIVER(GetParam()); }
    TTempConfig FConfig;
};

TEST_P(TableNamesOfServers, TableThatDiffersInCaseOnlyIsReportedMissing)
{
    const bool postgres = GetParam() == TDriver::Postgres;
    const QString quote = postgres ? QStringLiteral("\"") : QStringLiteral("`");
    const auto create = [&](const QString& name) {
        return QStringLiteral("CREATE TABLE %1%2%1 (x INT)").arg(quote, name);
    };
    QStringList live{create(QStringLiteral("a")), create(QStringLiteral("A")), create(QStringLiteral("b"))};
    // PostgreSQL's list quotes a name holding a dot, so it does not read as
    // schema.table.
    if (postgres)
        live << create(QStringLiteral("dot.t"));
    AddDatabase(FConfig, GetParam(), QStringLiteral("Live"), live);
    AddDatabase(FConfig, GetParam(), QStringLiteral("Dev"), {create(QStringLiteral("a")), create(QStringLiteral("B"))});
    QStringList liveTables, devTables;
    Session.GetTableNames(QStringLiteral("Live"), QString(), liveTables);
    Session.GetTableNames(QStringLiteral("Dev"), QString(), devTables);
    QStringList expected{QStringLiteral("System 2 Missing : A")};
    if (postgres)
        expected << QStringLiteral("System 2 Missing : \"dot.t\"");
    QStringList results = CompareTableNames(liveTables, devTables, true, true);
    results.sort();
    expected.sort();
    EXPECT_EQ(results, expected);
}

INSTANTIATE_TEST_SUITE_P(Drivers, TableNamesOfServers,
                         testing::ValuesIn(DriversExcept({TDriver::Sqlite, TDriver::Odbc})), DriverName);
