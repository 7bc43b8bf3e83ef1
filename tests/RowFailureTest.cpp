// A failure on one row's values during the row comparison (a key the other
// side's database refuses as its key's type, a value the client cannot
// read or compare) names the database, the table, the row's key and the
// field, keeping the failure's kind; on every walk and across engines.
#include "compare/rows/RowDif.h"
#include "base/Exception.h"
#include "tests/DriverTestSupport.h"
#include "tests/HeadlessHost.h"

namespace {

// Each row string is pasted as it stands between the parentheses of VALUES, so text must bring its
// own SQL quotes: "'1x', 3" becomes INSERT INTO t VALUES ('1x', 3). The CREATE TABLE statement has
// to come first, and an empty row list leaves an empty table.
QStringList TableOf(const QString& columns, const QStringList& rows)
{
    QStringList statements{QStringLiteral("CREATE TABLE t (%1)").arg(columns)};
    for (const QString& row : rows)
        statements << QStringLiteral("INSERT INTO t VALUES (%1)").arg(row);
    return statements;
}

struct TSide
{
    TDriver Driver;
    const char* Columns;
    QStringList Rows;
};

// The cases below fill this by position, so a change in the order of its fields must be matched in
// each of them. GenerateSQL stands last because most cases leave it at its default.
struct TFailureCase
{
    const char* Name;
    TSide One;
    TSide Two;
    // Which side fails (1 or 2), and what follows its database's name.
    int Failing;
    const char* Place;
    // Also decides how the message is checked: an Sql failure by its beginning, another kind by
    // its whole text.
    TErrorKind Kind;
    // Run with "Generate SQL": the lookup per row.
    bool GenerateSQL = false;
};

// The two blanks after "ERROR:" are part of the server's text and must stay for the prefix check
// to match.
const QString RefusedInteger = QStringLiteral(": ERROR:  invalid input syntax for type integer: \"1x\"");
const QString NoConversion = QStringLiteral(": Invalid variant type conversion");

TEST(RowFailures, NameDatabaseTableKeyAndField)
{
    const TFailureCase cases[] = {
        {"text key refused by a PostgreSQL integer key, batched",
         {TDriver::Sqlite, "k TEXT, v INTEGER", {"'1', 1", "'2', 2", "'1x', 3", "'3', 4"}},
         {TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}}, 2, ", table 't', row k = 1x, field 'k'", TErrorKind::Sql},
        {"text key refused by a PostgreSQL integer key, one lookup per row",
         {TDriver::Sqlite, "k TEXT, v INTEGER", {"'1', 1", "'1x', 2"}},
         {TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}}, 2, ", table 't', row k = 1x, field 'k'", TErrorKind::Sql,
         true},
        {"MariaDB text key refused by PostgreSQL",
         {TDriver::MariaDb, "k VARCHAR(10), v INTEGER", {"'1', 1", "'1x', 2"}},
         {TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}}, 2, ", table 't', row k = 1x, field 'k'", TErrorKind::Sql},
        {"PostgreSQL text key refused by a PostgreSQL integer key",
         {TDriver::Postgres, "k TEXT, v INTEGER", {"'1', 1", "'1x', 2"}},
         {TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}}, 2, ", table 't', row k = 1x, field 'k'", TErrorKind::Sql},
        {"SQLite integer key holding text, merged",
         {TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1", "'1x', 2"}},
         {TDriver::Sqlite, "k INTEGER, v INTEGER", {"1, 1"}}, 1, ", table 't', row k = 1x, field 'k'", TErrorKind::General},
        {"PostgreSQL text key against a MariaDB integer key",
         {TDriver::Postgres, "k TEXT, v INTEGER", {"'1', 1", "'1x', 2"}},
         {TDriver::MariaDb, "k INTEGER, v INTEGER", {"1, 1"}}, 1, ", table 't', row k = 1x, field 'k'", TErrorKind::General},
        {"text value against an integer value",
         {TDriver::Sqlite, "k INTEGER, v TEXT", {"1, 'abc'"}},
         {TDriver::Postgres, "k INTEGER, v INTEGER", {"1, 1"}}, 1, ", table 't', row k = 1, field 'v'", TErrorKind::General},
    };
    // Runs parallel to cases and is read by the same index, so a new case needs its ending at the
    // same position here.
    const QString expectedEnd[] = {RefusedInteger, RefusedInteger, RefusedInteger, RefusedInteger,
                                   NoConversion,   NoConversion,   NoConversion};
    THeadlessHost host;
    SetComparisonHost(&host);
    int number = 0;
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        REQUIRE_DRIVER(c.One.Driver);
        REQUIRE_DRIVER(c.Two.Driver);
        TTempConfig config;
        const QString one = QStringLiteral("Fails1_%1").arg(number + 1);
        const QString two = QStringLiteral("Fails2_%1").arg(number + 1);
        const QString file1 = AddDatabase(config, c.One.Driver, one, TableOf(QString::fromLatin1(c.One.Columns), c.One.Rows));
        const QString file2 = AddDatabase(config, c.Two.Driver, two, TableOf(QString::fromLatin1(c.Two.Columns), c.Two.Rows));
        // The side blamed is not always the one holding the odd value. A key the PostgreSQL server
        // refuses counts against side 2, though '1x' is stored on side 1; text the client cannot
        // convert counts against the side that holds it.
        const bool first = c.Failing == 1;
        const TDriver failing = first ? c.One.Driver : c.Two.Driver;
        // Only a SQLite side passes its file to DatabasePlace; a server passes an empty string.
        // For the fifth case, number is 4 and side 1 fails, so the text is the place of Fails1_5
        // with file1, then the case's Place, then NoConversion.
        const QString expected = DatabasePlace(first ? one : two,
                                               failing == TDriver::Sqlite ? (first ? file1 : file2) : QString())
                                 + QString::fromLatin1(c.Place) + expectedEnd[number];
        // Moves on only after both names and the expected ending have used the old value.
        ++number;
        host.KeyPairs = QStringList{QStringLiteral("k<->k")};
        try {
            CompareRows(one, QStringLiteral("t"), two, QStringLiteral("t"), true, true, c.GenerateSQL);
            // Reached only when nothing was thrown; it records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "the comparison did not fail";
        } catch (const Exception& error) {
            // The server's message goes on past its first line (its
            // detail and the driver's own words), which are not ours.
            if (c.Kind == TErrorKind::Sql)
                EXPECT_TRUE(error.Message().startsWith(expected)) << error.Message().toStdString();
            else
                EXPECT_EQ(error.Message(), expected);
            EXPECT_EQ(error.Kind(), c.Kind);
            // The exception carries the database name apart from its message, so it is checked
            // separately.
            EXPECT_EQ(error.DatabaseName(), first ? one : two);
        }
    }
    // The host is a local of this test, so the pointer to it is cleared before it goes out of
    // scope.
    SetComparisonHost(nullptr);
}

} // namespace
