#include "compare/fields/FieldDef.h"
#include "tests/HeadlessHost.h"
#include "tests/DriverMatrix.h"
#include "tests/TestSupport.h"

namespace {

const QString NoDifferences = QStringLiteral("No Differences Found");

// Two databases "One" (System 1) and "Two" (System 2) on the driver under
// test, and the headless host that keeps what the comparison shows.
class FieldDefs : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
        SetComparisonHost(&FHost);
    }
    void TearDown() override { SetComparisonHost(nullptr); }

    void Databases(const QStringList& one, const QStringList& two)
    {
        Add(QStringLiteral("One"), one);
        Add(QStringLiteral("Two"), two);
    }

    // The lines of the one results window the run showed.
    QStringList Run(bool checkInSystem2 = true, bool checkInSystem1 = true,
                    const QString& table1 = QStringLiteral("t"), const QString& table2 = QStringLiteral("t"))
    {
        FHost.Shown.clear();
        CompareFieldDefs(QStringLiteral("One"), table1, QStringLiteral("Two"), table2, checkInSystem2, checkInSystem1);
        EXPECT_EQ(FHost.Shown.size(), 1);
        return FHost.Shown.value(0);
    }

    // A mixed-case name quoted as the engine keeps its letter case.
    QString Quoted(const char* name) const
    {
        const QChar quote = GetParam() == TDriver::MariaDb ? QLatin1Char('`') : QLatin1Char('"');
        return quote + QString::fromLatin1(name) + quote;
    }

    THeadlessHost FHost;

private:
    void Add(const QString& alias, const QStringList& statements)
    {
        AddDatabase(FConfig, GetParam(), alias, statements);
    }

    TTempConfig FConfig;
};

TEST_P(FieldDefs, SameFieldsInAnotherOrderGiveNoDifferences)
{
    Databases({QStringLiteral("CREATE TABLE t (a INTEGER, b VARCHAR(10), c DATE, d NUMERIC(9,2))")},
              {QStringLiteral("CREATE TABLE t (d NUMERIC(9,2), c DATE, a INTEGER, b VARCHAR(10))")});
    EXPECT_EQ(Run(), QStringList{NoDifferences});
}

// Sorted without regard to case: every CHANGE line ahead of every MISSING
// line, System 1's change ahead of System 2's, "alpha" ahead of "Beta".
TEST_P(FieldDefs, LinesAreSortedChangesFirst)
{
    Databases({QStringLiteral("CREATE TABLE t (name VARCHAR(10), alpha INTEGER, only_one INTEGER)")},
              {QStringLiteral("CREATE TABLE t (%1 INTEGER, name VARCHAR(20), extra INTEGER)").arg(Quoted("Beta"))});
    EXPECT_EQ(Run(), (QStringList{
        QStringLiteral("CHANGE) System 1 Field : Name : name Type : String Size : 10"),
        QStringLiteral("CHANGE) System 2 Field : Name : name Type : String Size : 20"),
        QStringLiteral("MISSING) Field : alpha not found in System 2"),
        QStringLiteral("MISSING) Field : Beta not found in System 1"),
        QStringLiteral("MISSING) Field : extra not found in System 1"),
        QStringLiteral("MISSING) Field : only_one not found in System 2"),
    }));
}

// Each CHANGE line shows the type and size of the side it names; a type the
// layer does not know (POINT) prints no type text at all. PostgreSQL's ODBC
// driver describes a POINT as text of 255 characters itself.
TEST_P(FieldDefs, ChangeLinesPrintEachSidesTypeName)
{
    Databases({QStringLiteral("CREATE TABLE t (day DATE, whole INTEGER, odd POINT, code CHAR(3))")},
              {QStringLiteral("CREATE TABLE t (day TIMESTAMP, whole BIGINT, odd INTEGER, code CHAR(3))")});
    EXPECT_EQ(Run(), (QStringList{
        QStringLiteral("CHANGE) System 1 Field : Name : day Type : Date Size : 0"),
        GetParam() == TDriver::Odbc ? QStringLiteral("CHANGE) System 1 Field : Name : odd Type : String Size : 255")
                                    : QStringLiteral("CHANGE) System 1 Field : Name : odd Type :  Size : 0"),
        QStringLiteral("CHANGE) System 1 Field : Name : whole Type : Integer Size : 0"),
        QStringLiteral("CHANGE) System 2 Field : Name : day Type : DataTime Size : 0"),
        QStringLiteral("CHANGE) System 2 Field : Name : odd Type : Integer Size : 0"),
        QStringLiteral("CHANGE) System 2 Field : Name : whole Type : largeInt Size : 0"),
    }));
}

// Names are matched exactly, never by position: "Code" and "code" are two
// fields, each missing on the other side.
TEST_P(FieldDefs, NamesDifferingOnlyInCaseAreDifferentFields)
{
    Databases({QStringLiteral("CREATE TABLE t (%1 INTEGER)").arg(Quoted("Code"))},
              {QStringLiteral("CREATE TABLE t (code INTEGER)")});
    EXPECT_EQ(Run(), (QStringList{
        QStringLiteral("MISSING) Field : code not found in System 1"),
        QStringLiteral("MISSING) Field : Code not found in System 2"),
    }));
}

TEST_P(FieldDefs, EachBoxLimitsTheLinesToItsDirection)
{
    Databases({QStringLiteral("CREATE TABLE t (shared VARCHAR(5), only_one INTEGER)")},
              {QStringLiteral("CREATE TABLE t (only_two INTEGER, shared VARCHAR(6))")});
    const QString change1 = QStringLiteral("CHANGE) System 1 Field : Name : shared Type : String Size : 5");
    const QString change2 = QStringLiteral("CHANGE) System 2 Field : Name : shared Type : String Size : 6");
    const QString missing1 = QStringLiteral("MISSING) Field : only_two not found in System 1");
    const QString missing2 = QStringLiteral("MISSING) Field : only_one not found in System 2");
    struct Case { bool CheckInSystem2, CheckInSystem1; QStringList Expected; };
    const Case cases[] = {
        {true, true, {change1, change2, missing2, missing1}},
        {true, false, {change2, missing2}},
        {false, true, {change1, missing1}},
        {false, false, {NoDifferences}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.CheckInSystem2, c.CheckInSystem1), c.Expected)
            << "Check 2 " << c.CheckInSystem2 << ", Check 1 " << c.CheckInSystem1;
}

TEST_P(FieldDefs, TableComparedWithItselfGivesNoLine)
{
    Databases({QStringLiteral("CREATE TABLE t (a INTEGER, b VARCHAR(10), e CHAR(2), c TIMESTAMP, d POINT)")}, {});
    FHost.Shown.clear();
    CompareFieldDefs(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("One"), QStringLiteral("t"), true, true);
    EXPECT_EQ(FHost.Shown, QList<QStringList>{QStringList{NoDifferences}});
}

TEST_P(FieldDefs, MissingTableEndsTheRunWithoutResults)
{
    Databases({QStringLiteral("CREATE TABLE t (a INTEGER)")}, {QStringLiteral("CREATE TABLE t (a INTEGER)")});
    EXPECT_EQ(ErrorOf([] {
                  CompareFieldDefs(QStringLiteral("One"), QStringLiteral("t"), QStringLiteral("Two"),
                                   QStringLiteral("nowhere"), true, true);
              }),
              QStringLiteral("Table 'nowhere' does not exist in database 'Two'"));
    EXPECT_TRUE(FHost.Shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, FieldDefs, testing::ValuesIn(AllDrivers()), DriverName);

// The same design written in each driver's words differs only where the
// type mapping gives the drivers different types: SQLite's fixed and
// variable binaries against PostgreSQL's bytea.
TEST(FieldDefsAcrossDrivers, SameDesignDiffersWhereTheMappingDoes)
{
    REQUIRE_POSTGRES();
    TTempConfig config;
    config.AddSqlite(QStringLiteral("Lite"), {QStringLiteral(
        "CREATE TABLE Kinds (id INTEGER PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
        " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE, price MONEY,"
        " amount NUMERIC(12,3), day DATE, clock TIME, stamp DATETIME, picture BLOB,"
        " raw BINARY(8), varraw VARBINARY(16), odd GEOMETRY)")});
    config.AddPostgres(QStringLiteral("Pg"), {QStringLiteral(
        "CREATE TABLE \"Kinds\" (id SERIAL PRIMARY KEY, name VARCHAR(20), code CHAR(4), notes TEXT,"
        " small SMALLINT, whole INTEGER, big BIGINT, flag BOOLEAN, ratio DOUBLE PRECISION, price MONEY,"
        " amount NUMERIC(12,3), day DATE, clock TIME, stamp TIMESTAMP, picture BYTEA,"
        " raw BYTEA, varraw BYTEA, odd POINT)")});
    THeadlessHost host;
    SetComparisonHost(&host);
    CompareFieldDefs(QStringLiteral("Lite"), QStringLiteral("Kinds"), QStringLiteral("Pg"), QStringLiteral("Kinds"), true, true);
    SetComparisonHost(nullptr);
    EXPECT_EQ(host.Shown, QList<QStringList>{(QStringList{
        QStringLiteral("CHANGE) System 1 Field : Name : raw Type : Bytes Size : 8"),
        QStringLiteral("CHANGE) System 1 Field : Name : varraw Type : VarBytes Size : 16"),
        QStringLiteral("CHANGE) System 2 Field : Name : raw Type : Blob Size : 0"),
        QStringLiteral("CHANGE) System 2 Field : Name : varraw Type : Blob Size : 0"),
    })});
}

// The printed names are part of saved result files, misspellings included;
// numbers without a type print nothing.
TEST(FieldTypeName, KeepsTheProgramsSpellings)
{
    struct Case { int Number; const char* Name; };
    const Case cases[] = {
        {ftDateTime, "DataTime"}, {ftGraphic, "Garphic"}, {ftLargeint, "largeInt"}, {ftDBaseOle, "DBaseOLE"},
        {ftString, "String"}, {ftDataSet, "DataSet"}, {ftUnknown, ""}, {FieldTypeCount, ""}, {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFieldTypeName(c.Number), QString::fromLatin1(c.Name)) << c.Number;
}

} // namespace
