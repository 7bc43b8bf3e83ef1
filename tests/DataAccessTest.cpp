#include "connections/DataAccess.h"
#include "connections/Exception.h"
#include "tests/TestSupport.h"

#include <QDateTime>
#include <QSqlTableModel>

namespace {

enum class TDriver { Sqlite, Postgres };

std::string DriverName(const testing::TestParamInfo<TDriver>& info)
{
    return info.param == TDriver::Sqlite ? "SQLite" : "PostgreSQL";
}

// The same design on each driver, written in each one's words.
QStringList TypesTable(TDriver driver)
{
    if (driver == TDriver::Sqlite)
        return {QStringLiteral(
            "CREATE TABLE Kinds (id INTEGER PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
            " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE, price MONEY,"
            " amount NUMERIC(12,3), day DATE, clock TIME, stamp DATETIME, picture BLOB,"
            " raw BINARY(8), varraw VARBINARY(16), odd GEOMETRY)")};
    return {QStringLiteral(
        "CREATE TABLE \"Kinds\" (id SERIAL PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
        " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE PRECISION, price MONEY,"
        " amount NUMERIC(12,3), day DATE, clock TIME, stamp TIMESTAMP, picture BYTEA,"
        " raw BYTEA, varraw BYTEA, odd POINT)")};
}

class DataAccess : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TDriver::Postgres) {
            REQUIRE_POSTGRES();
            FConfig.AddPostgres(QStringLiteral("Db"), TypesTable(GetParam()) + QStringList{
                QStringLiteral("CREATE TABLE plain (k INTEGER)"),
                QStringLiteral("CREATE VIEW v_plain AS SELECT k FROM plain"),
                QStringLiteral("CREATE SCHEMA extra"),
                QStringLiteral("CREATE TABLE extra.side (k INTEGER)")});
        } else {
            FConfig.AddSqlite(QStringLiteral("Db"), TypesTable(GetParam()) + QStringList{
                QStringLiteral("CREATE TABLE plain (k INTEGER)"),
                QStringLiteral("CREATE VIEW v_plain AS SELECT k FROM plain")});
        }
    }

    TTempConfig FConfig;
};

TEST_P(DataAccess, ListsUserTablesAndViews)
{
    QStringList tables{QStringLiteral("left over")};
    Session.GetTableNames(QStringLiteral("Db"), QString(), tables);
    QStringList expected{QStringLiteral("Kinds"), QStringLiteral("plain"), QStringLiteral("v_plain")};
    if (GetParam() == TDriver::Postgres)
        expected << QStringLiteral("extra.side");
    EXPECT_EQ(tables, expected);
}

TEST_P(DataAccess, FieldDefinitionsCarryTheMappedTypesAndSizes)
{
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("Kinds"));
    QStringList names{QStringLiteral("left over")};
    table.GetFieldNames(names);
    EXPECT_FALSE(table.Active());
    const bool pg = GetParam() == TDriver::Postgres;
    struct Expected { const char* Name; TFieldType Type; quint16 Size; };
    const Expected expected[] = {
        {"id", ftAutoInc, 0}, {"name", ftString, 20}, {"code", ftFixedChar, 4}, {"notes", ftMemo, 0},
        {"small", ftSmallint, 0}, {"whole", ftInteger, 0}, {"big", ftLargeint, 0}, {"flag", ftBoolean, 0},
        {"ratio", ftFloat, 0}, {"price", ftCurrency, 0}, {"amount", ftBCD, 3}, {"day", ftDate, 0},
        {"clock", ftTime, 0}, {"stamp", ftDateTime, 0}, {"picture", ftBlob, 0},
        {"raw", pg ? ftBlob : ftBytes, quint16(pg ? 0 : 8)}, {"varraw", pg ? ftBlob : ftVarBytes, quint16(pg ? 0 : 16)},
        {"odd", ftUnknown, 0},
    };
    ASSERT_EQ(names.size(), int(std::size(expected)));
    ASSERT_EQ(table.FieldDefs().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const TFieldDef& def = table.FieldDefs()[i];
        EXPECT_EQ(names[i], QString::fromLatin1(expected[i].Name));
        EXPECT_EQ(def.Name, names[i]);
        EXPECT_EQ(def.DataType, expected[i].Type) << expected[i].Name;
        EXPECT_EQ(def.Size, expected[i].Size) << expected[i].Name;
    }
}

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
    TQuery insert;
    insert.SetDatabaseName(QStringLiteral("Db"));
    insert.SetSQLText(QStringLiteral(
        "INSERT INTO \"Kinds\" (name, small, whole, flag, ratio, price, day, clock, stamp) "
        "VALUES ('Ann', 7, -42, TRUE, 0.25, 12.5, '2024-02-29', '13:14:15', '2024-02-29 13:14:15')"));
    // Statements that return no rows still run through Open.
    insert.Open();
    insert.Close();

    const double day = DateToDays(QDate(2024, 2, 29));
    const double clock = TimeToDays(QTime(13, 14, 15));
    struct Case { const char* Column; std::function<void(TParam&)> Bind; std::function<void(TField&)> Check; };
    const std::vector<Case> cases = {
        {"name", [](TParam& p) { p.SetAsString(QStringLiteral("Ann")); },
         [](TField& f) { EXPECT_EQ(f.AsString(), QStringLiteral("Ann")); EXPECT_EQ(f.DataType(), ftString); }},
        {"small", [](TParam& p) { p.SetAsInteger(7); }, [](TField& f) { EXPECT_EQ(f.AsInteger(), 7); EXPECT_EQ(f.DataType(), ftSmallint); }},
        {"whole", [](TParam& p) { p.SetAsInteger(-42); }, [](TField& f) { EXPECT_EQ(f.AsInteger(), -42); EXPECT_EQ(f.DataType(), ftInteger); }},
        {"flag", [](TParam& p) { p.SetAsBoolean(true); }, [](TField& f) { EXPECT_TRUE(f.AsBoolean()); EXPECT_EQ(f.DataType(), ftBoolean); }},
        {"ratio", [](TParam& p) { p.SetAsFloat(0.25); }, [](TField& f) { EXPECT_EQ(f.AsFloat(), 0.25); EXPECT_EQ(f.DataType(), ftFloat); }},
        {"price", [](TParam& p) { p.SetAsCurrency(TCurrency{125000}); },
         [](TField& f) { EXPECT_EQ(f.AsCurrency().Units, 125000); EXPECT_EQ(f.DataType(), ftCurrency); }},
        {"day", [&](TParam& p) { p.SetAsDate(day); },
         [&](TField& f) { EXPECT_EQ(f.AsDateTime(), day); EXPECT_EQ(f.DataType(), ftDate); }},
        {"clock", [&](TParam& p) { p.SetAsTime(clock); },
         [&](TField& f) { EXPECT_DOUBLE_EQ(f.AsDateTime(), clock); EXPECT_EQ(f.DataType(), ftTime); }},
        {"stamp", [&](TParam& p) { p.SetAsDateTime(day + clock); },
         [&](TField& f) { EXPECT_DOUBLE_EQ(f.AsDateTime(), day + clock); EXPECT_EQ(f.DataType(), ftDateTime); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Column);
        const QString column = QString::fromLatin1(c.Column);
        TQuery query;
        query.SetDatabaseName(QStringLiteral("Db"));
        query.Params().Clear();
        c.Bind(query.Params().CreateParam(ftUnknown, QStringLiteral("v"), ptInput));
        query.SetSQLText(QStringLiteral("Select * from \"Kinds\" where ") + column + QStringLiteral(" = :v"));
        ASSERT_EQ(query.Params().Count(), 1);
        query.Open();
        ASSERT_FALSE(query.Eof());
        TField* field = query.FindField(column.toUpper());
        ASSERT_NE(field, nullptr);
        c.Check(*field);
        // A value read back and bound again finds the same row.
        TQuery again;
        again.SetDatabaseName(QStringLiteral("Db"));
        again.SetSQLText(QStringLiteral("Select name from \"Kinds\" where ") + column + QStringLiteral(" = :v"));
        TParam& param = again.Params()[0];
        switch (field->DataType()) {
        case ftDate: param.SetAsDate(field->AsDateTime()); break;
        case ftTime: param.SetAsTime(field->AsDateTime()); break;
        case ftDateTime: param.SetAsDateTime(field->AsDateTime()); break;
        case ftBoolean: param.SetAsBoolean(field->AsBoolean()); break;
        case ftFloat: param.SetAsFloat(field->AsFloat()); break;
        case ftCurrency: param.SetAsCurrency(field->AsCurrency()); break;
        case ftString: param.SetAsString(field->AsString()); break;
        default: param.SetAsInteger(field->AsInteger()); break;
        }
        again.Open();
        EXPECT_FALSE(again.Eof());
        EXPECT_EQ(again.RecordCount(), 1);
    }
}

TEST_P(DataAccess, QueriesWalkCountAndReuseTheirStatement)
{
    TQuery fill;
    fill.SetDatabaseName(QStringLiteral("Db"));
    fill.SetSQLText(QStringLiteral("INSERT INTO plain (k) VALUES (:k)"));
    for (int k = 1; k <= 3; ++k) {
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
    EXPECT_EQ(query.FieldByNumber(2), nullptr);
    EXPECT_EQ(query.FindField(QStringLiteral("missing")), nullptr);
    QList<int> seen;
    for (; !query.Eof(); query.Next())
        seen << query.FieldByNumber(1)->AsInteger();
    EXPECT_EQ(seen, (QList<int>{2, 3}));
    query.First();
    EXPECT_EQ(query.FieldByNumber(1)->AsInteger(), 2);
    // The same text opened again with a new value.
    query.Close();
    query.SetSQLText(QStringLiteral("Select k from plain where k >= :low order by k"));
    EXPECT_EQ(query.Params()[0].Value().IntegerValue(), 2);  // kept from before
    query.Params()[0].SetAsInteger(3);
    query.Open();
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST_P(DataAccess, ParameterWithoutValueAndBadSqlRaise)
{
    TQuery query;
    query.SetDatabaseName(QStringLiteral("Db"));
    query.SetSQLText(QStringLiteral("Select k from plain where k = :a and k = :a"));
    query.Params()[0].SetAsInteger(1);
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), QStringLiteral("No value for parameter 'a'"));
    // A typed parameter without a value binds null and finds nothing.
    query.Params().Clear();
    query.Params().CreateParam(ftFixedChar, QStringLiteral("a"), ptInput);
    query.SetSQLText(QStringLiteral("Select k from plain where k = :a"));
    query.Open();
    EXPECT_TRUE(query.Eof());
    query.SetSQLText(QStringLiteral("Select nothing from nowhere"));
    EXPECT_FALSE(ErrorOf([&] { query.Open(); }).isEmpty());
}

TEST_P(DataAccess, TableOpensForBrowsing)
{
    TTable table;
    table.SetDatabaseName(QStringLiteral("Db"));
    table.SetTableName(QStringLiteral("Kinds"));
    table.Open();
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.Model()->columnCount(), 18);
    EXPECT_FALSE(ErrorOf([&] { table.SetTableName(QStringLiteral("plain")); }).isEmpty());
    table.Close();
    table.SetTableName(QStringLiteral("plain"));
    table.Open();
    EXPECT_EQ(table.Model()->columnCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DataAccess, testing::Values(TDriver::Sqlite, TDriver::Postgres), DriverName);

TEST(Session, ListsAliasesSortedIgnoringCaseAndDatabaseComponents)
{
    TTempConfig config;
    config.WriteAliases(QStringLiteral("[zeta]\nDRIVER=SQLITE\n[Alpha]\nDRIVER=SQLITE\n[beta]\nDRIVER=SQLITE\n"));
    TDatabase extra;
    extra.SetDatabaseName(QStringLiteral("Gamma"));
    TDatabase duplicate;
    duplicate.SetDatabaseName(QStringLiteral("ALPHA"));
    QStringList names;
    Session.GetDatabaseNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma"), QStringLiteral("zeta")}));
}

TEST(Session, SqliteNeverMakesAMissingFile)
{
    TTempConfig config;
    config.AddAlias(QStringLiteral("Gone"), {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=") + config.Path(QStringLiteral("gone.db"))});
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Gone"));
    const QString error = ErrorOf([&] { database.SetConnected(true); });
    EXPECT_EQ(error, QStringLiteral("Cannot connect to database 'Gone': The database file %1 does not exist").arg(config.Path(QStringLiteral("gone.db"))));
    EXPECT_FALSE(database.Connected());
    EXPECT_FALSE(QFile::exists(config.Path(QStringLiteral("gone.db"))));
}

class PostgresOnly : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_POSTGRES(); }
    TTempConfig FConfig;
};

TEST_F(PostgresOnly, StoredProcEntriesAndParameterNames)
{
    FConfig.AddPostgres(QStringLiteral("Db"), {
        QStringLiteral("CREATE FUNCTION add_one(value integer) RETURNS integer LANGUAGE sql AS 'SELECT value + 1'"),
        QStringLiteral("CREATE FUNCTION add_one(value integer, step integer) RETURNS integer LANGUAGE sql AS 'SELECT value + step'"),
        QStringLiteral("CREATE FUNCTION add_one(value text) RETURNS text LANGUAGE sql AS 'SELECT value'"),
        QStringLiteral("CREATE PROCEDURE tidy(IN days integer, INOUT removed integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE FUNCTION split(whole text, OUT head text, OUT tail text) LANGUAGE sql AS 'SELECT whole, whole'"),
        QStringLiteral("CREATE FUNCTION nameless(integer) RETURNS void LANGUAGE sql AS ''"),
        QStringLiteral("CREATE SCHEMA tools"),
        QStringLiteral("CREATE FUNCTION tools.helper() RETURNS integer LANGUAGE sql AS 'SELECT 1'")});
    QStringList entries;
    Session.GetStoredProcNames(QStringLiteral("Db"), entries);
    for (const char* entry : {"add_one;1", "add_one;2", "add_one;3", "tidy;1", "split;1", "nameless;1", "tools.helper;1"})
        EXPECT_TRUE(entries.contains(QString::fromLatin1(entry))) << entry;
    // The server's own functions are listed too.
    EXPECT_TRUE(entries.contains(QStringLiteral("lower;1")));
    EXPECT_LT(entries.indexOf(QStringLiteral("add_one;1")), entries.indexOf(QStringLiteral("add_one;2")));

    struct Case { const char* Name; QStringList Params; };
    const Case cases[] = {
        {"add_one", {QStringLiteral("value"), QStringLiteral("Result")}},
        {"ADD_ONE", {QStringLiteral("value"), QStringLiteral("Result")}},
        {"tidy", {QStringLiteral("days"), QStringLiteral("removed")}},
        {"split", {QStringLiteral("whole"), QStringLiteral("head"), QStringLiteral("tail")}},
        {"nameless", {QStringLiteral("$1")}},
        {"tools.helper", {QStringLiteral("Result")}},
    };
    TStoredProc proc;
    proc.SetDatabaseName(QStringLiteral("Db"));
    for (const Case& c : cases) {
        proc.SetStoredProcName(QString::fromLatin1(c.Name));
        ASSERT_TRUE(proc.DescriptionsAvailable()) << c.Name;
        proc.Prepare();
        QStringList names;
        for (int i = 0; i < proc.Params().Count(); ++i)
            names << proc.Params()[i].Name();
        EXPECT_EQ(names, c.Params) << c.Name;
        proc.UnPrepare();
    }
    proc.SetStoredProcName(QStringLiteral("no_such_thing"));
    EXPECT_FALSE(proc.DescriptionsAvailable());
    EXPECT_FALSE(ErrorOf([&] { proc.Prepare(); }).isEmpty());
}

// The kind of a failure, which callers decide by; General when none is raised.
template <typename F>
TErrorKind KindOf(F&& work, QString* databaseName = nullptr)
{
    try {
        work();
    } catch (const Exception& e) {
        if (databaseName)
            *databaseName = e.DatabaseName();
        return e.Kind();
    }
    ADD_FAILURE() << "nothing raised";
    return TErrorKind::General;
}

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
    EXPECT_EQ(KindOf([&] { query.Next(); }), TErrorKind::Misuse);
    query.SetSQLText(QStringLiteral("SELECT * FROM nowhere"));
    EXPECT_EQ(KindOf([&] { query.Open(); }), TErrorKind::Sql);
    query.SetSQLText(QStringLiteral("SELECT k FROM plain"));
    query.Open();
    EXPECT_EQ(KindOf([&] { query.SetDatabaseName(QStringLiteral("Gone")); }), TErrorKind::Misuse);
    query.Close();
    Session.CloseSessionConnections();
}

TEST_F(PostgresOnly, LoginPromptKeepsTheUserNameAndNeverThePassword)
{
    const TPgServer& pg = TPgServer::Instance();
    pg.Exec(QStringLiteral("postgres"), {QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'quorvane_login') THEN "
        "CREATE ROLE quorvane_login LOGIN PASSWORD 'open sesame'; END IF; END $$")});
    FConfig.AddPostgres(QStringLiteral("Secure"), {}, {QStringLiteral("USER NAME=quorvane_login")});

    QStringList prompted;
    Session.SetLoginPrompt([&](const QString& database, QString& user, QString& password) {
        prompted << database + QLatin1Char('/') + user;
        password = QStringLiteral("open sesame");
        return true;
    });
    {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Secure"));
        database.SetConnected(true);
        EXPECT_TRUE(database.Connected());
        EXPECT_EQ(prompted, QStringList{QStringLiteral("Secure/quorvane_login")});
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
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot connect to database 'Secure': "))) << error;
        EXPECT_TRUE(error.contains(QStringLiteral("password authentication failed"))) << error;
        EXPECT_FALSE(error.contains(QStringLiteral("wrong")));
        EXPECT_EQ(KindOf([&] { database.SetConnected(true); }), TErrorKind::LoginNeeded);
        EXPECT_FALSE(database.Connected());
    }
    // Cancelled, or no prompt at all.
    Session.SetLoginPrompt([](const QString&, QString&, QString&) { return false; });
    for (int round = 0; round < 2; ++round) {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Secure"));
        EXPECT_EQ(ErrorOf([&] { database.SetConnected(true); }), QStringLiteral("Cannot connect to database 'Secure'"));
        EXPECT_EQ(KindOf([&] { database.SetConnected(true); }), TErrorKind::Cancelled);
        Session.SetLoginPrompt(nullptr);
    }
    // Without the prompt the password comes from Params.
    {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Secure"));
        database.SetLoginPrompt(false);
        database.Params() << QStringLiteral("PASSWORD=open sesame");
        database.SetConnected(true);
        EXPECT_TRUE(database.Connected());
    }
}

} // namespace
