// quorvane-cli database run from outside on a database pair holding every
// kind of difference it reports: a table on one side only, a field of
// another type, an index on one side, rows missing and differing, a table
// without a primary key, and a table pair whose comparison fails. Checked
// as text, as parsed JSON, under the table filters and key pairs, for any
// number of jobs, and by its exit status.
#include "tests/CliRun.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <csignal>

namespace {

// The view "broken" fails as soon as its rows are read: SQLite overflows
// abs() of the smallest integer, PostgreSQL's function raises.
const TPerDriver BrokenView{
    "CREATE VIEW broken AS SELECT abs(-9223372036854775807 - 1) AS a",
    "CREATE VIEW broken AS SELECT quorvane_boom() AS a",
};
// Creating the view only resolves this function's name; its body runs when rows are read, so the
// setup succeeds and the exception is raised later, inside the comparison.
const char* const PostgresBoom =
    "CREATE FUNCTION quorvane_boom() RETURNS integer AS $$ BEGIN RAISE EXCEPTION 'boom'; END $$ LANGUAGE plpgsql";

// Builds one side of the pair, and the counts expected throughout come from here. In items, ids 1,
// 2 and 3 are on both sides, id 2 has qty 20 against 25, id 4 is only in the live set and id 5
// only in the other. That gives 4 rows a side, 1 missing each way and 1 differing. A changed row
// means changed figures in most tests of this fixture.
QStringList Statements(TDriver driver, bool live)
{
    // Each table isolates one outcome: amounts holds equal rows under different field types, nokey
    // equal rows that cannot be paired without a key, and same has nothing to report, so it
    // appears in the summary alone.
    QStringList statements{
        QStringLiteral("CREATE TABLE items (id integer PRIMARY KEY, name varchar(20), qty integer)"),
        live ? QStringLiteral("INSERT INTO items VALUES (1, 'bolt', 10), (2, 'nut', 20), (3, 'washer', 30), (4, 'pin', 40)")
             : QStringLiteral("INSERT INTO items VALUES (1, 'bolt', 10), (2, 'nut', 25), (3, 'washer', 30), (5, 'rod', 50)"),
        live ? QStringLiteral("CREATE TABLE amounts (id integer PRIMARY KEY, amount integer)")
             : QStringLiteral("CREATE TABLE amounts (id integer PRIMARY KEY, amount bigint)"),
        QStringLiteral("INSERT INTO amounts VALUES (1, 7)"),
        QStringLiteral("CREATE TABLE nokey (a integer, b varchar(5))"),
        QStringLiteral("INSERT INTO nokey VALUES (1, 'x')"),
        QStringLiteral("CREATE TABLE same (id integer PRIMARY KEY, v varchar(5))"),
        QStringLiteral("INSERT INTO same VALUES (1, 'a'), (2, 'b')"),
    };
    // The extra table belongs to no pair and counts as a table on one side only. The index makes
    // the schema of items differ while its fields stay the same.
    if (live)
        statements << QStringLiteral("CREATE TABLE only_live (id integer PRIMARY KEY)");
    else
        statements << QStringLiteral("CREATE INDEX ix_items_name ON items (name)");
    // The function has to come before the view, since PostgreSQL looks up the functions a view
    // calls when the view is created.
    if (driver == TDriver::Postgres)
        statements << QString::fromLatin1(PostgresBoom);
    // Both sides get the view, so it forms a table pair of its own instead of being reported as
    // missing.
    statements << QString::fromLatin1(BrokenView.For(driver));
    return statements;
}

// What a run prints, without its last line: the time it took.
QStringList LinesWithoutTime(const QByteArray& out)
{
    // Output that ends in a newline splits into one empty text too many: "a\nb\n" gives "a", "b"
    // and "". Only that one is dropped, so a stray blank line at the end would still show up in a
    // comparison.
    QStringList lines = QString::fromLocal8Bit(out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The time changes from run to run and would break every comparison of whole outputs. It is
    // dropped only as the last line; anywhere else it stays and fails the test.
    if (!lines.isEmpty() && lines.last().startsWith(QLatin1String("Time : ")))
        lines.removeLast();
    return lines;
}

// Sets up a fresh pair of databases for each test and driver, so a test may run the program
// several times against the same data without depending on another test.
class CliDatabase : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        // The flag passed to Statements has to agree with the name: Cli gives Live first, which
        // makes it System 1, and the expected texts rely on that.
        AddDatabase(FConfig, GetParam(), QStringLiteral("Live"), Statements(GetParam(), true));
        AddDatabase(FConfig, GetParam(), QStringLiteral("Dev"), Statements(GetParam(), false));
    }

    // Runs the comparison with Live as System 1 and Dev as System 2. The options go between the
    // names and --config, which points the program at this test's own configuration.
    TCliRun Cli(const QStringList& options) const
    {
        return RunCli(QStringList{QStringLiteral("database"), QStringLiteral("Live"), QStringLiteral("Dev")} + options
                      + QStringList{QStringLiteral("--config"), FConfig.Folder()});
    }

    TTempConfig FConfig;
};

// A view has no primary key, so its rows are paired only when a key is given, as the note on nokey
// shows. Reading those rows is what makes the pair fail.
const QStringList BrokenKey{QStringLiteral("--key"), QStringLiteral("broken:a<->a")};

TEST_P(CliDatabase, ReportsEveryKindOfDifferenceAndGoesOnPastAFailingPair)
{
    const TCliRun run = Cli(BrokenKey);
    // Status 2 although differences were found as well: a failed pair outweighs the 1 that
    // differences alone give. The failure is told in the report itself, so standard error stays
    // empty.
    EXPECT_EQ(run.Status, 2) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    const QStringList lines = LinesWithoutTime(run.Out);
    const QString text = lines.join(QLatin1Char('\n'));
    // The failing pair's line names the failure; the rest is fixed text.
    QStringList expected{
        QStringLiteral("Tables :"),
        QStringLiteral("System 2 Missing : only_live"),
        QStringLiteral("Table : amounts"),
        QStringLiteral("CHANGE) System 1 Field : Name : amount Type : Integer Size : 0"),
        QStringLiteral("CHANGE) System 2 Field : Name : amount Type : largeInt Size : 0"),
        QStringLiteral("Table : broken"),
    };
    // Stops the test before the indexing below can run past the end: six fixed lines and the error
    // line need at least seven.
    ASSERT_GE(lines.size(), expected.size() + 1) << text.toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << text.toStdString();
    // Only the start is compared because the rest of the message depends on the driver.
    EXPECT_TRUE(lines[expected.size()].startsWith(QLatin1String("Error : "))) << text.toStdString();
    const QStringList rest = lines.mid(expected.size() + 1);
    // The qty line appears twice because each direction reports the row, once between System 1's
    // rows and once between System 2's, yet the summary counts one differing row. The table named
    // same has no section, having no difference. The total of 7 rows is 1 from amounts, 4 from
    // items and 2 from same; nokey and broken add none, though both count among the 5 pairs.
    const QStringList tail{
        QStringLiteral("Table : items"),
        QStringLiteral("Index : ix_items_name on items is not in System 1"),
        QStringLiteral("Field : qty is different in id = 2 "),
        QStringLiteral("Row : id = 4  is not in System 2"),
        QStringLiteral("Field : qty is different in id = 2 "),
        QStringLiteral("Row : id = 5  is not in System 1"),
        QStringLiteral("Table : nokey"),
        QStringLiteral("Rows : not compared: Table 'nokey' of database 'Live' has no primary key: give --key "
                       "nokey:NAME1<->NAME2 to pair its key fields"),
        QStringLiteral("Summary :"),
        QStringLiteral("amounts : 1 row in System 1, 1 in System 2; 0 not in System 2, 0 not in System 1, 0 differing; "
                       "fields differ; schema same"),
        QStringLiteral("broken : failed"),
        QStringLiteral("items : 4 rows in System 1, 4 in System 2; 1 not in System 2, 1 not in System 1, 1 differing; "
                       "fields same; schema differs"),
        QStringLiteral("nokey : rows not compared; fields same; schema same"),
        QStringLiteral("same : 2 rows in System 1, 2 in System 2; 0 not in System 2, 0 not in System 1, 0 differing; "
                       "fields same; schema same"),
        QStringLiteral("Total : 5 table pairs, 1 table on one side only; 7 rows in System 1, 7 in System 2; 1 not in "
                       "System 2, 1 not in System 1, 1 differing; fields differ in 1, schema in 1; rows not compared "
                       "in 1; 1 failed"),
    };
    EXPECT_EQ(rest, tail) << text.toStdString();
    // Checked on the raw output, since LinesWithoutTime has already taken this line out of the
    // list above.
    EXPECT_TRUE(QString::fromLocal8Bit(run.Out).contains(QRegularExpression(QStringLiteral("\nTime : [0-9.]+ s\n$"))));
}

TEST_P(CliDatabase, JsonHoldsTheRecordsOfTheTextLinesAndASummary)
{
    // The text run is the reference for the JSON run: both get the same options apart from the
    // format.
    const TCliRun text = Cli(BrokenKey);
    const TCliRun json = Cli(BrokenKey + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.Status, 2) << json.Err.toStdString();
    QList<QJsonObject> objects;
    for (const QByteArray& line : json.Out.split('\n')) {
        // The piece after the final newline is empty and is no record.
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        objects << document.object();
    }
    // Needed by objects.last() further down, which must not be called on an empty list.
    ASSERT_FALSE(objects.isEmpty());
    // One record a line of the text's sections, in the same order, each
    // pair's naming its tables.
    QStringList sectionLines;
    // Headings have no record of their own, and the summary is a single object, so both are left
    // out. Ten lines remain here: the missing table, two field changes, the error, the index, four
    // row lines and the note on nokey.
    for (const QString& line : LinesWithoutTime(text.Out)) {
        if (line == QLatin1String("Summary :"))
            break;
        if (line != QLatin1String("Tables :") && !line.startsWith(QLatin1String("Table : "))
            && line != QLatin1String("Stored Procedures :"))
            sectionLines << line;
    }
    QStringList recordLines;
    // The bound leaves out the last object, the summary, which has no line of its own to match.
    for (qsizetype i = 0; i + 1 < objects.size(); ++i) {
        recordLines << objects[i].value(QStringLiteral("line")).toString();
        // A record of the table list may concern a table that exists on one side only, so it need
        // not name both.
        if (objects[i].value(QStringLiteral("comparison")) != QStringLiteral("tables")) {
            EXPECT_FALSE(objects[i].value(QStringLiteral("table1")).toString().isEmpty()) << recordLines.last().toStdString();
            EXPECT_FALSE(objects[i].value(QStringLiteral("table2")).toString().isEmpty()) << recordLines.last().toStdString();
        }
    }
    EXPECT_EQ(recordLines, sectionLines);
    // A row's key and a differing field's values as their exact text.
    const auto record = [&](const QString& line) {
        // Returns the first record with this line; the qty line occurs twice, and the earlier one
        // is used. When none matches, the empty object makes the value checks fail with empty
        // texts.
        for (const QJsonObject& object : objects)
            if (object.value(QStringLiteral("line")).toString() == line)
                return object;
        return QJsonObject();
    };
    const QJsonObject missing = record(QStringLiteral("Row : id = 4  is not in System 2"));
    EXPECT_EQ(missing.value(QStringLiteral("table1")).toString(), QStringLiteral("items"));
    EXPECT_EQ(missing.value(QStringLiteral("key")).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("4"));
    const QJsonObject different = record(QStringLiteral("Field : qty is different in id = 2 "));
    EXPECT_EQ(different.value(QStringLiteral("value1")).toString(), QStringLiteral("20"));
    EXPECT_EQ(different.value(QStringLiteral("value2")).toString(), QStringLiteral("25"));
    const auto kinds = [&](const QString& kind) {
        return std::count_if(objects.cbegin(), objects.cend(),
                             [&](const QJsonObject& o) { return o.value(QStringLiteral("kind")).toString() == kind; });
    };
    // The error is the broken pair, the note is nokey's uncompared rows. Neither is a kind of
    // difference.
    EXPECT_EQ(kinds(QStringLiteral("error")), 1);
    EXPECT_EQ(kinds(QStringLiteral("note")), 1);

    const QJsonObject summary = objects.last();
    EXPECT_EQ(summary.value(QStringLiteral("kind")).toString(), QStringLiteral("summary"));
    const QJsonObject totals = summary.value(QStringLiteral("totals")).toObject();
    // Comparing with a QJsonValue is stricter than toInt(), which would turn an absent member into
    // 0: here a missing figure, or a number written as text, fails.
    EXPECT_EQ(totals.value(QStringLiteral("table_pairs")), QJsonValue(5));
    EXPECT_EQ(totals.value(QStringLiteral("tables_on_one_side")), QJsonValue(1));
    EXPECT_EQ(totals.value(QStringLiteral("rows1")), QJsonValue(7));
    EXPECT_EQ(totals.value(QStringLiteral("missing_from_system1")), QJsonValue(1));
    EXPECT_EQ(totals.value(QStringLiteral("rows_differing")), QJsonValue(1));
    EXPECT_EQ(totals.value(QStringLiteral("failed")), QJsonValue(1));
    EXPECT_EQ(summary.value(QStringLiteral("exit_status")), QJsonValue(2));
    const QJsonArray pairs = summary.value(QStringLiteral("pairs")).toArray();
    // Guards the fixed positions below. The pairs come in name order: amounts 0, broken 1, items
    // 2, nokey 3, same 4.
    ASSERT_EQ(pairs.size(), 5);
    const QJsonObject items = pairs[2].toObject();
    EXPECT_EQ(items.value(QStringLiteral("table1")).toString(), QStringLiteral("items"));
    EXPECT_EQ(items.value(QStringLiteral("rows2")), QJsonValue(4));
    EXPECT_EQ(items.value(QStringLiteral("schema_differs")), QJsonValue(true));
    EXPECT_TRUE(pairs[1].toObject().contains(QStringLiteral("error")));
    EXPECT_EQ(pairs[3].toObject().value(QStringLiteral("rows_compared")), QJsonValue(false));
}

TEST_P(CliDatabase, AnyNumberOfJobsGivesTheSameReport)
{
    const TCliRun one = Cli(BrokenKey + QStringList{QStringLiteral("--jobs"), QStringLiteral("1")});
    const TCliRun three = Cli(BrokenKey + QStringList{QStringLiteral("--jobs"), QStringLiteral("3")});
    EXPECT_EQ(one.Status, 2);
    EXPECT_EQ(three.Status, 2) << three.Err.toStdString();
    // Two empty outputs would be equal too, so the comparison below means something only if there
    // is a report.
    EXPECT_FALSE(one.Out.isEmpty());
    EXPECT_EQ(LinesWithoutTime(one.Out), LinesWithoutTime(three.Out));
}

// The checksum walk gives every pair the report the full walk gives, on
// any number of jobs; what it could not checksum is told on standard error
// once, in table order.
TEST_P(CliDatabase, ChecksumWalkGivesTheSameReport)
{
    // One job without checksums serves as the reference for both checksum runs.
    const TCliRun plain = Cli(BrokenKey + QStringList{QStringLiteral("--jobs"), QStringLiteral("1")});
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const TCliRun checksum =
            Cli(BrokenKey + QStringList{QStringLiteral("--checksum"), QStringLiteral("--jobs"), QString::fromLatin1(jobs)});
        EXPECT_EQ(checksum.Status, plain.Status) << checksum.Err.toStdString();
        EXPECT_EQ(LinesWithoutTime(checksum.Out), LinesWithoutTime(plain.Out));
        const QStringList notices = checksum.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A set drops duplicates, so equal sizes mean that no notice was given twice. No notices
        // at all passes as well.
        EXPECT_EQ(notices.size(), QSet<QString>(notices.begin(), notices.end()).size()) << checksum.Err.toStdString();
        for (const QString& notice : notices)
            EXPECT_TRUE(notice.startsWith(QLatin1String("Table '"))) << notice.toStdString();
    }
}

// On a terminal, standard error shows the run's progress, wiped at the
// end; standard output is as without it.
TEST_P(CliDatabase, ProgressLineOnATerminal)
{
    const TCliRun pipe = Cli(BrokenKey);
    // Calls RunCli directly because Cli has no way to pass terminal options. Only standard error
    // is attached to the terminal, so standard output can still be compared with the piped run.
    TCliRun terminal = RunCli(QStringList{QStringLiteral("database"), QStringLiteral("Live"), QStringLiteral("Dev"),
                                          QStringLiteral("--config"), FConfig.Folder()} + BrokenKey,
                              TCliOptions().Terminal(TTerminal::Error));
    EXPECT_EQ(terminal.Status, 2);
    EXPECT_EQ(LinesWithoutTime(terminal.Out), LinesWithoutTime(pipe.Out));
    // The 5 are the table pairs; only_live has no partner and is not counted.
    EXPECT_TRUE(terminal.Terminal.contains("0 of 5 tables done, 0 rows")) << terminal.Terminal.constData();
    // The pair under way, by System 1's name (the line is drawn ten times a
    // second at most, so a short run shows few of its pairs).
    EXPECT_TRUE(QString::fromLatin1(terminal.Terminal)
                    .contains(QRegularExpression(QStringLiteral(" \\| (amounts|broken|items|nokey|same)[ :]"))))
        << terminal.Terminal.constData();
    // The carriage return goes back to the start of the line and the escape sequence erases to its
    // end, so nothing of the progress line stays visible.
    EXPECT_TRUE(terminal.Terminal.endsWith("\r\x1b[K")) << terminal.Terminal.constData();
}

// The summary's table lines a filtered run reports, and its status.
TEST_P(CliDatabase, TablesExcludeAndKeyPickWhatIsCompared)
{
    // Patterns and key pairs match table names in any case, as AMOUNTS and NOKEY show. In the
    // third case "*m*" removes amounts, items and same, leaving nokey as the only pair; only_live
    // has no m, so it is still reported, and a table on one side is a difference, hence status 1.
    const struct
    {
        QStringList Options;
        int Status;
        QStringList Tables;  // the summary's lines, up to their " : "
    } cases[] = {
        {{QStringLiteral("--tables"), QStringLiteral("s*"), QStringLiteral("--tables"), QStringLiteral("AMOUNTS")}, 1,
         {QStringLiteral("amounts"), QStringLiteral("same")}},
        {{QStringLiteral("--tables"), QStringLiteral("same")}, 0, {QStringLiteral("same")}},
        {{QStringLiteral("--exclude"), QStringLiteral("broken"), QStringLiteral("--exclude"), QStringLiteral("*m*")}, 1,
         {QStringLiteral("nokey")}},
        {{QStringLiteral("--tables"), QStringLiteral("nokey"), QStringLiteral("--key"), QStringLiteral("nokey:a<->a")}, 0,
         {QStringLiteral("nokey")}},
        {{QStringLiteral("--tables"), QStringLiteral("nokey"), QStringLiteral("--key"), QStringLiteral("NOKEY:b<->b")}, 0,
         {QStringLiteral("nokey")}},
    };
    for (const auto& c : cases) {
        const TCliRun run = Cli(c.Options);
        const std::string name = c.Options.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.Status, c.Status) << name << "\n" << run.Out.toStdString() << run.Err.toStdString();
        const QStringList lines = LinesWithoutTime(run.Out);
        const qsizetype summary = lines.indexOf(QStringLiteral("Summary :"));
        // indexOf gives -1 when the heading is absent, which would make the slice below
        // meaningless.
        ASSERT_GE(summary, 0) << name;
        QStringList tables;
        // Takes the lines between the heading and the closing total. With four lines and the
        // heading at index 1, mid(2, 1) yields just the one table line.
        for (const QString& line : lines.mid(summary + 1, lines.size() - summary - 2))
            tables << line.section(QStringLiteral(" : "), 0, 0);
        EXPECT_EQ(tables, c.Tables) << name;
    }
    // A pair's keys found no difference: its rows were compared.
    const TCliRun keyed = Cli({QStringLiteral("--tables"), QStringLiteral("nokey"), QStringLiteral("--key"),
                               QStringLiteral("nokey:a<->a")});
    // The row counts prove that the key had its effect: without one, this line would read "rows
    // not compared".
    EXPECT_TRUE(keyed.Out.startsWith("No Differences Found\nSummary :\nnokey : 1 row in System 1, 1 in System 2;"))
        << keyed.Out.toStdString();
}

// The row filters reach every pair's row comparison, its counts included.
TEST_P(CliDatabase, RowFiltersReachEveryPair)
{
    // The condition leaves ids 1, 3 and 4 against 1, 3 and 5, so three rows a side and none
    // differing. Ignoring qty hides the difference of id 2 but not the missing rows. Comparing qty
    // alone still pairs rows by id. The index keeps the schema different in all three.
    const struct
    {
        QStringList Options;
        QString Items;  // the summary's line for items
    } cases[] = {
        {{QStringLiteral("--where"), QStringLiteral("id <> 2")},
         QStringLiteral("items : 3 rows in System 1, 3 in System 2; 1 not in System 2, 1 not in System 1, 0 differing; "
                        "fields same; schema differs")},
        {{QStringLiteral("--ignore-columns"), QStringLiteral("qty")},
         QStringLiteral("items : 4 rows in System 1, 4 in System 2; 1 not in System 2, 1 not in System 1, 0 differing; "
                        "fields same; schema differs")},
        {{QStringLiteral("--columns"), QStringLiteral("qty")},
         QStringLiteral("items : 4 rows in System 1, 4 in System 2; 1 not in System 2, 1 not in System 1, 1 differing; "
                        "fields same; schema differs")},
    };
    for (const auto& c : cases) {
        // Limiting the run to items keeps the differences of other tables out of the exit status.
        const TCliRun run = Cli(c.Options + QStringList{QStringLiteral("--tables"), QStringLiteral("items")});
        const std::string name = c.Options.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(run.Status, 1) << name << "\n" << run.Out.toStdString() << run.Err.toStdString();
        EXPECT_TRUE(LinesWithoutTime(run.Out).contains(c.Items)) << name << "\n" << run.Out.toStdString();
    }
    // A condition that cannot stand as one is refused before any pair.
    const TCliRun bad = Cli({QStringLiteral("--where"), QStringLiteral("id > (1")});
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Out, QByteArray());
    EXPECT_FALSE(bad.Err.isEmpty());
}

TEST_P(CliDatabase, ErrorsBeforeTheRunPrintNothing)
{
    // The first case names a table that neither database has. The second turns off both
    // directions, which leaves no side for the script to be written for.
    const struct
    {
        QStringList Options;
        QString Message;
    } cases[] = {
        {{QStringLiteral("--key"), QStringLiteral("nosuch:a<->a")},
         QStringLiteral("The key pair 'nosuch:a<->a' names table 'nosuch', which is not among the tables of database "
                        "'Live' compared with database 'Dev'\n")},
        {{QStringLiteral("--sql"), QStringLiteral("s.sql"), QStringLiteral("--no-check1"), QStringLiteral("--no-check2")},
         QStringLiteral("--sql with database writes the script of one direction: leave \"Check 2\" (System 2's script) "
                        "or \"Check 1\" (System 1's) on\n")},
    };
    for (const auto& c : cases) {
        const TCliRun run = Cli(c.Options);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, QByteArray());
        EXPECT_EQ(run.Err, c.Message);
    }
}

// BrokenView holds one text for SQLite and one for PostgreSQL, and Statements treats every driver
// but PostgreSQL alike; look at both before adding a driver here.
INSTANTIATE_TEST_SUITE_P(Drivers, CliDatabase, testing::Values(TDriver::Sqlite, TDriver::Postgres), DriverName);

// Two databases alike: exit 0, whatever the number of jobs.
class CliDatabaseAlike : public testing::TestWithParam<TDriver>
{
};

TEST_P(CliDatabaseAlike, NothingDifferentExitsWithZero)
{
    REQUIRE_DRIVER(GetParam());
    TTempConfig config;
    // The NULL in row 2 stands on both sides and must count as equal, and the empty table b must
    // still be reported as a pair with 0 rows.
    const QStringList statements{QStringLiteral("CREATE TABLE a (id integer PRIMARY KEY, v varchar(5))"),
                                 QStringLiteral("INSERT INTO a VALUES (1, 'x'), (2, NULL)"),
                                 QStringLiteral("CREATE TABLE b (id integer PRIMARY KEY)")};
    AddDatabase(config, GetParam(), QStringLiteral("One"), statements);
    AddDatabase(config, GetParam(), QStringLiteral("Two"), statements);
    for (const char* jobs : {"1", "2"}) {
        const TCliRun run = RunCli({QStringLiteral("database"), QStringLiteral("One"), QStringLiteral("Two"),
                                    QStringLiteral("--jobs"), QString::fromLatin1(jobs), QStringLiteral("--config"),
                                    config.Folder()});
        EXPECT_EQ(run.Status, 0) << run.Out.toStdString() << run.Err.toStdString();
        // The parentheses around the expected list keep its commas from being read as separators
        // of the macro's arguments.
        EXPECT_EQ(LinesWithoutTime(run.Out),
                  (QStringList{QStringLiteral("No Differences Found"), QStringLiteral("Summary :"),
                               QStringLiteral("a : 2 rows in System 1, 2 in System 2; 0 not in System 2, 0 not in "
                                              "System 1, 0 differing; fields same; schema same"),
                               QStringLiteral("b : 0 rows in System 1, 0 in System 2; 0 not in System 2, 0 not in "
                                              "System 1, 0 differing; fields same; schema same"),
                               QStringLiteral("Total : 2 table pairs, 0 tables on one side only; 2 rows in System 1, 2 "
                                              "in System 2; 0 not in System 2, 0 not in System 1, 0 differing; fields "
                                              "differ in 0, schema in 0; rows not compared in 0; 0 failed")}));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CliDatabaseAlike, testing::Values(TDriver::Sqlite, TDriver::Postgres), DriverName);

// Ctrl-C while two jobs walk their tables stops every one of them: the
// run ends as a cancelled comparison, nothing on standard output, the
// progress line wiped.
TEST(CliDatabaseInterrupt, CtrlCStopsEveryJob)
{
    for (const TDriver driver : {TDriver::Sqlite, TDriver::Postgres}) {
        SCOPED_TRACE(DriverText(driver).toStdString());
        REQUIRE_DRIVER(driver);
        TTempConfig config;
        for (const char* side : {"Live", "Dev"}) {
            const QString value = QString::fromLatin1(side).toLower();
            AddDatabase(config, driver, QString::fromLatin1(side),
                        NumberedRows(QStringLiteral("a"), 5, value) + NumberedRows(QStringLiteral("b"), 5, value, false));
        }
        // The callback runs repeatedly while the program works, so this flag keeps the signal to a
        // single one and later tells whether it was sent at all.
        bool interrupted = false;
        const TCliRun run = RunCli(
            {QStringLiteral("database"), QStringLiteral("Live"), QStringLiteral("Dev"), QStringLiteral("--jobs"),
             QStringLiteral("2"), QStringLiteral("--config"), config.Folder()},
            TCliOptions().Terminal(TTerminal::Error).WhileRunning([&](qint64 pid, const QByteArray& terminal, int) {
                // A pair is under way once the line names its table.
                if (!interrupted && (terminal.contains(" | a ") || terminal.contains(" | b "))) {
                    interrupted = true;
                    ::kill(pid_t(pid), SIGINT);
                }
            }));
        // Without this, a comparison that finished before the signal would fail the checks below
        // with misleading messages.
        ASSERT_TRUE(interrupted) << "the comparison ended before Ctrl-C";
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, QByteArray());
        // The wiping sequence comes directly before the message, so the message starts on a
        // cleared line. The terminal turns its newline into "\r\n".
        EXPECT_TRUE(run.Terminal.endsWith("\r\x1b[KThe comparison was cancelled\r\n")) << run.Terminal.right(200).constData();
    }
}

// Behind a login: the password asked for on the terminal, once a database,
// serves every job's connections too.
TEST(CliDatabaseLogin, EveryJobLogsInAsTheFirstConnectionDid)
{
    REQUIRE_POSTGRES();
    const QString password = QStringLiteral("open sesame");
    // Roles belong to the whole server rather than to one database, so the role may remain from an
    // earlier run. CREATE ROLE has no IF NOT EXISTS, hence the block that looks first.
    TPgServer::Instance().Exec(QStringLiteral("postgres"), {QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quorvane_login') THEN "
        "CREATE ROLE quorvane_login LOGIN PASSWORD 'open sesame'; END IF; END $$")});
    TTempConfig config;
    for (const char* side : {"Live", "Dev"}) {
        const QString value = QString::fromLatin1(side).toLower();
        // The grant comes last because it covers only tables that exist when it runs. Row 1 holds
        // the side's own name in v, which gives the one difference expected below; three tables
        // give each of the three jobs a pair.
        config.AddPostgres(QString::fromLatin1(side),
                           {QStringLiteral("CREATE TABLE a (id integer PRIMARY KEY, v varchar(5))"),
                            QStringLiteral("INSERT INTO a VALUES (1, '%1')").arg(value),
                            QStringLiteral("CREATE TABLE b (id integer PRIMARY KEY)"),
                            QStringLiteral("CREATE TABLE c (id integer PRIMARY KEY)"),
                            QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO quorvane_login")},
                           {QStringLiteral("; no user name here")});
    }
    int asked = 0;
    const TCliRun run = RunCli(
        {QStringLiteral("database"), QStringLiteral("Live"), QStringLiteral("Dev"), QStringLiteral("--jobs"),
         QStringLiteral("3"), QStringLiteral("--user"), QStringLiteral("quorvane_login"), QStringLiteral("--config"),
         config.Folder()},
        TCliOptions().Terminal(TTerminal::InputAndError).WhileRunning([&](qint64, const QByteArray& terminal, int master) {
            // The terminal text accumulates, so a new prompt shows as a count above the answers
            // given. After the first answer the count stays at 1 and nothing is sent; the second
            // database's prompt raises it to 2 and gets the next answer.
            if (terminal.count("Password of quorvane_login for ") <= asked)
                return;
            ++asked;
            const QByteArray answer = password.toUtf8() + "\n";
            // The newline at the end of the answer stands for the Enter key; without it the
            // program would go on waiting for the line.
            EXPECT_EQ(::write(master, answer.constData(), size_t(answer.size())), answer.size());
        }));
    // Exactly one prompt for each database: a job that asked again for its own connection would
    // raise the count.
    EXPECT_EQ(asked, 2) << run.Terminal.constData();
    EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains("Field : v is different in id = 1 \n")) << run.Out.toStdString();
    EXPECT_TRUE(LinesWithoutTime(run.Out).contains(QStringLiteral(
        "Total : 3 table pairs, 0 tables on one side only; 1 row in System 1, 1 in System 2; 0 not in System 2, 0 "
        "not in System 1, 1 differing; fields differ in 0, schema in 0; rows not compared in 0; 0 failed")))
        << run.Out.toStdString();
    // The password must appear neither in the report nor on the terminal, where an echo of the
    // typed answer would show it.
    EXPECT_FALSE(run.Out.contains(password.toUtf8()));
    EXPECT_FALSE(run.Terminal.contains(password.toUtf8()));
}

} // namespace
