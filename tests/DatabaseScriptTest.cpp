// The whole database's script: the schema comparison's statements and
// every table pair's rows put in one script, the rows in the order of the
// target's foreign keys (a parent, child and grandchild; a cycle), applied
// by the engine's own client with its keys enforced, after which the
// schema and the rows of every pair compare equal.
#include "compare/database/DatabaseScript.h"
#include "access/DataAccess.h"
#include "compare/rows/RowDif.h"
#include "compare/schema/SchemaDif.h"
#include "tests/CliRun.h"
#include "tests/DriverTestSupport.h"
#include "tests/HeadlessHost.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString NoDifferences = QStringLiteral("No Differences Found");

// The headless host, keeping the scripts apart as well.
class TScriptHost : public THeadlessHost
{
public:
    void KeepSyncScript(const QStringList& script) override { Script = script; }
    QStringList Script;
};

const QStringList Family = {QStringLiteral("child"), QStringLiteral("grandchild"), QStringLiteral("parent")};

// Three tables whose names sort otherwise than their keys order them, then
// the extra statements and the rows, each a table and its values; the
// parent's name may have a default.
QStringList FamilyDatabase(const QStringList& extra, const QList<QPair<QString, QString>>& rows,
                           const QString& nameDefault = QString())
{
    QStringList statements{
        QStringLiteral("CREATE TABLE parent (id integer PRIMARY KEY, name varchar(20)%1)")
            .arg(nameDefault.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + nameDefault),
        QStringLiteral("CREATE TABLE child (id integer PRIMARY KEY, parent_id integer, name varchar(20), "
                       "FOREIGN KEY (parent_id) REFERENCES parent (id))"),
        QStringLiteral("CREATE TABLE grandchild (id integer PRIMARY KEY, child_id integer, name varchar(20), "
                       "FOREIGN KEY (child_id) REFERENCES child (id))")};
    statements << extra;
    for (const auto& [table, values] : rows)
        statements << QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, values);
    return statements;
}

// The model: a parent, a child and a grandchild only it holds, the new
// child under the new parent; child 12 under the new parent.
const QList<QPair<QString, QString>> FamilyRows1 = {
    {"parent", "1, 'one'"},   {"parent", "2, 'two'"},        {"child", "10, 1, 'ten'"},
    {"child", "11, 2, 'eleven'"}, {"child", "12, 2, 'twelve'"}, {"grandchild", "100, 10, 'hundred'"},
    {"grandchild", "101, 11, 'hundred and one'"}};
// The target: a parent, a child and a grandchild of its own, one under the
// other, and child 12 still under parent 1.
const QList<QPair<QString, QString>> FamilyRows2 = {
    {"parent", "1, 'one'"},       {"parent", "3, 'three'"},         {"child", "10, 1, 'ten'"},
    {"child", "12, 1, 'twelve'"}, {"child", "13, 3, 'thirteen'"},   {"grandchild", "100, 10, 'hundred'"},
    {"grandchild", "102, 13, 'hundred and two'"}};

// The first line that begins so and, where one is given, names the table
// (quoted, perhaps after its schema).
qsizetype LineOf(const QStringList& lines, const QString& start, const QString& quotedTable = QString())
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start) && lines[i].contains(quotedTable + QLatin1Char(' ')))
            return i;
    ADD_FAILURE() << "no line begins " << start << " for " << quotedTable << " in\n" << lines.join(QLatin1Char('\n'));
    return -1;
}

class DatabaseScript : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        SetComparisonHost(&FHost);
    }
    void TearDown() override { SetComparisonHost(nullptr); }

    QString Add(const QString& alias, const QStringList& statements)
    {
        const QString database = AddDatabase(FConfig, GetParam(), alias, statements);
        FDatabases[alias] = database;
        return database;
    }

    QString Quote(const QString& name) const
    {
        return GetParam() == TDriver::MariaDb ? QLatin1Char('`') + name + QLatin1Char('`')
                                              : QLatin1Char('"') + name + QLatin1Char('"');
    }

    // The script that makes System target's database (of one and two)
    // match the other's, its tables' rows compared by id.
    QStringList Script(const QString& one, const QString& two, int target, const QStringList& tables, bool schema)
    {
        const QString targetDatabase = target == 2 ? two : one;
        const TDialect& dialect = Session.Dialect(targetDatabase);
        TSchemaStatements schemaStatements;
        if (schema) {
            FHost.Script.clear();
            CompareSchema(one, QString(), two, QString(), target == 2, target == 1, true);
            schemaStatements = SchemaScriptStatements(FHost.Script, target, dialect);
        }
        QList<TTableRows> rows;
        for (const QString& table : tables) {
            FHost.Script.clear();
            FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
            CompareRows(one, table, two, table, target == 2, target == 1, true);
            rows << TTableRows{table, SyncScriptStatements(FHost.Script, target), QString()};
        }
        TSchemaReading reading;
        {
            const TReadTransaction read(targetDatabase);
            reading = Session.ReadSchema(targetDatabase, tables, true);
        }
        return ::DatabaseScript(dialect, targetDatabase, target, schemaStatements, rows, TableReferences(reading));
    }

    // Runs the script with the engine's client, every foreign key checked
    // as the engine checks it (sqlite3 checks none unless asked).
    void Apply(const QString& alias, const QStringList& script)
    {
        const QString file = FFolder.filePath(QStringLiteral("database.sql"));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QStringList lines = script;
            if (GetParam() == TDriver::Sqlite)
                lines.prepend(QStringLiteral("PRAGMA foreign_keys = ON;"));
            out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        const TCliRun client = RunClient(GetParam(), FDatabases.value(alias), file);
        EXPECT_EQ(client.Status, 0) << client.Err << QString::fromUtf8(client.Out) << "\nscript:\n" << script.join(QLatin1Char('\n'));
    }

    // The family on each side, their schemas differing too: an index on
    // each side, and a default of the parent's name on System 1 only.
    void AddDifferingFamilies(const QString& one, const QString& two)
    {
        Add(one, FamilyDatabase({QStringLiteral("CREATE INDEX ix_child_name ON child (name)")}, FamilyRows1,
                                QStringLiteral("'none'")));
        Add(two, FamilyDatabase({QStringLiteral("CREATE INDEX ix_grandchild_name ON grandchild (name)")}, FamilyRows2));
    }

    QStringList Rows(const QString& one, const QString& two, const QString& table)
    {
        FHost.Shown.clear();
        FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
        CompareRows(one, table, two, table, true, true, false);
        return FHost.Shown.value(0);
    }

    QStringList Schema(const QString& one, const QString& two)
    {
        FHost.Shown.clear();
        CompareSchema(one, QString(), two, QString(), true, true, false);
        return FHost.Shown.value(0);
    }

    TScriptHost FHost;
    TTempConfig FConfig;
    QTemporaryDir FFolder;
    QHash<QString, QString> FDatabases;
};

// Rows go into the referenced tables first, a child re-parented after its
// new parent is in, and out of the referenced tables last, after the rows
// that referenced them have gone or moved; no cycle, so the keys stay
// checked statement by statement, and the engine's client runs it with
// every key enforced.
TEST_P(DatabaseScript, RowsFollowTheForeignKeys)
{
    Add(QStringLiteral("One"), FamilyDatabase({}, FamilyRows1));
    Add(QStringLiteral("Two"), FamilyDatabase({}, FamilyRows2));
    const QStringList script = Script(QStringLiteral("One"), QStringLiteral("Two"), 2, Family, false);
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(script.first(), QStringLiteral("-- Makes database %1 (System 2) match System 1: its schema, then its "
                                             "rows in the order of its foreign keys")
                                  .arg(QStringLiteral("Two")));
    const auto at = [&](const char* verb, const char* table) {
        return LineOf(script, QString::fromLatin1(verb), Quote(QString::fromLatin1(table)));
    };
    // The grandchild, which nothing references, loses its row first; the
    // parent and the child lose theirs once nothing references them.
    const qsizetype order[] = {at("DELETE FROM", "grandchild"), at("INSERT INTO", "parent"),
                               at("INSERT INTO", "child"),       at("UPDATE", "child"),
                               at("INSERT INTO", "grandchild"),  at("DELETE FROM", "child"),
                               at("DELETE FROM", "parent")};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1], order[i]) << "statement " << i << " of\n" << script.join(QLatin1Char('\n'));
    for (const QString& line : script)
        EXPECT_FALSE(line.contains(QLatin1String("cycle")) || line.contains(QLatin1String("FOREIGN_KEY_CHECKS"))
                     || line.contains(QLatin1String("DEFERRED")) || line.contains(QLatin1String("defer_")))
            << line;
    // One transaction around all the rows.
    EXPECT_EQ(script.count(Session.Dialect(QStringLiteral("Two")).BeginScript() + QLatin1Char(';')), 1);
    EXPECT_EQ(script.last(), QStringLiteral("COMMIT;"));

    Apply(QStringLiteral("Two"), script);
    for (const QString& table : Family)
        EXPECT_EQ(Rows(QStringLiteral("One"), QStringLiteral("Two"), table), QStringList{NoDifferences}) << table;
}

// Two tables that reference each other, one that references itself, and a
// third hanging off the cycle: the cycle's tables in name order, said in a
// comment, the keys deferred (or suspended) as the engine allows, and the
// rows still applied whole.
TEST_P(DatabaseScript, CycleIsWrittenInNameOrderWithItsKeysDeferred)
{
    // PostgreSQL and SQLite defer a key declared so; MariaDB reads no such
    // clause and suspends its checks instead.
    const QString deferrable = GetParam() == TDriver::MariaDb ? QString() : QStringLiteral(" DEFERRABLE INITIALLY IMMEDIATE");
    const QStringList schema = {
        QStringLiteral("CREATE TABLE b_side (id integer PRIMARY KEY, a_id integer)"),
        QStringLiteral("CREATE TABLE a_side (id integer PRIMARY KEY, b_id integer, "
                       "FOREIGN KEY (b_id) REFERENCES b_side (id)%1)").arg(deferrable),
        QStringLiteral("ALTER TABLE b_side ADD CONSTRAINT b_to_a FOREIGN KEY (a_id) REFERENCES a_side (id)%1").arg(deferrable),
        QStringLiteral("CREATE TABLE tree (id integer PRIMARY KEY, up integer, "
                       "FOREIGN KEY (up) REFERENCES tree (id)%1)").arg(deferrable),
        QStringLiteral("CREATE TABLE leaf (id integer PRIMARY KEY, a_id integer, "
                       "FOREIGN KEY (a_id) REFERENCES a_side (id))")};
    // SQLite adds no key to a table it has made.
    QStringList sqliteSchema = schema;
    sqliteSchema[0] = QStringLiteral("CREATE TABLE b_side (id integer PRIMARY KEY, a_id integer, "
                                     "FOREIGN KEY (a_id) REFERENCES a_side (id)%1)").arg(deferrable);
    sqliteSchema.removeAt(2);
    const QStringList& made = GetParam() == TDriver::Sqlite ? sqliteSchema : schema;
    Add(QStringLiteral("One"), made + QStringList{QStringLiteral("INSERT INTO a_side VALUES (1, NULL)"),
                                                  QStringLiteral("INSERT INTO b_side VALUES (1, 1)"),
                                                  QStringLiteral("UPDATE a_side SET b_id = 1 WHERE id = 1"),
                                                  QStringLiteral("INSERT INTO tree VALUES (1, NULL)"),
                                                  QStringLiteral("INSERT INTO tree VALUES (2, 1)"),
                                                  QStringLiteral("UPDATE tree SET up = 2 WHERE id = 1"),
                                                  QStringLiteral("INSERT INTO leaf VALUES (5, 1)")});
    Add(QStringLiteral("Two"), made);
    const QStringList tables = {QStringLiteral("leaf"), QStringLiteral("tree"), QStringLiteral("b_side"),
                                QStringLiteral("a_side")};
    const QStringList script = Script(QStringLiteral("One"), QStringLiteral("Two"), 2, tables, false);
    EXPECT_TRUE(script.contains(QStringLiteral("-- The foreign keys of tables a_side, b_side run in a cycle: these "
                                               "tables are written in name order")))
        << script.join(QLatin1Char('\n'));
    EXPECT_TRUE(script.contains(QStringLiteral("-- Table tree references itself: its rows are written in the order "
                                               "compared")));
    const auto at = [&](const char* table) {
        return LineOf(script, QStringLiteral("INSERT INTO"), Quote(QString::fromLatin1(table)));
    };
    EXPECT_LT(at("a_side"), at("b_side"));
    EXPECT_LT(at("b_side"), at("leaf"));
    const QString deferral = GetParam() == TDriver::Sqlite     ? QStringLiteral("PRAGMA defer_foreign_keys = ON;")
                             : GetParam() == TDriver::MariaDb ? QStringLiteral("SET FOREIGN_KEY_CHECKS = 0;")
                                                              : QStringLiteral("SET CONSTRAINTS ALL DEFERRED;");
    ASSERT_TRUE(script.contains(deferral)) << script.join(QLatin1Char('\n'));
    EXPECT_LT(script.indexOf(Session.Dialect(QStringLiteral("Two")).BeginScript() + QLatin1Char(';')),
              script.indexOf(deferral));
    EXPECT_LT(script.indexOf(deferral), at("a_side"));
    if (GetParam() == TDriver::MariaDb)
        EXPECT_EQ(script.last(), QStringLiteral("SET FOREIGN_KEY_CHECKS = 1;"));
    else
        EXPECT_EQ(script.last(), QStringLiteral("COMMIT;"));

    Apply(QStringLiteral("Two"), script);
    for (const QString& table : tables)
        EXPECT_EQ(Rows(QStringLiteral("One"), QStringLiteral("Two"), table), QStringList{NoDifferences}) << table;
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseScript, testing::ValuesIn(DriversExcept({TDriver::Odbc})), DriverName);

// The round trip: schema changes (an index on each side, a column's
// default, which SQLite changes by rebuilding a referenced table) and rows
// in one script, each direction applied by the engine's client, after
// which both the schema and the rows of every table pair compare equal.
// Where the DDL is transactional, all of it is one transaction; MariaDB's
// script says that its schema statements commit as they run, and its rows
// take a transaction of their own.
class DatabaseRoundTrip : public DatabaseScript
{
};

TEST_P(DatabaseRoundTrip, AppliedScriptLeavesNoDifference)
{
    const struct
    {
        const char* Name;
        int Target;
    } directions[] = {{"Check 2 towards System 2", 2}, {"Check 1 towards System 1", 1}};
    int number = 0;
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.Name);
        const QString one = QStringLiteral("One%1").arg(++number);
        const QString two = QStringLiteral("Two%1").arg(number);
        AddDifferingFamilies(one, two);
        ASSERT_NE(Schema(one, two), QStringList{NoDifferences});

        const QString target = direction.Target == 2 ? two : one;
        const QStringList script = Script(one, two, direction.Target, Family, true);
        ASSERT_GT(script.size(), 2);
        const QString begin = Session.Dialect(target).BeginScript() + QLatin1Char(';');
        const qsizetype schemaLine = LineOf(script, QStringLiteral("CREATE INDEX"));
        const qsizetype rowsLine = LineOf(script, QStringLiteral("DELETE FROM"));
        EXPECT_EQ(script.count(begin), 1) << script.join(QLatin1Char('\n'));
        EXPECT_LT(schemaLine, rowsLine);
        if (GetParam() == TDriver::MariaDb) {
            EXPECT_EQ(script[1], DdlCommitsNote());
            EXPECT_LT(schemaLine, script.indexOf(begin));
            EXPECT_LT(script.indexOf(begin), rowsLine);
        } else {
            EXPECT_LT(script.indexOf(begin), schemaLine);
        }
        EXPECT_EQ(script.last(), GetParam() == TDriver::Sqlite ? QStringLiteral("PRAGMA foreign_keys = ON;")
                                                               : QStringLiteral("COMMIT;"));

        Apply(direction.Target == 2 ? two : one, script);
        EXPECT_EQ(Schema(one, two), QStringList{NoDifferences});
        for (const QString& table : Family)
            EXPECT_EQ(Rows(one, two, table), QStringList{NoDifferences}) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseRoundTrip, testing::ValuesIn(DriversExcept({TDriver::Odbc})), DriverName);

// The same through quorvane-cli: database --sql writes the script of
// "Check 2" (with --no-check2, of "Check 1"), the engine's client applies
// it, and database then finds nothing: exit 0.
class CliDatabaseSql : public DatabaseScript
{
protected:
    TCliRun Database(const QString& one, const QString& two, const QStringList& options) const
    {
        return RunCli(QStringList{QStringLiteral("database"), one, two} + options
                      + QStringList{QStringLiteral("--config"), FConfig.Folder()});
    }
};

TEST_P(CliDatabaseSql, AppliedScriptLeavesNoDifference)
{
    const struct
    {
        const char* Name;
        QStringList Options;
        int Target;
    } directions[] = {{"Check 2 towards System 2", {}, 2},
                      {"Check 1 towards System 1", {QStringLiteral("--no-check2")}, 1}};
    int number = 0;
    for (const auto& direction : directions) {
        SCOPED_TRACE(direction.Name);
        const QString one = QStringLiteral("One%1").arg(++number);
        const QString two = QStringLiteral("Two%1").arg(number);
        AddDifferingFamilies(one, two);
        const QString file = FFolder.filePath(QStringLiteral("cli-%1.sql").arg(number));
        const TCliRun plain = Database(one, two, direction.Options);
        const TCliRun run = Database(one, two, direction.Options + QStringList{QStringLiteral("--sql"), file});
        ASSERT_EQ(run.Status, 1) << run.Err;
        // Standard output stays as without --sql, but for the time taken.
        const auto withoutTime = [](const QByteArray& out) {
            QStringList lines = QString::fromLocal8Bit(out).split(QLatin1Char('\n'));
            lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Time : ")); });
            return lines;
        };
        EXPECT_EQ(withoutTime(run.Out), withoutTime(plain.Out));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QStringList script = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
        ASSERT_EQ(script.takeLast(), QString());
        ASSERT_FALSE(script.isEmpty());
        EXPECT_TRUE(script.first().startsWith(QStringLiteral("-- Makes database %1 (System %2) match System %3")
                                                  .arg(direction.Target == 2 ? two : one)
                                                  .arg(direction.Target)
                                                  .arg(3 - direction.Target)))
            << script.first();

        Apply(direction.Target == 2 ? two : one, script);
        const TCliRun after = Database(one, two, {});
        EXPECT_EQ(after.Status, 0) << after.Err << QString::fromLocal8Bit(after.Out) << "\nscript:\n"
                                   << script.join(QLatin1Char('\n'));
    }
}

// A script is of one direction: with neither, the run is refused before
// it starts and writes no file.
TEST_P(CliDatabaseSql, NeedsADirection)
{
    Add(QStringLiteral("One"), FamilyDatabase({}, FamilyRows1));
    Add(QStringLiteral("Two"), FamilyDatabase({}, FamilyRows2));
    const QString file = FFolder.filePath(QStringLiteral("none.sql"));
    const TCliRun run = Database(QStringLiteral("One"), QStringLiteral("Two"),
                                 {QStringLiteral("--no-check1"), QStringLiteral("--no-check2"), QStringLiteral("--sql"), file});
    EXPECT_EQ(run.Status, 2);
    EXPECT_TRUE(run.Err.contains(QLatin1String("--sql with database writes the script of one direction"))) << run.Err;
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Drivers, CliDatabaseSql, testing::Values(TDriver::Sqlite, TDriver::Postgres), DriverName);

} // namespace
