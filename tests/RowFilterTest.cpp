// The row comparison's filters: a condition gives, in every way of walking
// the rows, the lines that comparing copies holding only the rows it
// selects gives; a condition a database refuses names that database; the
// column lists compare only the fields they leave in, pairing names as
// fields pair, and a name neither table has is refused.
#include "compare/rows/RowDif.h"
#include "compare/rows/ChooseWalk.h"
#include "base/Exception.h"
#include "tests/DriverTestSupport.h"
#include "tests/HeadlessHost.h"

namespace {

const TRowStrategy Strategies[] = {TRowStrategy::PerRow, TRowStrategy::Batch, TRowStrategy::Merge};

// A text type whose values compare by their bytes on the engine.
QString Text(TDriver engine)
{
    return engine == TDriver::MariaDb ? QStringLiteral("VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin")
                                      : QStringLiteral("VARCHAR(20)");
}

QStringList Table(TDriver engine, const QString& columns, const QStringList& rows)
{
    QString fields = columns;
    fields.replace(QStringLiteral("{text}"), Text(engine));
    fields.replace(QStringLiteral("{q}"), engine == TDriver::MariaDb ? QStringLiteral("`") : QStringLiteral("\""));
    QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(fields)};
    for (const QString& row : rows)
        statements << QStringLiteral("INSERT INTO t VALUES (%1)").arg(row);
    return statements;
}

class RowFilters : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        FHost.ProgressLog = [this](const QString& line) {
            if (line.startsWith(QStringLiteral("range")))
                FRanges << line;
        };
        SetComparisonHost(&FHost);
    }
    void TearDown() override
    {
        SetRowStrategyForTesting(TRowStrategy::Automatic);
        SetComparisonHost(nullptr);
    }

    // Each side's table t under new aliases, and the statements given run
    // after it on each side.
    void Databases(const QString& columns1, const QStringList& rows1, const QString& columns2,
                   const QStringList& rows2, const QStringList& after = {})
    {
        ++FNumber;
        AddDatabase(FConfig, GetParam(), One(), Table(GetParam(), columns1, rows1) + after);
        AddDatabase(FConfig, GetParam(), Two(), Table(GetParam(), columns2, rows2) + after);
    }
    QString One() const { return QStringLiteral("One%1").arg(FNumber); }
    QString Two() const { return QStringLiteral("Two%1").arg(FNumber); }

    // The ways this driver can be made to walk: ODBC looks each key up on
    // its own whatever it is told.
    std::vector<TRowStrategy> Ways() const
    {
        if (GetParam() == TDriver::Odbc)
            return {TRowStrategy::PerRow};
        std::vector<TRowStrategy> ways{std::begin(Strategies), std::end(Strategies)};
        ways.push_back(TRowStrategy::Checksum);
        return ways;
    }

    QStringList Run(TRowStrategy strategy, const QString& table, const TRowFilters& filters)
    {
        SetRowStrategyForTesting(strategy);
        FHost.Shown.clear();
        FRanges.clear();
        FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
        FHost.Notices.clear();
        CompareRows(One(), table, Two(), table, true, true, false, filters);
        // The checksum walk hashes every field: with some compared only, the
        // table is merged, and the run says so.
        if (strategy == TRowStrategy::Checksum && (!filters.Columns.isEmpty() || !filters.IgnoreColumns.isEmpty()))
            EXPECT_EQ(LastRowStrategy(), TRowStrategy::Merge) << FHost.Notices.join('\n').toStdString();
        else
            EXPECT_EQ(LastRowStrategy(), strategy) << FHost.Notices.join('\n').toStdString();
        EXPECT_EQ(FHost.OpenProgressWindows, 0);
        return FHost.Shown.value(0);
    }

    // The message a run ends with, or "" where it ends without one.
    QString Failure(const TRowFilters& filters)
    {
        try {
            Run(TRowStrategy::PerRow, QStringLiteral("t"), filters);
        } catch (const Exception& error) {
            return error.Message();
        }
        return QString();
    }

    THeadlessHost FHost;
    QStringList FRanges;
    TTempConfig FConfig;
    int FNumber = 0;
};

const QString Columns = QStringLiteral("id INTEGER, grp INTEGER, name {text}, amount DOUBLE PRECISION, note {text}");

// Rows in the condition on both sides, on one side only, on neither; a null
// the condition meets; a key two rows share.
const QStringList Rows1 = {"1, 1, 'a', 1, 'x'", "2, 1, 'b', 2, 'x'",  "3, 2, 'c', 3, 'x'",
                           "4, 2, 'd', 4, 'y'", "5, 3, 'e', 5, 'x'",  "6, NULL, 'f', 6, 'x'",
                           "7, 1, 'g', 7, 'x'", "7, 1, 'g', 8, 'z'",  "9, 1, 'i', 1, 'x'"};
const QStringList Rows2 = {"1, 1, 'a', 1, 'x'",  "2, 2, 'b', 2, 'x'", "3, 2, 'c', 30, 'x'",
                           "4, 2, 'd', 4, 'q'",  "5, 1, 'e', 5, 'x'", "8, 1, 'h', 8, 'x'",
                           "7, 1, 'g', 7, 'x'",  "9, 1, 'i', 2, 'x'"};

// Each condition, in each way of walking (the checksum walk among them), gives the lines (and the bars'
// ranges) of comparing copies that hold only the rows it selects. An OR
// shows the condition kept apart from the walk's own terms, and a line
// comment that it ends where the condition does.
TEST_P(RowFilters, ConditionGivesTheLinesOfFilteredCopies)
{
    const QString conditions[] = {
        QStringLiteral("grp = 1 OR note = 'y'"),
        QStringLiteral("amount < 5"),
        QStringLiteral("grp IS NULL OR name IN ('c', 'g')"),
        QStringLiteral("note = 'x' -- the plain rows"),
        QStringLiteral("id > 100"),
    };
    QStringList copies;
    for (int i = 0; i < int(std::size(conditions)); ++i)
        copies << QStringLiteral("CREATE TABLE f%1 AS SELECT * FROM t WHERE (%2\n)").arg(i).arg(conditions[i]);
    Databases(Columns, Rows1, Columns, Rows2, copies);
    for (int i = 0; i < int(std::size(conditions)); ++i) {
        SCOPED_TRACE(conditions[i].toStdString());
        const QStringList expected = Run(TRowStrategy::PerRow, QStringLiteral("f%1").arg(i), {});
        const QStringList expectedRanges = FRanges;
        for (const TRowStrategy strategy : Ways()) {
            SCOPED_TRACE(RowStrategyName(strategy).toStdString());
            EXPECT_EQ(Run(strategy, QStringLiteral("t"), {conditions[i], {}, {}}), expected);
            EXPECT_EQ(FRanges, expectedRanges);
        }
    }
    // A row in the condition on one side only is missing from the other.
    const QStringList lines = Run(Ways().back(), QStringLiteral("t"), {conditions[0], {}, {}});
    EXPECT_TRUE(lines.contains(QStringLiteral("Row : id = 2  is not in System 2"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Row : id = 5  is not in System 1"))) << lines.join('\n').toStdString();
}

// A condition a database refuses ends the run naming that database and
// the condition; one that could break out of its parentheses, or hold a
// second statement, is refused before any database is asked.
TEST_P(RowFilters, RefusedConditionsSayWhy)
{
    Databases(Columns + QStringLiteral(", extra INTEGER"), {"1, 1, 'a', 1, 'x', 0"}, Columns, {"1, 1, 'a', 1, 'x'"});
    const struct
    {
        const char* Condition;
        QString Start;
        QString Names;
    } cases[] = {
        {"extra > 0", QStringLiteral("The row condition 'extra > 0' fails on table 't': "),
         QStringLiteral("Database '%1'").arg(Two())},
        {"grp = = 1", QStringLiteral("The row condition 'grp = = 1' fails on table 't': "),
         QStringLiteral("Database '%1'").arg(One())},
        {"1 = 1) OR (1 = 1", QStringLiteral("The row condition '1 = 1) OR (1 = 1' closes a parenthesis it did not open"),
         QString()},
        {"grp = 1; DELETE FROM t", QStringLiteral("The row condition 'grp = 1; DELETE FROM t' holds a \";\""),
         QString()},
        {"(grp = 1", QStringLiteral("The row condition '(grp = 1' leaves a parenthesis open"), QString()},
        {"name = 'a", QStringLiteral("The row condition 'name = 'a' leaves a quote (') open"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Condition);
        const QString message = Failure({QString::fromLatin1(c.Condition), {}, {}});
        EXPECT_TRUE(message.startsWith(c.Start)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.Names)) << message.toStdString();
    }
    // A quoted parenthesis or semicolon is text.
    EXPECT_EQ(Failure({QStringLiteral("name <> ');('"), {}, {}}), QString());
}

// --columns and --ignore-columns: only the fields left in are compared, in
// each way of walking; a key field may be named; a name stands for the
// field of that name in another letter case where a side has none exactly;
// a name neither table has is refused.
TEST_P(RowFilters, ColumnListsCompareOnlyTheFieldsLeftIn)
{
    const QString columns1 = QStringLiteral("id INTEGER, {q}Price{q} INTEGER, note {text}, extra INTEGER");
    const QString columns2 = QStringLiteral("id INTEGER, price INTEGER, note {text}, extra INTEGER");
    Databases(columns1, {"1, 10, 'a', 1", "2, 20, 'b', 2", "3, 30, 'c', 3"}, columns2,
              {"1, 11, 'a', 1", "2, 20, 'B', 2", "3, 30, 'c', 4"});
    const QStringList price = {QStringLiteral("Field : price is different in id = 1 "),
                               QStringLiteral("Field : Price is different in id = 1 ")};
    const QStringList note = {QStringLiteral("Field : note is different in id = 2 "),
                              QStringLiteral("Field : note is different in id = 2 ")};
    const QStringList extra = {QStringLiteral("Field : extra is different in id = 3 "),
                               QStringLiteral("Field : extra is different in id = 3 ")};
    const auto lines = [](std::initializer_list<QStringList> parts) {
        QStringList pass1, pass2;
        for (const QStringList& part : parts) {
            pass1 << part[0];
            pass2 << part[1];
        }
        return pass1 + pass2;
    };
    const struct
    {
        const char* Name;
        TRowFilters Filters;
        QStringList Lines;
    } cases[] = {
        {"every field", {}, lines({price, note, extra})},
        {"columns in other letter case", {{}, {QStringLiteral("PRICE")}, {}}, lines({price})},
        {"columns with the key", {{}, {QStringLiteral("id"), QStringLiteral("note")}, {}}, lines({note})},
        {"ignore the key and one field", {{}, {}, {QStringLiteral("id"), QStringLiteral("price")}}, lines({note, extra})},
        {"ignore every field", {{}, {}, {QStringLiteral("Price"), QStringLiteral("note"), QStringLiteral("extra")}},
         {QStringLiteral("No Differences Found")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const TRowStrategy strategy : Ways()) {
            SCOPED_TRACE(RowStrategyName(strategy).toStdString());
            EXPECT_EQ(Run(strategy, QStringLiteral("t"), c.Filters), c.Lines);
        }
    }
    for (const TRowFilters& unknown : {TRowFilters{{}, {QStringLiteral("note"), QStringLiteral("nosuch")}, {}},
                                       TRowFilters{{}, {}, {QStringLiteral("nosuch")}}}) {
        const QString message = Failure(unknown);
        EXPECT_EQ(message, QStringLiteral("Field 'nosuch', named to %1, is in neither table 't' of database '%2' "
                                          "nor table 't' of database '%3'")
                               .arg(unknown.Columns.isEmpty() ? QStringLiteral("leave out") : QStringLiteral("compare"),
                                    One(), Two()));
    }
}

// Where one table holds both "a" and "A", a name picks the field of
// exactly that name; on a side with only "a", "A" stands for it.
TEST_P(RowFilters, ExactNameFirst)
{
    if (GetParam() == TDriver::MariaDb || GetParam() == TDriver::Sqlite)
        GTEST_SKIP() << "the engine's column names ignore letter case";
    Databases(QStringLiteral("id INTEGER, {q}a{q} INTEGER, {q}A{q} INTEGER"), {"1, 1, 1"},
              QStringLiteral("id INTEGER, {q}a{q} INTEGER, {q}A{q} INTEGER"), {"1, 2, 1"});
    for (const TRowStrategy strategy : Ways()) {
        SCOPED_TRACE(RowStrategyName(strategy).toStdString());
        EXPECT_EQ(Run(strategy, QStringLiteral("t"), {{}, {QStringLiteral("A")}, {}}),
                  QStringList{QStringLiteral("No Differences Found")});
        EXPECT_EQ(Run(strategy, QStringLiteral("t"), {{}, {QStringLiteral("a")}, {}}),
                  (QStringList{QStringLiteral("Field : a is different in id = 1 "),
                               QStringLiteral("Field : a is different in id = 1 ")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, RowFilters, testing::ValuesIn(AllDrivers()), DriverName);

} // namespace
