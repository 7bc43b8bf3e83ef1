// "Generate SQL": a literal SQLite runs, and the scripts of a row
// comparison applied by each engine's own client (sqlite3, psql, mariadb),
// after which the same comparison finds no difference.
#include "compare/rows/RowDif.h"
#include "access/DataAccess.h"
#include "engines/sqlite/SqliteDialect.h"
#include "tests/CliRun.h"
#include "tests/DriverTestSupport.h"
#include "tests/HeadlessHost.h"
#include "tests/TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <limits>

namespace {

const QString NoDifferences = QStringLiteral("No Differences Found");

// ------------------------------------------------------------- literals

// A text of thousands of lines is one literal SQLite still runs: its parts
// are grouped, since SQLite refuses an expression nested 1000 deep.
TEST(SqlLiteral, SqliteRunsTheLiteralOfATextOfManyLines)
{
    QString text;
    for (int line = 0; line < 3000; ++line)
        text += QStringLiteral("line %1\r\n").arg(line);
    const QString literal = TSqliteDialect().Literal(TVariant::Text(text.toUtf8()), ftMemo);
    EXPECT_FALSE(literal.contains(QLatin1Char('\n')));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("many-lines"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT ") + literal)) << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), text);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("many-lines"));
}

// --------------------------------------------------------------- engines

QString Quote(TDriver engine, const QString& name)
{
    return engine == TDriver::MariaDb ? QLatin1Char('`') + name + QLatin1Char('`') : QLatin1Char('"') + name + QLatin1Char('"');
}

// Every common kind of value, and a composite key whose names need quoting.
QString CreateTable(TDriver engine)
{
    const auto q = [engine](const char* name) { return Quote(engine, QString::fromUtf8(name)); };
    QString bytes = QStringLiteral("blob"), stamp = QStringLiteral("timestamp"), real = QStringLiteral("double precision");
    if (engine == TDriver::Postgres) {
        bytes = QStringLiteral("bytea");
        stamp = QStringLiteral("timestamp(3)");
    } else if (engine == TDriver::MariaDb) {
        stamp = QStringLiteral("datetime(3)");
        real = QStringLiteral("double");
    }
    return QStringLiteral("CREATE TABLE %1 (%2 integer NOT NULL, %3 varchar(10) NOT NULL, %4 text, note varchar(40), "
                          "data %5, amount numeric(10,2), ratio %6, qty integer, day date, stamp %7, flag boolean, "
                          "PRIMARY KEY (%2, %3))")
        .arg(q("Sync Table"), q("Order No"), q("Line-Item"), q("It's"), bytes, real, stamp);
}

// One row: its key, then the other fields as SQL the three engines read
// alike, nullptr for NULL; data is hex.
struct TRowSpec
{
    int Order;
    const char* Line;
    const char* Text;
    const char* Note;
    const char* Data;
    const char* Amount;
    const char* Ratio;
    const char* Qty;
    const char* Day;
    const char* Stamp;
    const char* Flag;
};

QString Insert(TDriver engine, const TRowSpec& row)
{
    const auto text = [engine](const char* value) {
        if (!value)
            return QStringLiteral("NULL");
        QString t = QString::fromUtf8(value).replace(QLatin1Char('\''), QStringLiteral("''"));
        if (engine == TDriver::MariaDb)
            t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    };
    const auto bare = [](const char* value) { return value ? QString::fromUtf8(value) : QStringLiteral("NULL"); };
    QString data = QStringLiteral("NULL");
    if (row.Data)
        data = engine == TDriver::Postgres ? QStringLiteral("decode('%1', 'hex')").arg(QString::fromLatin1(row.Data))
                                           : QStringLiteral("X'%1'").arg(QString::fromLatin1(row.Data));
    return QStringLiteral("INSERT INTO %1 VALUES (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12)")
        .arg(Quote(engine, QStringLiteral("Sync Table")))
        .arg(row.Order)
        .arg(text(row.Line), text(row.Text), text(row.Note), data, bare(row.Amount), bare(row.Ratio), bare(row.Qty),
             text(row.Day))
        .arg(text(row.Stamp), bare(row.Flag));
}

const TRowSpec Same = {1, "a", "plain", "n1", "00ff10", "12.50", "0.1", "7", "2024-02-29", "2024-01-31 10:00:00.250", "TRUE"};
// System 1: a row alike on both sides, two that differ in every field (one
// against NULLs), one that only System 1 holds.
const TRowSpec Rows1[] = {
    Same,
    {1, "b", "It's \"quoted\"\nover lines\r\n\tand a \\ backslash", nullptr, "", "-3.75", "1e-7", "-2147483648",
     "1999-12-31", "2000-01-01 00:00:00", "FALSE"},
    {2, "a", "gr\xc3\xb6\xc3\x9f" "e", "x", "deadbeef", "0", "-2.5", "0", "1970-01-01", "2023-06-01 23:59:59.999", nullptr},
    {3, "x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// System 2: the same keys but for 3, plus one that only System 2 holds.
const TRowSpec Rows2[] = {
    Same,
    {1, "b", "other", "not null", "01", "3.75", "0.2", "5", "2000-01-01", "2000-01-01 00:00:00.001", "TRUE"},
    {2, "a", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "TRUE"},
    {4, "y", "only in two\n", "z", "", "1", "1", "1", "2001-01-01", "2001-01-01 01:01:01.500", "FALSE"},
};

template <size_t N>
QStringList Statements(TDriver engine, const TRowSpec (&rows)[N])
{
    QStringList statements{CreateTable(engine)};
    for (const TRowSpec& row : rows)
        statements << Insert(engine, row);
    return statements;
}

// The headless host, keeping the scripts apart as well.
class TScriptHost : public THeadlessHost
{
public:
    void KeepSyncScript(const QStringList& script) override { Script = script; }
    QStringList Script;
};

const QStringList KeyPairs = {QStringLiteral("Order No<->Order No"), QStringLiteral("Line-Item<->Line-Item")};

// Where a script goes: the database on its engine.
struct TTarget
{
    TDriver Engine;
    QString Database;  // the file for SQLite
};

// Runs the engine's own client on the script; fails the test with the
// client's output when it does not succeed.
void ApplyWithClient(const TTarget& target, const QStringList& script, const QString& folder)
{
    const QString file = folder + QStringLiteral("/script.sql");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((script.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    const TCliRun client = RunClient(target.Engine, target.Database, file);
    EXPECT_EQ(client.Status, 0) << client.Err << "\nscript:\n" << script.join(QLatin1Char('\n'));
}

class SyncScript : public testing::TestWithParam<TDriverPair>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam().One);
        REQUIRE_DRIVER(GetParam().Two);
        SetComparisonHost(&FHost);
    }
    void TearDown() override { SetComparisonHost(nullptr); }

    template <size_t N>
    TTarget Add(TDriver engine, const QString& alias, const TRowSpec (&rows)[N])
    {
        return AddDatabase(engine, alias, Statements(engine, rows));
    }

    TTarget AddDatabase(TDriver engine, const QString& alias, const QStringList& statements)
    {
        return {engine, ::AddDatabase(FConfig, engine, alias, statements)};
    }

    // A table t of these columns and rows.
    TTarget AddTable(TDriver engine, const QString& alias, const QString& columns, const QStringList& rows)
    {
        QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(columns)};
        for (const QString& row : rows)
            statements << QStringLiteral("INSERT INTO t VALUES (%1)").arg(row);
        return AddDatabase(engine, alias, statements);
    }

    // Table t keyed by k, with the script of System 2 (and of System 1 when
    // its pass is asked for too).
    QStringList RunOnT(const QString& one, const QString& two, bool checkInSystem1)
    {
        FHost.Shown.clear();
        FHost.Script.clear();
        FHost.KeyPairs = {QStringLiteral("k<->k")};
        CompareRows(one, QStringLiteral("t"), two, QStringLiteral("t"), true, checkInSystem1, true);
        EXPECT_EQ(FHost.Shown.size(), 1);
        return FHost.Shown.value(0);
    }

    QStringList Run(const QString& one, const QString& two, bool checkInSystem2, bool checkInSystem1, bool generate)
    {
        FHost.Shown.clear();
        FHost.Script.clear();
        FHost.KeyPairs = KeyPairs;
        CompareRows(one, QStringLiteral("Sync Table"), two, QStringLiteral("Sync Table"), checkInSystem2,
                    checkInSystem1, generate);
        EXPECT_EQ(FHost.Shown.size(), 1);
        return FHost.Shown.value(0);
    }

    TScriptHost FHost;
    TTempConfig FConfig;
    QTemporaryDir FFolder;
};

// Each direction's script, applied to its target by the engine's client,
// makes the comparison find nothing; the lines before a script are those
// the comparison gives without it.
TEST_P(SyncScript, AppliedScriptLeavesNoDifference)
{
    const TDriverPair& pair = GetParam();
    const struct
    {
        const char* Name;
        bool CheckInSystem2;
        int Target;
    } directions[] = {{"Check 2 towards System 2", true, 2}, {"Check 1 towards System 1", false, 1}};
    int number = 0;
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.Name);
        const QString one = QStringLiteral("One%1").arg(++number);
        const QString two = QStringLiteral("Two%1").arg(number);
        const TTarget target1 = Add(pair.One, one, Rows1);
        const TTarget target2 = Add(pair.Two, two, Rows2);

        const QStringList lines = Run(one, two, direction.CheckInSystem2, !direction.CheckInSystem2, false);
        const QStringList withScript = Run(one, two, direction.CheckInSystem2, !direction.CheckInSystem2, true);
        const QStringList script = FHost.Script;
        ASSERT_GE(script.size(), 4);
        EXPECT_EQ(withScript, lines + script);
        EXPECT_EQ(script.first(), QStringLiteral("-- Makes table Sync Table of database %1 (System %2) match System %3")
                                      .arg(direction.Target == 2 ? two : one)
                                      .arg(direction.Target)
                                      .arg(3 - direction.Target));
        EXPECT_EQ(script.last(), QStringLiteral("COMMIT;"));
        // Two rows differ, one is missing on each side: one DELETE, one
        // INSERT, two UPDATEs.
        EXPECT_EQ(script.size(), 2 + 4 + 1);

        ApplyWithClient(direction.Target == 2 ? target2 : target1, script, FFolder.path());
        EXPECT_EQ(Run(one, two, true, true, false), QStringList{NoDifferences});
        EXPECT_EQ(Run(one, two, true, true, true), QStringList{NoDifferences});
        EXPECT_TRUE(FHost.Script.isEmpty());
    }
}

// Values whose literal or pairing is easy to get wrong: each Check 2 script,
// applied by the target's client, leaves nothing to find. One table t keyed
// by k; an empty column type leaves the engine out.
TEST_P(SyncScript, HardValuesConverge)
{
    const TDriverPair& pair = GetParam();
    const struct
    {
        const char* Name;
        TPerDriver Columns;  // SQLite, PostgreSQL, MariaDB
        QStringList Rows1, Rows2;
        // A piece of System 2's script.
        const char* Written;
        // System 2's columns where they differ from System 1's.
        TPerDriver Columns2 = {};
    } cases[] = {
        {"a double that needs 17 digits",
         {"k INTEGER, v DOUBLE", "k INTEGER, v DOUBLE PRECISION", "k INTEGER, v DOUBLE"},
         {"1, 0.30000000000000004", "2, 0.30000000000000004"}, {"1, 0.3"}, "0.30000000000000004"},
        {"a decimal with a leading zero in its fraction",
         {"k INTEGER, v NUMERIC(10,2)", "k INTEGER, v NUMERIC(10,2)", "k INTEGER, v NUMERIC(10,2)"},
         {"1, 1.05", "2, 1.05"}, {"1, 1.5"}, "1.05"},
        {"a row whose key is NULL, missing on the target",
         {"k INTEGER, v INTEGER", "k INTEGER, v INTEGER", "k INTEGER, v INTEGER"},
         {"1, 1"}, {"1, 1", "NULL, 2"}, " IS NULL;"},
        {"two NULLs of other types", {"k INTEGER, v TEXT", "k INTEGER, v TEXT", "k INTEGER, v TEXT"},
         {"1, NULL", "2, 'x'"}, {"1, NULL"}, "'x'",
         {"k INTEGER, v VARCHAR(5)", "k INTEGER, v VARCHAR(5)", "k INTEGER, v VARCHAR(5)"}},
        // A char key is found without its padding, as the comparison
        // found it, on a char column as on a varchar one.
        {"a char key against a varchar one",
         {"k VARCHAR(4), v INTEGER", "k VARCHAR(4), v INTEGER", "k VARCHAR(4), v INTEGER"},
         {"'ab', 1", "'cd', 2"}, {"'ab', 5", "'x', 1"}, "= 'ab';",
         {"k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER"}},
        // A varchar key ending in blanks is the char key without them: the
        // varchar target finds it without its blanks too.
        {"a varchar key ending in blanks against a char one",
         {"k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER"},
         {"'ab', 1", "'cd', 2"}, {"'ab ', 5", "'x', 1"}, " = 'ab';",
         {"k VARCHAR(4), v INTEGER", "k VARCHAR(4), v INTEGER", "k VARCHAR(4), v INTEGER"}},
        {"a char key on both sides",
         {"k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER", "k CHAR(4), v INTEGER"},
         {"'ab', 1", "'cd', 2"}, {"'ab', 5", "'x', 1"}, "= 'x';"},
        {"money beyond a double's digits", {"", "k INTEGER, v MONEY", ""},
         {"1, 92233720368547758.07", "2, 1000000000000000.01", "3, 1.05"}, {"1, 92233720368547758.06", "3, 1.5"},
         "CAST(1000000000000000.01 AS money)"},
        {"money key", {"", "k MONEY, v INTEGER", ""},
         {"1.05, 1", "1000000000000000.01, 2"}, {"1.05, 3", "92233720368547758.07, 4"},
         "WHERE \"k\" = CAST(92233720368547758.07 AS money);"},
        {"numeric NaN", {"", "k INTEGER, v NUMERIC", ""}, {"1, 'NaN'", "2, 'NaN'"}, {"1, 0"}, "'NaN'"},
        {"numeric infinities", {"", "k INTEGER, v NUMERIC", ""}, {"1, 'Infinity'", "2, '-Infinity'"}, {"1, 0"},
         "'-Infinity'"},
        {"numeric infinity key", {"", "k NUMERIC, v INTEGER", ""}, {"'Infinity', 1"}, {"'Infinity', 2", "'-Infinity', 3"},
         "WHERE \"k\" = '-Infinity';"},
        // Keys the merge pairs by their binary form: NaN, -0 and the
        // infinities of a float, an interval the server holds equal to
        // another written otherwise, one instant at two offsets.
        {"real keys", {"", "k REAL, v INTEGER", ""},
         {"'NaN', 1", "'-0', 2", "'-infinity', 3", "1.5, 4"}, {"'NaN', 5", "0, 2", "'infinity', 6"}, "'-Infinity'"},
        {"double keys", {"", "k DOUBLE PRECISION, v INTEGER", ""},
         {"'NaN', 1", "0.30000000000000004, 2", "'infinity', 3"}, {"-'NaN'::float8, 5", "0.3, 2"}, "'NaN'"},
        {"interval keys", {"", "k INTERVAL, v INTEGER", ""},
         {"'1 mon', 1", "'2 days', 2", "'-1 day', 3"}, {"'30 days', 5", "'48 hours', 2", "'1 day', 4"}, "'1 mon'"},
        {"time with time zone keys", {"", "k TIMETZ, v INTEGER", ""},
         {"'12:00+02', 1", "'10:00+00', 2"}, {"'12:00+02', 3", "'11:00+01', 4"}, "VALUES ('10:00:00+00:00', 2)"},
        {"columns a and A", {"", "k INTEGER, a INTEGER, \"A\" INTEGER", ""},
         {"1, 1, 2", "2, 3, 4"}, {"1, 5, 6"}, "\"A\") VALUES (2, 3, 4)"},
        // Values that are no value of their column's type go back as the
        // engine's own text.
        {"SQLite dates that are no dates", {"k INTEGER, v DATE, w INTEGER", "", ""},
         {"1, 'garbage', 'abc'", "2, '2020-02-30', 1", "3, 20200101, 'x1'"}, {"1, '', 'abd'", "3, 1700000000, 2"},
         "'2020-02-30'"},
        {"PostgreSQL date infinities", {"", "k INTEGER, v DATE", ""},
         {"1, 'infinity'", "2, '-infinity'"}, {"1, '2024-01-01'"}, "'-infinity'"},
        {"PostgreSQL timestamp key infinity", {"", "k TIMESTAMP, v INTEGER", ""},
         {"'infinity', 1"}, {"'infinity', 2", "'-infinity', 3"}, "WHERE \"k\" = '-infinity';"},
        {"MariaDB zero dates and long times", {"", "", "k INTEGER, v DATETIME(6), w TIME, d DATE"},
         {"1, '0000-00-00 00:00:00', '838:59:59', '0000-00-00'", "2, '0000-00-00 00:00:00', '-838:59:59', NULL"},
         {"1, '2024-01-01 00:00:00', '00:00:00', '2024-01-01'"}, "'-838:59:59'"},
        // Keys the merge pairs by a number read beside them: each found
        // again by its own literal.
        {"MariaDB timestamp key", {"", "", "k TIMESTAMP(3) NULL, v INTEGER"},
         {"'0000-00-00 00:00:00', 1", "'2020-01-01 10:00:00.5', 2"}, {"'0000-00-00 00:00:00', 3", "'1970-01-01 00:00:01', 4"},
         "'1970-01-01 00:00:01"},
        {"MariaDB negative time key", {"", "", "k TIME(6), v INTEGER"},
         {"'-00:00:00.5', 1", "'838:59:59.999999', 2"}, {"'-00:00:00.5', 3", "'-838:59:59', 4"}, "'-838:59:59"},
        {"MariaDB float key", {"", "", "k FLOAT, v INTEGER"},
         {"0.1, 1", "123456.7, 2"}, {"0.1, 3", "1.0000001, 4", "16777217, 5"}, "WHERE `k` = 0.10000000149011612;"},
        {"MariaDB double key", {"", "", "k DOUBLE, v INTEGER"},
         {"0.30000000000000004, 1", "5e-324, 2"}, {"0.30000000000000004, 3", "0.1, 4"}, "WHERE `k` = 0.30000000000000004;"},
        // Past the signed 64-bit range, and one apart where a double could
        // not tell them apart.
        {"MariaDB unsigned 64-bit keys and values", {"", "", "k BIGINT UNSIGNED, v BIGINT UNSIGNED"},
         {"18446744073709551615, 18446744073709551614", "18446744073709551614, 1", "9223372036854775808, 2"},
         {"18446744073709551615, 18446744073709551615", "18446744073709551613, 3", "9223372036854775808, 2"},
         "WHERE `k` = 18446744073709551615;"},
        {"a decimal key at full width", {"", "", "k DECIMAL(30,4), v INTEGER"},
         {"12345678901234567890.1234, 1", "1.5, 2"}, {"12345678901234567890.1235, 3", "1.50, 4"}, "WHERE `k` = 1.5"},
        {"MariaDB dates of year 0", {"", "", "k INTEGER, d DATE, t DATETIME"},
         {"1, '0000-01-01', '0000-01-01 10:00:00'", "2, '0000-12-31', NULL"}, {"1, '0001-01-01', NULL"}, "'0000-12-31'"},
    };
    int number = 0;
    for (const auto& c : cases) {
        ASSERT_NE(c.Columns.For(pair.One), nullptr) << c.Name << ": no column types for " << DriverText(pair.One);
        ASSERT_NE(c.Columns.For(pair.Two), nullptr) << c.Name << ": no column types for " << DriverText(pair.Two);
        const QString columns1 = QString::fromLatin1(c.Columns.For(pair.One));
        const QString columns2 = QString::fromLatin1(c.Columns2.For(pair.Two) ? c.Columns2.For(pair.Two)
                                                                                : c.Columns.For(pair.Two));
        if (columns1.isEmpty() || columns2.isEmpty())
            continue;
        SCOPED_TRACE(c.Name);
        const QString one = QStringLiteral("Hard1_%1").arg(++number);
        const QString two = QStringLiteral("Hard2_%1").arg(number);
        AddTable(pair.One, one, columns1, c.Rows1);
        const TTarget target = AddTable(pair.Two, two, columns2, c.Rows2);
        RunOnT(one, two, false);
        const QString script = FHost.Script.join(QLatin1Char('\n'));
        EXPECT_TRUE(script.contains(QString::fromUtf8(c.Written))) << script.toStdString();
        // Two NULLs are no difference: no statement names that row.
        EXPECT_FALSE(script.contains(QStringLiteral("= NULL"))) << script.toStdString();

        ApplyWithClient(target, FHost.Script, FFolder.path());
        EXPECT_EQ(RunOnT(one, two, true), QStringList{NoDifferences});
        EXPECT_TRUE(FHost.Script.isEmpty());
    }
}

// Both boxes ticked: System 2's script, then System 1's, each whole.
TEST_P(SyncScript, BothDirectionsGiveTwoScripts)
{
    const TDriverPair& pair = GetParam();
    Add(pair.One, QStringLiteral("One"), Rows1);
    Add(pair.Two, QStringLiteral("Two"), Rows2);
    Run(QStringLiteral("One"), QStringLiteral("Two"), true, true, true);
    const QStringList script = FHost.Script;
    ASSERT_EQ(script.size(), 14);
    EXPECT_TRUE(script[0].contains(QStringLiteral("(System 2) match System 1")));
    EXPECT_TRUE(script[7].contains(QStringLiteral("(System 1) match System 2")));
    for (const int start : {0, 7}) {
        EXPECT_TRUE(script[start + 2].startsWith(QStringLiteral("DELETE FROM "))) << script[start + 2];
        EXPECT_TRUE(script[start + 3].startsWith(QStringLiteral("INSERT INTO "))) << script[start + 3];
        EXPECT_TRUE(script[start + 4].startsWith(QStringLiteral("UPDATE "))) << script[start + 4];
        EXPECT_TRUE(script[start + 5].startsWith(QStringLiteral("UPDATE "))) << script[start + 5];
    }
}

// With a row condition or a column list, the Check 2 script applied by the
// target's client leaves nothing that the same filters find: a row the
// condition leaves out on the target is replaced by the row it lacks, and
// a row of the target the condition takes in and System 1 leaves out is
// deleted.
TEST_P(SyncScript, FilteredScriptConverges)
{
    const TDriverPair& pair = GetParam();
    const QString columns = QStringLiteral("k INTEGER, g INTEGER, v VARCHAR(10), w INTEGER");
    const QStringList rows1{"1, 1, 'a', 1", "2, 1, 'b', 2", "3, 2, 'c', 3", "4, 1, 'd', 4"};
    const QStringList rows2{"1, 1, 'a', 10", "2, 2, 'b', 2", "3, 1, 'x', 3", "5, 1, 'e', 5"};
    const struct
    {
        const char* Name;
        TRowFilters Filters;
        int Lines;
    } cases[] = {
        {"where", {QStringLiteral("g = 1"), {}, {}}, 3},
        {"columns", {{}, {QStringLiteral("v")}, {}}, 2},
        {"ignore-columns", {{}, {}, {QStringLiteral("w"), QStringLiteral("g")}}, 2},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString one = QStringLiteral("FilterOne%1").arg(++number);
        const QString two = QStringLiteral("FilterTwo%1").arg(number);
        AddTable(pair.One, one, columns, rows1);
        const TTarget target2 = AddTable(pair.Two, two, columns, rows2);
        const auto run = [&](bool generate) {
            FHost.Shown.clear();
            FHost.Script.clear();
            FHost.KeyPairs = {QStringLiteral("k<->k")};
            CompareRows(one, QStringLiteral("t"), two, QStringLiteral("t"), true, false, generate, c.Filters);
            return FHost.Shown.value(0);
        };
        const QStringList lines = run(false);
        EXPECT_EQ(lines.size(), c.Lines) << lines.join(QLatin1Char('\n')).toStdString();
        const QStringList withScript = run(true);
        EXPECT_EQ(withScript, lines + FHost.Script);
        ApplyWithClient(target2, FHost.Script, FFolder.path());
        EXPECT_EQ(run(true), QStringList{NoDifferences});
        EXPECT_TRUE(FHost.Script.isEmpty());
    }
}

// Each engine with itself, and a file's rows into a server and back. Through ODBC
// the script is written in the dialect of the server behind the data
// source, which the server's own pair already applies with its client;
// the tables here are written for the engines' own column types.
std::vector<TDriverPair> ScriptPairs()
{
    std::vector<TDriverPair> pairs = SameDriverPairs(DriversExcept({TDriver::Odbc}));
    pairs.push_back({TDriver::Sqlite, TDriver::Postgres});
    pairs.push_back({TDriver::Postgres, TDriver::Sqlite});
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(Engines, SyncScript, testing::ValuesIn(ScriptPairs()),
                         [](const testing::TestParamInfo<TDriverPair>& info) { return DriverPairName(info.param, "To"); });

// Nothing found, nothing written: no script and no heading.
TEST(SyncScriptSqlite, NoDifferenceGivesNoScript)
{
    TTempConfig config;
    TScriptHost host;
    SetComparisonHost(&host);
    config.AddSqlite(QStringLiteral("One"), Statements(TDriver::Sqlite, Rows1));
    config.AddSqlite(QStringLiteral("Two"), Statements(TDriver::Sqlite, Rows1));
    host.KeyPairs = KeyPairs;
    CompareRows(QStringLiteral("One"), QStringLiteral("Sync Table"), QStringLiteral("Two"), QStringLiteral("Sync Table"),
                true, true, true);
    SetComparisonHost(nullptr);
    EXPECT_EQ(host.Shown, QList<QStringList>{QStringList{NoDifferences}});
    EXPECT_TRUE(host.Script.isEmpty());
}

// A row System 1 lacks is deleted from System 2 by "Check 2"'s script even
// though "Check 1", whose pass finds it, reports nothing; with no line
// before it the script stands alone.
TEST(SyncScriptSqlite, DeletesRowsTheClearedPassFinds)
{
    TTempConfig config;
    TScriptHost host;
    SetComparisonHost(&host);
    const TRowSpec onlyIn2[] = {Same, Rows2[3]};
    const TRowSpec same[] = {Same};
    config.AddSqlite(QStringLiteral("One"), Statements(TDriver::Sqlite, same));
    config.AddSqlite(QStringLiteral("Two"), Statements(TDriver::Sqlite, onlyIn2));
    host.KeyPairs = KeyPairs;
    CompareRows(QStringLiteral("One"), QStringLiteral("Sync Table"), QStringLiteral("Two"), QStringLiteral("Sync Table"),
                true, false, true);
    SetComparisonHost(nullptr);
    EXPECT_EQ(host.Shown, QList<QStringList>{(QStringList{
        QStringLiteral("-- Makes table Sync Table of database Two (System 2) match System 1"),
        QStringLiteral("BEGIN;"),
        QStringLiteral("DELETE FROM \"Sync Table\" WHERE \"Order No\" = 4 AND \"Line-Item\" = 'y';"),
        QStringLiteral("COMMIT;"),
    })});
}

} // namespace
