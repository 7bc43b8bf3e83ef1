// The schema comparison: each kind of object found missing or different on
// every driver whose reading tells that kind, objects named by the engine
// matched by what they define, notes rather than differences across
// engines, and SQLite's scripts applied with sqlite3 after which the same
// comparison finds nothing, every row kept.
#include "compare/schema/SchemaDif.h"
#include "access/DataAccess.h"
#include "compare/ResultCounts.h"
#include "tests/CliRun.h"
#include "tests/DriverMatrix.h"
#include "tests/HeadlessHost.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Shown as the whole result when the two sides agree, so most tests compare the full list with
// this one line, and an extra line of any sort fails them. With notes present it comes first and
// the notes follow, as the test across engines checks.
const QString NoDifferences = QStringLiteral("No Differences Found");

// Drops the notes and keeps the other lines in their order. A result of notes alone becomes an
// empty list, which is not equal to a list holding NoDifferences, so a comparison that forgot to
// say it found nothing still fails.
QStringList WithoutNotes(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines)
        if (!line.startsWith(QLatin1String("Note : ")))
            kept << line;
    return kept;
}

// The scripts at the end of the lines, each from its heading on.
QList<QStringList> Scripts(const QStringList& lines)
{
    // Lines ahead of the first heading are the differences and notes, and they are dropped because
    // there is no list yet to take them. A later heading opens another list, so a run that writes
    // a script for each side gives two entries. No heading gives an empty list, which is why
    // callers check the size before they take the first entry.
    QList<QStringList> scripts;
    for (const QString& line : lines) {
        // The heading opens the list and then falls through to the next test, which appends it, so
        // each script starts with its own heading line.
        if (line.startsWith(QLatin1String("-- Makes the schema")))
            scripts << QStringList();
        if (!scripts.isEmpty())
            scripts.back() << line;
    }
    return scripts;
}

// Applies a script with the engine's own client (sqlite3, psql, mariadb)
// to a database AddDatabase made, from a file in the folder; the client's
// error and the script on failure. The next reading sees what it wrote.
void ApplyWithClient(TDriver driver, const QString& database, const QStringList& script, const QTemporaryDir& folder)
{
    // One name serves every script of a test. Truncate empties the file first, so a short second
    // script is not followed by the tail of a longer first one.
    const QString file = folder.filePath(QStringLiteral("script.sql"));
    {
        // The braces end the life of the QFile before the client starts. Its destructor flushes
        // and closes the file; without that the client could read an empty or half-written script.
        QFile out(file);
        // A failing ASSERT leaves this function alone, not the test that called it. The test goes
        // on to its next comparison, which then reports differences on top of this failure.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((script.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    const TCliRun client = RunClient(driver, database, file);
    ASSERT_EQ(client.Status, 0) << client.Err << "\nscript:\n" << script.join(QLatin1Char('\n')).toStdString();
    // Connections opened by earlier comparisons would otherwise stay in the session across a
    // change made by another program.
    Session.CloseSessionConnections();
}

const QString Orders = QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, day DATE, total NUMERIC(10,2))");
// No case changes this table, so having it on both sides also shows that an untouched table adds
// no line to the result.
const QString Products = QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY, price NUMERIC(10,2))");

// The text goes straight after the type of qty, so it has to bring its own leading space: " NOT
// NULL" gives "qty INTEGER NOT NULL)", and "" leaves qty nullable.
QString Lines(const char* columns)
{
    return QStringLiteral("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, qty INTEGER%1)")
        .arg(QString::fromLatin1(columns));
}

// One kind of difference: what System 1 and System 2 are made of beyond
// the tables both share, and the one line the comparison gives. Where a
// driver's normal form differs from SQLite's, its line is given; nullptr:
// only the line's words before its " (" are checked there.
struct TSchemaCase
{
    // Becomes part of the test's name, so it has to be unique among the cases and made of letters
    // and digits, as GoogleTest asks of parameter names.
    const char* Name;
    // Asked of the driver's own reading before the comparison; where the reading says it cannot
    // tell this kind, the case is skipped on that driver.
    TSchemaKind Kind;
    // A nullptr entry means the driver has no such object and skips the case there. An empty
    // string is different: the case runs, and the side holds the shared tables alone.
    TPerDriver One;
    TPerDriver Two;
    // System 1's value stands before the slash and System 2's after it, so "default 0 / none"
    // means that One has the default and Two has not.
    const char* Line;
    TPerDriver DriverLine;
};

// The four entries follow the order TriggerMissing shows: SQLite's statement, PostgreSQL's,
// MariaDB's, and a last one that takes PostgreSQL's SQL again.
TPerDriver All(const char* sql)
{
    return TPerDriver{sql, sql, sql, sql};
}

// The trigger's function is on both sides, as routines are no part of the
// schema comparison.
#define POSTGRES_TRIGGER_FUNCTION \
    "CREATE FUNCTION fill_total() RETURNS trigger AS $$ BEGIN NEW.total := coalesce(NEW.total, 0); RETURN NEW; END $$ " \
    "LANGUAGE plpgsql"
// The two literals meet as "plpgsql;CREATE TRIGGER", with no space after the semicolon. Add looks
// for exactly "plpgsql;" to cut the text into two statements, and puts the word back on the first.
// A space before the semicolon would send both as one statement. A macro holds the function
// because adjacent literals join at compile time, which two const char pointers cannot do.
const char* const PostgresTrigger =
    POSTGRES_TRIGGER_FUNCTION ";CREATE TRIGGER trg_orders BEFORE INSERT ON orders FOR EACH ROW EXECUTE FUNCTION fill_total()";
const char* const PostgresTriggerFunction = POSTGRES_TRIGGER_FUNCTION;

// A foreign key of order_lines, and the clauses only some engines keep.
#define LINES_KEY(clauses)                                                                                  \
    "CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, qty INTEGER, CONSTRAINT fk_lines_order " \
    "FOREIGN KEY (order_id) REFERENCES orders (id)" clauses ")"
// The side without extra clauses, which both the deferrable and the match case compare against.
// Since the text makes order_lines itself, Add leaves out its own version of that table.
const char* const LinesKey = LINES_KEY("");
const char* const LinesDeferred = LINES_KEY(" DEFERRABLE INITIALLY DEFERRED");
const char* const LinesMatchFull = LINES_KEY(" MATCH FULL");
// The same words as the case's Line. Giving them as a driver line as well makes the other drivers
// match the whole line, where they would otherwise be held to the words before the bracket.
const char* const DeferredLine =
    "Foreign key : fk_lines_order on order_lines is different (DEFERRABLE INITIALLY DEFERRED / NOT DEFERRABLE)";
const char* const MatchLine = "Foreign key : fk_lines_order on order_lines is different (MATCH FULL / SIMPLE)";
const char* const IncludeLine = "Index : ix_orders_day on orders is different (include total / none)";
const char* const ClassLine =
    "Index : ix_orders_day on orders is different (operator classes ((id::text)) text_pattern_ops / none)";

// Each row goes through two tests: the first looks at the line for One against Two, the second
// applies the scripts in both directions. A row should therefore differ in one object only, since
// the first test expects exactly one line. Rows that change order_lines spell out the whole table
// on both sides, so that nothing but the clause in question differs. The nullptr entries keep a
// row to some drivers: IndexInclude and IndexOperatorClass have SQL for PostgreSQL alone, and
// ForeignKeyMatch for SQLite and PostgreSQL.
const TSchemaCase Cases[] = {
    {"IndexMissing", TSchemaKind::Index, All("CREATE INDEX ix_orders_day ON orders (day)"), All(""),
     "Index : ix_orders_day on orders is not in System 2", {}},
    {"IndexTermsDiffer", TSchemaKind::Index, All("CREATE INDEX ix_orders_day ON orders (day, total)"),
     All("CREATE INDEX ix_orders_day ON orders (day)"),
     "Index : ix_orders_day on orders is different (fields day, total / day)", {}},
    {"ForeignKeyAction", TSchemaKind::ForeignKey,
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, qty INTEGER, CONSTRAINT fk_lines_order "
         "FOREIGN KEY (order_id) REFERENCES orders (id) ON DELETE CASCADE)"),
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, qty INTEGER, CONSTRAINT fk_lines_order "
         "FOREIGN KEY (order_id) REFERENCES orders (id))"),
     "Foreign key : fk_lines_order on order_lines is different (ON DELETE CASCADE / NO ACTION)", {}},
    {"ForeignKeyDeferrable", TSchemaKind::ForeignKey,
     {LinesDeferred, LinesDeferred, nullptr, LinesDeferred}, All(LinesKey),
     "Foreign key : fk_lines_order on order_lines is different (DEFERRABLE INITIALLY DEFERRED / NOT DEFERRABLE)",
     {nullptr, DeferredLine, nullptr, DeferredLine}},
    {"ForeignKeyMatch", TSchemaKind::ForeignKey, {LinesMatchFull, LinesMatchFull, nullptr, nullptr}, All(LinesKey),
     "Foreign key : fk_lines_order on order_lines is different (MATCH FULL / SIMPLE)", {nullptr, MatchLine, nullptr, nullptr}},
    {"IndexInclude", TSchemaKind::Index, {nullptr, "CREATE INDEX ix_orders_day ON orders (day) INCLUDE (total)", nullptr, nullptr},
     All("CREATE INDEX ix_orders_day ON orders (day)"),
     "Index : ix_orders_day on orders is different (include total / none)", {nullptr, IncludeLine, nullptr, nullptr}},
    {"IndexOperatorClass", TSchemaKind::Index,
     {nullptr, "CREATE INDEX ix_orders_day ON orders ((id::text) text_pattern_ops)", nullptr, nullptr},
     All("CREATE INDEX ix_orders_day ON orders ((id::text))"),
     "Index : ix_orders_day on orders is different (operator classes ((id::text)) text_pattern_ops / none)",
     {nullptr, ClassLine, nullptr, nullptr}},
    {"ColumnDefault", TSchemaKind::Column, All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, qty INTEGER DEFAULT 0)"),
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, qty INTEGER)"),
     "Column : qty of order_lines is different (default 0 / none)", {}},
    {"ColumnNullable", TSchemaKind::Column, All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, qty INTEGER NOT NULL)"),
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, qty INTEGER)"),
     "Column : qty of order_lines is different (not null / null)", {}},
    {"CheckExpression", TSchemaKind::Check,
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, qty INTEGER, CONSTRAINT ck_qty CHECK (qty > 0))"),
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, qty INTEGER, CONSTRAINT ck_qty CHECK (qty >= 0))"),
     "Check : ck_qty on order_lines is different (expression qty > 0 / qty >= 0)", {}},
    {"UniqueMissing", TSchemaKind::Unique,
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, qty INTEGER, UNIQUE (order_id, qty))"),
     All("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, qty INTEGER)"),
     "Unique : (order_id, qty) on order_lines is not in System 2", {}},
    {"ViewDefinition", TSchemaKind::View, All("CREATE VIEW v_open_orders AS SELECT id FROM orders WHERE total > 0"),
     All("CREATE VIEW v_open_orders AS SELECT id FROM orders WHERE total > 1"), "View : v_open_orders is different", {}},
    {"TriggerMissing", TSchemaKind::Trigger,
     {"CREATE TRIGGER trg_orders AFTER INSERT ON orders BEGIN UPDATE orders SET total = 0 WHERE id = NEW.id "
      "AND total IS NULL; END",
      PostgresTrigger,
      "CREATE TRIGGER trg_orders BEFORE INSERT ON orders FOR EACH ROW SET NEW.total = coalesce(NEW.total, 0)",
      PostgresTrigger},
     {"", PostgresTriggerFunction, "", PostgresTriggerFunction}, "Trigger : trg_orders on orders is not in System 2", {}},
};

// Runs one case on one driver. Add makes a database for an alias and returns what the client needs
// to open it, Run compares two aliases and returns the lines shown, and ApplyScript feeds a script
// from those lines back to a database. GoogleTest builds a new fixture for each test, so hosts,
// settings and folders are not carried from one case to the next.
class SchemaKinds : public testing::TestWithParam<std::tuple<TDriver, TSchemaCase>>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(Driver());
        SetComparisonHost(&FHost);
    }
    // The host is a member of the fixture and is destroyed with it. TearDown runs before that, so
    // the comparison is not left pointing at a host that is gone.
    void TearDown() override { SetComparisonHost(nullptr); }

    TDriver Driver() const { return std::get<0>(GetParam()); }

    // Statements run in list order: the shared tables first, then the case's own text, because an
    // index, view or trigger needs its table to exist. The case's text may be nullptr, which
    // counts as nothing to add.
    QString Add(const QString& alias, const char* extra)
    {
        QStringList statements{Orders, Products};
        const QString more = QString::fromUtf8(extra ? extra : "");
        // Looks for these exact words, capitals included. A case that wrote "create table
        // order_lines" would get the shared table too, and the second CREATE would then fail on a
        // name already in use. A view or an index on order_lines does not match, so the shared
        // table is still made for it.
        const bool ownLines = more.contains(QLatin1String("TABLE order_lines"));
        if (!ownLines)
            statements << Lines("");
        // A PostgreSQL function body holds semicolons of its own.
        if (more.contains(QLatin1String("plpgsql;")))
            statements << more.split(QStringLiteral("plpgsql;"))[0] + QStringLiteral("plpgsql")
                       << more.split(QStringLiteral("plpgsql;"))[1];
        else if (!more.isEmpty())
            statements << more;
        return AddDatabase(FConfig, Driver(), alias, statements);
    }

    // Check 2 comes before Check 1 in the arguments, as in CompareSchema. By default both run and
    // no script is written.
    QStringList Run(const QString& one, const QString& two, bool check2 = true, bool check1 = true,
                    bool generate = false)
    {
        // The host keeps what earlier runs showed. Without clearing it, the second comparison of a
        // test would find two results and return the first one's lines.
        FHost.Shown.clear();
        CompareSchema(one, QString(), two, QString(), check2, check1, generate);
        EXPECT_EQ(FHost.Shown.size(), 1);
        // The size check above does not stop the test, so value is used rather than an index: it
        // gives an empty list when nothing was shown, and the caller's own check then fails with a
        // message.
        return FHost.Shown.value(0);
    }

    // The script of the one pass run, applied to the database behind the
    // alias with the engine's own client.
    void ApplyScript(const QStringList& lines, const QString& database)
    {
        const QList<QStringList> scripts = Scripts(lines);
        // Stops here when there is no script or more than one, since the next line takes the first
        // entry. Running both checks with a script for each side would end here too.
        ASSERT_EQ(scripts.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        ApplyWithClient(Driver(), database, scripts[0], FFolder);
    }

    // Why the driver's reading cannot show the kind, or "" where it can.
    QString Unknown(const QString& database, TSchemaKind kind)
    {
        const QStringList tables{QStringLiteral("orders")};
        // One table is enough, as the question is which kinds the reading cannot tell and not what
        // it found.
        const TSchemaReading reading = Session.ReadSchema(database, tables, true);
        return reading.Unknown.contains(SchemaKindUnknownText(kind)) ? SchemaKindUnknownText(kind) : QString();
    }

    THeadlessHost FHost;
    TTempConfig FConfig;
    QTemporaryDir FFolder;
};

// One and Copy are made from the same statements, Two from the case's other side. The first
// comparison has to give the one expected line, the second none. Copy guards against false
// differences: constraints without a name get one from some engines, and those names must not
// count.
TEST_P(SchemaKinds, DifferenceFoundAndEqualPairsEqual)
{
    const TSchemaCase& c = std::get<1>(GetParam());
    if (!c.One.For(Driver()))
        GTEST_SKIP() << DriverText(Driver()).toStdString() << " has no such object";
    Add(QStringLiteral("One"), c.One.For(Driver()));
    const QString unknown = Unknown(QStringLiteral("One"), c.Kind);
    if (!unknown.isEmpty())
        GTEST_SKIP() << DriverText(Driver()).toStdString() << "'s schema reading cannot tell " << unknown.toStdString();
    Add(QStringLiteral("Two"), c.Two.For(Driver()));
    Add(QStringLiteral("Copy"), c.One.For(Driver()));

    // The case's own direction: what One has and Two lacks, or the other way.
    const QStringList lines = WithoutNotes(Run(QStringLiteral("One"), QStringLiteral("Two")));
    const char* exact = c.DriverLine.For(Driver());
    // SQLite is always held to the whole line, either the driver's or the case's own. Another
    // driver is held to a whole line only where the case gives one for it, and otherwise to the
    // opening words, because engines write expressions and defaults in their own way.
    if (Driver() == TDriver::Sqlite || exact) {
        EXPECT_EQ(lines, QStringList{QString::fromUtf8(exact ? exact : c.Line)});
    } else {
        ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        // Cuts at the first space and bracket: "Column : qty of order_lines is different (default
        // 0 / none)" leaves "Column : qty of order_lines is different". A line without a bracket
        // stays whole. For UniqueMissing the bracket follows the colon, so "Unique :" is what
        // remains to be checked.
        const QString words = QString::fromUtf8(c.Line).section(QStringLiteral(" ("), 0, 0);
        EXPECT_TRUE(lines[0].startsWith(words)) << lines[0].toStdString();
    }
    // The same DDL twice is the same schema, engine-made names and all.
    EXPECT_EQ(WithoutNotes(Run(QStringLiteral("One"), QStringLiteral("Copy"))), QStringList{NoDifferences});
}

// Each pass's script, applied with the engine's own client (sqlite3, psql,
// mariadb) to the side it is for, leaves nothing for the comparison to find.
TEST_P(SchemaKinds, ScriptRoundTripLeavesNoDifferences)
{
    const TSchemaCase& c = std::get<1>(GetParam());
    if (!c.One.For(Driver()))
        GTEST_SKIP() << DriverText(Driver()).toStdString() << " has no such object";
    // The returned name is kept for One and Two because the client opens both. Three is only read,
    // so its name is not needed.
    const QString one = Add(QStringLiteral("One"), c.One.For(Driver()));
    const QString unknown = Unknown(QStringLiteral("One"), c.Kind);
    if (!unknown.isEmpty())
        GTEST_SKIP() << DriverText(Driver()).toStdString() << "'s schema reading cannot tell " << unknown.toStdString();
    const QString two = Add(QStringLiteral("Two"), c.Two.For(Driver()));
    // The first script turns Two into a copy of One, after which the pair has no difference left
    // to make a second script from. Three still has the old state, and so gives the other
    // direction something to do.
    Add(QStringLiteral("Three"), c.Two.For(Driver()));

    // Check 2's script makes Two as One is.
    ApplyScript(Run(QStringLiteral("One"), QStringLiteral("Two"), true, false, true), two);
    // Both checks run here although the script came from Check 2 alone, so an object left over on
    // Two shows up as well as one still missing.
    EXPECT_EQ(WithoutNotes(Run(QStringLiteral("One"), QStringLiteral("Two"))), QStringList{NoDifferences});
    // Check 1's script makes One as Three (Two before the script) is.
    ApplyScript(Run(QStringLiteral("One"), QStringLiteral("Three"), false, true, true), one);
    // For IndexMissing this direction has to take the index away from One. Check 1's lines name
    // what One lacks and would not list that index, yet ApplyScript insists on a script: it also
    // has to cover what the side has too much of.
    EXPECT_EQ(WithoutNotes(Run(QStringLiteral("One"), QStringLiteral("Three"))), QStringList{NoDifferences});
}

std::string CaseName(const testing::TestParamInfo<std::tuple<TDriver, TSchemaCase>>& info)
{
    // Gives names such as "IndexMissing_" followed by the driver's name. DriverName expects the
    // parameter info of a plain driver, so one is built from the first half of the pair with the
    // same index.
    return std::string(std::get<1>(info.param).Name) + "_"
           + DriverName(testing::TestParamInfo<TDriver>(std::get<0>(info.param), info.index));
}

// Pairs every driver with every case, for both tests above. A new row in Cases is covered on all
// drivers without further code.
INSTANTIATE_TEST_SUITE_P(Drivers, SchemaKinds, testing::Combine(testing::ValuesIn(AllDrivers()), testing::ValuesIn(Cases)),
                         CaseName);

// ------------------------------------------------------------------ SQLite

class SqliteSchema : public testing::Test
{
protected:
    void SetUp() override { SetComparisonHost(&FHost); }
    void TearDown() override { SetComparisonHost(nullptr); }

    // Unlike the fixture above, this adds no tables of its own: a test lists its whole schema. The
    // returned value is the database file, which Count opens directly.
    QString Add(const QString& alias, const QStringList& statements)
    {
        return AddDatabase(FConfig, TDriver::Sqlite, alias, statements);
    }

    // Tied to the aliases One and Two; tests with further aliases call CompareSchema themselves.
    // Empty table names compare the whole databases.
    QStringList Run(bool check2 = true, bool check1 = true, bool generate = false,
                    const QString& table1 = QString(), const QString& table2 = QString())
    {
        FHost.Shown.clear();
        CompareSchema(QStringLiteral("One"), table1, QStringLiteral("Two"), table2, check2, check1, generate);
        EXPECT_EQ(FHost.Shown.size(), 1);
        return FHost.Shown.value(0);
    }

    void Apply(const QString& file, const QStringList& script) { ApplyWithClient(TDriver::Sqlite, file, script, FFolder); }

    static qint64 Count(const QString& file, const QString& table)
    {
        // Stays -1 when the file does not open or the query fails, so a failure is not taken for
        // an empty table, which gives 0.
        qint64 rows = -1;
        {
            // A connection under its own name, apart from those the comparison uses. The block
            // around it matters: the database object and the query have to be gone before
            // removeDatabase, or Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema-count"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT count(*) FROM ") + table) && query.next())
                    rows = query.value(0).toLongLong();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("schema-count"));
        return rows;
    }

    THeadlessHost FHost;
    TTempConfig FConfig;
    QTemporaryDir FFolder;
};

// Spacing, line breaks, comments, the letter case of keywords and the
// quotes around a name that needs none are formatting, not schema.
TEST_F(SqliteSchema, FormattingNeverCounts)
{
    // Covers the places where SQL text is kept as written: a default, a check, an index term, an
    // index condition, a view and a trigger body. The string literals 'x' and 'y' are the same on
    // both sides, since the letter case inside quotes is data and not formatting.
    Add(QStringLiteral("One"),
        {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER DEFAULT (abs(-1)), b TEXT, CHECK (a > 0 AND b <> 'x'))"),
         QStringLiteral("CREATE INDEX ix_t ON t (lower(b), a DESC) WHERE a IS NOT NULL"),
         QStringLiteral("CREATE VIEW v AS SELECT a, count(*) AS n FROM t GROUP BY a"),
         QStringLiteral("CREATE TRIGGER tr AFTER UPDATE OF a ON t BEGIN UPDATE t SET b = 'y' WHERE id = NEW.id; END")});
    Add(QStringLiteral("Two"),
        {QStringLiteral("create table t (id integer primary key,\n a integer default ( ABS( -1 ) ), b text, -- note\n check(a>0 and b<>'x'))"),
         QStringLiteral("create index ix_t on t(LOWER(b),a desc)  where a is not null"),
         QStringLiteral("create view v as\n  select a , COUNT( * ) as n from t /* all */ group by a"),
         QStringLiteral("create trigger tr after update of a on t\nbegin\n  update t set b='y' where id=new.id;\nend")});
    EXPECT_EQ(Run(), QStringList{NoDifferences});

    // "Price", [Price] and `Price` are Price; a keyword stays quoted,
    // whichever quotes it has; a name's letter case is kept as written.
    Add(QStringLiteral("Three"),
        {QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY, Price NUMERIC, \"order\" INTEGER,"
                        " CHECK (Price > 0 AND \"order\" > 0))"),
         QStringLiteral("CREATE VIEW vp AS SELECT Price, \"order\" FROM p WHERE Price > 1")});
    // Mixes all three ways of quoting. Price loses its quotes because it needs none, while order
    // is a keyword and has to keep them, so all of its spellings must come down to one form.
    Add(QStringLiteral("Four"),
        {QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY, \"Price\" NUMERIC, [order] INTEGER,"
                        " CHECK (\"Price\" > 0 AND `order` > 0))"),
         QStringLiteral("CREATE VIEW vp AS SELECT [Price], `order` FROM \"p\" WHERE `Price` > 1")});
    // Differs from Three in a single letter, the small p inside the check. The column and the view
    // are the same, so the check alone may be reported.
    Add(QStringLiteral("Five"),
        {QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY, Price NUMERIC, \"order\" INTEGER,"
                        " CHECK (price > 0 AND \"order\" > 0))"),
         QStringLiteral("CREATE VIEW vp AS SELECT Price, \"order\" FROM p WHERE Price > 1")});
    FHost.Shown.clear();
    CompareSchema(QStringLiteral("Three"), QString(), QStringLiteral("Four"), QString(), true, true, false);
    EXPECT_EQ(FHost.Shown.value(0), QStringList{NoDifferences});
    FHost.Shown.clear();
    CompareSchema(QStringLiteral("Three"), QString(), QStringLiteral("Five"), QString(), true, true, false);
    // A check without a name is known by its expression. Two expressions are therefore two checks,
    // each missing on the other side, and not one check that "is different" as the named ck_qty is
    // elsewhere.
    EXPECT_EQ(FHost.Shown.value(0),
              (QStringList{QStringLiteral("Check : (price > 0 AND \"order\" > 0) on p is not in System 1"),
                           QStringLiteral("Check : (Price > 0 AND \"order\" > 0) on p is not in System 2")}));
}

// A table pair reads that pair alone; a table given on one side only is a
// mistake, told before anything is read.
TEST_F(SqliteSchema, TablePairReadsThatPairOnly)
{
    // The sides differ in qty and in the view v. A comparison of the whole databases would show
    // both, so the results below prove that tables outside the pair, and views, are left out.
    Add(QStringLiteral("One"), {Orders, Lines(" NOT NULL"), QStringLiteral("CREATE VIEW v AS SELECT 1")});
    Add(QStringLiteral("Two"), {Orders, Lines("")});
    // The second name is in capitals on purpose: the table is found whatever the letter case of
    // its name.
    EXPECT_EQ(Run(true, true, false, QStringLiteral("orders"), QStringLiteral("ORDERS")), QStringList{NoDifferences});
    EXPECT_EQ(Run(true, true, false, QStringLiteral("order_lines"), QStringLiteral("order_lines")),
              QStringList{QStringLiteral("Column : qty of order_lines is different (not null / null)")});
    EXPECT_EQ(ErrorOf([] {
                  CompareSchema(QStringLiteral("One"), QStringLiteral("orders"), QStringLiteral("Two"), QString(), true,
                                true, false);
              }),
              QStringLiteral("Please give a table on both sides, or none to compare the whole databases"));
    // Here both names are given, so the first mistake does not apply, and the missing table is
    // reported with the alias of the side that lacks it.
    EXPECT_EQ(ErrorOf([] {
                  CompareSchema(QStringLiteral("One"), QStringLiteral("orders"), QStringLiteral("Two"),
                                QStringLiteral("nowhere"), true, true, false);
              }),
              QStringLiteral("Table 'nowhere' does not exist in database 'Two'"));
}

// Check 2 reports what System 2 lacks, Check 1 what System 1 lacks; a
// difference once.
TEST_F(SqliteSchema, EachCheckLimitsTheLinesToItsDirection)
{
    // Three differences: index a is on One alone, index b on Two alone, and qty differs on both.
    Add(QStringLiteral("One"), {Orders, QStringLiteral("CREATE INDEX a ON orders (day)"), Lines(" NOT NULL")});
    Add(QStringLiteral("Two"), {Orders, QStringLiteral("CREATE INDEX b ON orders (day)"), Lines("")});
    const QString different = QStringLiteral("Column : qty of order_lines is different (not null / null)");
    // An object that exists on both sides but differs belongs to either direction, so its line
    // appears under each check run alone.
    EXPECT_EQ(Run(true, false), (QStringList{different, QStringLiteral("Index : a on orders is not in System 2")}));
    EXPECT_EQ(Run(false, true), (QStringList{different, QStringLiteral("Index : b on orders is not in System 1")}));
    // Run alone, each check gives two lines. Together they give three and not four, as the line
    // for qty is shown once.
    EXPECT_EQ(Run().size(), 3);
}

// Every kind changed at once; the script of each direction, applied by
// sqlite3, leaves no difference, and rebuilt tables keep every row.
class SqliteSchemaScripts : public SqliteSchema, public testing::WithParamInterface<int>
{
};

TEST_P(SqliteSchemaScripts, BringTheSideInLineAndKeepEveryRow)
{
    // The views depend on each other, v_open_orders reading v_base, so a script cannot drop or
    // make objects in just any order. The rows go in last, when trg_lines already exists, so the
    // inserts into order_lines also raise the totals in orders.
    const QStringList one{
        Orders,
        QStringLiteral("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER NOT NULL, qty INTEGER DEFAULT 1, "
                       "note TEXT COLLATE NOCASE, CONSTRAINT fk_lines_order FOREIGN KEY (order_id) REFERENCES orders (id) "
                       "ON DELETE CASCADE, CONSTRAINT ck_qty CHECK (qty > 0), UNIQUE (order_id, note))"),
        QStringLiteral("CREATE INDEX ix_orders_day ON orders (day)"),
        QStringLiteral("CREATE INDEX ix_lines_qty ON order_lines (qty DESC) WHERE qty > 1"),
        QStringLiteral("CREATE VIEW v_base AS SELECT id, total FROM orders"),
        QStringLiteral("CREATE VIEW v_open_orders AS SELECT id FROM v_base WHERE total > 0"),
        QStringLiteral("CREATE TRIGGER trg_lines AFTER INSERT ON order_lines BEGIN UPDATE orders SET total = coalesce(total, 0) + 1 "
                       "WHERE id = NEW.order_id; END"),
        QStringLiteral("INSERT INTO orders VALUES (1, '2024-01-01', 5), (2, '2024-01-02', 0)"),
        QStringLiteral("INSERT INTO order_lines VALUES (1, 1, 2, 'a'), (2, 2, 3, 'b')")};
    // The rows already satisfy the stricter rules of the other side, so a rebuilt table can take
    // them. Row (3, 3, 4, 'c') has an order_id that exists in orders, a qty above 0, and a pair
    // (3, 'c') that occurs once. The foreign key and the check have no names here, which makes the
    // comparison match them by content.
    const QStringList two{
        Orders,
        QStringLiteral("CREATE TABLE order_lines (id INTEGER PRIMARY KEY, order_id INTEGER, qty INTEGER, note TEXT, "
                       "FOREIGN KEY (order_id) REFERENCES orders (id), CHECK (qty >= 0))"),
        QStringLiteral("CREATE INDEX ix_orders_total ON orders (total)"),
        QStringLiteral("CREATE INDEX ix_lines_qty ON order_lines (qty)"),
        QStringLiteral("CREATE VIEW v_base AS SELECT id, total FROM orders"),
        QStringLiteral("CREATE VIEW v_open_orders AS SELECT id FROM v_base WHERE total > 1"),
        QStringLiteral("CREATE TRIGGER trg_other AFTER DELETE ON orders BEGIN DELETE FROM order_lines WHERE order_id = OLD.id; END"),
        QStringLiteral("INSERT INTO orders VALUES (1, '2024-01-01', 5), (2, '2024-01-02', 0), (3, NULL, NULL)"),
        QStringLiteral("INSERT INTO order_lines VALUES (1, 1, 2, 'a'), (2, 2, 3, 'b'), (3, 3, 4, 'c')")};

    // The number of the system the script changes: 2 runs Check 2 and alters Two, 1 runs Check 1
    // and alters One.
    const int target = GetParam();
    {
        const QString file1 = Add(QStringLiteral("One"), one);
        const QString file2 = Add(QStringLiteral("Two"), two);
        const QStringList lines = Run(target == 2, target == 1, true);
        // Keeps the lines ahead of the script. With a regular expression indexOf needs the whole
        // line to match, hence the ".*" at the end. Without a heading it returns -1, and mid then
        // keeps every line; the check on the number of scripts below catches that case.
        const QStringList differences = lines.mid(0, lines.indexOf(QRegularExpression(QStringLiteral("-- Makes.*"))));
        // Six objects are on both sides and differ: three columns, the foreign key, ix_lines_qty
        // and v_open_orders. Towards System 2 the check, ix_orders_day, trg_lines and the unique
        // constraint are missing as well, which makes ten lines. Towards System 1 the check,
        // ix_orders_total and trg_other are missing, which makes nine. The view v_base is equal on
        // both sides and gives no line.
        if (target == 2)
            EXPECT_EQ(differences,
                      (QStringList{QStringLiteral("Check : ck_qty on order_lines is not in System 2"),
                                   QStringLiteral("Column : note of order_lines is different (collation NOCASE / none)"),
                                   QStringLiteral("Column : order_id of order_lines is different (not null / null)"),
                                   QStringLiteral("Column : qty of order_lines is different (default 1 / none)"),
                                   QStringLiteral("Foreign key : fk_lines_order on order_lines is different (ON DELETE "
                                                  "CASCADE / NO ACTION)"),
                                   QStringLiteral("Index : ix_lines_qty on order_lines is different (fields qty DESC / "
                                                  "qty, where qty > 1 / none)"),
                                   QStringLiteral("Index : ix_orders_day on orders is not in System 2"),
                                   QStringLiteral("Trigger : trg_lines on order_lines is not in System 2"),
                                   QStringLiteral("Unique : (order_id, note) on order_lines is not in System 2"),
                                   QStringLiteral("View : v_open_orders is different")}));
        else
            EXPECT_EQ(differences.size(), 9) << lines.join(QLatin1Char('\n')).toStdString();
        const QList<QStringList> scripts = Scripts(lines);
        ASSERT_EQ(scripts.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
        const QString file = target == 2 ? file2 : file1;
        // Counted before the script runs, as the rebuild replaces order_lines and the old number
        // could not be had afterwards.
        const qint64 rows = Count(file, QStringLiteral("order_lines"));
        Apply(file, scripts[0]);
        // Run with both checks and compared without removing notes, so nothing at all may be left
        // to say about the pair.
        EXPECT_EQ(Run(), QStringList{NoDifferences});
        EXPECT_EQ(Count(file, QStringLiteral("order_lines")), rows);
        // The numbers inserted above: three orders in Two and two in One. This table has the same
        // definition on both sides, so its rows must come through unchanged in number.
        EXPECT_EQ(Count(file, QStringLiteral("orders")), target == 2 ? 3 : 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, SqliteSchemaScripts, testing::Values(2, 1),
                         [](const testing::TestParamInfo<int>& info) { return "System" + std::to_string(info.param); });

// ------------------------------------------------------------------ MariaDB

// Every kind changed at once on MariaDB, engine-named objects among them:
// the script of each direction, applied by the mariadb client, leaves no
// difference.
class MariaDbSchemaScripts : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(TDriver::MariaDb);
        SetComparisonHost(&FHost);
    }
    void TearDown() override { SetComparisonHost(nullptr); }

    THeadlessHost FHost;
    TTempConfig FConfig;
    QTemporaryDir FFolder;
};

TEST_P(MariaDbSchemaScripts, BringTheSideInLine)
{
    // The checks on score and nick, the unique constraint on nick and the foreign key on customer
    // have no names, so the engine gives them some. The default 'it''s' holds a quote that the
    // script has to write correctly. The body of tr_count has semicolons of its own, and the
    // mariadb client would cut the statement at the first one unless the script sets another
    // delimiter.
    const QStringList one{
        QStringLiteral("CREATE TABLE customers (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, email VARCHAR(80) COLLATE "
                       "utf8mb4_bin NOT NULL, name VARCHAR(40) DEFAULT 'it''s', score DECIMAL(5,2) DEFAULT 0 CHECK (score >= 0), "
                       "nick VARCHAR(10) CHECK (nick <> ''), UNIQUE KEY uq_email (email), UNIQUE (nick), CONSTRAINT ck_name CHECK (name <> ''))"),
        QStringLiteral("CREATE TABLE orders (id INT PRIMARY KEY, customer INT, helper INT, day DATE NOT NULL, note TEXT, "
                       "FOREIGN KEY (customer) REFERENCES customers (id) ON DELETE CASCADE, "
                       "CONSTRAINT fk_helper FOREIGN KEY (helper) REFERENCES customers (id) ON UPDATE SET NULL)"),
        QStringLiteral("CREATE INDEX ix_day ON orders (day DESC, customer)"),
        QStringLiteral("CREATE INDEX ix_note ON orders (note(10))"),
        QStringLiteral("CREATE TRIGGER tr_orders BEFORE INSERT ON orders FOR EACH ROW SET NEW.note = COALESCE(NEW.note, 'new')"),
        QStringLiteral("CREATE TRIGGER tr_count AFTER UPDATE ON orders FOR EACH ROW BEGIN UPDATE customers SET score = "
                       "score + 1 WHERE id = NEW.customer; UPDATE customers SET score = score - 1 WHERE id = OLD.customer; END"),
        QStringLiteral("CREATE VIEW v_base AS SELECT id, day, customer FROM orders"),
        QStringLiteral("CREATE VIEW v_orders AS SELECT id, day FROM v_base WHERE day > '2020-01-01'"),
        QStringLiteral("CREATE SEQUENCE seq_a START WITH 10 INCREMENT BY 5 MINVALUE 1 MAXVALUE 1000 CYCLE"),
        QStringLiteral("INSERT INTO customers (id, email) VALUES (1, 'a@b.c'), (2, 'd@e.f')"),
        QStringLiteral("INSERT INTO orders (id, customer, day) VALUES (1, 1, '2024-01-01'), (2, 2, '2024-01-02')")};
    // Several objects share a name with the other side but not its content: uq_email, ck_name,
    // fk_helper, ix_day, tr_orders and seq_a. Others, such as ck_extra, tr_gone and seq_b, exist
    // here alone. The rows meet the other side's rules: both orders have a day and a customer that
    // exists, so NOT NULL and the foreign key can be added without an error.
    const QStringList two{
        QStringLiteral("CREATE TABLE customers (id INT NOT NULL PRIMARY KEY, email VARCHAR(80) NULL, name VARCHAR(40), "
                       "score DECIMAL(5,2) DEFAULT 1, nick VARCHAR(10), UNIQUE KEY uq_email (email, nick), "
                       "CONSTRAINT ck_name CHECK (name <> 'x'), CONSTRAINT ck_extra CHECK (score < 1000))"),
        QStringLiteral("CREATE TABLE orders (id INT PRIMARY KEY, customer INT, helper INT, day DATE, note TEXT, "
                       "CONSTRAINT fk_helper FOREIGN KEY (helper) REFERENCES customers (id))"),
        QStringLiteral("CREATE INDEX ix_day ON orders (day)"),
        QStringLiteral("CREATE INDEX ix_other ON orders (note(20))"),
        QStringLiteral("CREATE TRIGGER tr_orders BEFORE INSERT ON orders FOR EACH ROW SET NEW.note = 'old'"),
        QStringLiteral("CREATE TRIGGER tr_gone AFTER DELETE ON orders FOR EACH ROW BEGIN DELETE FROM customers WHERE id "
                       "= OLD.customer; UPDATE customers SET score = 0; END"),
        QStringLiteral("CREATE VIEW v_base AS SELECT id, day, customer, note FROM orders"),
        QStringLiteral("CREATE VIEW v_orders AS SELECT id FROM v_base"),
        QStringLiteral("CREATE SEQUENCE seq_a START WITH 1 INCREMENT BY 1"),
        QStringLiteral("CREATE SEQUENCE seq_b"),
        QStringLiteral("INSERT INTO customers (id, email) VALUES (1, 'a@b.c'), (2, 'd@e.f')"),
        QStringLiteral("INSERT INTO orders (id, customer, day) VALUES (1, 1, '2024-01-01'), (2, 2, '2024-01-02')")};
    const int target = GetParam();
    const QString database1 = AddDatabase(FConfig, TDriver::MariaDb, QStringLiteral("One"), one);
    const QString database2 = AddDatabase(FConfig, TDriver::MariaDb, QStringLiteral("Two"), two);
    // Clears the host before each comparison for the same reason as the fixtures' Run: the result
    // of the earlier call would otherwise be counted and returned again.
    const auto run = [&](bool check2, bool check1, bool generate) {
        FHost.Shown.clear();
        CompareSchema(QStringLiteral("One"), QString(), QStringLiteral("Two"), QString(), check2, check1, generate);
        EXPECT_EQ(FHost.Shown.size(), 1);
        return FHost.Shown.value(0);
    };
    const QStringList lines = run(target == 2, target == 1, true);
    const QList<QStringList> scripts = Scripts(lines);
    ASSERT_EQ(scripts.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    // The position of the heading equals the number of lines before it, so this asks for at least
    // fifteen. It is a lower bound rather than an exact list, and it guards against a comparison
    // that sees few of the changes and then passes the last check too easily. A missing heading
    // gives -1 and fails as well.
    EXPECT_GE(lines.indexOf(QRegularExpression(QStringLiteral("-- Makes.*"))), 15) << lines.join(QLatin1Char('\n')).toStdString();
    ApplyWithClient(TDriver::MariaDb, target == 2 ? database2 : database1, scripts[0], FFolder);
    EXPECT_EQ(run(true, true, false), QStringList{NoDifferences});
}

INSTANTIATE_TEST_SUITE_P(Systems, MariaDbSchemaScripts, testing::Values(2, 1),
                         [](const testing::TestParamInfo<int>& info) { return "System" + std::to_string(info.param); });

// A rebuild that would lose a field the model's table lacks is left to the
// user, said in the script, rather than dropping that field's values.
TEST_F(SqliteSchema, RebuildThatWouldLoseAFieldIsNotWritten)
{
    // The NOT NULL on a is what calls for a rebuild. Copying the rows into a table made as One's
    // would leave no place for the values of extra.
    Add(QStringLiteral("One"), {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER NOT NULL)")});
    Add(QStringLiteral("Two"), {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, extra TEXT)")});
    const QList<QStringList> scripts = Scripts(Run(true, false, true));
    // The script is still written and carries the remark, so the user is told that this difference
    // stays open.
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_TRUE(scripts[0].contains(QStringLiteral(
        "-- Table t is not rebuilt here: it would lose its fields extra, which System 1's table lacks")))
        << scripts[0].join(QLatin1Char('\n')).toStdString();
    // A rebuild replaces the old table, so the absence of this statement shows that none was
    // begun.
    EXPECT_FALSE(scripts[0].join(QLatin1Char('\n')).contains(QLatin1String("DROP TABLE")));
}

// Without differences there is no script at all.
TEST_F(SqliteSchema, NoScriptWithoutDifferences)
{
    Add(QStringLiteral("One"), {Orders, QStringLiteral("CREATE INDEX ix ON orders (day)")});
    Add(QStringLiteral("Two"), {Orders, QStringLiteral("CREATE INDEX ix ON orders (day)")});
    // Both checks and the script are asked for, and the whole list is compared, so a heading
    // without statements under it would fail here.
    EXPECT_EQ(Run(true, true, true), QStringList{NoDifferences});
}

// Across engines, what is written in each engine's own SQL is named in a
// note, never a difference; what the other side cannot read is noted too.
TEST(SchemaAcrossEngines, BodiesGiveNotesNotDifferences)
{
    REQUIRE_DRIVER(TDriver::Postgres);
    THeadlessHost host;
    SetComparisonHost(&host);
    TTempConfig config;
    // Both engines accept these statements as they stand. The default and the view are the parts
    // that each engine hands back in its own wording.
    const QStringList statements{
        QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, day DATE DEFAULT CURRENT_DATE, total NUMERIC(10,2))"),
        QStringLiteral("CREATE VIEW v_open_orders AS SELECT id FROM orders WHERE total > 0")};
    AddDatabase(config, TDriver::Sqlite, QStringLiteral("One"), statements);
    AddDatabase(config, TDriver::Postgres, QStringLiteral("Two"), statements);
    CompareSchema(QStringLiteral("One"), QString(), QStringLiteral("Two"), QString(), true, true, false);
    // Done before the first ASSERT, because a failing ASSERT leaves the test at once, and the host
    // is a local variable that ends with it.
    SetComparisonHost(nullptr);
    ASSERT_EQ(host.Shown.size(), 1);
    const QStringList lines = host.Shown[0];
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], NoDifferences) << lines.join(QLatin1Char('\n')).toStdString();
    // Neither the line for no differences nor the notes count as results, so the total has to be 0
    // although several lines may be shown.
    EXPECT_EQ(CountResultLines(lines).Lines, 0);
    // Read again here to know which notes to expect: whether a column's default can be compared
    // depends on what the driver's reading is able to tell.
    const TSchemaReading reading = Session.ReadSchema(QStringLiteral("Two"), {QStringLiteral("orders")}, true);
    for (const QString& line : lines.mid(1))
        EXPECT_TRUE(line.startsWith(QLatin1String("Note : "))) << line.toStdString();
    // If columns can be read, the default is named in a note because its SQL is not compared
    // across engines. If not, one note lists every kind System 2 cannot tell, joined in the order
    // of the reading.
    if (!reading.Unknown.contains(SchemaKindUnknownText(TSchemaKind::Column)))
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QLatin1String("default of column")));
    else
        EXPECT_TRUE(lines.contains(QStringLiteral("Note : System 2 cannot tell ") + reading.Unknown.join(QStringLiteral(", "))));
}

// A unique index on whole columns going up, over every row, is what MariaDB
// and ODBC's catalog read as a unique constraint: across engines the two
// are one, whichever side holds which; anything more to the index keeps it
// an index. Within one engine that tells them apart, they stay apart.
class SchemaUniqueIndex : public testing::TestWithParam<TDriverPair>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam().One);
        REQUIRE_DRIVER(GetParam().Two);
        SetComparisonHost(&FHost);
    }
    void TearDown() override { SetComparisonHost(nullptr); }

    QStringList Compare(const QString& index1, const QString& index2)
    {
        // Each call takes new aliases, One1 and Two1 and then One2 and Two2, so a second
        // comparison in the same test does not meet the tables of the first.
        ++FRun;
        const QString one = QStringLiteral("One%1").arg(FRun), two = QStringLiteral("Two%1").arg(FRun);
        AddDatabase(FConfig, GetParam().One, one, {Orders, index1});
        AddDatabase(FConfig, GetParam().Two, two, {Orders, index2});
        FHost.Shown.clear();
        CompareSchema(one, QString(), two, QString(), true, true, false);
        EXPECT_EQ(FHost.Shown.size(), 1);
        return WithoutNotes(FHost.Shown.value(0));
    }

    THeadlessHost FHost;
    TTempConfig FConfig;
    int FRun = 0;
};

TEST_P(SchemaUniqueIndex, PlainUniqueIndexIsTheConstraint)
{
    // The index and the constraint share their name and fields, so the kind of object is all that
    // can tell them apart.
    const QString index = QStringLiteral("CREATE UNIQUE INDEX ux_orders ON orders (day, total)");
    const QString constraint = QStringLiteral("ALTER TABLE orders ADD CONSTRAINT ux_orders UNIQUE (day, total)");
    const bool sqliteOne = GetParam().One == TDriver::Sqlite;
    // With PostgreSQL against MariaDB or ODBC, One gets the index and Two the constraint. With
    // SQLite against MariaDB both get the index, which MariaDB reads as a constraint. With the
    // same engine twice both get the index, a plain equal pair.
    const bool sameEngine = GetParam().One == GetParam().Two;
    // SQLite adds no constraint to a table it has made.
    EXPECT_EQ(Compare(index, sqliteOne || sameEngine ? index : constraint), QStringList{NoDifferences});
    // PostgreSQL keeps an index and a constraint apart, so between two such databases each is
    // missing on the other side, and two lines are due.
    if (sameEngine) {
        EXPECT_EQ(Compare(index, constraint),
                  (QStringList{QStringLiteral("Index : ux_orders on orders is not in System 2"),
                               QStringLiteral("Unique : ux_orders on orders is not in System 1")}));
        return;
    }
    // The descending day keeps One's object an index, while Two's plain index is read as a
    // constraint. Neither has a partner, so both are reported although the names are the same.
    EXPECT_EQ(Compare(QStringLiteral("CREATE UNIQUE INDEX ux_orders ON orders (day DESC, total)"), index),
              (QStringList{QStringLiteral("Index : ux_orders on orders is not in System 2"),
                           QStringLiteral("Unique : ux_orders on orders is not in System 1")}));
}

// In the first three pairs, the second engine is the one that reads a plain unique index as a
// constraint. The last pair checks that the rule stops at the border of one engine.
INSTANTIATE_TEST_SUITE_P(Pairs, SchemaUniqueIndex,
                         testing::Values(TDriverPair{TDriver::Postgres, TDriver::MariaDb},
                                         TDriverPair{TDriver::Postgres, TDriver::Odbc},
                                         TDriverPair{TDriver::Sqlite, TDriver::MariaDb},
                                         TDriverPair{TDriver::Postgres, TDriver::Postgres}),
                         [](const testing::TestParamInfo<TDriverPair>& info) {
                             return DriverPairName(info.param, "Against");
                         });

// ------------------------------------------------------------------ text

TSchemaObject Object(TSchemaKind kind, const char* table, const char* name,
                     const QList<QPair<const char*, const char*>>& attributes)
{
    // A nullptr value becomes an attribute without a value, as for a column that has no default,
    // which is not the same as an empty text. Every attribute is marked Portable, so the tests
    // below do not cover other roles.
    TSchemaObject object;
    object.Kind = kind;
    object.Table = QString::fromUtf8(table);
    object.Name = QString::fromUtf8(name);
    for (const auto& [label, value] : attributes)
        object.Attributes << TSchemaAttribute{QString::fromUtf8(label),
                                              value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt,
                                              TAttributeRole::Portable};
    return object;
}

// The statements every SQL engine writes alike, from the attributes of an
// object another engine read; what cannot be written is a comment.
TEST(SchemaStatements, IsoStatementsFromAttributes)
{
    // The plain TDialect, used without a database: the statements come from the attributes alone.
    const TDialect iso;
    // The fields are one text with the direction inside, so the dialect has to take "day DESC,
    // total" apart and quote the names without quoting DESC.
    const TSchemaObject index = Object(TSchemaKind::Index, "orders", "ix_day",
                                       {{"fields", "day DESC, total"}, {"unique", "unique"}, {"where", "total > 0"}});
    // The condition is left out with a remark, and the index is still made, because an index over
    // every row remains useful and valid. Compare the view below, where nothing can be written
    // once the definition is left out.
    EXPECT_EQ(iso.CreateSchemaObject(index, false),
              (QStringList{QStringLiteral("-- Index ix_day on orders is not written here: its condition is in another "
                                          "engine's SQL, so it is made over every row"),
                           QStringLiteral("CREATE UNIQUE INDEX \"ix_day\" ON \"orders\" (\"day\" DESC, \"total\")")}));
    EXPECT_EQ(iso.DropSchemaObject(index), QStringList{QStringLiteral("DROP INDEX \"ix_day\"")});
    // The attribute "orders (id)" has to be split into table and field so that each is quoted by
    // itself. NO ACTION is written out although it is the default, since the attribute is present.
    const TSchemaObject key = Object(TSchemaKind::ForeignKey, "lines", "fk_order",
                                     {{"fields", "order_id"}, {"references", "orders (id)"}, {"ON DELETE", "CASCADE"},
                                      {"ON UPDATE", "NO ACTION"}, {"deferrable", "DEFERRABLE"}});
    EXPECT_EQ(iso.CreateSchemaObject(key, false),
              QStringList{QStringLiteral("ALTER TABLE \"lines\" ADD CONSTRAINT \"fk_order\" FOREIGN KEY (\"order_id\") "
                                         "REFERENCES \"orders\" (\"id\") ON DELETE CASCADE ON UPDATE NO ACTION DEFERRABLE")});
    EXPECT_EQ(iso.DropSchemaObject(key),
              QStringList{QStringLiteral("ALTER TABLE \"lines\" DROP CONSTRAINT \"fk_order\"")});
    const TSchemaObject from = Object(TSchemaKind::Column, "lines", "qty", {{"null", "null"}, {"default", nullptr}});
    const TSchemaObject to = Object(TSchemaKind::Column, "lines", "qty", {{"null", "not null"}, {"default", "0"}});
    // One statement for each attribute that differs, with the null rule before the default.
    EXPECT_EQ(iso.AlterColumn(from, to),
              (QStringList{QStringLiteral("ALTER TABLE \"lines\" ALTER COLUMN \"qty\" SET NOT NULL"),
                           QStringLiteral("ALTER TABLE \"lines\" ALTER COLUMN \"qty\" SET DEFAULT 0")}));
    // The same pair the other way round: a default without a value has to turn into DROP DEFAULT,
    // not into a default of nothing.
    EXPECT_EQ(iso.AlterColumn(to, from),
              (QStringList{QStringLiteral("ALTER TABLE \"lines\" ALTER COLUMN \"qty\" DROP NOT NULL"),
                           QStringLiteral("ALTER TABLE \"lines\" ALTER COLUMN \"qty\" DROP DEFAULT")}));
    const TSchemaObject view = Object(TSchemaKind::View, "", "v", {{"definition", "SELECT 1"}});
    EXPECT_EQ(iso.CreateSchemaObject(view, false),
              QStringList{QStringLiteral("-- View v is not written here: its definition is written in another "
                                         "engine's SQL")});
    // The plain dialect has no way to rebuild a table and answers with nothing, so a caller has to
    // expect an empty result here.
    EXPECT_TRUE(iso.RebuildTable(QStringLiteral("t"), QStringLiteral("CREATE TABLE t (a)"), {}, {}).isEmpty());
}

} // namespace
