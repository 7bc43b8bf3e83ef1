// The row comparison run headless on real tables, once on SQLite files and
// once on the PostgreSQL test cluster, plus the read transactions and the
// cursor reading it relies on.
#include "tests/HeadlessHost.h"
#include "compare/rows/RowDif.h"
#include "access/DataAccess.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

namespace {

const QString NoDifferences = QStringLiteral("No Differences Found");

// Two databases "One" (System 1) and "Two" (System 2) on the driver under
// test, and a headless host that answers the key pairing and keeps what the
// run shows and every progress call.
class Rows : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        FHost.ProgressLog = [this](const QString& line) {
            FProgress << line;
            if (FOnProgress)
                FOnProgress(line);
        };
        SetComparisonHost(&FHost);
    }
    void TearDown() override { SetComparisonHost(nullptr); }

    bool Postgres() const { return GetParam() == TDriver::Postgres; }

    // The database name on the server, the data source (ODBC) or the file
    // (SQLite).
    QString Add(const QString& alias, const QStringList& statements)
    {
        return AddDatabase(FConfig, GetParam(), alias, statements);
    }
    void Databases(const QStringList& one, const QStringList& two)
    {
        Add(QStringLiteral("One"), one);
        Add(QStringLiteral("Two"), two);
    }

    struct TRun
    {
        QStringList Pairs = {QStringLiteral("id<->id")};
        bool CheckInSystem2 = true;
        bool CheckInSystem1 = true;
        bool GenerateSQL = false;
        QString Table1 = QStringLiteral("t");
        QString Table2 = QStringLiteral("t");
        QString Database1 = QStringLiteral("One");
        QString Database2 = QStringLiteral("Two");
    };

    // The lines of the one results window the run showed.
    QStringList Run(const TRun& run)
    {
        FHost.Shown.clear();
        FProgress.clear();
        FHost.KeyPairs = run.Pairs;
        CompareRows(run.Database1, run.Table1, run.Database2, run.Table2, run.CheckInSystem2,
                    run.CheckInSystem1, run.GenerateSQL);
        EXPECT_EQ(FHost.Shown.size(), 1);
        EXPECT_EQ(FHost.OpenProgressWindows, 0);
        return FHost.Shown.value(0);
    }
    QStringList Run() { return Run(TRun()); }

    // Runs a statement through the layer, as the program would.
    void Write(const QString& database, const QString& statement)
    {
        TQuery query;
        query.SetDatabaseName(database);
        query.SetSQLText(statement);
        query.Open();
        query.Close();
    }

    THeadlessHost FHost;
    QStringList FProgress;
    std::function<void(const QString&)> FOnProgress;
    TTempConfig FConfig;
};

// Statement lists: a CREATE, then each row inserted on its own, so both
// drivers keep the rows in insertion order.
QStringList TableRows(const QString& columns, const QStringList& rows, const QString& name = QStringLiteral("t"))
{
    QStringList statements{QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns)};
    for (const QString& row : rows)
        statements << QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, row);
    return statements;
}

const QString Plain = QStringLiteral("id INTEGER, name VARCHAR(20), amount DOUBLE PRECISION");

TEST_P(Rows, EmptyAndIdenticalTablesGiveNoDifferences)
{
    struct Case { const char* Name; QStringList Rows1, Rows2; };
    const Case cases[] = {
        {"both empty", {}, {}},
        {"identical", {"1, 'Ann', 1.5", "2, 'Bob', NULL", "3, NULL, 0.1"}, {"1, 'Ann', 1.5", "2, 'Bob', NULL", "3, NULL, 0.1"}},
        {"same rows in another order", {"1, 'Ann', 1.5", "2, 'Bob', 2"}, {"2, 'Bob', 2", "1, 'Ann', 1.5"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run;
        run.Database1 = QStringLiteral("One%1").arg(++number);
        run.Database2 = QStringLiteral("Two%1").arg(number);
        Add(run.Database1, TableRows(Plain, c.Rows1));
        Add(run.Database2, TableRows(Plain, c.Rows2));
        EXPECT_EQ(Run(run), QStringList{NoDifferences});
    }
}

// Pass 1's lines come first, each pass in key order whatever the order of
// the rows in the table; the key text's closing blank makes two blanks
// before "is".
TEST_P(Rows, MissingRowsOnEachSideInKeyOrder)
{
    Databases(TableRows(Plain, {"3, 'c', 0", "1, 'a', 0", "2, 'b', 0", "-7, 'neg', 0"}),
              TableRows(Plain, {"2, 'b', 0", "5, 'e', 0", "4, 'd', 0"}));
    EXPECT_EQ(Run(), (QStringList{
        QStringLiteral("Row : id = -7  is not in System 2"),
        QStringLiteral("Row : id = 1  is not in System 2"),
        QStringLiteral("Row : id = 3  is not in System 2"),
        QStringLiteral("Row : id = 4  is not in System 1"),
        QStringLiteral("Row : id = 5  is not in System 1"),
    }));
}

// A row on both sides that differs in one field gives a line from each pass,
// each under its own side's key name; each box switches its pass's lines,
// and with both cleared every row is still looked up.
TEST_P(Rows, EachPassReportsUnderItsOwnKeyNamesAsItsBoxSays)
{
    Databases(TableRows(QStringLiteral("id INTEGER, name VARCHAR(20)"), {"1, 'same'", "2, 'live'", "3, 'only one'"}),
              TableRows(QStringLiteral("code INTEGER, name VARCHAR(20)"), {"1, 'same'", "2, 'dev'", "4, 'only two'"}));
    const QString field1 = QStringLiteral("Field : name is different in id = 2 ");
    const QString missing2 = QStringLiteral("Row : id = 3  is not in System 2");
    const QString field2 = QStringLiteral("Field : name is different in code = 2 ");
    const QString missing1 = QStringLiteral("Row : code = 4  is not in System 1");
    struct Case { bool CheckInSystem2, CheckInSystem1; QStringList Expected; };
    const Case cases[] = {
        {true, true, {field1, missing2, field2, missing1}},
        {true, false, {field1, missing2}},
        {false, true, {field2, missing1}},
        {false, false, {NoDifferences}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Check 2 " << c.CheckInSystem2 << ", Check 1 " << c.CheckInSystem1);
        TRun run;
        run.Pairs = {QStringLiteral("id<->code")};
        run.CheckInSystem2 = c.CheckInSystem2;
        run.CheckInSystem1 = c.CheckInSystem1;
        EXPECT_EQ(Run(run), c.Expected);
        // Every row of both passes is walked whatever the boxes say.
        EXPECT_TRUE(FProgress.contains(QStringLiteral("position 1 2")));
        EXPECT_TRUE(FProgress.contains(QStringLiteral("position 2 2")));
    }
}

// Each lookup runs on the searched side's own table: a table of System 2's
// name that System 1 also holds is never read in its place.
TEST_P(Rows, TablesOfDifferentNamesAreEachReadOnTheirOwnSide)
{
    Databases(TableRows(Plain, {"1, 'a', 1", "2, 'b', 2"}, QStringLiteral("alpha"))
                  + TableRows(Plain, {"1, 'decoy', 9"}, QStringLiteral("beta")),
              TableRows(Plain, {"1, 'a', 1", "2, 'B', 2", "3, 'c', 3"}, QStringLiteral("beta"))
                  + TableRows(Plain, {"7, 'decoy', 9"}, QStringLiteral("alpha")));
    TRun run;
    run.Table1 = QStringLiteral("alpha");
    run.Table2 = QStringLiteral("beta");
    EXPECT_EQ(Run(run), (QStringList{
        QStringLiteral("Field : name is different in id = 2 "),
        QStringLiteral("Field : name is different in id = 2 "),
        QStringLiteral("Row : id = 3  is not in System 1"),
    }));
    EXPECT_TRUE(FProgress.contains(QStringLiteral("caption 1 One.One.alpha")));
    EXPECT_TRUE(FProgress.contains(QStringLiteral("caption 2 Two.Two.beta")));
}

// A composite key prints each name and value in pair order; a row found is
// compared field by field in the found table's order, and a field the
// walked table lacks is passed over.
TEST_P(Rows, CompositeKeyAndFieldsOfOneSideOnly)
{
    Databases(TableRows(QStringLiteral("a INTEGER, b VARCHAR(10), x INTEGER, y VARCHAR(10), extra1 INTEGER"),
                    {"1, 'p', 10, 'same', 0", "1, 'q', 11, 'live', 0", "2, 'p', 12, 'same', 0"}),
              TableRows(QStringLiteral("y VARCHAR(10), b VARCHAR(10), a INTEGER, extra2 INTEGER, x INTEGER"),
                    {"'same', 'p', 1, 5, 10", "'dev', 'q', 1, 5, 99", "'same', 'p', 3, 5, 12"}));
    TRun run;
    run.Pairs = {QStringLiteral("a<->a"), QStringLiteral("b<->b")};
    EXPECT_EQ(Run(run), (QStringList{
        QStringLiteral("Field : y is different in a = 1 b = q "),
        QStringLiteral("Field : x is different in a = 1 b = q "),
        QStringLiteral("Row : a = 2 b = p  is not in System 2"),
        QStringLiteral("Field : x is different in a = 1 b = q "),
        QStringLiteral("Field : y is different in a = 1 b = q "),
        QStringLiteral("Row : a = 3 b = p  is not in System 1"),
    }));
}

// Only the first row a key finds is compared with the first row the walked
// side's key finds: the walked row itself may never be looked at.
TEST_P(Rows, NonUniqueKeyComparesTheFirstRowsFound)
{
    Databases(TableRows(Plain, {"1, 'a', 0", "1, 'b', 0"}), TableRows(Plain, {"1, 'b', 0"}));
    const QString line = QStringLiteral("Field : name is different in id = 1 ");
    EXPECT_EQ(Run(), (QStringList{line, line, line}));
}

// A null key binds null: "=" finds no row, so the walked row is reported
// missing with an empty value, never compared with the row of key 0.
TEST_P(Rows, NullKeyIsReportedMissing)
{
    Databases(TableRows(Plain, {"NULL, 'x', 1"}), TableRows(Plain, {"0, 'x', 1"}));
    EXPECT_EQ(Run(), (QStringList{
        QStringLiteral("Row : id =   is not in System 2"),
        QStringLiteral("Row : id = 0  is not in System 1"),
    }));
}

// Keys of the kinds that once bound nothing find their rows: fixed
// characters, exact decimals, and a type the layer does not know, sent as
// its text for the server to read.
TEST_P(Rows, KeyOfEveryTypeFindsItsRow)
{
    const char* const types[] = {"CHAR(4)", "NUMERIC(9,2)", "UUID"};
    const char* const values[] = {"'ab'", "12.5", "'8e2d3c1a-0000-4000-8000-000000000001'"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(types[i]);
        const QString columns = QStringLiteral("code %1, name VARCHAR(10)").arg(QLatin1String(types[i]));
        TRun run;
        run.Database1 = QStringLiteral("One%1").arg(i);
        run.Database2 = QStringLiteral("Two%1").arg(i);
        Add(run.Database1, TableRows(columns, {QStringLiteral("%1, 'same'").arg(QLatin1String(values[i]))}));
        Add(run.Database2, TableRows(columns, {QStringLiteral("%1, 'other'").arg(QLatin1String(values[i]))}));
        run.Pairs = {QStringLiteral("code<->code")};
        const QStringList lines = Run(run);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Field : name is different in code = "))) << lines[0];
        EXPECT_NE(lines[0], QStringLiteral("Field : name is different in code =  "));
    }
}

// Names with blanks, quotes, dots, colons, keywords and mixed case reach the
// server as they are; the lines print them as the tables spell them.
TEST_P(Rows, NamesThatNeedQuoting)
{
    const QString table = QStringLiteral("\"Order \"\"Lines\"\" 2.0\"");
    const QString columns = QStringLiteral(
        "\"Line No\" INTEGER, \"select\" VARCHAR(10), \"Say \"\"hi\"\"\" VARCHAR(10), \"MixedCase\" INTEGER,"
        " \"a.b\" INTEGER, \"x:y\" VARCHAR(10)");
    Databases(TableRows(columns, {"1, 's', 'h', 7, 1, 'c'", "2, 's', 'h', 8, 1, 'c'"}, table),
              TableRows(columns, {"1, 'S', 'h', 7, 1, 'c'", "2, 's', 'H', 8, 2, 'c'"}, table));
    TRun run;
    run.Table1 = run.Table2 = QStringLiteral("Order \"Lines\" 2.0");
    run.Pairs = {QStringLiteral("Line No<->Line No"), QStringLiteral("MixedCase<->MixedCase"), QStringLiteral("x:y<->x:y")};
    EXPECT_EQ(Run(run), (QStringList{
        QStringLiteral("Field : select is different in Line No = 1 MixedCase = 7 x:y = c "),
        QStringLiteral("Field : Say \"hi\" is different in Line No = 2 MixedCase = 8 x:y = c "),
        QStringLiteral("Field : a.b is different in Line No = 2 MixedCase = 8 x:y = c "),
        QStringLiteral("Field : select is different in Line No = 1 MixedCase = 7 x:y = c "),
        QStringLiteral("Field : Say \"hi\" is different in Line No = 2 MixedCase = 8 x:y = c "),
        QStringLiteral("Field : a.b is different in Line No = 2 MixedCase = 8 x:y = c "),
    }));
}

// Names and values that look like place markers ("%1") print as they
// stand, in both kinds of line.
TEST_P(Rows, PlaceMarkersInNamesAndValuesPrintAsTheyStand)
{
    const QString columns = QStringLiteral("k VARCHAR(10), \"v%1\" VARCHAR(10)");
    Databases(TableRows(columns, {"'%1', 'a'", "'%2 %1', 'b'"}), TableRows(columns, {"'%1', 'A'"}));
    TRun run;
    run.Pairs = {QStringLiteral("k<->k")};
    EXPECT_EQ(Run(run), (QStringList{
        QStringLiteral("Field : v%1 is different in k = %1 "),
        QStringLiteral("Row : k = %2 %1  is not in System 2"),
        QStringLiteral("Field : v%1 is different in k = %1 "),
    }));
}

// A pair listed twice gets two parameters of its own and works like one
// pair, its name and value printed twice.
TEST_P(Rows, PairListedTwiceWorksAsOne)
{
    Databases(TableRows(Plain, {"1, 'a', 0", "2, 'b', 0"}), TableRows(Plain, {"1, 'A', 0"}));
    TRun run;
    run.Pairs = {QStringLiteral("id<->id"), QStringLiteral("id<->id")};
    EXPECT_EQ(Run(run), (QStringList{
        QStringLiteral("Field : name is different in id = 1 id = 1 "),
        QStringLiteral("Row : id = 2 id = 2  is not in System 2"),
        QStringLiteral("Field : name is different in id = 1 id = 1 "),
    }));
}

// "Generate SQL" leaves the lines as they are and adds the scripts after
// them, System 2's first.
TEST_P(Rows, GenerateSqlKeepsTheLinesAndAddsTheScripts)
{
    Databases(TableRows(Plain, {"1, 'a', 0", "2, 'b', 0"}), TableRows(Plain, {"2, 'c', 0", "3, 'c', 0"}));
    TRun run;
    const QStringList without = Run(run);
    run.GenerateSQL = true;
    const QStringList with = Run(run);
    EXPECT_EQ(without.size(), 4);
    ASSERT_EQ(with.size(), 4 + 2 * 6);
    EXPECT_EQ(with.mid(0, 4), without);
    EXPECT_EQ(with[4], QStringLiteral("-- Makes table t of database Two (System 2) match System 1"));
    EXPECT_EQ(with[10], QStringLiteral("-- Makes table t of database One (System 1) match System 2"));
}

// Captions name database, database and table; each bar runs from 0 to its
// row count less one (an empty table's 0 to -1 shows as 0 to 0) and moves
// once per walked row; the window goes before the results show.
TEST_P(Rows, ProgressCalls)
{
    Databases(TableRows(Plain, {"1, 'a', 0", "2, 'b', 0", "3, 'c', 0"}), TableRows(Plain, {}));
    FHost.Shown.clear();
    FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
    FOnProgress = [this](const QString& line) {
        if (line == QStringLiteral("free")) {
            EXPECT_TRUE(FHost.Shown.isEmpty()) << "results shown before the progress window went";
        }
    };
    CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"), QStringLiteral("t"), true, true, false);
    EXPECT_EQ(FProgress, (QStringList{
        QStringLiteral("caption 1 One.One.t"), QStringLiteral("caption 2 Two.Two.t"),
        QStringLiteral("range 1 0 2 0"), QStringLiteral("range 2 0 0 0"), QStringLiteral("show"),
        QStringLiteral("position 1 0"), QStringLiteral("position 1 1"), QStringLiteral("position 1 2"),
        QStringLiteral("free"),
    }));
    EXPECT_EQ(FHost.Shown.value(0).size(), 3);
}

// A SQLite merge starts each bar from the span of the table's rowids, which
// a row deleted from the middle leaves above the rows, and ends the bar at
// the rows it read; a table with a field of a rowid's name, or without
// rowids, is counted.
TEST_P(Rows, ProgressBarsOfTablesWithGapsInTheirRowids)
{
    if (Postgres())
        GTEST_SKIP() << "PostgreSQL counts its rows";
    struct Case { const char* Create; const char* Start; const char* End; };
    const Case cases[] = {
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER)", "range 1 0 3 0", "range 1 0 2 2"},
        {"CREATE TABLE t (id INTEGER, rowid INTEGER)", "range 1 0 2 0", nullptr},
        {"CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER) WITHOUT ROWID", "range 1 0 2 0", nullptr},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Create);
        TRun run;
        run.Database1 = QStringLiteral("Gaps%1").arg(++number);
        run.Database2 = QStringLiteral("Empty%1").arg(number);
        Add(run.Database1, {QString::fromLatin1(c.Create), QStringLiteral("INSERT INTO t VALUES (1, 5), (2, 5), (3, 5), (4, 5)"),
                            QStringLiteral("DELETE FROM t WHERE id = 2")});
        Add(run.Database2, {QString::fromLatin1(c.Create)});
        Run(run);
        QStringList expected{QStringLiteral("caption 1 %1.%1.t").arg(run.Database1),
                             QStringLiteral("caption 2 %1.%1.t").arg(run.Database2),
                             QString::fromLatin1(c.Start), QStringLiteral("range 2 0 0 0"), QStringLiteral("show"),
                             QStringLiteral("position 1 0"), QStringLiteral("position 1 1"), QStringLiteral("position 1 2")};
        if (c.End)
            expected << QString::fromLatin1(c.End);
        expected << QStringLiteral("free");
        EXPECT_EQ(FProgress, expected);
    }
}

// The key pairing offers both tables' fields in table order; any answer but
// OK ends the run without a window or a line.
TEST_P(Rows, KeyPairingWithoutOkEndsSilently)
{
    Databases(TableRows(QStringLiteral("id INTEGER, \"Name\" VARCHAR(5), z INTEGER"), {"1, 'a', 0"}),
              TableRows(QStringLiteral("code INTEGER, id INTEGER"), {}));
    FHost.KeyPairs.reset();
    CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"), QStringLiteral("t"), true, true, false);
    EXPECT_EQ(FHost.OfferedFields1, (QStringList{QStringLiteral("id"), QStringLiteral("Name"), QStringLiteral("z")}));
    EXPECT_EQ(FHost.OfferedFields2, (QStringList{QStringLiteral("code"), QStringLiteral("id")}));
    EXPECT_TRUE(FHost.Shown.isEmpty());
    EXPECT_TRUE(FProgress.isEmpty());
}

// A failure in the middle of a pass discards the lines found so far, leaves
// no progress window and ends both read transactions: each database takes
// writes again.
TEST_P(Rows, FailureMidRunShowsNothingAndEndsTheTransactions)
{
    Databases(TableRows(QStringLiteral("id INTEGER, v INTEGER"), {"1, 1", "2, 2", "3, 3", "4, 4"}),
              TableRows(QStringLiteral("id INTEGER, v VARCHAR(10)"), {"2, '2'", "3, 'x'", "4, '4'"}));
    FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
    // The row's failure names its database (and file), table, key and field.
    const QString error = ErrorOf([] {
        CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"), QStringLiteral("t"), true, true,
                    false);
    });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Database 'Two'"))
                && error.endsWith(QStringLiteral(", table 't', row id = 3, field 'v': Invalid variant type conversion")))
        << error.toStdString();
    EXPECT_TRUE(FHost.Shown.isEmpty());
    EXPECT_EQ(FHost.OpenProgressWindows, 0);
    EXPECT_EQ(FProgress.last(), QStringLiteral("free"));
    EXPECT_TRUE(FProgress.contains(QStringLiteral("position 1 2")));
    EXPECT_FALSE(FProgress.contains(QStringLiteral("position 1 3")));
    for (const QString& database : {QStringLiteral("One"), QStringLiteral("Two")}) {
        EXPECT_EQ(ErrorOf([&] { Write(database, QStringLiteral("INSERT INTO t (id) VALUES (9)")); }), QString()) << database;
    }
}

// A key query that the database rejects ends the run before any window.
TEST_P(Rows, KeyNamedWrongEndsWithTheDatabasesError)
{
    Databases(TableRows(Plain, {"1, 'a', 0"}), TableRows(Plain, {"1, 'a', 0"}));
    FHost.KeyPairs = QStringList{QStringLiteral("nothing<->id")};
    EXPECT_FALSE(ErrorOf([] {
                     CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"), QStringLiteral("t"),
                                 true, true, false);
                 }).isEmpty());
    EXPECT_TRUE(FHost.Shown.isEmpty());
    EXPECT_EQ(FHost.OpenProgressWindows, 0);
    EXPECT_EQ(ErrorOf([&] { Write(QStringLiteral("One"), QStringLiteral("INSERT INTO t (id) VALUES (9)")); }), QString());
}

// One table compared with itself through one connection: the two read
// transactions are one.
TEST_P(Rows, TableComparedWithItself)
{
    Add(QStringLiteral("One"), TableRows(Plain, {"1, 'a', 0.1", "2, NULL, NULL"}));
    FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
    CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("One"), QStringLiteral("t"), true, true, false);
    EXPECT_EQ(FHost.Shown, QList<QStringList>{QStringList{NoDifferences}});
    EXPECT_EQ(ErrorOf([&] { Write(QStringLiteral("One"), QStringLiteral("INSERT INTO t (id) VALUES (9)")); }), QString());
}

// Inside a read transaction nothing can be written; nested transactions on
// one connection end with the outermost.
TEST_P(Rows, ReadTransactionsRefuseWritesUntilTheOutermostEnds)
{
    Add(QStringLiteral("One"), TableRows(QStringLiteral("id INTEGER"), {"1"}));
    const QString insert = QStringLiteral("INSERT INTO t VALUES (2)");
    {
        TReadTransaction outer(QStringLiteral("One"));
        {
            TReadTransaction inner(QStringLiteral("One"));
            EXPECT_FALSE(ErrorOf([&] { Write(QStringLiteral("One"), insert); }).isEmpty());
        }
        EXPECT_FALSE(ErrorOf([&] { Write(QStringLiteral("One"), insert); }).isEmpty());
    }
    EXPECT_EQ(ErrorOf([&] { Write(QStringLiteral("One"), insert); }), QString());
}

// A key query of more rows than one batch is walked to its end, with other
// statements run on its connection between its rows; it counts its rows and
// reads them again from the first.
TEST_P(Rows, UniDirectionalQueryWalksLongResultsBetweenOtherStatements)
{
    const int count = 4500;
    Add(QStringLiteral("One"),
        {QStringLiteral("CREATE TABLE t (id INTEGER)"),
         Postgres() ? QStringLiteral("INSERT INTO t SELECT generate_series(1, %1)").arg(count)
                    : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                     " INSERT INTO t SELECT i FROM n").arg(count)});
    TReadTransaction reading(QStringLiteral("One"));
    TQuery keys;
    keys.SetDatabaseName(QStringLiteral("One"));
    keys.SetUniDirectional(true);
    keys.SetSQLText(QStringLiteral("Select id from t order by id"));
    keys.Open();
    TQuery lookup;
    lookup.SetDatabaseName(QStringLiteral("One"));
    lookup.SetSQLText(QStringLiteral("Select id from t where id = :k1"));
    EXPECT_EQ(keys.RecordCount(), count);
    int walked = 0;
    for (; !keys.Eof(); keys.Next()) {
        ++walked;
        ASSERT_EQ(keys.Fields(0)->AsInteger(), walked);
        if (walked % 97 == 0) {
            lookup.Close();
            lookup.Params()[0].SetAsInteger(walked);
            lookup.Open();
            ASSERT_FALSE(lookup.Eof());
        }
    }
    EXPECT_EQ(walked, count);
    keys.Next();
    EXPECT_TRUE(keys.Eof());
    EXPECT_TRUE(keys.Fields(0)->IsNull());
    keys.First();
    EXPECT_EQ(keys.Fields(0)->AsInteger(), 1);
    keys.Close();
    EXPECT_EQ(keys.FieldCount(), 0);
}

// The tables of these cases are written in SQLite's and PostgreSQL's SQL
// (names in double quotes, rows made by generate_series or by a recursive
// WITH ahead of the INSERT); the row comparison on MariaDB and through ODBC
// is tried in their own files, against another engine.
INSTANTIATE_TEST_SUITE_P(Drivers, Rows, testing::ValuesIn(DriversExcept({TDriver::MariaDb, TDriver::Odbc})), DriverName);

class RowsOnPostgres : public Rows
{
};

// The run reads one snapshot: a row committed on System 2 while pass 1 runs
// is not seen by pass 1's lookups nor walked by pass 2.
TEST_P(RowsOnPostgres, RunReadsOneSnapshot)
{
    Add(QStringLiteral("One"), TableRows(Plain, {"1, 'a', 0", "99, 'b', 0"}));
    const QString two = Add(QStringLiteral("Two"), TableRows(Plain, {"1, 'a', 0"}));
    FOnProgress = [&](const QString& line) {
        if (line == QStringLiteral("position 1 0"))
            TPgServer::Instance().Exec(two, {QStringLiteral("INSERT INTO t VALUES (99, 'b', 0), (100, 'c', 0)")});
    };
    EXPECT_EQ(Run(), QStringList{QStringLiteral("Row : id = 99  is not in System 2")});
}

// A lookup the server rejects (a text key looked up in an integer field)
// ends the run with the server's message and nothing shown.
TEST_P(RowsOnPostgres, LookupRejectedByTheServer)
{
    Databases(TableRows(Plain, {"1, '7', 0", "2, 'abc', 0"}), TableRows(Plain, {"1, 'a', 0"}));
    FHost.KeyPairs = QStringList{QStringLiteral("name<->id")};
    const QString error = ErrorOf([] {
        CompareRows(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"), QStringLiteral("t"), true, true, false);
    });
    EXPECT_TRUE(error.contains(QStringLiteral("abc"))) << error;
    EXPECT_TRUE(FProgress.contains(QStringLiteral("position 1 1")));
    EXPECT_TRUE(FHost.Shown.isEmpty());
    EXPECT_EQ(FHost.OpenProgressWindows, 0);
    EXPECT_EQ(ErrorOf([&] { Write(QStringLiteral("Two"), QStringLiteral("INSERT INTO t (id) VALUES (9)")); }), QString());
}

// A lookup set again for every row, as the comparison sets it, is prepared
// once and run with new values: the server holds one statement of its text.
TEST_P(RowsOnPostgres, LookupIsPreparedOnceForAllRows)
{
    Add(QStringLiteral("One"), TableRows(QStringLiteral("id INTEGER"), {"1", "2", "3"}));
    TQuery lookup;
    lookup.SetDatabaseName(QStringLiteral("One"));
    int found = 0;
    for (int id = 1; id <= 20; ++id) {
        lookup.ClearSQL();
        lookup.Params().Clear();
        lookup.Params().CreateParam(ftInteger, QStringLiteral("k1"), ptInput).SetAsInteger(id);
        lookup.SetSQLText(QStringLiteral("Select id from t where id = :k1"));
        lookup.Open();
        found += lookup.Eof() ? 0 : 1;
    }
    EXPECT_EQ(found, 3);
    TQuery prepared;
    prepared.SetDatabaseName(QStringLiteral("One"));
    prepared.SetSQLText(QStringLiteral("Select count(*) from pg_prepared_statements where statement = :text"));
    prepared.Params()[0].SetAsString(QStringLiteral("Select id from t where id = $1"));
    prepared.Open();
    EXPECT_EQ(prepared.FieldByNumber(1)->AsInteger(), 1);
}

INSTANTIATE_TEST_SUITE_P(Server, RowsOnPostgres, testing::Values(TDriver::Postgres), DriverName);

// The pairs as the key pairing writes them, and the odd line it never does.
TEST(KeyPairs, SplitAtTheFirstSeparatorAndJoinWithCommas)
{
    QStringList names1, names2;
    SplitKeyPairs({QStringLiteral("id<->code"), QStringLiteral("a<->b<->c"), QStringLiteral("<->x"),
                   QStringLiteral("no separator")},
                  names1, names2);
    EXPECT_EQ(names1, (QStringList{QStringLiteral("id"), QStringLiteral("a"), QString(), QString()}));
    EXPECT_EQ(names2, (QStringList{QStringLiteral("code"), QStringLiteral("b<->c"), QStringLiteral("x"),
                                   QStringLiteral(" separator")}));
    EXPECT_EQ(JoinKeyNames({QStringLiteral("a"), QStringLiteral("b c")}), QStringLiteral("a, b c"));
    EXPECT_EQ(JoinKeyNames({}), QString());
}

} // namespace
