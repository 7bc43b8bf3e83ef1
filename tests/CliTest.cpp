// quorvane-cli run as a script runs it: the built executable, on SQLite
// files and on the PostgreSQL test cluster, its output, exit status and
// files checked from outside.
#include "compare/ComparisonHost.h"
#include "compare/fields/FieldDef.h"
#include "compare/ResultCounts.h"
#include "compare/schema/SchemaDif.h"
#include "access/DataAccess.h"
#include "tests/CliRun.h"
#include "tests/GuiTestSupport.h"
#include "tests/DriverMatrix.h"
#include "tests/HeadlessHost.h"
#include "tests/StoppingRelay.h"
#include "tests/TestSupport.h"
#include "ui/GuiHost.h"
#include "ui/fmViewResults.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QPushButton>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString NoDifferences = QStringLiteral("No Differences Found");
const QString LoginPassword = QStringLiteral("open sesame");

// Standard output as the lines give it: a line feed after each.
QByteArray Text(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines)
        text += line.toLocal8Bit() + '\n';
    return text;
}

QByteArray Read(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// What the results viewer's Save writes for a comparison run in this
// process through the program's own windows.
QByteArray ViewerSave(const QString& fileName, const std::function<void()>& comparison)
{
    TGuiHost host;
    SetComparisonHost(&host);
    bool saved = false;
    WhenModal([&](QWidget* window) {
        auto* viewer = qobject_cast<TFrmViewResults*>(window);
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            viewer->SaveToFile(fileName);
            saved = true;
        }
        Child<QPushButton>(window, QStringLiteral("BtnClose"))->click();
    });
    comparison();
    SetComparisonHost(nullptr);
    EXPECT_TRUE(saved);
    return Read(fileName);
}

// The lines and the "Generate SQL" script of a schema comparison run in this
// process, as the results window would show them.
struct TSchemaRun
{
    QStringList Lines;
    QStringList Script;
};

class TScriptKeepingHost : public THeadlessHost
{
public:
    void KeepSyncScript(const QStringList& script) override { Script = script; }
    QStringList Script;
};

TSchemaRun SchemaInProcess(const QString& database1, const QString& table1, const QString& database2,
                           const QString& table2, bool check2, bool check1, bool generate)
{
    TScriptKeepingHost host;
    SetComparisonHost(&host);
    try {
        CompareSchema(database1, table1, database2, table2, check2, check1, generate);
    } catch (...) {
        SetComparisonHost(nullptr);
        throw;
    }
    SetComparisonHost(nullptr);
    return {host.Shown.value(0), host.Script};
}

// System 1 "Live" and System 2 "Dev" on the driver under test, differing in
// tables, fields, the primary key of "keyed" and, on PostgreSQL, procedures;
// "same" is alike on both.
class Cli : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        QStringList live{
            QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(30))"),
            QStringLiteral("CREATE TABLE live_only (x INTEGER)"),
            QStringLiteral("CREATE TABLE same (a INTEGER, b VARCHAR(10))"),
            QStringLiteral("CREATE TABLE prices (id INTEGER, \"größe\" VARCHAR(5))"),
            QStringLiteral("CREATE TABLE keyed (a INTEGER NOT NULL, b INTEGER NOT NULL, PRIMARY KEY (a))"),
            QStringLiteral("INSERT INTO keyed VALUES (1, 1), (2, 1)"),
            QStringLiteral("INSERT INTO customers VALUES (1, 'Ada', 'London'), (2, 'Bob', 'Paris'), (3, 'Cy', 'Rome')"),
            QStringLiteral("INSERT INTO same VALUES (1, 'x'), (2, 'y'), (3, 'z')"),
        };
        QStringList dev{
            QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(60), email VARCHAR(60))"),
            QStringLiteral("CREATE TABLE dev_only (y INTEGER)"),
            QStringLiteral("CREATE TABLE same (a INTEGER, b VARCHAR(10))"),
            QStringLiteral("CREATE TABLE prices (id INTEGER)"),
            QStringLiteral("CREATE TABLE keyed (a INTEGER NOT NULL, b INTEGER NOT NULL, PRIMARY KEY (a, b))"),
            QStringLiteral("INSERT INTO keyed VALUES (1, 1), (2, 1)"),
            QStringLiteral("INSERT INTO customers VALUES (1, 'Ada', 'ada@example.org'), (2, 'Bobby', 'bob@example.org'), (4, 'Di', NULL)"),
            QStringLiteral("INSERT INTO same VALUES (1, 'x'), (2, 'Y'), (4, 'w')"),
        };
        if (GetParam() == TDriver::Postgres) {
            live << QStringLiteral("CREATE PROCEDURE live_proc(a integer) LANGUAGE sql AS 'SELECT 1'")
                 << QStringLiteral("CREATE PROCEDURE shared(a integer, extra integer) LANGUAGE sql AS 'SELECT 1'");
            dev << QStringLiteral("CREATE PROCEDURE shared(a integer) LANGUAGE sql AS 'SELECT 1'");
        }
        AddDatabase(FConfig, GetParam(), QStringLiteral("Live"), live);
        FDev = AddDatabase(FConfig, GetParam(), QStringLiteral("Dev"), dev);
    }

    QStringList WithConfig(QStringList arguments) const
    {
        return arguments << QStringLiteral("--config") << FConfig.Folder();
    }

    TTempConfig FConfig;
    // Dev's file or server database.
    QString FDev;
};

TEST_P(Cli, ListingsGiveTheSessionsNamesAndTheTableList)
{
    QStringList tables;
    Session.GetTableNames(QStringLiteral("Live"), QString(), tables);
    ASSERT_TRUE(tables.contains(QStringLiteral("live_only")));
    const struct
    {
        QStringList Arguments;
        QStringList Lines;
    } cases[] = {
        // The session's order: sorted ignoring letter case.
        {{QStringLiteral("databases")}, {QStringLiteral("Dev"), QStringLiteral("Live")}},
        {{QStringLiteral("tables-of"), QStringLiteral("Live")}, tables},
        // Any letter case names the alias.
        {{QStringLiteral("tables-of"), QStringLiteral("LIVE")}, tables},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCli(WithConfig(c.Arguments));
        EXPECT_EQ(run.Out, Text(c.Lines)) << c.Arguments.join(QLatin1Char(' '));
        EXPECT_EQ(run.Status, 0) << c.Arguments.join(QLatin1Char(' '));
        EXPECT_EQ(run.Err, QString()) << c.Arguments.join(QLatin1Char(' '));
    }
}

TEST_P(Cli, ComparisonsPrintTheViewersLinesAndExitLikeDiff)
{
    const bool pg = GetParam() == TDriver::Postgres;
    const QString sameTable = pg ? QStringLiteral("\"public\".\"same\"") : QStringLiteral("\"same\"");
    const auto args = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
    const struct
    {
        QStringList Arguments;
        QStringList Lines;
        int Status;
    } cases[] = {
        {args("tables Live Dev"),
         {QStringLiteral("System 2 Missing : live_only"), QStringLiteral("System 1 Missing : dev_only")}, 1},
        {args("tables Live Dev --no-check2"), {QStringLiteral("System 1 Missing : dev_only")}, 1},
        {args("tables Live Dev --no-check1"), {QStringLiteral("System 2 Missing : live_only")}, 1},
        {args("tables Live Dev --no-check1 --no-check2"), {NoDifferences}, 0},
        {args("tables Live live"), {NoDifferences}, 0},
        // Sorted by the comparison: CHANGE) before MISSING), System 1 first.
        {args("fields Live customers Dev customers"),
         {QStringLiteral("CHANGE) System 1 Field : Name : name Type : String Size : 40"),
          QStringLiteral("CHANGE) System 2 Field : Name : name Type : String Size : 60"),
          QStringLiteral("MISSING) Field : city not found in System 2"),
          QStringLiteral("MISSING) Field : email not found in System 1")}, 1},
        {args("fields Live customers Dev customers --no-check1"),
         {QStringLiteral("CHANGE) System 2 Field : Name : name Type : String Size : 60"),
          QStringLiteral("MISSING) Field : city not found in System 2")}, 1},
        {args("fields Live same Dev same"), {NoDifferences}, 0},
        {args("fields Live prices Dev prices"), {QStringLiteral("MISSING) Field : größe not found in System 2")}, 1},
        // The lines name the databases as the session spells them.
        {args("procs live dev"),
         pg ? QStringList{QStringLiteral("SP live_proc;1 not in system 2"),
                          QStringLiteral("SP Param : extra not in system Live.shared")}
            : QStringList{NoDifferences},
         pg ? 1 : 0},
        {args("procs Live Live"), {NoDifferences}, 0},
        // In the order found: System 1's keys looked up in System 2, then
        // the other way; a key name in another letter case is the field's.
        {args("rows Live same Dev same --key a<->a"),
         {QStringLiteral("Field : b is different in a = 2 "), QStringLiteral("Row : a = 3  is not in System 2"),
          QStringLiteral("Field : b is different in a = 2 "), QStringLiteral("Row : a = 4  is not in System 1")}, 1},
        // "Generate SQL": the lines, then System 2's script alone.
        {args("rows Live same Dev same --key A<->a --no-check1 --generate-sql"),
         {QStringLiteral("Field : b is different in a = 2 "), QStringLiteral("Row : a = 3  is not in System 2"),
          QStringLiteral("-- Makes table same of database Dev (System 2) match System 1"), QStringLiteral("BEGIN;"),
          QStringLiteral("DELETE FROM %1 WHERE \"a\" = 4;").arg(sameTable),
          QStringLiteral("INSERT INTO %1 (\"a\", \"b\") VALUES (3, 'z');").arg(sameTable),
          QStringLiteral("UPDATE %1 SET \"b\" = 'y' WHERE \"a\" = 2;").arg(sameTable), QStringLiteral("COMMIT;")},
         1},
        {args("rows Live same Dev same --key a<->a --no-check1 --no-check2"), {NoDifferences}, 0},
        // Without --key the primary keys pair up.
        {args("rows Live customers Dev customers"),
         {QStringLiteral("Field : name is different in id = 2 "), QStringLiteral("Row : id = 3  is not in System 2"),
          QStringLiteral("Field : name is different in id = 2 "), QStringLiteral("Row : id = 4  is not in System 1")}, 1},
        {args("rows Live same Live same --key a<->a --key b<->b"), {NoDifferences}, 0},
        // The checksum walk gives the same lines, keys paired across names
        // included.
        {args("rows Live customers Dev customers --checksum"),
         {QStringLiteral("Field : name is different in id = 2 "), QStringLiteral("Row : id = 3  is not in System 2"),
          QStringLiteral("Field : name is different in id = 2 "), QStringLiteral("Row : id = 4  is not in System 1")}, 1},
        {args("rows Live same Dev customers --key a<->id --checksum --no-check1"),
         {QStringLiteral("Row : a = 3  is not in System 2")}, 1},
        {args("rows Live same Live same --key a<->a --checksum"), {NoDifferences}, 0},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCli(WithConfig(c.Arguments));
        const QString name = c.Arguments.join(QLatin1Char(' '));
        EXPECT_EQ(QString::fromLocal8Bit(run.Out), QString::fromLocal8Bit(Text(c.Lines))) << name;
        EXPECT_EQ(run.Status, c.Status) << name;
        // Standard error is no terminal: no progress line, and no error.
        EXPECT_EQ(run.Err, QString()) << name;
    }
}

// The schema comparison prints what the results window shows for it, of a
// table pair or of the whole databases; its notes of what it could not
// compare are no differences.
TEST_P(Cli, SchemaPrintsTheViewersLinesAndExitsLikeDiff)
{
    const auto args = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
    const QString keyed = QStringLiteral("keyed");
    const struct
    {
        QStringList Arguments;
        QString Table1, Table2;
        bool Check2, Check1;
        int Status;
    } cases[] = {
        {args("schema Live Dev keyed keyed"), keyed, keyed, true, true, 1},
        {args("schema Live Dev keyed keyed --no-check1"), keyed, keyed, true, false, 1},
        {args("schema Live Dev keyed keyed --no-check2"), keyed, keyed, false, true, 1},
        {args("schema Live Dev keyed keyed --no-check1 --no-check2"), keyed, keyed, false, false, 0},
        {args("schema Live Dev same same"), QStringLiteral("same"), QStringLiteral("same"), true, true, 0},
        {args("schema Live Dev"), {}, {}, true, true, 1},
        {args("schema Live Live"), {}, {}, true, true, 0},
    };
    QStringList keyedDifferences;
    for (const auto& c : cases) {
        const QString name = c.Arguments.join(QLatin1Char(' '));
        const TCliRun run = RunCli(WithConfig(c.Arguments));
        const QStringList lines =
            SchemaInProcess(c.Arguments[1], c.Table1, c.Arguments[2], c.Table2, c.Check2, c.Check1, false).Lines;
        EXPECT_EQ(QString::fromLocal8Bit(run.Out), QString::fromLocal8Bit(Text(lines))) << name;
        EXPECT_EQ(run.Status, c.Status) << name;
        EXPECT_EQ(run.Err, QString()) << name;
        QStringList differences;
        for (const QString& line : lines)
            if (!IsNoteLine(line))
                differences << line;
        if (c.Status == 0) {
            EXPECT_EQ(lines.value(0), NoDifferences) << name;
            EXPECT_TRUE(differences.isEmpty()) << name << ": " << differences.join(QLatin1Char('\n'));
            continue;
        }
        // The primary keys differ (and what goes with them on the engine,
        // all of it the pair's).
        ASSERT_FALSE(differences.isEmpty()) << name;
        if (!c.Table1.isEmpty()) {
            EXPECT_FALSE(differences.filter(QRegularExpression(QStringLiteral("^Primary key : .*keyed"))).isEmpty())
                << name << ": " << differences.join(QLatin1Char('\n'));
            for (const QString& line : differences)
                EXPECT_TRUE(line.contains(keyed)) << name << ": " << line;
            if (c.Check1 && c.Check2)
                keyedDifferences = differences;
        }
    }
    // The whole databases hold the pair's difference.
    const QStringList whole = SchemaInProcess(QStringLiteral("Live"), {}, QStringLiteral("Dev"), {}, true, true, false).Lines;
    for (const QString& line : keyedDifferences)
        EXPECT_TRUE(whole.contains(line)) << line;
}

// --sql writes the schema script alone and leaves standard output and the
// status as without it; on SQLite the script, applied by sqlite3, brings
// System 2 in line, every row kept.
TEST_P(Cli, SchemaScriptFileBringsTheOtherSideInLine)
{
    const QString file = FConfig.Path(QStringLiteral("schema.sql"));
    const QStringList pair = QString::fromUtf8("schema Live Dev keyed keyed --no-check1").split(QLatin1Char(' '));
    const TCliRun plain = RunCli(WithConfig(pair));
    const TCliRun withFile = RunCli(WithConfig(pair + QStringList{QStringLiteral("--sql"), file}));
    EXPECT_EQ(plain.Status, 1);
    EXPECT_EQ(withFile.Status, plain.Status);
    EXPECT_EQ(withFile.Out, plain.Out);
    EXPECT_EQ(withFile.Err, QString());
    const QStringList script =
        SchemaInProcess(QStringLiteral("Live"), QStringLiteral("keyed"), QStringLiteral("Dev"), QStringLiteral("keyed"),
                        true, false, true).Script;
    ASSERT_FALSE(script.isEmpty());
    QByteArray text;
    for (const QString& line : script)
        text += line.toUtf8() + '\n';
    EXPECT_EQ(Read(file), text);
    // With --generate-sql the same script follows the lines.
    const TCliRun generated = RunCli(WithConfig(pair + QStringList{QStringLiteral("--generate-sql")}));
    EXPECT_EQ(generated.Out, plain.Out + text);
    EXPECT_EQ(generated.Status, 1);

    // Applied through the client here on SQLite, whose rebuild must keep
    // the rows; the servers' scripts round-trip in their engines' suites.
    if (GetParam() != TDriver::Sqlite)
        return;
    const TCliRun applied = RunClient(GetParam(), FDev, file);
    ASSERT_EQ(applied.Status, 0) << applied.Err << "\n" << text.constData();
    const TCliRun again = RunCli(WithConfig(pair.mid(0, 5)));
    EXPECT_EQ(again.Out.left(NoDifferences.size() + 1), NoDifferences.toUtf8() + '\n') << again.Out.constData();
    EXPECT_EQ(again.Status, 0);
    // The rows are still there.
    const TCliRun rows = RunCli(WithConfig(QString::fromUtf8("rows Live keyed Dev keyed --key a<->a").split(QLatin1Char(' '))));
    EXPECT_EQ(rows.Out, Text({NoDifferences}));
    EXPECT_EQ(rows.Status, 0);
}

// The file is the viewer's Save of the same comparison, byte for byte, and
// standard output holds the same lines with plain line feeds.
TEST_P(Cli, OutputFileIsTheViewersSave)
{
    const struct
    {
        QString Table;
        int Status;
    } cases[] = {{QStringLiteral("prices"), 1}, {QStringLiteral("customers"), 1}, {QStringLiteral("same"), 0}};
    for (const auto& c : cases) {
        const QString viewerFile = FConfig.Path(c.Table + QStringLiteral("-viewer.txt"));
        const QByteArray viewer = ViewerSave(viewerFile, [&] {
            CompareFieldDefs(QStringLiteral("Live"), c.Table, QStringLiteral("Dev"), c.Table, true, true);
        });
        ASSERT_TRUE(viewer.endsWith("\r\n")) << viewer.constData();

        // An older, longer file of that name is replaced.
        const QString cliFile = FConfig.Path(c.Table + QStringLiteral("-cli.txt"));
        Write(cliFile, QByteArray(4096, 'x'));
        const TCliRun run = RunCli(WithConfig({QStringLiteral("fields"), QStringLiteral("Live"), c.Table,
                                               QStringLiteral("Dev"), c.Table, QStringLiteral("--output"), cliFile}));
        EXPECT_EQ(run.Status, c.Status) << c.Table;
        EXPECT_EQ(Read(cliFile), viewer) << c.Table;
        EXPECT_EQ(run.Out, QByteArray(viewer).replace("\r\n", "\n")) << c.Table;
    }
    // No differences: the one line and its CR LF, 22 bytes.
    EXPECT_EQ(Read(FConfig.Path(QStringLiteral("same-cli.txt"))), QByteArray("No Differences Found\r\n"));
}

// Every error: exit status 2, the message on standard error, nothing on
// standard output. Where the program's error box would show a message, the
// message is the same.
TEST_P(Cli, ErrorsExitWithTwoAndPrintNothing)
{
    const QString unknownAlias = ErrorOf([] {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Nowhere"));
        database.SetConnected(true);
    });
    const QString missingTable = ErrorOf([] {
        CompareFieldDefs(QStringLiteral("Live"), QStringLiteral("no_such_table"), QStringLiteral("Dev"),
                         QStringLiteral("customers"), true, true);
    });
    ASSERT_TRUE(unknownAlias.contains(QStringLiteral("Nowhere"))) << unknownAlias;
    ASSERT_TRUE(missingTable.contains(QStringLiteral("no_such_table"))) << missingTable;
    const QString missingSchemaTable = ErrorOf([] {
        CompareSchema(QStringLiteral("Live"), QStringLiteral("no_such_table"), QStringLiteral("Dev"),
                      QStringLiteral("customers"), true, true, false);
    });
    ASSERT_TRUE(missingSchemaTable.contains(QStringLiteral("no_such_table"))) << missingSchemaTable;
    const QString missingFolder = FConfig.Path(QStringLiteral("no-folder/out.txt"));

    const auto args = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
    const struct
    {
        QStringList Arguments;
        QString Message;  // all of standard error but its line feed
        bool WholeMessage;
    } cases[] = {
        {args("tables Live Nowhere"), unknownAlias, true},
        {args("tables-of Nowhere"), unknownAlias, true},
        {args("fields Live no_such_table Dev customers"), missingTable, true},
        {args("fields Live customers Dev customers --output") << missingFolder,
         QStringLiteral("Cannot create file %1: No such file or directory").arg(missingFolder), true},
        {args("fields Live customers Dev customers --output") << FConfig.Folder(),
         QStringLiteral("Cannot create file %1: Is a directory").arg(FConfig.Folder()), true},
        {args("rows Live customers Dev customers --key id"), QStringLiteral("The key pair 'id' has no \"<->\""), false},
        {args("rows Live customers Dev customers --key id<->"), QStringLiteral("needs a field name on each side"), false},
        {args("rows Live same Dev same"),
         QStringLiteral("Table 'same' of database 'Live' has no primary key: give --key NAME1<->NAME2 to pair its key fields"),
         true},
        {args("rows Live same Dev same --key a<->nope"),
         QStringLiteral("The key pair 'a<->nope' names 'nope', which is not a field of System 2's table (its fields: a, b)"), true},
        {args("rows Live no_such_table Dev same --key a<->a"), missingTable, true},
        {args("procs Live Dev --no-check1"), QStringLiteral("--no-check1 does not go with procs"), false},
        {args("schema Live Nowhere"), unknownAlias, true},
        {args("schema Live Dev no_such_table customers"), missingSchemaTable, true},
        {args("schema Live Dev customers"), QStringLiteral("schema takes 2 or 4 names, not 3"), false},
        {args("schema Live Dev --key a<->a"), QStringLiteral("--key does not go with schema"), false},
        {args("tables Live Dev --generate-sql"), QStringLiteral("--generate-sql does not go with tables"), false},
        {args("tables Live"), QStringLiteral("tables takes 2 names, not 1"), false},
        {args("tables Live Dev --frobnicate"), QStringLiteral("Unknown option --frobnicate"), false},
        {args("compare Live Dev"), QStringLiteral("Unknown command 'compare'"), false},
        {{}, QStringLiteral("No command given"), false},
        {args("tables Live Dev --password-file /no/such/file"), QStringLiteral("Cannot read the password file /no/such/file"), false},
    };
    for (const auto& c : cases) {
        const QString name = c.Arguments.join(QLatin1Char(' '));
        const TCliRun run = RunCli(WithConfig(c.Arguments));
        EXPECT_EQ(run.Status, 2) << name;
        EXPECT_EQ(run.Out, QByteArray()) << name;
        const QString& err = run.Err;
        EXPECT_TRUE(err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1) << name << ": " << err;
        if (c.WholeMessage)
            EXPECT_EQ(err, c.Message + QLatin1Char('\n')) << name;
        else
            EXPECT_TRUE(err.contains(c.Message)) << name << ": " << err;
    }
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    const TCliRun noFolder = RunCli({QStringLiteral("databases"), QStringLiteral("--config"), FConfig.Path(QStringLiteral("nowhere"))});
    EXPECT_EQ(noFolder.Status, 2);
    EXPECT_EQ(noFolder.Out, QByteArray());
    EXPECT_TRUE(noFolder.Err.contains("does not exist")) << noFolder.Err;
}

// A result that cannot be written is an error, never a silent loss: every
// command ends with 2 and says where the write failed and why.
TEST_P(Cli, ResultsThatCannotBeWrittenEndTheRunWithTwo)
{
    const auto args = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
    const QString full = QStringLiteral("/dev/full");
    const QString outputFull = QStringLiteral("Stream write error on the output file /dev/full: No space left on device");
    const QString sqlFull = QStringLiteral("Stream write error on the SQL file /dev/full: No space left on device");
    const struct
    {
        QStringList Arguments;
        bool OutputFull;  // standard output to /dev/full
        QString Message;
    } cases[] = {
        {args("databases"), true, QString()},
        {args("tables-of Live"), true, QString()},
        {args("tables Live Dev"), true, QString()},
        {args("tables Live Live"), true, QString()},
        {args("fields Live customers Dev customers"), true, QString()},
        {args("rows Live customers Dev customers"), true, QString()},
        {args("rows Live customers Dev customers --generate-sql"), true, QString()},
        {args("procs Live Dev"), true, QString()},
        {args("schema Live Dev"), true, QString()},
        {args("schema Live Live --generate-sql"), true, QString()},
        {args("--help"), true, QString()},
        {args("--version"), true, QString()},
        {args("tables Live Dev --output") << full, false, outputFull},
        {args("fields Live same Dev same --output") << full, false, outputFull},
        {args("procs Live Dev --output") << full, false, outputFull},
        {args("schema Live Dev --output") << full, false, outputFull},
        {args("schema Live Dev keyed keyed --sql") << full, false, sqlFull},
        {args("rows Live customers Dev customers --output") << full, false, outputFull},
        {args("rows Live customers Dev customers --sql") << full, false, sqlFull},
        {args("rows Live same Dev same --key a<->a --sql") << full, false, sqlFull},
    };
    for (const auto& c : cases) {
        const QString name = c.Arguments.join(QLatin1Char(' '));
        const TCliRun run = RunCli(WithConfig(c.Arguments), TCliOptions().OutputFile(c.OutputFull ? full : QString()));
        EXPECT_EQ(run.Status, 2) << name;
        EXPECT_EQ(run.Out, QByteArray()) << name;
        const QString message = c.OutputFull ? QStringLiteral("Stream write error on standard output: No space left on device")
                                             : c.Message;
        EXPECT_EQ(run.Err, message + QLatin1Char('\n')) << name;
    }
}

// --output and --sql replace their file only when it is written whole: a
// write cut short (here by a file size limit) leaves the old file as it
// was, and nothing beside it.
TEST_P(Cli, AFileCutShortLeavesTheOldOneAsItWas)
{
    const QString folder = FConfig.Path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray old("old lines\n");
    const auto limitFileSize = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const struct
    {
        QString Option;
        QString Role;
    } cases[] = {{QStringLiteral("--output"), QStringLiteral("output file")}, {QStringLiteral("--sql"), QStringLiteral("SQL file")}};
    for (const auto& c : cases) {
        const QString file = folder + QStringLiteral("/results.txt");
        Write(file, old);
        const TCliRun run = RunCli(WithConfig({QStringLiteral("rows"), QStringLiteral("Live"), QStringLiteral("customers"),
                                               QStringLiteral("Dev"), QStringLiteral("customers"), c.Option, file}),
                                   TCliOptions().InChild(limitFileSize));
        EXPECT_EQ(run.Status, 2) << c.Option;
        EXPECT_EQ(run.Out, QByteArray()) << c.Option;
        EXPECT_EQ(run.Err,
                  QStringLiteral("Stream write error on the %1 %2: File too large\n").arg(c.Role, file));
        EXPECT_EQ(Read(file), old) << c.Option;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("results.txt")}) << c.Option;
    }

    // Written whole through a link, the file linked to is replaced and
    // keeps its permissions; the link stays a link.
    const QString file = folder + QStringLiteral("/results.txt");
    const QString link = folder + QStringLiteral("/link.txt");
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions permissions = QFile::permissions(file);
    const TCliRun run = RunCli(WithConfig({QStringLiteral("tables"), QStringLiteral("Live"), QStringLiteral("Dev"),
                                           QStringLiteral("--output"), link}));
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(Read(file), QByteArray(run.Out).replace("\n", "\r\n"));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
    EXPECT_EQ(QFile::permissions(file), permissions);
}

// The command line over a file database and a server; the engines behind
// the layer are the driver suites' business.
INSTANTIATE_TEST_SUITE_P(Drivers, Cli, testing::ValuesIn(DriversExcept({TDriver::MariaDb, TDriver::Odbc})), DriverName);

// Without --config the user's own folder counts, as for the program.
TEST(CliNames, AnAliasHoldingADotIsTakenAsGiven)
{
    TTempConfig config;
    config.AddSqlite(QStringLiteral("Live"), {QStringLiteral("CREATE TABLE plain (k INTEGER)")});
    config.AddSqlite(QStringLiteral("Shop.Live"), {QStringLiteral("CREATE TABLE dotted (k INTEGER)")});
    const QString folder = config.Folder();
    const struct
    {
        QStringList Arguments;
        QByteArray Out;
        int Status;
    } cases[] = {
        {{QStringLiteral("tables-of"), QStringLiteral("Shop.Live")}, "dotted\n", 0},
        {{QStringLiteral("tables-of"), QStringLiteral("shop.live")}, "dotted\n", 0},
        {{QStringLiteral("tables"), QStringLiteral("Shop.Live"), QStringLiteral("Live")},
         "System 2 Missing : dotted\nSystem 1 Missing : plain\n", 1},
        // A name the session does not know as a whole: the text after its
        // first ".", as the main window's database list reads a line.
        {{QStringLiteral("tables-of"), QStringLiteral("Other.Live")}, "plain\n", 0},
    };
    for (const auto& c : cases) {
        const TCliRun run = RunCli(QStringList(c.Arguments) << QStringLiteral("--config") << folder);
        EXPECT_EQ(run.Out, c.Out) << c.Arguments.join(QLatin1Char(' ')).toStdString() << "\n" << run.Err;
        EXPECT_EQ(run.Status, c.Status) << c.Arguments.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CliVersion, PrintsTheVersionBlocksText)
{
    const TCliRun run = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^quorvane-cli \\d+\\.\\d+\\.\\d+\\.\\d+( \\(DEBUG\\))?\n$"))
                    .match(QString::fromLocal8Bit(run.Out)).hasMatch())
        << run.Out.constData();
    EXPECT_EQ(run.Err, QString());
}

TEST(CliConfig, DefaultsToTheUsersFolderAndNeverWritesIt)
{
    TTempConfig config;
    config.AddSqlite(QStringLiteral("Only"), {QStringLiteral("CREATE TABLE t (a INTEGER)")});
    // A parameter kept for the alias replaces the alias file's: the same
    // alias then reaches another file.
    const QString other = config.Path(QStringLiteral("other.db"));
    ExecSqlite(other, {QStringLiteral("CREATE TABLE from_settings (a INTEGER)")});
    const QString settings = config.Folder() + QStringLiteral("/settings.reg");
    Write(settings, QStringLiteral("[\\Software\\Harrowfen\\Quorvane\\Only]\n\"Connect\"=dword:00000001\n"
                                   "\"DATABASE NAME\"=\"%1\"\n").arg(other).toUtf8());
    const QByteArray settingsBefore = Read(settings);
    const QByteArray aliasesBefore = Read(config.Folder() + QStringLiteral("/aliases.ini"));

    const TCliRun databases = RunCli({QStringLiteral("databases")});
    EXPECT_EQ(databases.Out, QByteArray("Only\n"));
    EXPECT_EQ(databases.Status, 0);
    const TCliRun tables = RunCli({QStringLiteral("tables-of"), QStringLiteral("only")});
    EXPECT_EQ(tables.Out, QByteArray("from_settings\n"));
    EXPECT_EQ(tables.Status, 0);
    const TCliRun compared = RunCli({QStringLiteral("tables"), QStringLiteral("Only"), QStringLiteral("Only")});
    EXPECT_EQ(compared.Out, QByteArray("No Differences Found\n"));

    EXPECT_EQ(Read(settings), settingsBefore);
    EXPECT_EQ(Read(config.Folder() + QStringLiteral("/aliases.ini")), aliasesBefore);
    EXPECT_EQ(QDir(config.Folder()).entryList(QDir::Files), (QStringList{QStringLiteral("aliases.ini"), QStringLiteral("settings.reg")}));
}

// A settings value refused, for its type or its value, is told with the
// settings file, the database and the key it is under.
TEST(CliConfig, ARefusedSettingsValueNamesFileDatabaseAndKey)
{
    TTempConfig config;
    config.AddSqlite(QStringLiteral("Only"), {QStringLiteral("CREATE TABLE t (a INTEGER)")});
    const QString settings = config.Folder() + QStringLiteral("/settings.reg");
    const struct
    {
        QByteArray Value;
        QString Message;
    } cases[] = {
        {"\"USER NAME\"=dword:00000007", QStringLiteral("Invalid data type for 'USER NAME'")},
        {"\"TIMEOUT\"=\"soon\"", QStringLiteral("TIMEOUT must be a whole number of seconds from 0 to 86400, not 'soon'")},
    };
    for (const auto& c : cases) {
        Write(settings, "[\\Software\\Harrowfen\\Quorvane\\Only]\n\"Connect\"=dword:00000001\n" + c.Value + "\n");
        const TCliRun run = RunCli({QStringLiteral("tables-of"), QStringLiteral("Only")});
        EXPECT_EQ(run.Status, 2) << c.Value.constData();
        EXPECT_EQ(run.Out, QByteArray());
        EXPECT_EQ(run.Err,
                  QStringLiteral("Settings file %1, database 'Only': %2\n").arg(settings, c.Message));
    }
}

// A database behind a login: the role quorvane_login needs its password.
class CliLogin : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_POSTGRES();
        TPgServer::Instance().Exec(QStringLiteral("postgres"), {QStringLiteral(
            "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quorvane_login') THEN "
            "CREATE ROLE quorvane_login LOGIN PASSWORD 'open sesame'; END IF; END $$")});
        // No user in the alias file: it comes from --user or the settings.
        FConfig.AddPostgres(QStringLiteral("Secure"), {QStringLiteral("CREATE TABLE vault (a INTEGER)")},
                            {QStringLiteral("; no user name here")});
        FPasswordFile = FConfig.Path(QStringLiteral("password"));
        Write(FPasswordFile, LoginPassword.toUtf8() + "\n");
        FWrongFile = FConfig.Path(QStringLiteral("wrong"));
        Write(FWrongFile, "not it\n");
    }

    QStringList Args(QStringList arguments) const
    {
        return arguments << QStringLiteral("--config") << FConfig.Folder();
    }

    static void ExpectNoPassword(const TCliRun& run)
    {
        for (const QString& secret : {LoginPassword, QStringLiteral("not it")}) {
            EXPECT_FALSE(run.Arguments.join(QLatin1Char(' ')).contains(secret));
            EXPECT_FALSE(run.Out.contains(secret.toUtf8())) << run.Out.constData();
            EXPECT_FALSE(run.Err.contains(secret)) << run.Err;
            EXPECT_FALSE(run.Terminal.contains(secret.toUtf8())) << run.Terminal.constData();
        }
    }

    TTempConfig FConfig;
    QString FPasswordFile;
    QString FWrongFile;
};

TEST_F(CliLogin, UserFromTheCommandLineOrTheSettingsPasswordFromAFile)
{
    const QString user = QStringLiteral("quorvane_login");
    const QString tablesOf = QStringLiteral("tables-of");
    const QString secure = QStringLiteral("Secure");
    const QString userOption = QStringLiteral("--user");
    const QString fileOption = QStringLiteral("--password-file");

    const TCliRun good = RunCli(Args({tablesOf, secure, userOption, user, fileOption, FPasswordFile}));
    EXPECT_EQ(good.Out, QByteArray("vault\n"));
    EXPECT_EQ(good.Status, 0);
    ExpectNoPassword(good);

    // The server's refusal, with the database's name; standard input is no
    // terminal, so nobody is asked.
    const TCliRun wrong = RunCli(Args({tablesOf, secure, userOption, user, fileOption, FWrongFile}));
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_EQ(wrong.Out, QByteArray());
    EXPECT_TRUE(wrong.Err.startsWith("Cannot connect to database 'Secure': ")) << wrong.Err;
    EXPECT_TRUE(wrong.Err.contains("password authentication failed")) << wrong.Err;
    ExpectNoPassword(wrong);
    const TCliRun none = RunCli(Args({tablesOf, secure, userOption, user}));
    EXPECT_EQ(none.Status, 2);
    EXPECT_EQ(none.Out, QByteArray());
    EXPECT_TRUE(none.Err.startsWith("Cannot connect to database 'Secure': ")) << none.Err;

    // The user name the login dialog kept in the settings store.
    const QString settings = FConfig.Folder() + QStringLiteral("/settings.reg");
    Write(settings, "[\\Software\\Harrowfen\\Quorvane\\Secure]\n\"USER NAME\"=\"quorvane_login\"\n\"Connect\"=dword:00000001\n");
    const QByteArray settingsBefore = Read(settings);
    const TCliRun kept = RunCli(Args({tablesOf, secure, fileOption, FPasswordFile}));
    EXPECT_EQ(kept.Out, QByteArray("vault\n"));
    EXPECT_EQ(kept.Status, 0);
    const TCliRun keptWrong = RunCli(Args({tablesOf, secure, fileOption, FWrongFile}));
    EXPECT_TRUE(keptWrong.Err.contains("quorvane_login")) << keptWrong.Err;
    EXPECT_EQ(keptWrong.Status, 2);
    // Never written back, the password least of all.
    EXPECT_EQ(Read(settings), settingsBefore);

    // A password on the command line is refused without being repeated.
    const TCliRun given = RunCli(Args({tablesOf, secure, QStringLiteral("--password"), QStringLiteral("hunter2")}));
    EXPECT_EQ(given.Status, 2);
    EXPECT_EQ(given.Out, QByteArray());
    EXPECT_TRUE(given.Err.contains("--password-file")) << given.Err;
    EXPECT_FALSE(given.Err.contains("hunter2"));
}

// On a terminal the password is asked for without echo; while the program
// waits for it, its command line holds no password either.
TEST_F(CliLogin, AsksOnATerminalWithoutEcho)
{
    bool typed = false;
    QByteArray commandLine;
    const TCliRun run = RunCli(
        Args({QStringLiteral("tables-of"), QStringLiteral("Secure"), QStringLiteral("--user"), QStringLiteral("quorvane_login")}),
        TCliOptions().Terminal(TTerminal::InputAndError).WhileRunning([&](qint64 pid, const QByteArray& terminal, int master) {
            if (typed || !terminal.contains("Password of quorvane_login for Secure: "))
                return;
            commandLine = Read(QStringLiteral("/proc/%1/cmdline").arg(pid));
            const QByteArray answer = LoginPassword.toUtf8() + "\n";
            EXPECT_EQ(::write(master, answer.constData(), size_t(answer.size())), answer.size());
            typed = true;
        }));
    EXPECT_TRUE(typed) << run.Terminal.constData();
    EXPECT_TRUE(commandLine.contains("tables-of")) << commandLine.constData();
    EXPECT_FALSE(commandLine.contains(LoginPassword.toUtf8()));
    EXPECT_EQ(run.Out, QByteArray("vault\n"));
    EXPECT_EQ(run.Status, 0);
    ExpectNoPassword(run);
}

// A progress line on a terminal for the procedure comparison, fed by its
// progress calls, wiped at the end; the lines still go to standard output.
TEST(CliProgress, OneLineOnATerminalForProcedures)
{
    REQUIRE_POSTGRES();
    TTempConfig config;
    config.AddPostgres(QStringLiteral("Live"), {QStringLiteral("CREATE PROCEDURE live_proc() LANGUAGE sql AS 'SELECT 1'")});
    config.AddPostgres(QStringLiteral("Dev"), {});
    const TCliRun run = RunCli({QStringLiteral("procs"), QStringLiteral("Live"), QStringLiteral("Dev"),
                                QStringLiteral("--config"), config.Folder()},
                               TCliOptions().Terminal(TTerminal::Error));
    EXPECT_EQ(run.Out, QByteArray("SP live_proc;1 not in system 2\n"));
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(run.Terminal.contains("Getting Stored procedures from Live")) << run.Terminal.constData();
    EXPECT_TRUE(run.Terminal.contains("Checking Stored procedures from System 1 : Live")) << run.Terminal.constData();
    EXPECT_TRUE(run.Terminal.contains("Checking Stored procedures from System 2 : Dev")) << run.Terminal.constData();
    // Redrawn in place on one line, and wiped at the end.
    EXPECT_FALSE(run.Terminal.contains('\n'));
    EXPECT_TRUE(run.Terminal.endsWith("\r\x1b[K")) << run.Terminal.constData();
}

// The row comparison's bars are captioned with each side's database and
// table; on a pipe nothing is drawn.
TEST(CliProgress, OneLineOnATerminalForRowsNothingOnAPipe)
{
    TTempConfig config;
    config.AddSqlite(QStringLiteral("Live"), {QStringLiteral("CREATE TABLE t (k INTEGER, v INTEGER)"),
                                              QStringLiteral("INSERT INTO t VALUES (1, 1), (2, 2)")});
    config.AddSqlite(QStringLiteral("Dev"), {QStringLiteral("CREATE TABLE t (k INTEGER, v INTEGER)"),
                                             QStringLiteral("INSERT INTO t VALUES (1, 1), (2, 3)")});
    const QStringList arguments{QStringLiteral("rows"), QStringLiteral("Live"), QStringLiteral("t"),
                                QStringLiteral("Dev"), QStringLiteral("t"), QStringLiteral("--key"),
                                QStringLiteral("k<->k"), QStringLiteral("--config"), config.Folder()};
    const QByteArray lines("Field : v is different in k = 2 \nField : v is different in k = 2 \n");

    const TCliRun terminal = RunCli(arguments, TCliOptions().Terminal(TTerminal::Error));
    EXPECT_EQ(terminal.Out, lines);
    EXPECT_EQ(terminal.Status, 1);
    EXPECT_TRUE(terminal.Terminal.contains("Live.Live.t")) << terminal.Terminal.constData();
    EXPECT_TRUE(terminal.Terminal.contains("Dev.Dev.t")) << terminal.Terminal.constData();
    EXPECT_TRUE(terminal.Terminal.endsWith("\r\x1b[K")) << terminal.Terminal.constData();

    const TCliRun pipe = RunCli(arguments);
    EXPECT_EQ(pipe.Out, lines);
    EXPECT_EQ(pipe.Err, QString());
}

// Ctrl-C during a long row comparison ends the run soon, as an error with
// the message of a cancelled comparison and nothing on standard output.
TEST(CliInterrupt, CtrlCStopsALongComparison)
{
    for (const TDriver driver : {TDriver::Sqlite, TDriver::Postgres}) {
        SCOPED_TRACE(DriverText(driver).toStdString());
        REQUIRE_DRIVER(driver);
        TTempConfig config;
        AddDatabase(config, driver, QStringLiteral("Live"), NumberedRows(QStringLiteral("items"), 6, QStringLiteral("live")));
        AddDatabase(config, driver, QStringLiteral("Dev"), NumberedRows(QStringLiteral("items"), 6, QStringLiteral("dev")));
        // Into the comparison: connected and walking a million differing
        // rows with their script, as the progress line on the terminal
        // shows. A fixed delay instead could land after the walk on a fast
        // machine, where Ctrl-C then ends the program as it writes.
        qint64 interruptedAt = -1;
        const TCliRun run = RunCli(
            {QStringLiteral("rows"), QStringLiteral("Live"), QStringLiteral("items"), QStringLiteral("Dev"),
             QStringLiteral("items"), QStringLiteral("--key"), QStringLiteral("k<->k"), QStringLiteral("--sql"),
             config.Folder() + QStringLiteral("/sync.sql"), QStringLiteral("--config"), config.Folder()},
            TCliOptions().Terminal(TTerminal::Error).WhileRunning([&](qint64 pid, const QByteArray& terminal, int) {
                if (interruptedAt < 0 && terminal.contains("items")) {
                    interruptedAt = SteadyMs();
                    ::kill(pid_t(pid), SIGINT);
                }
            }));
        ASSERT_GE(interruptedAt, 0) << "the comparison ended before Ctrl-C";
        ASSERT_TRUE(run.Finished);
        EXPECT_LT(run.EndedAtMs - interruptedAt, 500 + 1000);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, QByteArray());
        // Standard error is the terminal: the progress line wiped, then the
        // message.
        EXPECT_TRUE(run.Terminal.endsWith("The comparison was cancelled\r\n")) << run.Terminal.right(200).constData();
    }
}

} // namespace
