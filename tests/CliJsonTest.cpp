// Result lines as records and quorvane-cli's --format json: every
// comparison's records parsed back (never compared as text) for their
// kinds, sides, names, keys and values; values kept exactly on each driver
// and by each way of walking rows; the text output as without records.
#include "compare/ComparisonHost.h"
#include "compare/ResultRecord.h"
#include "compare/rows/ChooseWalk.h"
#include "compare/rows/RowDif.h"
#include "tests/CliRun.h"
#include "tests/DriverMatrix.h"
#include "tests/HeadlessHost.h"
#include "tests/TestSupport.h"
#include "ui/GuiHost.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Beyond 2^53, where a double would round it.
const QString Big1 = QStringLiteral("9007199254740993");
const QString Big2 = QStringLiteral("9007199254740995");
const QString Decimal1 = QStringLiteral("12345678901234567890.123456789");
const QString Decimal2 = QStringLiteral("12345678901234567890.123456788");
// Quotes, a backslash, a line break and letters beyond ASCII.
const QString Awkward = QStringLiteral("say \"hi\" it's a\\b\nnext line: größe €");

// A headless host that takes records, as the command line's does.
class TRecordingHost : public THeadlessHost
{
public:
    bool WantsRecords() const override { return true; }
    void KeepRecords(const QList<TResultRecord>& records) override
    {
        Records = records;
        ++KeptTimes;
    }
    QList<TResultRecord> Records;
    int KeptTimes = 0;
};

// A host of the windows' kind: it takes no records, and is told none.
class TLinesOnlyHost : public THeadlessHost
{
public:
    void KeepRecords(const QList<TResultRecord>& records) override { RecordsTold += int(records.size()); }
    int RecordsTold = 0;
};

// A text as an SQL literal; MariaDB reads a backslash in one as an escape.
QString Literal(TDriver driver, const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (driver == TDriver::MariaDb)
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Where the values differ by engine: SQLite keeps no exact decimal (its
// NUMERIC is a double), so there the decimal is a text; MariaDB's text
// needs its four-byte character set for the letters beyond ASCII.
QString ValuesTable(TDriver driver)
{
    const QString decimal = driver == TDriver::Sqlite ? QStringLiteral("TEXT") : QStringLiteral("NUMERIC(30,9)");
    const QString text = driver == TDriver::MariaDb ? QStringLiteral("VARCHAR(60) CHARACTER SET utf8mb4")
                                                    : QStringLiteral("VARCHAR(60)");
    return QStringLiteral("CREATE TABLE vals (id BIGINT NOT NULL PRIMARY KEY, big BIGINT, amount %1, txt %2, n INTEGER)")
        .arg(decimal, text);
}

// System 1 "Live" and System 2 "Dev": a table on each side only, fields
// that differ, an index on one side, and "vals", whose row 1 differs in
// every field (a 64-bit integer, a decimal, an awkward text, a NULL) and
// whose row Big1 is System 1's only, row 4 System 2's.
class CliJson : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        const TDriver driver = GetParam();
        QStringList live{
            QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(30))"),
            QStringLiteral("CREATE INDEX ix_city ON customers (city)"),
            QStringLiteral("CREATE TABLE live_only (x INTEGER)"),
            ValuesTable(driver),
            QStringLiteral("INSERT INTO vals VALUES (1, %1, %2, %3, NULL)")
                .arg(Big1, Literal(driver, Decimal1), Literal(driver, Awkward)),
            QStringLiteral("INSERT INTO vals VALUES (2, 1, '1.5', 'same', 1)"),
            QStringLiteral("INSERT INTO vals VALUES (%1, 2, '2.5', 'live', 2)").arg(Big1),
        };
        QStringList dev{
            QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(60), email VARCHAR(60))"),
            QStringLiteral("CREATE TABLE dev_only (y INTEGER)"),
            ValuesTable(driver),
            QStringLiteral("INSERT INTO vals VALUES (1, %1, %2, 'plain', 5)").arg(Big2, Literal(driver, Decimal2)),
            QStringLiteral("INSERT INTO vals VALUES (2, 1, '1.5', 'same', 1)"),
            QStringLiteral("INSERT INTO vals VALUES (4, 3, NULL, NULL, NULL)"),
        };
        if (driver == TDriver::Postgres) {
            live << QStringLiteral("CREATE PROCEDURE live_proc(a integer) LANGUAGE sql AS 'SELECT 1'")
                 << QStringLiteral("CREATE PROCEDURE shared(a integer, extra integer) LANGUAGE sql AS 'SELECT 1'");
            dev << QStringLiteral("CREATE PROCEDURE shared(a integer) LANGUAGE sql AS 'SELECT 1'");
        }
        AddDatabase(FConfig, driver, QStringLiteral("Live"), live);
        AddDatabase(FConfig, driver, QStringLiteral("Dev"), dev);
    }
    void TearDown() override
    {
        SetRowStrategyForTesting(TRowStrategy::Automatic);
        SetComparisonHost(nullptr);
    }

    QStringList WithConfig(QStringList arguments) const
    {
        return arguments << QStringLiteral("--config") << FConfig.Folder();
    }

    TTempConfig FConfig;
};

QStringList Args(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '));
}

// Standard output as JSON Lines: each line one object, the last the
// summary; a line that is no object fails the case.
QList<QJsonObject> ParseLines(const QByteArray& out)
{
    QList<QJsonObject> objects;
    const QList<QByteArray> lines = out.split('\n');
    EXPECT_TRUE(out.endsWith('\n')) << out.constData();
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << lines[i].constData();
        EXPECT_TRUE(document.isObject()) << lines[i].constData();
        objects << document.object();
    }
    return objects;
}

// The text run's lines, as standard output gives them.
QStringList TextLines(const QByteArray& out)
{
    QStringList lines = QString::fromLocal8Bit(out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The records of a run whose key, field and side are as given; the key as
// one field's name and value.
QList<QJsonObject> Matching(const QList<QJsonObject>& records, const QString& kind, int system,
                            const QString& field = QString())
{
    QList<QJsonObject> found;
    for (const QJsonObject& record : records)
        if (record.value(QStringLiteral("kind")).toString() == kind
            && record.value(QStringLiteral("system")).toInt() == system
            && record.value(QStringLiteral("field")).toString() == field)
            found << record;
    return found;
}

// A value as a failed case shows it: null, or its text quoted.
std::string Shown(const QJsonValue& value)
{
    return value.isNull() ? std::string("null") : ('"' + value.toString().toStdString() + '"');
}

QJsonObject Key(const QString& name, const QString& value)
{
    return QJsonObject{{name, value}};
}

// The differing row of "vals" and its missing rows, as records of either
// kind of run tell them: for pass 1 (System 1's rows, reported on System
// 2) and pass 2, each field's two values exactly, NULL as null.
void ExpectValuesRecords(const QList<QJsonObject>& records)
{
    for (const int system : {2, 1}) {
        SCOPED_TRACE(system);
        const struct
        {
            const char* Field;
            QJsonValue Value1, Value2;
        } fields[] = {
            {"big", Big1, Big2},
            {"amount", Decimal1, Decimal2},
            {"txt", Awkward, QStringLiteral("plain")},
            {"n", QJsonValue(QJsonValue::Null), QStringLiteral("5")},
        };
        for (const auto& f : fields) {
            const QList<QJsonObject> found = Matching(records, QStringLiteral("different"), system, QLatin1String(f.Field));
            ASSERT_EQ(found.size(), 1) << f.Field;
            const QJsonObject& record = found[0];
            EXPECT_EQ(record.value(QStringLiteral("comparison")).toString(), QStringLiteral("rows"));
            EXPECT_EQ(record.value(QStringLiteral("table1")).toString(), QStringLiteral("vals"));
            EXPECT_EQ(record.value(QStringLiteral("table2")).toString(), QStringLiteral("vals"));
            EXPECT_EQ(record.value(QStringLiteral("object_kind")).toString(), QStringLiteral("row"));
            EXPECT_EQ(record.value(QStringLiteral("key")).toObject(), Key(QStringLiteral("id"), QStringLiteral("1")));
            EXPECT_EQ(Shown(record.value(QStringLiteral("value1"))), Shown(f.Value1)) << f.Field;
            EXPECT_EQ(Shown(record.value(QStringLiteral("value2"))), Shown(f.Value2)) << f.Field;
        }
    }
    const QList<QJsonObject> missing2 = Matching(records, QStringLiteral("missing"), 2);
    ASSERT_EQ(missing2.size(), 1);
    EXPECT_EQ(missing2[0].value(QStringLiteral("key")).toObject(), Key(QStringLiteral("id"), Big1));
    EXPECT_FALSE(missing2[0].contains(QStringLiteral("field")));
    const QList<QJsonObject> missing1 = Matching(records, QStringLiteral("missing"), 1);
    ASSERT_EQ(missing1.size(), 1);
    EXPECT_EQ(missing1[0].value(QStringLiteral("key")).toObject(), Key(QStringLiteral("id"), QStringLiteral("4")));
}

QList<QJsonObject> Json(const QList<TResultRecord>& records)
{
    QList<QJsonObject> objects;
    for (const TResultRecord& record : records)
        objects << ResultRecordJson(record);
    return objects;
}

// Each way of walking rows keeps the same records, values exact, one a line
// and each with its line; a host that takes no records shows the very same
// lines and is told no record.
TEST_P(CliJson, EveryRowWalkKeepsTheSameExactRecords)
{
    QList<QJsonObject> reference;
    for (const TRowStrategy strategy : {TRowStrategy::PerRow, TRowStrategy::Batch, TRowStrategy::Merge}) {
        SCOPED_TRACE(RowStrategyName(strategy).toStdString());
        SetRowStrategyForTesting(strategy);
        for (const bool generate : {false, true}) {
            TRecordingHost recording;
            recording.KeyPairs = QStringList{QStringLiteral("id<->id")};
            SetComparisonHost(&recording);
            CompareRows(QStringLiteral("Live"), QStringLiteral("vals"), QStringLiteral("Dev"), QStringLiteral("vals"),
                        true, true, generate);
            TLinesOnlyHost linesOnly;
            linesOnly.KeyPairs = recording.KeyPairs;
            SetComparisonHost(&linesOnly);
            CompareRows(QStringLiteral("Live"), QStringLiteral("vals"), QStringLiteral("Dev"), QStringLiteral("vals"),
                        true, true, generate);
            SetComparisonHost(nullptr);
            // ODBC's data sources give no batched lookups.
            if (LastRowStrategy() != strategy)
                continue;
            ASSERT_EQ(recording.Shown.size(), 1);
            ASSERT_EQ(linesOnly.Shown.size(), 1);
            EXPECT_EQ(linesOnly.Shown[0], recording.Shown[0]);
            EXPECT_EQ(linesOnly.RecordsTold, 0);
            EXPECT_EQ(recording.KeptTimes, 1);
            // One record a difference line, the script's lines left out.
            ASSERT_EQ(recording.Records.size(), 10);
            for (qsizetype i = 0; i < recording.Records.size(); ++i)
                EXPECT_EQ(recording.Records[i].Line, recording.Shown[0][i]);
            const QList<QJsonObject> records = Json(recording.Records);
            ExpectValuesRecords(records);
            if (reference.isEmpty())
                reference = records;
            EXPECT_EQ(records, reference);
        }
    }
    // The program's own host takes no records.
    EXPECT_FALSE(TGuiHost().WantsRecords());
}

// --format json: one object a text line, the same line in it, then the
// summary; the exit status as for text. Each comparison's records name
// what its lines name.
TEST_P(CliJson, EveryComparisonWritesItsLinesAsRecordsAndASummary)
{
    const bool pg = GetParam() == TDriver::Postgres;
    const struct
    {
        QStringList Arguments;
        const char* Comparison;
        int Status;
    } cases[] = {
        {Args("tables Live Dev"), "tables", 1},
        {Args("tables Live Dev --no-check1 --no-check2"), "tables", 0},
        {Args("fields Live customers Dev customers"), "fields", 1},
        {Args("rows Live vals Dev vals"), "rows", 1},
        {Args("rows Live vals Dev vals --key id<->id --no-check1"), "rows", 1},
        {Args("procs Live Dev"), "procs", pg ? 1 : 0},
        {Args("schema Live Dev customers customers"), "schema", 1},
        {Args("schema Live Dev"), "schema", 1},
        {Args("schema Live Live"), "schema", 0},
    };
    for (const auto& c : cases) {
        const QString name = c.Arguments.join(QLatin1Char(' '));
        SCOPED_TRACE(name.toStdString());
        const TCliRun text = RunCli(WithConfig(c.Arguments));
        const TCliRun explicitText = RunCli(WithConfig(c.Arguments) << QStringLiteral("--format") << QStringLiteral("text"));
        const TCliRun json = RunCli(WithConfig(c.Arguments) << QStringLiteral("--format=json"));
        EXPECT_EQ(explicitText.Out, text.Out);
        EXPECT_EQ(text.Status, c.Status);
        EXPECT_EQ(json.Status, c.Status);
        EXPECT_EQ(json.Err, QString());
        const QList<QJsonObject> objects = ParseLines(json.Out);
        ASSERT_FALSE(objects.isEmpty());
        const QJsonObject summary = objects.last();
        const QList<QJsonObject> records = objects.mid(0, objects.size() - 1);
        // Every text line but "No Differences Found" is a record, in order.
        QStringList lines = TextLines(text.Out);
        lines.removeAll(QStringLiteral("No Differences Found"));
        ASSERT_EQ(records.size(), lines.size());
        int differences = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].value(QStringLiteral("line")).toString(), lines[i]);
            EXPECT_EQ(records[i].value(QStringLiteral("comparison")).toString(), QLatin1String(c.Comparison));
            const QString kind = records[i].value(QStringLiteral("kind")).toString();
            EXPECT_TRUE(kind == QLatin1String("missing") || kind == QLatin1String("different")
                        || kind == QLatin1String("note"))
                << kind.toStdString();
            differences += kind != QLatin1String("note");
        }
        EXPECT_EQ(summary.value(QStringLiteral("kind")).toString(), QStringLiteral("summary"));
        EXPECT_EQ(summary.value(QStringLiteral("comparison")).toString(), QLatin1String(c.Comparison));
        EXPECT_EQ(summary.value(QStringLiteral("differences")).toInt(), differences);
        EXPECT_EQ(summary.value(QStringLiteral("exit_status")).toInt(), c.Status);
        EXPECT_FALSE(summary.contains(QStringLiteral("script")));
    }

    const auto run = [&](const char* arguments) {
        const TCliRun json = RunCli(WithConfig(Args(arguments)) << QStringLiteral("--format") << QStringLiteral("json"));
        EXPECT_EQ(json.Err, QString()) << arguments;
        QList<QJsonObject> objects = ParseLines(json.Out);
        if (!objects.isEmpty())
            objects.removeLast();
        return objects;
    };
    const auto only = [](const QList<QJsonObject>& records, const QString& kind, int system) {
        const QList<QJsonObject> found = Matching(records, kind, system);
        EXPECT_EQ(found.size(), 1) << kind.toStdString() << " " << system;
        return found.value(0);
    };

    const QList<QJsonObject> tables = run("tables Live Dev");
    const QJsonObject liveOnly = only(tables, QStringLiteral("missing"), 2);
    EXPECT_EQ(liveOnly.value(QStringLiteral("table1")).toString(), QStringLiteral("live_only"));
    EXPECT_FALSE(liveOnly.contains(QStringLiteral("table2")));
    EXPECT_EQ(liveOnly.value(QStringLiteral("object_kind")).toString(), QStringLiteral("table"));
    EXPECT_EQ(only(tables, QStringLiteral("missing"), 1).value(QStringLiteral("table2")).toString(),
              QStringLiteral("dev_only"));

    const QList<QJsonObject> fields = run("fields Live customers Dev customers");
    const QJsonObject city = only(fields, QStringLiteral("missing"), 2);
    EXPECT_EQ(city.value(QStringLiteral("object_kind")).toString(), QStringLiteral("field"));
    EXPECT_EQ(city.value(QStringLiteral("object")).toString(), QStringLiteral("city"));
    EXPECT_EQ(city.value(QStringLiteral("table1")).toString(), QStringLiteral("customers"));
    EXPECT_EQ(city.value(QStringLiteral("table2")).toString(), QStringLiteral("customers"));
    EXPECT_EQ(only(fields, QStringLiteral("missing"), 1).value(QStringLiteral("object")).toString(), QStringLiteral("email"));
    const QJsonObject name60 = only(fields, QStringLiteral("different"), 2);
    EXPECT_EQ(name60.value(QStringLiteral("object")).toString(), QStringLiteral("name"));
    EXPECT_TRUE(name60.value(QStringLiteral("detail")).toString().endsWith(QStringLiteral("Size : 60")));
    EXPECT_TRUE(only(fields, QStringLiteral("different"), 1).value(QStringLiteral("detail")).toString().endsWith(
        QStringLiteral("Size : 40")));

    ExpectValuesRecords(run("rows Live vals Dev vals"));

    const QList<QJsonObject> schema = run("schema Live Dev customers customers");
    bool index = false;
    for (const QJsonObject& record : schema)
        if (record.value(QStringLiteral("object_kind")).toString() == QLatin1String("index")) {
            index = true;
            EXPECT_EQ(record.value(QStringLiteral("kind")).toString(), QStringLiteral("missing"));
            EXPECT_EQ(record.value(QStringLiteral("system")).toInt(), 2);
            EXPECT_EQ(record.value(QStringLiteral("object")).toString(), QStringLiteral("ix_city"));
            EXPECT_EQ(record.value(QStringLiteral("table1")).toString(), QStringLiteral("customers"));
        }
    EXPECT_TRUE(index);

    if (pg) {
        const QList<QJsonObject> procs = run("procs Live Dev");
        ASSERT_EQ(procs.size(), 2);
        EXPECT_EQ(procs[0].value(QStringLiteral("object_kind")).toString(), QStringLiteral("procedure"));
        EXPECT_EQ(procs[0].value(QStringLiteral("object")).toString(), QStringLiteral("live_proc;1"));
        EXPECT_EQ(procs[0].value(QStringLiteral("system")).toInt(), 2);
        EXPECT_EQ(procs[1].value(QStringLiteral("object_kind")).toString(), QStringLiteral("parameter"));
        EXPECT_EQ(procs[1].value(QStringLiteral("object")).toString(), QStringLiteral("extra"));
        EXPECT_EQ(procs[1].value(QStringLiteral("procedure")).toString(), QStringLiteral("Live.shared"));
        EXPECT_EQ(procs[1].value(QStringLiteral("system")).toInt(), 2);
    }
}

// The row summary counts as the text's status line does; "Generate SQL"
// goes inside the summary, --sql into its file, and --output gets the
// same JSON as standard output.
TEST_P(CliJson, RowSummaryScriptAndOutputFile)
{
    const QString output = FConfig.Path(QStringLiteral("out.json"));
    const QString sql = FConfig.Path(QStringLiteral("sync.sql"));
    const QStringList base = WithConfig(Args("rows Live vals Dev vals --no-check1"));
    const TCliRun text = RunCli(QStringList(base) << QStringLiteral("--generate-sql"));
    const TCliRun json = RunCli(QStringList(base) << QStringLiteral("--generate-sql") << QStringLiteral("--format")
                                                  << QStringLiteral("json") << QStringLiteral("--output") << output);
    EXPECT_EQ(json.Status, 1);
    EXPECT_EQ(text.Status, 1);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), json.Out);
    const QList<QJsonObject> objects = ParseLines(json.Out);
    ASSERT_EQ(objects.size(), 6);
    const QJsonObject summary = objects.last();
    EXPECT_EQ(summary.value(QStringLiteral("differences")).toInt(), 5);
    EXPECT_EQ(summary.value(QStringLiteral("missing_from_system2")).toInt(), 1);
    EXPECT_EQ(summary.value(QStringLiteral("missing_from_system1")).toInt(), 0);
    EXPECT_EQ(summary.value(QStringLiteral("different")).toInt(), 4);
    EXPECT_EQ(summary.value(QStringLiteral("rows_differing")).toInt(), 1);
    EXPECT_EQ(summary.value(QStringLiteral("exit_status")).toInt(), 1);
    // The text lines end with the script.
    QStringList script;
    for (const QJsonValue& line : summary.value(QStringLiteral("script")).toArray())
        script << line.toString();
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(TextLines(text.Out).mid(5), script);

    // --sql alone: the script in its file, the stream without it.
    const TCliRun separate = RunCli(QStringList(base) << QStringLiteral("--sql") << sql << QStringLiteral("--format")
                                                      << QStringLiteral("json"));
    EXPECT_EQ(separate.Status, 1);
    const QList<QJsonObject> separateObjects = ParseLines(separate.Out);
    ASSERT_EQ(separateObjects.size(), 6);
    EXPECT_FALSE(separateObjects.last().contains(QStringLiteral("script")));
    QFile sqlFile(sql);
    ASSERT_TRUE(sqlFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(sqlFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), script);

    // No differences: the summary alone, and 0.
    const TCliRun same = RunCli(WithConfig(Args("rows Live vals Live vals --format json")));
    EXPECT_EQ(same.Status, 0);
    const QList<QJsonObject> sameObjects = ParseLines(same.Out);
    ASSERT_EQ(sameObjects.size(), 1);
    EXPECT_EQ(sameObjects[0].value(QStringLiteral("differences")).toInt(), 0);
    EXPECT_EQ(sameObjects[0].value(QStringLiteral("exit_status")).toInt(), 0);
}

// With --checksum the records are those of the full walk, and the summary
// says how the walk went: its segments and rows where it ran, the notice
// of standard error where the tables would not let it.
TEST_P(CliJson, ChecksumRunSaysHowItWentInTheSummary)
{
    const QStringList base = WithConfig(Args("rows Live vals Dev vals --format json"));
    const TCliRun full = RunCli(base);
    const TCliRun checksum = RunCli(QStringList(base) << QStringLiteral("--checksum"));
    EXPECT_EQ(checksum.Status, full.Status) << checksum.Err.toStdString();
    QList<QJsonObject> fullObjects = ParseLines(full.Out);
    QList<QJsonObject> objects = ParseLines(checksum.Out);
    ASSERT_FALSE(objects.isEmpty());
    const QJsonObject summary = objects.takeLast();
    ASSERT_FALSE(fullObjects.isEmpty());
    fullObjects.removeLast();
    EXPECT_EQ(objects, fullObjects);
    const QStringList notices = checksum.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList summaryNotices;
    for (const QJsonValue& notice : summary.value(QStringLiteral("notices")).toArray())
        summaryNotices << notice.toString();
    EXPECT_EQ(summaryNotices, notices);
    if (notices.isEmpty()) {
        const QJsonObject figures = summary.value(QStringLiteral("checksum")).toObject();
        EXPECT_GE(figures.value(QStringLiteral("segments")).toInt(), 1) << checksum.Out.constData();
        EXPECT_EQ(figures.value(QStringLiteral("segments_checked")).toInt(),
                  figures.value(QStringLiteral("segments")).toInt());
        EXPECT_GE(figures.value(QStringLiteral("rows_read")).toInt(), 1);
    } else {
        EXPECT_FALSE(summary.contains(QStringLiteral("checksum")));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CliJson, testing::ValuesIn(AllDrivers()), DriverName);

} // namespace
