// quorvane-cli as a sync pipeline: rows without --key pair the primary
// keys, --sql writes the scripts alone, the engine's own client applies
// them, and the comparison run again finds no difference.
#include "tests/CliRun.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QFile>

namespace {

const QString NoDifferences = QStringLiteral("No Differences Found");

QByteArray Read(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// "Live" (System 1), a SQLite file, and "Dev" (System 2) on the driver: a
// table keyed by two fields whose names need quoting, rows missing on each
// side and rows that differ; a table without a primary key, and one whose
// key is shorter.
class CliSync : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        const QString create = QStringLiteral(
            "CREATE TABLE \"Line Items\" (\"Order No\" integer, \"Line\" varchar(5), \"Note's\" text, price numeric(8,2), "
            "PRIMARY KEY (\"Order No\", \"Line\"))");
        const QStringList live{create,
                               QStringLiteral("INSERT INTO \"Line Items\" VALUES (1, 'a', 'x', 1.5), (1, 'b', 'it''s', 2),"
                                              " (2, 'a', NULL, NULL)"),
                               QStringLiteral("CREATE TABLE nokey (a integer)"),
                               QStringLiteral("CREATE TABLE shortkey (a integer, b integer, PRIMARY KEY (a, b))")};
        QStringList dev{create,
                              QStringLiteral("INSERT INTO \"Line Items\" VALUES (1, 'a', 'x', 1.5), (1, 'b', 'new' || "
                                             "chr(10) || 'line', 3.25), (9, 'z', 'gone', 0)"),
                              QStringLiteral("CREATE TABLE nokey (a integer PRIMARY KEY)"),
                              QStringLiteral("CREATE TABLE shortkey (a integer PRIMARY KEY, b integer)")};
        if (GetParam() == TDriver::Sqlite)
            dev[1].replace(QStringLiteral("chr(10)"), QStringLiteral("char(10)"));
        FLiveStatements = live;
        FDevStatements = dev;
        FLive = FConfig.AddSqlite(QStringLiteral("Live"), live);
        FDev = AddDatabase(FConfig, GetParam(), QStringLiteral("Dev"), dev);
    }

    // Live and Dev made again as they started, under the aliases Live<n>
    // and Dev<n>.
    void Afresh(int n)
    {
        FLive = FConfig.AddSqlite(QStringLiteral("Live%1").arg(n), FLiveStatements);
        FDev = AddDatabase(FConfig, GetParam(), QStringLiteral("Dev%1").arg(n), FDevStatements);
    }

    TCliRun Cli(QStringList arguments) const
    {
        return RunCli(arguments << QStringLiteral("--config") << FConfig.Folder());
    }

    // Applies the script with the client of the side's engine.
    void Apply(int system, const QString& script) const
    {
        const TCliRun run = system == 1 ? RunClient(TDriver::Sqlite, FLive, script) : RunClient(GetParam(), FDev, script);
        EXPECT_EQ(run.Status, 0) << run.Err << "\n" << Read(script).toStdString();
    }

    TTempConfig FConfig;
    QString FLive;
    QString FDev;
    QStringList FLiveStatements;
    QStringList FDevStatements;
};

const QStringList Rows = {QStringLiteral("rows"), QStringLiteral("Live"), QStringLiteral("Line Items"),
                          QStringLiteral("Dev"), QStringLiteral("Line Items")};

// Without --key the primary keys pair up as --key would pair them.
TEST_P(CliSync, PrimaryKeysPairWithoutKey)
{
    const TCliRun withKeys = Cli(Rows + QStringList{QStringLiteral("--key"), QStringLiteral("Order No<->Order No"),
                                                    QStringLiteral("--key"), QStringLiteral("Line<->Line")});
    const TCliRun without = Cli(Rows);
    EXPECT_EQ(without.Status, 1) << without.Err.toStdString();
    EXPECT_EQ(without.Out, withKeys.Out);
    EXPECT_TRUE(without.Out.contains("Row : Order No = 9 Line = z  is not in System 1")) << without.Out.toStdString();
}

TEST_P(CliSync, TablesWhoseKeysCannotPairAreRefused)
{
    const struct
    {
        const char* Table;
        QString Message;
    } cases[] = {
        {"nokey", QStringLiteral("Table 'nokey' of database 'Live' has no primary key: give --key NAME1<->NAME2 to pair "
                                 "its key fields\n")},
        {"shortkey", QStringLiteral("The primary keys of table 'shortkey' of database 'Live' (a, b) and table 'shortkey' "
                                    "of database 'Dev' (a) differ in length: give --key NAME1<->NAME2 to pair key fields\n")},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.Table);
        const TCliRun run = Cli({QStringLiteral("rows"), QStringLiteral("Live"), table, QStringLiteral("Dev"), table});
        EXPECT_EQ(run.Status, 2) << c.Table;
        EXPECT_EQ(run.Out, QByteArray()) << c.Table;
        EXPECT_EQ(run.Err, c.Message);
    }
}

// --sql leaves standard output and the status as they are without it; the
// file, applied by the client, leaves nothing to find. Then the same the
// other way.
TEST_P(CliSync, ScriptFileAppliedByTheClientLeavesNoDifference)
{
    const QString script = FConfig.Path(QStringLiteral("sync.sql"));
    const struct
    {
        const char* Name;
        QString Direction;
        int Target;
    } directions[] = {{"Check 2", QStringLiteral("--no-check1"), 2}, {"Check 1", QStringLiteral("--no-check2"), 1}};
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.Name);
        const TCliRun plain = Cli(Rows + QStringList{direction.Direction});
        const TCliRun withFile = Cli(Rows + QStringList{direction.Direction, QStringLiteral("--sql"), script});
        EXPECT_EQ(withFile.Out, plain.Out);
        EXPECT_EQ(withFile.Status, plain.Status);
        const QByteArray text = Read(script);
        EXPECT_TRUE(text.startsWith("-- Makes table Line Items of database ")) << text.toStdString();
        // With --generate-sql the same script follows the lines.
        const TCliRun generated = Cli(Rows + QStringList{direction.Direction, QStringLiteral("--generate-sql")});
        EXPECT_EQ(generated.Out, plain.Out + text);

        Apply(direction.Target, script);
        const TCliRun again = Cli(Rows);
        EXPECT_EQ(again.Out, NoDifferences.toUtf8() + '\n');
        EXPECT_EQ(again.Status, 0);
        // Nothing left to do: an empty script file.
        EXPECT_EQ(Cli(Rows + QStringList{QStringLiteral("--sql"), script}).Status, 0);
        EXPECT_EQ(Read(script), QByteArray());
        // New differences for the other direction.
        if (direction.Target == 2)
            ExecSqlite(FLive, {QStringLiteral("DELETE FROM \"Line Items\" WHERE \"Order No\" = 2"),
                               QStringLiteral("INSERT INTO \"Line Items\" VALUES (5, 'q', 'fresh', 9.99)"),
                               QStringLiteral("UPDATE \"Line Items\" SET \"Note's\" = 'changed', price = NULL "
                                              "WHERE \"Order No\" = 1 AND \"Line\" = 'a'")});
    }
}

// With a row condition or a column list the script, applied by the client,
// leaves no difference that the same filters find: a row the condition
// leaves out on the target is replaced, an UPDATE sets only compared fields
// and an INSERT writes the whole row.
TEST_P(CliSync, FilteredScriptsRoundTrip)
{
    const QString script = FConfig.Path(QStringLiteral("filtered.sql"));
    const struct
    {
        const char* Name;
        QStringList Filter;
        QString Direction;
        int Target;
        QStringList Lines;
        // In the script.
        QStringList Statements;
    } cases[] = {
        {"where", {QStringLiteral("--where"), QStringLiteral("price < 3")}, QStringLiteral("--no-check1"), 2,
         {QStringLiteral("Row : Order No = 1 Line = b  is not in System 2")},
         {QStringLiteral("DELETE FROM \"Line Items\" WHERE \"Order No\" = 1 AND \"Line\" = 'b';"),
          QStringLiteral("DELETE FROM \"Line Items\" WHERE \"Order No\" = 9 AND \"Line\" = 'z';")}},
        {"columns", {QStringLiteral("--columns"), QStringLiteral("price")}, QStringLiteral("--no-check1"), 2,
         {QStringLiteral("Field : price is different in Order No = 1 Line = b "),
          QStringLiteral("Row : Order No = 2 Line = a  is not in System 2")},
         {QStringLiteral("UPDATE \"Line Items\" SET \"price\" = 2 WHERE \"Order No\" = 1 AND \"Line\" = 'b';"),
          QStringLiteral("INSERT INTO \"Line Items\" (\"Order No\", \"Line\", \"Note's\", \"price\") "
                         "VALUES (2, 'a', NULL, NULL);")}},
        {"ignore-columns", {QStringLiteral("--ignore-columns"), QStringLiteral("price")}, QStringLiteral("--no-check2"),
         1,
         {QStringLiteral("Field : Note's is different in Order No = 1 Line = b "),
          QStringLiteral("Row : Order No = 9 Line = z  is not in System 1")},
         {QStringLiteral("DELETE FROM \"Line Items\" WHERE \"Order No\" = 2 AND \"Line\" = 'a';")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Afresh(++n);
        const QStringList rows{QStringLiteral("rows"), QStringLiteral("Live%1").arg(n), QStringLiteral("Line Items"),
                               QStringLiteral("Dev%1").arg(n), QStringLiteral("Line Items")};
        const TCliRun run = Cli(rows + c.Filter + QStringList{c.Direction, QStringLiteral("--sql"), script});
        EXPECT_EQ(run.Status, 1) << run.Err.toStdString();
        EXPECT_EQ(QString::fromUtf8(run.Out), c.Lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        const QStringList written = QString::fromUtf8(Read(script)).split(QLatin1Char('\n'));
        // A PostgreSQL table is named with its schema.
        const QString table = c.Target == 2 && GetParam() == TDriver::Postgres ? QStringLiteral("\"public\".\"Line Items\"")
                                                                                : QStringLiteral("\"Line Items\"");
        for (QString statement : c.Statements)
            EXPECT_TRUE(written.contains(statement.replace(QStringLiteral("\"Line Items\""), table))) << statement.toStdString() << "\n" << written.join('\n').toStdString();
        Apply(c.Target, script);
        const TCliRun again = Cli(rows + c.Filter);
        EXPECT_EQ(again.Out, NoDifferences.toUtf8() + '\n') << again.Err.toStdString();
        EXPECT_EQ(again.Status, 0);
        // What the filters left out still differs.
        EXPECT_EQ(Cli(rows).Status, 1);
    }
}

// A filter the run cannot take ends it with 2, naming what failed.
TEST_P(CliSync, FiltersThatFailSayWhy)
{
    const struct
    {
        QStringList Filter;
        QString Start;
    } cases[] = {
        {{QStringLiteral("--where"), QStringLiteral("nosuch = 1")},
         QStringLiteral("The row condition 'nosuch = 1' fails on table 'Line Items': Database 'Live' (file ")},
        {{QStringLiteral("--columns"), QStringLiteral("price, nosuch")},
         QStringLiteral("Field 'nosuch', named to compare, is in neither table 'Line Items' of database 'Live' nor "
                        "table 'Line Items' of database 'Dev'\n")},
    };
    for (const auto& c : cases) {
        const TCliRun run = Cli(Rows + c.Filter);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, QByteArray());
        EXPECT_TRUE(run.Err.startsWith(c.Start)) << run.Err.toStdString();
    }
}

// From a SQLite file to a file and to a server; the other engines' scripts
// and clients are the sync script suite's business.
INSTANTIATE_TEST_SUITE_P(Drivers, CliSync, testing::ValuesIn(DriversExcept({TDriver::MariaDb, TDriver::Odbc})), DriverName);

} // namespace
