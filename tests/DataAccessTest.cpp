/*
 * Runs the data access layer against real databases of several engines and checks what it lists,
 * maps, binds and raises. Most tests take the driver as a parameter: a design function returns
 * that engine's SQL together with the expected answers, a fixture or test builds databases from it
 * through a temporary alias configuration, and the body compares the layer's answers with the
 * design. Tables, queries, stored procedures and database components reach those databases by
 * alias name through the global Session. That Session outlives each test, so a test that installs
 * something in it has to take it out again. The tests at the end cover aliases, error kinds and
 * login, where wrong, cancelled and absent answers must be told apart.
 */
#include "access/DataAccess.h"
#include "grid/Table.h"
#include "base/Exception.h"
#include "engines/common/ShownNames.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

#include <QDateTime>
#include <QSqlTableModel>

namespace {

// A column and what the layer makes of it.
struct TExpectedField { const char* Name; TFieldType Type; quint16 Size; };

// The design every shared case of one driver works on, in that engine's
// words, with what the layer should make of it there. Where an engine
// legitimately answers differently the difference is here, not in a copy
// of a case.
struct TDesign
{
    // Database "Db": a table Kinds of many column types, a table plain (k),
    // a view v_plain on it, and what else the driver's cases look at.
    QStringList Statements;
    // Kinds as a query names it.
    QString Kinds;
    // Expected columns in the order the table declares them, since the test compares them with the
    // layer's definitions index by index. Size is 0 where the type carries no length.
    std::vector<TExpectedField> Fields;
    // Another table whose definitions must be told apart from Kinds' or a
    // neighbour's: its name, its fields and the name a query gives it.
    QString OtherTable;
    // Compared as a whole list, so the order of the names counts too.
    QStringList OtherFields;
    // Left empty where the quoted SQL name is not checked, as in the MariaDB design.
    QString OtherSqlName;

    // Database "List" and its listing; database "Other" (when given) and its
    // listing, which must not mix with List's.
    QStringList ListDesign;
    // The full listing in the order the layer must return it; a missing, extra or misplaced name
    // fails the comparison.
    QStringList Tables;
    // When this is empty the second half of the listing test is skipped and OtherTables is not
    // read.
    QStringList OtherDesign;
    QStringList OtherTables;

    // Rows of Kinds for the typed parameters: written by another connection
    // (values the layer need not parse), then through the layer's own Open.
    QStringList ServerRows;
    // Each design fills either this list or ServerRows, and either way the table ends up with
    // exactly one row named 'Ann', which the round trip relies on.
    QStringList LayerRows;
    // The Kinds columns the typed parameters are tried on, and the time of
    // day row 'Ann' holds.
    QStringList RoundTripColumns;
    // Kept apart from the time inside the stamp column, because the clock column may hold a
    // fraction of a second that the stamp does not.
    QTime Clock;
};

// Every kind of column the MySQL mapping names, and some it does not know.
const QString MysqlKinds = QStringLiteral(
    "CREATE TABLE Kinds (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
    " memo LONGTEXT, flag BOOLEAN, tiny TINYINT, small SMALLINT, medium MEDIUMINT, whole INT,"
    " wide INT UNSIGNED, big BIGINT, amount DECIMAL(12,3), ratio FLOAT, precise DOUBLE, day DATE, clock TIME(3),"
    " stamp DATETIME, moment TIMESTAMP NULL, raw BINARY(8), varraw VARBINARY(16), picture BLOB,"
    " photo LONGBLOB, mood ENUM('sad','happy'), tags SET('a','bb','ccc'), born YEAR, odd POINT)");

// The PostgreSQL design reached through an ODBC data source.
const QStringList OdbcKinds = {
    QStringLiteral("CREATE TABLE \"Kinds\" (id SERIAL PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
                   " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio REAL, precise DOUBLE PRECISION,"
                   " amount NUMERIC(12,3), day DATE, clock TIME, stamp TIMESTAMP, picture BYTEA, odd UUID)"),
    QStringLiteral("CREATE TABLE plain (k INTEGER)"),
    QStringLiteral("CREATE VIEW v_plain AS SELECT k FROM plain"),
    QStringLiteral("CREATE TABLE dup (k INTEGER)"),
    QStringLiteral("CREATE SCHEMA extra"),
    QStringLiteral("CREATE TABLE extra.dup (k INTEGER)"),
    QStringLiteral("CREATE TABLE extra.side (k INTEGER, n_ame INTEGER)"),
    QStringLiteral("CREATE TABLE extra.\"sideXtable\" (other INTEGER)"),
};

// Builds the design from scratch on each call, so a test may keep or change its copy freely. The
// expected values have to be edited together with the SQL beside them: a column added to Kinds
// needs its entry at the same position in Fields.
TDesign DesignOf(TDriver driver)
{
    const QString plain = QStringLiteral("CREATE TABLE plain (k INTEGER)");
    const QString view = QStringLiteral("CREATE VIEW v_plain AS SELECT k FROM plain");
    TDesign design;
    // Default for the engines whose 'Ann' row holds whole seconds; the MariaDB case overrides it
    // further down.
    design.Clock = QTime(13, 14, 15);
    switch (driver) {
    case TDriver::Sqlite:
    case TDriver::Postgres: {
        // SQLite and PostgreSQL share one case because nearly all their answers agree; this flag
        // picks the few that differ, such as the Kinds statement, the binary columns and the extra
        // schema.
        const bool pg = driver == TDriver::Postgres;
        design.Statements = {pg ? QStringLiteral(
            "CREATE TABLE \"Kinds\" (id SERIAL PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
            " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE PRECISION, price MONEY,"
            " amount NUMERIC(12,3), day DATE, clock TIME, stamp TIMESTAMP, picture BYTEA,"
            " raw BYTEA, varraw BYTEA, odd POINT)")
                                : QStringLiteral(
            "CREATE TABLE Kinds (id INTEGER PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
            " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE, price MONEY,"
            " amount NUMERIC(12,3), day DATE, clock TIME, stamp DATETIME, picture BLOB,"
            " raw BINARY(8), varraw VARBINARY(16), odd GEOMETRY)"),
                             plain, view};
        if (pg)
            design.Statements << QStringLiteral("CREATE SCHEMA extra") << QStringLiteral("CREATE TABLE extra.side (k INTEGER)");
        // PostgreSQL folds unquoted names to lower case, so without the quotes a query would look
        // for kinds and miss the table. SQLite accepts the same quoted form.
        design.Kinds = QStringLiteral("\"Kinds\"");
        // For the text columns Size is the declared length, while for amount it is the scale:
        // NUMERIC(12,3) gives 3, not 12. Other types expect 0.
        design.Fields = {
            {"id", ftAutoInc, 0}, {"name", ftString, 20}, {"code", ftFixedChar, 4}, {"notes", ftMemo, 0},
            {"small", ftSmallint, 0}, {"whole", ftInteger, 0}, {"big", ftLargeint, 0}, {"flag", ftBoolean, 0},
            {"ratio", ftFloat, 0}, {"price", ftCurrency, 0}, {"amount", ftBCD, 3}, {"day", ftDate, 0},
            {"clock", ftTime, 0}, {"stamp", ftDateTime, 0}, {"picture", ftBlob, 0},
            // PostgreSQL keeps every binary as bytea.
            {"raw", pg ? ftBlob : ftBytes, quint16(pg ? 0 : 8)}, {"varraw", pg ? ftBlob : ftVarBytes, quint16(pg ? 0 : 16)},
            {"odd", ftUnknown, 0},
        };
        // The listing test builds its own database from the same statements, so Tables has to
        // follow whatever is added to Statements.
        design.ListDesign = design.Statements;
        design.Tables = {QStringLiteral("Kinds"), QStringLiteral("plain"), QStringLiteral("v_plain")};
        // Tables outside the public schema are expected with their schema in front, and after the
        // public ones.
        if (pg)
            design.Tables << QStringLiteral("extra.side");
        design.LayerRows = {QStringLiteral(
            "INSERT INTO \"Kinds\" (name, small, whole, flag, ratio, price, day, clock, stamp) "
            "VALUES ('Ann', 7, -42, TRUE, 0.25, 12.5, '2024-02-29', '13:14:15', '2024-02-29 13:14:15')")};
        // These are exactly the columns the row above fills. The row leaves amount out, so listing
        // it here would search for a value that no row holds.
        design.RoundTripColumns = QStringLiteral("name small whole flag ratio price day clock stamp").split(QLatin1Char(' '));
        break;
    }
    case TDriver::MariaDb:
        // Kinds and kinds must be able to exist side by side, so this design needs a MariaDB
        // server that keeps table names case-sensitive; elsewhere the second CREATE would fail.
        design.Statements = {MysqlKinds, QStringLiteral("CREATE TABLE kinds (other INT)"), plain, view};
        design.Kinds = QStringLiteral("Kinds");
        // An ENUM is sized by its longest word, 'happy' giving 5, and a SET by all its words
        // joined with commas: a,bb,ccc is 1+1+2+1+3 = 8. An unsigned INT can exceed a signed
        // 32-bit integer and is therefore expected as ftLargeint. TINYINT is expected as
        // ftSmallint, yet BOOLEAN, which the server stores as a one-digit TINYINT, as ftBoolean.
        design.Fields = {
            {"id", ftAutoInc, 0}, {"name", ftString, 20}, {"code", ftFixedChar, 4}, {"notes", ftMemo, 0},
            {"memo", ftMemo, 0}, {"flag", ftBoolean, 0}, {"tiny", ftSmallint, 0}, {"small", ftSmallint, 0},
            {"medium", ftInteger, 0}, {"whole", ftInteger, 0}, {"wide", ftLargeint, 0}, {"big", ftLargeint, 0},
            {"amount", ftBCD, 3}, {"ratio", ftFloat, 0}, {"precise", ftFloat, 0}, {"day", ftDate, 0},
            {"clock", ftTime, 0}, {"stamp", ftDateTime, 0}, {"moment", ftDateTime, 0}, {"raw", ftBytes, 8},
            {"varraw", ftVarBytes, 16}, {"picture", ftBlob, 0}, {"photo", ftBlob, 0}, {"mood", ftString, 5},
            {"tags", ftString, 8}, {"born", ftUnknown, 0}, {"odd", ftUnknown, 0},
        };
        // "kinds" is another table of its own.
        design.OtherTable = QStringLiteral("kinds");
        // Kinds has no such column, so a lookup that ignored case and mixed the two tables would
        // show up in the names.
        design.OtherFields = {QStringLiteral("other")};
        // Covers two names that differ only in case, a name with a space that must be listed
        // without its quoting, and a view among the tables.
        design.ListDesign = {QStringLiteral("CREATE TABLE Orders (a INT)"), QStringLiteral("CREATE TABLE orders (a INT)"),
                             QStringLiteral("CREATE TABLE `with space` (a INT)"),
                             QStringLiteral("CREATE VIEW v_orders AS SELECT a FROM Orders")};
        design.Tables = {QStringLiteral("Orders"), QStringLiteral("orders"), QStringLiteral("v_orders"), QStringLiteral("with space")};
        // Lives in a second database on the same server; a listing not limited to its own database
        // would show elsewhere next to Orders.
        design.OtherDesign = {QStringLiteral("CREATE TABLE elsewhere (a INT)")};
        design.OtherTables = {QStringLiteral("elsewhere")};
        // Quotes, backslashes, question marks and colons in a value written
        // by the server itself must come back and bind unchanged.
        design.ServerRows = {
            QStringLiteral("INSERT INTO Kinds (name, small, whole, flag, ratio, amount, day, clock, stamp, code, memo, notes) "
                           "VALUES ('Ann', 7, -42, TRUE, 0.25, 12.5, '2024-02-29', '13:14:15.250', '2024-02-29 13:14:15',"
                           " 'ab', 'long text', 'O''Brien \\\\'' \" ` ? :x \u2603')"),
            QStringLiteral("INSERT INTO Kinds (name, small, whole, flag, ratio, amount, day, clock, stamp) "
                           "VALUES ('Bob', 8, 42, FALSE, 0.5, 1, '2024-03-01', '01:02:03', '2024-03-01 01:02:03')")};
        // Bob's row differs from Ann's in the columns both rows fill and leaves code, notes and
        // memo null, so each value tried here can match only Ann's row.
        design.RoundTripColumns = QStringLiteral("name code notes small whole flag ratio amount day clock stamp memo").split(QLatin1Char(' '));
        // The column is TIME(3) and the row holds 13:14:15.250, so a layer that dropped the
        // milliseconds would neither find the row nor return the right time.
        design.Clock = QTime(13, 14, 15, 250);
        break;
    case TDriver::Odbc:
        design.Statements = OdbcKinds;
        design.Kinds = QStringLiteral("\"Kinds\"");
        design.Fields = {
            {"id", ftAutoInc, 0}, {"name", ftString, 20}, {"code", ftFixedChar, 4}, {"notes", ftMemo, 0},
            {"small", ftSmallint, 0}, {"whole", ftInteger, 0}, {"big", ftLargeint, 0}, {"flag", ftBoolean, 0},
            {"ratio", ftFloat, 0}, {"precise", ftFloat, 0}, {"amount", ftBCD, 3}, {"day", ftDate, 0},
            {"clock", ftTime, 0}, {"stamp", ftDateTime, 0}, {"picture", ftBlob, 0}, {"odd", ftUnknown, 0},
        };
        // A table of another schema, whose name the catalog's patterns would
        // match to its neighbour as well.
        design.OtherTable = QStringLiteral("side");
        // Different from the single column of sideXtable, so definitions taken from the wrong
        // table cannot pass unnoticed.
        design.OtherFields = {QStringLiteral("k"), QStringLiteral("n_ame")};
        // The name is set without a schema, yet the SQL name must carry the schema in which the
        // table was found, or the query would not reach it.
        design.OtherSqlName = QStringLiteral("\"extra\".\"side\"");
        // Tables and views of every schema the source shows; a name found in
        // two schemas is shown with its schema each time.
        design.ListDesign = OdbcKinds;
        // Only dup exists in two schemas, so only dup is qualified: extra.dup and public.dup, but
        // plain side. The PostgreSQL design differs here and expects extra.side. The order ignores
        // case, which puts Kinds between extra.dup and plain.
        design.Tables = {QStringLiteral("extra.dup"), QStringLiteral("Kinds"), QStringLiteral("plain"), QStringLiteral("public.dup"),
                         QStringLiteral("side"), QStringLiteral("sideXtable"), QStringLiteral("v_plain")};
        // The fractional value goes into precise instead of ratio, so precise is the float column
        // the round trip searches by in this design.
        design.ServerRows = {
            QStringLiteral("INSERT INTO \"Kinds\" (name, code, small, whole, flag, precise, amount, day, clock, stamp) "
                           "VALUES ('Ann', 'ab', 7, -42, TRUE, 0.25, 12.5, '2024-02-29', '13:14:15', '2024-02-29 13:14:15')"),
            QStringLiteral("INSERT INTO \"Kinds\" (name, small, whole, flag, precise, amount, day, clock, stamp) "
                           "VALUES ('Bob', 8, 42, FALSE, 0.5, 1, '2024-03-01', '01:02:03', '2024-03-01 01:02:03')")};
        design.RoundTripColumns = QStringLiteral("name small whole flag precise amount day clock stamp").split(QLatin1Char(' '));
        break;
    }
    return design;
}

// Gives each test a fresh database "Db" built from the driver's design. A test that needs more
// databases adds them through the same FConfig.
class DataAccess : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        // Has to stay first, because the steps below build a database with the driver this line
        // asks for.
        REQUIRE_DRIVER(GetParam());
        FDesign = DesignOf(GetParam());
        FDatabase = AddDatabase(FConfig, GetParam(), QStringLiteral("Db"), FDesign.Statements);
    }

    // Declared first and so destroyed last, after the other members.
    TTempConfig FConfig;
    TDesign FDesign;
    // The file, the server's database or the data source of "Db".
    QString FDatabase;
};

// Compares complete listings, so system tables that slipped in would fail the test just as missing
// user tables would.
TEST_P(DataAccess, ListsUserTablesAndViews)
{
    AddDatabase(FConfig, GetParam(), QStringLiteral("List"), FDesign.ListDesign);
    // The stale entry proves that GetTableNames replaces the caller's list instead of appending to
    // it.
    QStringList tables{QStringLiteral("left over")};
    Session.GetTableNames(QStringLiteral("List"), QString(), tables);
    EXPECT_EQ(tables, FDesign.Tables);
    if (!FDesign.OtherDesign.isEmpty()) {
        AddDatabase(FConfig, GetParam(), QStringLiteral("Other"), FDesign.OtherDesign);
        // The list still holds the names found in List, so this call also shows that an earlier
        // listing is discarded.
        Session.GetTableNames(QStringLiteral("Other"), QString(), tables);
        EXPECT_EQ(tables, FDesign.OtherTables);
    }
}

// Reads the definitions through GetFieldNames, without opening the table, and then compares names,
// types and sizes one by one with the design.
TEST_P(DataAccess, FieldDefinitionsCarryTheMappedTypesAndSizes)
{
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("Kinds"));
    QStringList names{QStringLiteral("left over")};
    table.GetFieldNames(names);
    // Asking for the names must leave the table closed; a table left open would later refuse to
    // change its name.
    EXPECT_FALSE(table.Active());
    const std::vector<TExpectedField>& expected = FDesign.Fields;
    // This check and the next one have to stop the test on failure, because the loop uses one
    // index for the names, the definitions and the expected fields.
    ASSERT_EQ(names.size(), int(expected.size()));
    ASSERT_EQ(table.FieldDefs().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const TFieldDef& def = table.FieldDefs()[i];
        EXPECT_EQ(names[i], QString::fromLatin1(expected[i].Name));
        EXPECT_EQ(def.Name, names[i]);
        EXPECT_EQ(def.DataType, expected[i].Type) << expected[i].Name;
        EXPECT_EQ(def.Size, expected[i].Size) << expected[i].Name;
    }
    if (!FDesign.OtherTable.isEmpty()) {
        // Reuses the same TTable on purpose: definitions cached for Kinds must not be returned
        // under the new name.
        table.SetTableName(FDesign.OtherTable);
        table.GetFieldNames(names);
        EXPECT_EQ(names, FDesign.OtherFields);
        if (!FDesign.OtherSqlName.isEmpty()) {
            EXPECT_EQ(table.SQLName(), FDesign.OtherSqlName);
        }
    }
}

// Compares the whole message, so both the table and the database name have to appear in it exactly
// as the caller set them.
TEST_P(DataAccess, MissingTableRaisesWithTheNames)
{
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("nowhere"));
    QStringList names;
    EXPECT_EQ(ErrorOf([&] { table.GetFieldNames(names); }),
              QStringLiteral("Table 'nowhere' does not exist in database 'Db'"));
}

// Each typed parameter finds the row it was read from, and the fields give
// their values back in the same type.
TEST_P(DataAccess, TypedParametersRoundTrip)
{
    // Goes straight to FDatabase on a separate connection, past the layer's own SQL handling. The
    // list is empty for SQLite and PostgreSQL, whose row the loop below inserts through the layer.
    ExecOn(GetParam(), FDatabase, FDesign.ServerRows);
    for (const QString& row : FDesign.LayerRows) {
        TQuery insert;
        insert.SetDatabaseName(QStringLiteral("Db"));
        insert.SetSQLText(row);
        // Statements that return no rows still run through Open.
        insert.Open();
        insert.Close();
    }

    // Must equal the notes value in the MariaDB row after the server has read it: there the
    // doubled quote becomes one quote and the two backslashes in the SQL text become one. The ?
    // and :x inside it would reveal a layer that searched values for placeholders.
    const QString awkward = QStringLiteral("O'Brien \\' \" ` ? :x \u2603");
    const double day = DateToDays(QDate(2024, 2, 29));
    const double clock = TimeToDays(FDesign.Clock);
    // Uses a fixed 13:14:15 and not FDesign.Clock, because on MariaDB the clock column has 250 ms
    // more than the stamp column of the same row.
    const double stamp = day + TimeToDays(QTime(13, 14, 15));
    // Bind gives the parameter its type and value, and Check looks at the field that comes back.
    // Column must be spelt as in RoundTripColumns or the case is passed over.
    struct Case { const char* Column; std::function<void(TParam&)> Bind; std::function<void(TField&)> Check; };
    // Currency counts ten-thousandths, so 125000 units are the 12.5 stored in the row. The floats
    // use 0.25, which binary holds exactly, so an equality search and EXPECT_EQ both work. Times
    // with a fractional part are compared with EXPECT_DOUBLE_EQ, which tolerates the last bits of
    // rounding.
    const std::vector<Case> cases = {
        {"name", [](TParam& p) { p.SetAsString(QStringLiteral("Ann")); },
         [](TField& f) { EXPECT_EQ(f.AsString(), QStringLiteral("Ann")); EXPECT_EQ(f.DataType(), ftString); }},
        {"code", [](TParam& p) { p.SetAsString(QStringLiteral("ab")); },
         [](TField& f) { EXPECT_EQ(f.AsString(), QStringLiteral("ab")); EXPECT_EQ(f.DataType(), ftFixedChar); }},
        {"notes", [&](TParam& p) { p.SetAsString(awkward); },
         [&](TField& f) { EXPECT_EQ(f.AsString(), awkward); EXPECT_EQ(f.DataType(), ftMemo); }},
        {"small", [](TParam& p) { p.SetAsInteger(7); }, [](TField& f) { EXPECT_EQ(f.AsInteger(), 7); EXPECT_EQ(f.DataType(), ftSmallint); }},
        {"whole", [](TParam& p) { p.SetAsInteger(-42); }, [](TField& f) { EXPECT_EQ(f.AsInteger(), -42); EXPECT_EQ(f.DataType(), ftInteger); }},
        {"flag", [](TParam& p) { p.SetAsBoolean(true); },
         [](TField& f) { EXPECT_TRUE(f.AsBoolean()); EXPECT_EQ(f.AsVariant().Kind(), TVariant::vkBoolean); EXPECT_EQ(f.DataType(), ftBoolean); }},
        {"ratio", [](TParam& p) { p.SetAsFloat(0.25); }, [](TField& f) { EXPECT_EQ(f.AsFloat(), 0.25); EXPECT_EQ(f.DataType(), ftFloat); }},
        {"precise", [](TParam& p) { p.SetAsFloat(0.25); }, [](TField& f) { EXPECT_EQ(f.AsFloat(), 0.25); EXPECT_EQ(f.DataType(), ftFloat); }},
        {"price", [](TParam& p) { p.SetAsCurrency(TCurrency{125000}); },
         [](TField& f) { EXPECT_EQ(f.AsCurrency().Units, 125000); EXPECT_EQ(f.DataType(), ftCurrency); }},
        {"amount", [](TParam& p) { p.SetAsCurrency(TCurrency{125000}); },
         [](TField& f) { EXPECT_EQ(f.AsCurrency().Units, 125000); EXPECT_EQ(f.DataType(), ftBCD); }},
        {"day", [&](TParam& p) { p.SetAsDate(day); },
         [&](TField& f) { EXPECT_EQ(f.AsDateTime(), day); EXPECT_EQ(f.DataType(), ftDate); }},
        {"clock", [&](TParam& p) { p.SetAsTime(clock); },
         [&](TField& f) { EXPECT_DOUBLE_EQ(f.AsDateTime(), clock); EXPECT_EQ(f.DataType(), ftTime); }},
        {"stamp", [&](TParam& p) { p.SetAsDateTime(stamp); },
         [&](TField& f) { EXPECT_DOUBLE_EQ(f.AsDateTime(), stamp); EXPECT_EQ(f.DataType(), ftDateTime); }},
        {"memo", [](TParam& p) { p.SetAsString(QStringLiteral("long text")); },
         [](TField& f) { EXPECT_EQ(f.AsString(), QStringLiteral("long text")); EXPECT_EQ(f.DataType(), ftMemo); }},
    };
    // Counts the cases that really ran. Without it, a design column with no matching case would be
    // left out silently and the test would still pass.
    int tried = 0;
    for (const Case& c : cases) {
        const QString column = QString::fromLatin1(c.Column);
        if (!FDesign.RoundTripColumns.contains(column))
            continue;
        ++tried;
        SCOPED_TRACE(c.Column);
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Db"));
        // A parameter made before the text is kept by it.
        query.Params().Clear();
        // Created without a type, so the type used for binding comes from the setter that Bind
        // calls. All this happens before the text is set, the reverse of the order used for the
        // second query below.
        c.Bind(query.Params().CreateParam(ftUnknown, QStringLiteral("v"), ptInput));
        query.SetSQLText(QStringLiteral("Select * from ") + FDesign.Kinds + QStringLiteral(" where ") + column + QStringLiteral(" = :v"));
        // The :v in the text has to pair up with the parameter that already exists; a count of 2
        // would mean the text had added another one without a value.
        ASSERT_EQ(query.Params().Count(), 1);
        query.Open();
        ASSERT_FALSE(query.Eof());
        EXPECT_EQ(query.RecordCount(), 1);
        // The upper-case spelling checks that fields are found by name in any letter case.
        TField* field = query.FindField(column.toUpper());
        // Stops here on failure, as the lines below dereference the field.
        ASSERT_NE(field, nullptr);
        c.Check(*field);
        // The value read back and bound again, as the row comparison does,
        // finds the same row.
        TQuery again;
        again.SetDatabaseName(QStringLiteral("Db"));
        again.SetSQLText(QStringLiteral("Select name from ") + FDesign.Kinds + QStringLiteral(" where ") + column + QStringLiteral(" = :v"));
        // The parameter exists only once SetSQLText has read the text, so this must come after it.
        TParam& param = again.Params()[0];
        // Picks the setter by the type the field reports, so a wrongly mapped type can fail here
        // even though the first search succeeded. Strings, fixed characters and memos take the
        // default branch.
        switch (field->DataType()) {
        case ftDate: param.SetAsDate(field->AsDateTime()); break;
        case ftTime: param.SetAsTime(field->AsDateTime()); break;
        case ftDateTime: param.SetAsDateTime(field->AsDateTime()); break;
        case ftBoolean: param.SetAsBoolean(field->AsBoolean()); break;
        case ftFloat: param.SetAsFloat(field->AsFloat()); break;
        case ftCurrency: case ftBCD: param.SetAsCurrency(field->AsCurrency()); break;
        case ftSmallint: case ftInteger: param.SetAsInteger(field->AsInteger()); break;
        default: param.SetAsString(field->AsString()); break;
        }
        again.Open();
        ASSERT_FALSE(again.Eof());
        EXPECT_EQ(again.FieldByNumber(1)->AsString(), QStringLiteral("Ann"));
        EXPECT_EQ(again.RecordCount(), 1);
        // One step past the only row has to reach the end, which checks the cursor's walk
        // separately from RecordCount.
        again.Next();
        EXPECT_TRUE(again.Eof());
    }
    // Fails when a name in RoundTripColumns has no case of that name or is listed twice.
    EXPECT_EQ(tried, FDesign.RoundTripColumns.size());
}

// Covers the cursor on a small known set, the rows 1, 2 and 3, and then opens the same text again
// with another value to check that parameters survive.
TEST_P(DataAccess, QueriesWalkCountAndReuseTheirStatement)
{
    TQuery fill;
    fill.SetDatabaseName(QStringLiteral("Db"));
    fill.SetSQLText(QStringLiteral("INSERT INTO plain (k) VALUES (:k)"));
    for (int k = 1; k <= 3; ++k) {
        // The text is set only once; each round changes the value and opens again, so the closed
        // query must remain usable with its parameters in place.
        fill.Params()[0].SetAsInteger(k);
        fill.Open();
        fill.Close();
    }
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Db"));
    query.SetSQLText(QStringLiteral("Select k from plain where k >= :low order by k"));
    query.Params()[0].SetAsInteger(2);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldCount(), 1);
    EXPECT_EQ(query.FieldByNumber(1)->FieldName(), QStringLiteral("k"));
    // Fields are numbered from 1, so with one column the number 2 is already out of range. Both an
    // unknown number and an unknown name give null here and do not raise.
    EXPECT_EQ(query.FieldByNumber(2), nullptr);
    EXPECT_EQ(query.FindField(QStringLiteral("missing")), nullptr);
    QList<int> seen;
    for (; !query.Eof(); query.Next())
        seen << query.FieldByNumber(1)->AsInteger();
    EXPECT_EQ(seen, (QList<int>{2, 3}));
    // Called after the loop has run off the end, so First must be able to go back from there to
    // the row with 2.
    query.First();
    EXPECT_EQ(query.FieldByNumber(1)->AsInteger(), 2);
    // The same text opened again with a new value.
    query.Close();
    // Setting the text again reads the parameters anew; a value already held under the same name
    // has to survive that.
    query.SetSQLText(QStringLiteral("Select k from plain where k >= :low order by k"));
    EXPECT_EQ(query.Params()[0].Value().IntegerValue(), 2);  // kept from before
    query.Params()[0].SetAsInteger(3);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

// Separates three situations: a parameter with neither type nor value raises, one with a type but
// no value binds null, and SQL the engine rejects raises the engine's own complaint.
TEST_P(DataAccess, ParameterWithoutValueAndBadSqlRaise)
{
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Db"));
    // Each occurrence of :a gets a parameter of its own. Only the first is given a value below, so
    // the second one is what Open complains about.
    query.SetSQLText(QStringLiteral("Select k from plain where k = :a and k = :a"));
    query.Params()[0].SetAsInteger(1);
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), QStringLiteral("No value for parameter 'a'"));
    // A typed parameter without a value binds null and finds nothing.
    query.Params().Clear();
    // The type alone is what allows this parameter to be opened without a value. In SQL, k = NULL
    // is not true for any row, hence the empty result.
    query.Params().CreateParam(ftFixedChar, QStringLiteral("a"), ptInput);
    query.SetSQLText(QStringLiteral("Select k from plain where k = :a"));
    query.Open();
    EXPECT_TRUE(query.Eof());
    query.SetSQLText(QStringLiteral("Select nothing from nowhere"));
    // Only checks that there is a message, since its wording comes from the engine.
    EXPECT_FALSE(ErrorOf([&] { query.Open(); }).isEmpty());
}

// Opens the table itself instead of a query and checks the column count of the model it offers to
// a view.
TEST_P(DataAccess, TableOpensForBrowsing)
{
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("Kinds"));
    table.Open();
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.Model()->columnCount(), int(FDesign.Fields.size()));
    // The name may not change while the table is open; after Close the same call has to succeed.
    EXPECT_FALSE(ErrorOf([&] { table.SetTableName(QStringLiteral("plain")); }).isEmpty());
    table.Close();
    table.SetTableName(QStringLiteral("plain"));
    table.Open();
    EXPECT_EQ(table.Model()->columnCount(), 1);
}

// A statement kept for reuse goes with its connection: a query opened again
// after its database reconnected (under the same connection) prepares its
// text afresh.
TEST_P(DataAccess, QueryPreparesAgainAfterItsDatabaseReconnected)
{
    // Two rows, so that the id given to the query decides which name comes back.
    AddDatabase(FConfig, GetParam(), QStringLiteral("One"),
                {QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(5))"), QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 'b')")});
    ExpectQueryPreparesAgainAfterReconnect(QStringLiteral("One"), QStringLiteral("Select name from t where id = :k1"));
}

// Runs each DataAccess test once per driver, with DriverName supplying the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Drivers, DataAccess, testing::ValuesIn(AllDrivers()), DriverName);

// Names a dot would make ambiguous: a table whose own name holds one, a
// schema's table spelt the same way, a dotted schema, and a double quote.
// Every listed name must reach its own table, whose one field says which.
class DottedTableNames : public testing::TestWithParam<TDriver>
{
protected:
    TTempConfig FConfig;
};

// Lists the names first and then opens each one exactly as listed, so writing and reading of shown
// names are tested against real tables.
TEST_P(DottedTableNames, ListedApartAndEachReachesItsTable)
{
    REQUIRE_DRIVER(GetParam());
    // Each table has a single column with its own letter, which makes the field name enough to
    // tell which table was reached.
    AddDatabase(FConfig, GetParam(), QStringLiteral("Dots"),
                {QStringLiteral("CREATE TABLE \"dot.ted\" (a INTEGER)"), QStringLiteral("CREATE SCHEMA dot"),
                 QStringLiteral("CREATE TABLE dot.ted (b INTEGER)"), QStringLiteral("CREATE SCHEMA \"we.ird\""),
                 QStringLiteral("CREATE TABLE \"we.ird\".\"x.y\" (c INTEGER)"), QStringLiteral("CREATE TABLE \"qu\"\"ote\" (d INTEGER)")});
    QStringList tables;
    Session.GetTableNames(QStringLiteral("Dots"), QString(), tables);
    // The exact spelling and order are checked only for PostgreSQL; for ODBC it is enough that the
    // listed names lead to the four tables.
    if (GetParam() == TDriver::Postgres) {
        EXPECT_EQ(tables, QStringList({QStringLiteral("\"dot.ted\""), QStringLiteral("\"qu\"\"ote\""), QStringLiteral("dot.ted"),
                                       QStringLiteral("\"we.ird\".\"x.y\"")}));
    }
    QStringList reached;
    for (const QString& name : tables) {
        TTable table;
        table.SetDatabaseName(QStringLiteral("Dots"));
        table.SetTableName(name);
        QStringList fields;
        table.GetFieldNames(fields);
        // Must stop the test on failure, because fields.first() needs a non-empty list.
        ASSERT_EQ(fields.size(), 1) << name.toStdString();
        reached << fields.first();
    }
    reached.sort();
    // Sorted, so the order of the listing does not matter. If the quoted and the unquoted dot.ted
    // led to the same table, the result would be b, b, c, d instead of a, b, c, d.
    EXPECT_EQ(reached, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    if (GetParam() == TDriver::Postgres) {
        // Typed without quotes, schema.table wins, as the list reads it.
        TTable typed;
        typed.SetDatabaseName(QStringLiteral("Dots"));
        typed.SetTableName(QStringLiteral("dot.ted"));
        // The table in public whose own name is dot.ted is reachable only with the quotes, as the
        // listing shows it.
        EXPECT_EQ(typed.SQLName(), QStringLiteral("\"dot\".\"ted\""));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DottedTableNames, testing::Values(TDriver::Postgres, TDriver::Odbc), DriverName);

// Checks the naming rule without a database: each pair is written out and the result parsed back
// to the same schema and table.
TEST(ShownTableNames, WriteAndReadBack)
{
    struct TCase { QString Schema, Table, Shown; };
    // Only a part that contains a dot or a double quote is quoted, and each part is judged alone:
    // we.ird with x gives "we.ird".x. A space needs no quotes. A quote inside a name is doubled,
    // so say "hi" becomes "say ""hi""".
    const TCase cases[] = {
        {{}, QStringLiteral("plain"), QStringLiteral("plain")},
        {{}, QStringLiteral("with space"), QStringLiteral("with space")},
        {{}, QStringLiteral("dot.ted"), QStringLiteral("\"dot.ted\"")},
        {QStringLiteral("dot"), QStringLiteral("ted"), QStringLiteral("dot.ted")},
        {QStringLiteral("we.ird"), QStringLiteral("x"), QStringLiteral("\"we.ird\".x")},
        {QStringLiteral("s"), QStringLiteral("say \"hi\""), QStringLiteral("s.\"say \"\"hi\"\"\"")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ShownTableName(c.Schema, c.Table), c.Shown);
        const std::optional<TShownTableName> back = ParseShownTableName(c.Shown);
        // Stops the test before back is dereferenced when nothing was parsed.
        ASSERT_TRUE(back) << c.Shown.toStdString();
        EXPECT_EQ(back->Schema, c.Schema);
        EXPECT_EQ(back->Table, c.Table);
        // Quoted is expected to be set when either part was written in quotes, not only the table.
        EXPECT_EQ(back->Quoted, c.Shown.contains(QLatin1Char('"')));
    }
    // In order: too many parts, a quote never closed, an empty table, an empty schema, an empty
    // quoted name, a quote that starts inside a name, and text after the closing quote.
    for (const char* bad : {"a.b.c", "\"open", "a.", ".a", "\"\"", "a\"b\"", "\"a\"b"})
        EXPECT_FALSE(ParseShownTableName(QString::fromLatin1(bad))) << bad;
}

// Stored procedures of a server as each engine keeps them: their "name;n"
// entries (a name used more than once numbered in the engine's order), and
// the parameter names of each, found by name in any letter case.
struct TProcCase { const char* Name; QStringList Params; };
// Plays the part for procedures that TDesign plays for tables: the SQL to run and the answers
// expected from it. The defaults ask for an exact listing in the server's order.
struct TProcDesign
{
    QStringList Statements;
    // A second database whose procedures the first must not show.
    QStringList OtherStatements;
    // Exactly the entries listed; or, where the server lists its own
    // functions too, entries that must be among them.
    QStringList Entries;
    // Sorts only the list received, not Entries, so Entries must already be written in plain
    // character order, in which a double quote comes before the letters.
    bool SortEntries = false;
    bool ListsServerFunctions = false;
    // Params holds the names in the order the driver reports them, with a function's return value
    // appearing as Result.
    std::vector<TProcCase> Cases;
    // Names that must have no description; a design appends to this default instead of replacing
    // it.
    QStringList Missing{QStringLiteral("no_such_thing")};
};

// Returns the defaults for SQLite, without statements or cases. The server engines differ in more
// than their SQL: PostgreSQL puts Result last, while MariaDB and ODBC put it first.
TProcDesign ProcDesignOf(TDriver driver)
{
    TProcDesign design;
    switch (driver) {
    case TDriver::Sqlite:
        break;
    case TDriver::Postgres:
        // Three functions share the name add_one and differ only in their arguments, so they must
        // be listed as separate numbered entries.
        design.Statements = {
            QStringLiteral("CREATE FUNCTION add_one(value integer) RETURNS integer LANGUAGE sql AS 'SELECT value + 1'"),
            QStringLiteral("CREATE FUNCTION add_one(value integer, step integer) RETURNS integer LANGUAGE sql AS 'SELECT value + step'"),
            QStringLiteral("CREATE FUNCTION add_one(value text) RETURNS text LANGUAGE sql AS 'SELECT value'"),
            QStringLiteral("CREATE PROCEDURE tidy(IN days integer, INOUT removed integer) LANGUAGE sql AS 'SELECT 1'"),
            QStringLiteral("CREATE FUNCTION split(whole text, OUT head text, OUT tail text) LANGUAGE sql AS 'SELECT whole, whole'"),
            QStringLiteral("CREATE FUNCTION nameless(integer) RETURNS void LANGUAGE sql AS ''"),
            QStringLiteral("CREATE SCHEMA tools"),
            QStringLiteral("CREATE FUNCTION tools.helper() RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
            // Shown quoted, as a table of that name is, so it does not read
            // as routine fn of a schema dot.
            QStringLiteral("CREATE FUNCTION \"dot.fn\"(integer) RETURNS void LANGUAGE sql AS ''")};
        // The quoted entry keeps its quotes in front of the number, so the name can be handed back
        // just as it was listed.
        design.Entries = QStringLiteral("add_one;1 add_one;2 add_one;3 tidy;1 split;1 nameless;1 tools.helper;1 \"dot.fn\";1").split(QLatin1Char(' '));
        design.ListsServerFunctions = true;
        // A bare add_one must not pick up step from the two-argument overload. Output arguments
        // appear under their own names, so split has head and tail but no Result. An argument
        // without a name is called by its position, $1, and a void function adds no Result.
        design.Cases = {
            {"add_one", {QStringLiteral("value"), QStringLiteral("Result")}},
            {"ADD_ONE", {QStringLiteral("value"), QStringLiteral("Result")}},
            {"tidy", {QStringLiteral("days"), QStringLiteral("removed")}},
            {"split", {QStringLiteral("whole"), QStringLiteral("head"), QStringLiteral("tail")}},
            {"nameless", {QStringLiteral("$1")}},
            {"tools.helper", {QStringLiteral("Result")}},
            {"\"dot.fn\"", {QStringLiteral("$1")}},
        };
        break;
    case TDriver::MariaDb:
        design.Statements = {
            QStringLiteral("CREATE FUNCTION add_one(value INT) RETURNS INT DETERMINISTIC RETURN value + 1"),
            QStringLiteral("CREATE PROCEDURE tidy(IN days INT, OUT removed INT) BEGIN SET removed = days; END"),
            QStringLiteral("CREATE PROCEDURE no_params() SELECT 1"),
            QStringLiteral("CREATE FUNCTION Twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2"),
            QStringLiteral("CREATE PROCEDURE twice(IN a INT, INOUT b INT) SELECT 1")};
        design.OtherStatements = {QStringLiteral("CREATE PROCEDURE elsewhere() SELECT 1")};
        // A function and a procedure of one name are numbered functions first.
        design.Entries = QStringLiteral("add_one;1 no_params;1 tidy;1 Twice;1 twice;2").split(QLatin1Char(' '));
        // Twice and twice differ only in case, so an exact match has to win: the first gives the
        // function with x, the second the procedure with a and b. ADD_ONE has no exact match and
        // falls back to ignoring case.
        design.Cases = {
            {"add_one", {QStringLiteral("Result"), QStringLiteral("value")}},
            {"ADD_ONE", {QStringLiteral("Result"), QStringLiteral("value")}},
            {"tidy", {QStringLiteral("days"), QStringLiteral("removed")}},
            {"no_params", {}},
            {"Twice", {QStringLiteral("Result"), QStringLiteral("x")}},
            {"twice", {QStringLiteral("a"), QStringLiteral("b")}},
        };
        // The procedure does exist on the server, but in the second database, so finding it from
        // Db would mean the search is not limited to its own database.
        design.Missing << QStringLiteral("elsewhere");
        break;
    case TDriver::Odbc:
        // As the source reports them, numbered per name where it does not
        // number them itself; parameters through the ODBC catalog.
        design.Statements = {
            QStringLiteral("CREATE FUNCTION add_one(value integer) RETURNS integer LANGUAGE sql AS 'SELECT value + 1'"),
            QStringLiteral("CREATE FUNCTION add_one(value integer, step integer) RETURNS integer LANGUAGE sql AS 'SELECT value + step'"),
            QStringLiteral("CREATE PROCEDURE tidy(IN days integer, INOUT removed integer) LANGUAGE sql AS 'SELECT 1'"),
            QStringLiteral("CREATE PROCEDURE no_params() LANGUAGE sql AS 'SELECT 1'"),
            QStringLiteral("CREATE FUNCTION nameless(integer) RETURNS void LANGUAGE sql AS ''"),
            QStringLiteral("CREATE FUNCTION \"dot.fn\"(integer) RETURNS void LANGUAGE sql AS ''")};
        // Written in sorted order, because the received list is sorted before the two are
        // compared.
        design.Entries = QStringLiteral("\"dot.fn\";1 add_one;1 add_one;2 nameless;1 no_params;1 tidy;1").split(QLatin1Char(' '));
        design.SortEntries = true;
        // The unnumbered add_one is expected to describe one overload only: arguments of both
        // merged together would add step to the list.
        design.Cases = {
            {"add_one", {QStringLiteral("Result"), QStringLiteral("value")}},
            {"ADD_ONE", {QStringLiteral("Result"), QStringLiteral("value")}},
            {"tidy", {QStringLiteral("days"), QStringLiteral("removed")}},
            {"no_params", {}},
            {"nameless", {QStringLiteral("$1")}},
            {"\"dot.fn\"", {QStringLiteral("$1")}},
        };
        break;
    }
    return design;
}

// Holds only the configuration, because the procedures are created in the test body from
// ProcDesignOf.
class StoredProcDescriptions : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override { REQUIRE_DRIVER(GetParam()); }
    TTempConfig FConfig;
};

// First compares the listing, then walks the cases with a single TStoredProc that is prepared and
// unprepared for each name, and finally tries the names that must be unknown.
TEST_P(StoredProcDescriptions, EntriesAndParameterNames)
{
    const TProcDesign design = ProcDesignOf(GetParam());
    AddDatabase(FConfig, GetParam(), QStringLiteral("Db"), design.Statements);
    if (!design.OtherStatements.isEmpty())
        AddDatabase(FConfig, GetParam(), QStringLiteral("Other"), design.OtherStatements);
    QStringList entries;
    Session.GetStoredProcNames(QStringLiteral("Db"), entries);
    if (design.ListsServerFunctions) {
        for (const QString& entry : design.Entries)
            EXPECT_TRUE(entries.contains(entry)) << entry;
        // lower is built into PostgreSQL, so finding it shows that the server's own functions are
        // listed as well.
        EXPECT_TRUE(entries.contains(QStringLiteral("lower;1")));
        // The loop above does not look at order, so this checks that the overloads appear in the
        // order of their numbers. It relies on that loop for presence, as indexOf gives -1 for a
        // missing entry.
        EXPECT_LT(entries.indexOf(QStringLiteral("add_one;1")), entries.indexOf(QStringLiteral("add_one;2")));
    } else {
        if (design.SortEntries)
            entries.sort();
        EXPECT_EQ(entries, design.Entries);
    }

    TStoredProc proc;
    proc.SetDatabaseName(QStringLiteral("Db"));
    for (const TProcCase& c : design.Cases) {
        proc.SetStoredProcName(QString::fromLatin1(c.Name));
        // Checked before Prepare, so an unknown name is reported as such instead of as an
        // exception from the next line.
        ASSERT_TRUE(proc.DescriptionsAvailable()) << c.Name;
        proc.Prepare();
        QStringList names;
        for (int i = 0; i < proc.Params().Count(); ++i)
            names << proc.Params()[i].Name();
        EXPECT_EQ(names, c.Params) << c.Name;
        // A leading result is a result parameter, not an input of that name.
        EXPECT_EQ(proc.Params().Count() > 0 && proc.Params()[0].ParamType() == ptResult, c.Params.value(0) == QStringLiteral("Result"))
            << c.Name;
        // Gives up the description before the next round sets another name on the same object.
        proc.UnPrepare();
    }
    for (const QString& missing : design.Missing) {
        proc.SetStoredProcName(missing);
        // A missing procedure answers false here without raising; only Prepare turns it into an
        // error.
        EXPECT_FALSE(proc.DescriptionsAvailable()) << missing;
        EXPECT_FALSE(ErrorOf([&] { proc.Prepare(); }).isEmpty()) << missing;
    }
}

// SQLite keeps no procedures; the other engines' are read through their
// catalogs.
INSTANTIATE_TEST_SUITE_P(Drivers, StoredProcDescriptions, testing::ValuesIn(ServerDrivers()), DriverName);

// The names come from two sources, the alias file and the live TDatabase objects, and must be
// merged into one sorted list.
TEST(Session, ListsAliasesSortedIgnoringCaseAndDatabaseComponents)
{
    TTempConfig config;
    config.WriteAliases(QStringLiteral("[zeta]\nDRIVER=SQLITE\n[Alpha]\nDRIVER=SQLITE\n[beta]\nDRIVER=SQLITE\n"));
    TDatabase extra;
    extra.SetDatabaseName(QStringLiteral("Gamma"));
    TDatabase duplicate;
    // Differs from the alias Alpha only in case, so it must not be listed again, and the alias
    // keeps its own spelling.
    duplicate.SetDatabaseName(QStringLiteral("ALPHA"));
    QStringList names;
    Session.GetDatabaseNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("zeta")}));
}

// SQLite by default creates a database file that is missing, so a mistyped path would look like an
// empty database. The layer has to refuse instead.
TEST(Session, SqliteNeverMakesAMissingFile)
{
    TTempConfig config;
    // Only the alias is written; no file is created at the path it names.
    config.AddAlias(QStringLiteral("Gone"), {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=") + config.Path(QStringLiteral("gone.db"))});
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Gone"));
    const QString error = ErrorOf([&] { database.SetConnected(true); });
    EXPECT_EQ(error, QStringLiteral("Cannot connect to database 'Gone': The database file %1 does not exist").arg(config.Path(QStringLiteral("gone.db"))));
    EXPECT_FALSE(database.Connected());
    // The error alone is not enough, since a file might have been created before the failure was
    // raised.
    EXPECT_FALSE(QFile::exists(config.Path(QStringLiteral("gone.db"))));
}

// The kind of a failure, which callers decide by; General when none is raised.
template <typename F>
TErrorKind KindOf(F&& work, QString* databaseName = nullptr)
{
    // Only Exception is caught, so a failure of another type leaves this function and fails the
    // calling test.
    try {
        work();
    } catch (const Exception& e) {
        if (databaseName)
            *databaseName = e.DatabaseName();
        // The database name is copied out above, while the exception still exists, and stays
        // untouched when nothing is raised.
        return e.Kind();
    }
    // Records the failure itself, so a test that expects General cannot pass merely because
    // nothing was raised.
    ADD_FAILURE() << "nothing raised";
    return TErrorKind::General;
}

// Goes through a connection that cannot be made, calls in the wrong state and SQL the engine
// rejects, using one query for the last two to show that it stays usable after each failure.
TEST(Session, FailuresCarryTheirKind)
{
    TTempConfig config;
    config.AddAlias(QStringLiteral("Gone"), {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=") + config.Path(QStringLiteral("gone.db"))});
    config.AddSqlite(QStringLiteral("Db"), {QStringLiteral("CREATE TABLE plain (k INTEGER)")});
    TDatabase gone;
    gone.SetDatabaseName(QStringLiteral("Gone"));
    QString databaseName;
    EXPECT_EQ(KindOf([&] { gone.SetConnected(true); }, &databaseName), TErrorKind::CannotConnect);
    EXPECT_EQ(databaseName, QStringLiteral("Gone"));

    TQuery query;
    query.SetDatabaseName(QStringLiteral("Db"));
    // The query has not been opened yet, so there is no row to move from.
    EXPECT_EQ(KindOf([&] { query.Next(); }), TErrorKind::Misuse);
    query.SetSQLText(QStringLiteral("SELECT * FROM nowhere"));
    EXPECT_EQ(KindOf([&] { query.Open(); }), TErrorKind::Sql);
    query.SetSQLText(QStringLiteral("SELECT k FROM plain"));
    query.Open();
    // The query is open at this point, and its database may not be exchanged under it.
    EXPECT_EQ(KindOf([&] { query.SetDatabaseName(QStringLiteral("Gone")); }), TErrorKind::Misuse);
    query.Close();
    // Closes the connections held by the session while config still exists, as config is destroyed
    // only when the test returns.
    Session.CloseSessionConnections();
}

// A server user that needs a password: quorvane_login, made here on the
// PostgreSQL cluster and by the MariaDB fixture's script; its password and
// the words of each server's refusal.
struct TLogin { QString Password; QString Refusal; };

// Can be called for each test. PostgreSQL has no CREATE ROLE IF NOT EXISTS, and roles belong to
// the whole cluster, so the block looks in pg_roles first and leaves an existing role as it is.
// Drivers other than MariaDB take the PostgreSQL path.
TLogin LoginOf(TDriver driver)
{
    if (driver == TDriver::MariaDb)
        return {QStringLiteral("secret"), QStringLiteral("Access denied")};
    TPgServer::Instance().Exec(QStringLiteral("postgres"), {QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quorvane_login') THEN "
        "CREATE ROLE quorvane_login LOGIN PASSWORD 'open sesame'; END IF; END $$")});
    return {QStringLiteral("open sesame"), QStringLiteral("password authentication failed")};
}

// Makes sure that a prompt set during a test does not stay in the global Session.
class LoginPrompt : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override { REQUIRE_DRIVER(GetParam()); }
    // The first prompt captures locals of the test by reference, so a later call after the test
    // had ended would touch variables that no longer exist. This also runs when an assertion ends
    // the test early.
    void TearDown() override { Session.SetLoginPrompt(nullptr); }
    TTempConfig FConfig;
};

// Walks through the ways a login can end: a right answer, a wrong one, a cancelled or absent
// prompt, and a password supplied without asking.
TEST_P(LoginPrompt, KeepsTheUserNameAndNeverThePassword)
{
    const TLogin login = LoginOf(GetParam());
    // The alias names the user but holds no password, which is what makes the prompt necessary.
    AddDatabase(FConfig, GetParam(), QStringLiteral("Secure"), {}, {QStringLiteral("USER NAME=quorvane_login")});

    QStringList prompted;
    // The callback gets the user name already filled in from the alias, hands the password back
    // through its reference, and returns true to go on with the login.
    Session.SetLoginPrompt([&](const QString& database, QString& user, QString& password) {
        prompted << database + QLatin1Char('/') + user;
        password = login.Password;
        return true;
    });
    {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Secure"));
        database.SetConnected(true);
        EXPECT_TRUE(database.Connected());
        // A list of one entry, so this also checks that the prompt was shown only once.
        EXPECT_EQ(prompted, QStringList{QStringLiteral("Secure/quorvane_login")});
        // The parameters must be the same after the login as the alias gave them, without the
        // password that was typed.
        EXPECT_EQ(database.Params(), QStringList{QStringLiteral("USER NAME=quorvane_login")});
    }
    // A wrong password is the server's refusal, named with the database.
    Session.SetLoginPrompt([](const QString&, QString&, QString& password) {
        password = QStringLiteral("wrong");
        return true;
    });
    {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Secure"));
        const QString error = ErrorOf([&] { database.SetConnected(true); });
        // The reason after the colon is the server's, so only the prefix and the engine's key
        // words are compared.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot connect to database 'Secure': "))) << error;
        EXPECT_TRUE(error.contains(login.Refusal)) << error;
        EXPECT_FALSE(error.contains(QStringLiteral("wrong")));
        // A second attempt on the same component; a refused login has its own kind, distinct from
        // the CannotConnect that a missing database file gives.
        EXPECT_EQ(KindOf([&] { database.SetConnected(true); }), TErrorKind::LoginNeeded);
        EXPECT_FALSE(database.Connected());
    }
    // Cancelled, or no prompt at all.
    Session.SetLoginPrompt([](const QString&, QString&, QString&) { return false; });
    // Round 0 runs with the prompt that returns false. The end of the loop then removes the
    // prompt, so round 1 covers having none, with the same message and kind expected.
    for (int round = 0; round < 2; ++round) {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Secure"));
        // Compared in full: nothing follows the database name, because no server gave a reason.
        EXPECT_EQ(ErrorOf([&] { database.SetConnected(true); }), QStringLiteral("Cannot connect to database 'Secure'"));
        EXPECT_EQ(KindOf([&] { database.SetConnected(true); }), TErrorKind::Cancelled);
        Session.SetLoginPrompt(nullptr);
    }
    // Without the prompt the password comes from Params.
    {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Secure"));
        // Turns off asking for this component only. The session's prompt is already null here, so
        // an attempt to ask anyway would end as cancelled and not connect.
        database.SetLoginPrompt(false);
        // Has to be added before connecting, as this is now the only place the password can come
        // from.
        database.Params() << QStringLiteral("PASSWORD=") + login.Password;
        database.SetConnected(true);
        EXPECT_TRUE(database.Connected());
    }
}

// The engines whose aliases name the user: SQLite has none, and an ODBC
// alias reaches its data source with the login the source itself keeps.
INSTANTIATE_TEST_SUITE_P(Drivers, LoginPrompt, testing::Values(TDriver::Postgres, TDriver::MariaDb), DriverName);

} // namespace
