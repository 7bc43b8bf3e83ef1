// The open-database handle: one connection per database name however it is
// spelled, an unknown name refused, and work on it with its failures named
// once, together with the alias and, for a file, the file.
#include "access/DataAccess.h"
#include "base/Cancellation.h"
#include "base/Exception.h"
#include "engine/Engine.h"
#include "tests/TestSupport.h"

namespace {

class OpenDatabase : public testing::Test
{
protected:
    void SetUp() override
    {
        FFile = FConfig.AddSqlite(QStringLiteral("Db"), {QStringLiteral("CREATE TABLE plain (k INTEGER)")});
    }
    void TearDown() override { Session.CloseSessionConnections(); }

    TTempConfig FConfig;
    QString FFile;
};

// What a failure raised from work on a database turns into.
struct TRaised
{
    QString Message;
    TErrorKind Kind = TErrorKind::General;
    QString DatabaseName;
};

template <typename F>
TRaised RaisedBy(F&& work)
{
    try {
        work();
    } catch (const Exception& e) {
        return {e.Message(), e.Kind(), e.DatabaseName()};
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

} // namespace

TEST_F(OpenDatabase, OneConnectionForEverySpellingOfTheName)
{
    const TOpenDatabase first = Session.Open(QStringLiteral("Db"));
    const TOpenDatabase second = Session.Open(QStringLiteral("dB"));
    EXPECT_EQ(first.Name(), QStringLiteral("Db"));
    EXPECT_EQ(second.Name(), QStringLiteral("Db"));
    EXPECT_EQ(first.ConnectionName(), second.ConnectionName());
    EXPECT_EQ(&first.Engine(), &second.Engine());
    QSqlDatabase db = second.Db();
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(first.Engine().FileName(db), FFile);
    EXPECT_FALSE(first.InReadTransaction());
    {
        const TReadTransaction reading(QStringLiteral("DB"));
        EXPECT_TRUE(first.InReadTransaction());
    }
    EXPECT_FALSE(first.InReadTransaction());
}

// A database component of the name holds the connection: opening the name
// connects the component rather than the session.
TEST_F(OpenDatabase, ADatabaseComponentHoldsItsNamesConnection)
{
    TDatabase component;
    component.SetDatabaseName(QStringLiteral("Db"));
    const TOpenDatabase database = Session.Open(QStringLiteral("db"));
    EXPECT_TRUE(component.Connected());
    EXPECT_TRUE(database.Db().isOpen());
    // A handle outlives its connection only as names: once closed, the
    // name opens it again.
    component.SetConnected(false);
    EXPECT_FALSE(database.Db().isOpen());
    EXPECT_TRUE(Session.Open(QStringLiteral("Db")).Db().isOpen());
    EXPECT_TRUE(component.Connected());
}

TEST_F(OpenDatabase, AnUnknownNameIsRefusedWithTheAliasFile)
{
    const TRaised raised = RaisedBy([] { Session.Open(QStringLiteral("Nowhere")); });
    EXPECT_EQ(raised.Message, QStringLiteral("Unknown database: 'Nowhere' is not an alias in %1")
                                  .arg(FConfig.Folder() + QStringLiteral("/aliases.ini")));
    EXPECT_EQ(raised.Kind, TErrorKind::General);
    EXPECT_TRUE(raised.DatabaseName.isEmpty());
}

TEST_F(OpenDatabase, RunGivesBackWhatTheWorkGives)
{
    const TOpenDatabase database = Session.Open(QStringLiteral("Db"));
    QSqlDatabase db = database.Db();
    EXPECT_EQ(database.Run([&] { return database.Engine().TableNames(db); }), QStringList{QStringLiteral("plain")});
    int counted = 0;
    int& same = database.Run([&]() -> int& { return counted; });
    EXPECT_EQ(&same, &counted);
    bool ran = false;
    database.Run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Each failure the work raises, and what Run raises in its place: the
// database named once, before the failure's own words.
TEST_F(OpenDatabase, RunNamesAFailureOnceWithTheAliasAndTheFile)
{
    const QString place = QStringLiteral("Database 'Db' (file %1)").arg(FFile);
    struct TCase
    {
        const char* Name;
        Exception Raised;
        TRaised Expected;
    };
    const TCase cases[] = {
        {"a failure that names no database",
         Exception(QStringLiteral("no such thing"), TErrorKind::Sql),
         {place + QStringLiteral(": no such thing"), TErrorKind::Sql, QStringLiteral("Db")}},
        {"a failure of no particular kind",
         Exception(QStringLiteral("went wrong")),
         {place + QStringLiteral(": went wrong"), TErrorKind::General, QStringLiteral("Db")}},
        {"a failure that names its database already",
         Exception(QStringLiteral("Database 'Other': went wrong"), TErrorKind::Sql, QStringLiteral("Other")),
         {QStringLiteral("Database 'Other': went wrong"), TErrorKind::Sql, QStringLiteral("Other")}},
        {"misuse",
         Exception(QStringLiteral("Cannot perform this operation on a closed dataset"), TErrorKind::Misuse),
         {QStringLiteral("Cannot perform this operation on a closed dataset"), TErrorKind::Misuse, QString()}},
        {"the user's stop",
         Exception(QStringLiteral("The comparison was cancelled"), TErrorKind::Cancelled),
         {QStringLiteral("The comparison was cancelled"), TErrorKind::Cancelled, QString()}},
    };
    const TOpenDatabase database = Session.Open(QStringLiteral("Db"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRaised raised = RaisedBy([&] { database.Run([&] { throw c.Raised; }); });
        EXPECT_EQ(raised.Message, c.Expected.Message);
        EXPECT_EQ(raised.Kind, c.Expected.Kind);
        EXPECT_EQ(raised.DatabaseName, c.Expected.DatabaseName);
        // Work inside work on the same database: the inner Run names it,
        // the outer leaves it as it is.
        const TRaised nested = RaisedBy([&] { database.Run([&] { database.Run([&] { throw c.Raised; }); }); });
        EXPECT_EQ(nested.Message, c.Expected.Message);
    }
}

TEST_F(OpenDatabase, ADriverFailureKeepsTheDatabasesWords)
{
    const TOpenDatabase database = Session.Open(QStringLiteral("Db"));
    QSqlDatabase db = database.Db();
    const TRaised raised = RaisedBy([&] {
        database.Run([&] { database.Engine().Prepare(db, QStringLiteral("SELECT * FROM nowhere"))->Execute({}); });
    });
    EXPECT_TRUE(raised.Message.startsWith(QStringLiteral("Database 'Db' (file %1): ").arg(FFile))) << raised.Message;
    EXPECT_TRUE(raised.Message.contains(QStringLiteral("no such table: nowhere"))) << raised.Message;
    EXPECT_EQ(raised.Kind, TErrorKind::Sql);
    EXPECT_EQ(raised.DatabaseName, QStringLiteral("Db"));
}

// Whatever fails once the user asked to stop is the stop itself.
TEST_F(OpenDatabase, AFailureAfterTheUserAskedToStopIsTheStop)
{
    const TOpenDatabase database = Session.Open(QStringLiteral("Db"));
    const TCancelScope scope([] { return true; });
    ASSERT_TRUE(CancelRequested());
    const TRaised raised = RaisedBy([&] { database.Run([] { throw Exception(QStringLiteral("interrupted"), TErrorKind::Sql); }); });
    EXPECT_EQ(raised.Message, QStringLiteral("The comparison was cancelled"));
    EXPECT_EQ(raised.Kind, TErrorKind::Cancelled);
}

// A server database has no file: the alias alone names it.
TEST(OpenDatabaseOnAServer, RunNamesAFailureWithTheAliasAlone)
{
    REQUIRE_POSTGRES();
    TTempConfig config;
    config.AddPostgres(QStringLiteral("Pg"), {QStringLiteral("CREATE TABLE plain (k INTEGER)")});
    const TOpenDatabase database = Session.Open(QStringLiteral("Pg"));
    const TRaised raised =
        RaisedBy([&] { database.Run([] { throw Exception(QStringLiteral("went wrong"), TErrorKind::Sql); }); });
    EXPECT_EQ(raised.Message, QStringLiteral("Database 'Pg': went wrong"));
    EXPECT_EQ(raised.Kind, TErrorKind::Sql);
    EXPECT_EQ(raised.DatabaseName, QStringLiteral("Pg"));
    Session.CloseSessionConnections();
}
