/*
 * Runs CompareStoredProcs on databases made for the test and checks the lines it shows, the
 * progress calls it makes and the error it ends with. A test sets up two aliases, installs a
 * recording host in place of a user interface, runs the comparison and reads back what the host
 * kept. The host is set globally, so it has to be in place before a run and is taken away when the
 * recorder goes. Two tests also use the progress calls as a clock: the second "show" marks the
 * moment between listing and checking, when a procedure is dropped.
 */
#include "tests/HeadlessHost.h"
#include "compare/procs/Storedprocs.h"
#include "tests/DriverMatrix.h"
#include "tests/DriverTestSupport.h"
#include "tests/TestSupport.h"

namespace {

// A run without differences still shows one list, holding just this line. An empty Shown therefore
// means that no results were shown at all, which is what the failure tests look for.
const QString NoDifferences = QStringLiteral("No Differences Found");

// Installs a headless host that keeps every progress call as a line.
class TRecordingHost
{
public:
    TRecordingHost()
    {
        // The callback holds this object's address, so a recorder has to stay where it was built;
        // a copy's host would still write into the first one.
        Host.ProgressLog = [this](const QString& line) {
            Progress << line;
            if (OnProgress)
                OnProgress(line);
        };
        SetComparisonHost(&Host);
    }
    // Clears the global pointer before Host is destroyed, since members go only after this body
    // has run.
    ~TRecordingHost() { SetComparisonHost(nullptr); }

    THeadlessHost Host;
    QStringList Progress;
    // Called inside the comparison's own progress call, after the line was recorded. The
    // comparison waits for it, so a change made here to a database is complete before the next
    // step.
    std::function<void(const QString&)> OnProgress;
};

// The calls of the listing phase that get through both listings.
QStringList ListingPhase(const QString& database1, const QString& database2)
{
    // Both captions and ranges are set before the window shows. A bar runs from 0 to 1 and reaches
    // 1 once its database's list has been read, even if that list is empty.
    return {
        QStringLiteral("caption 1 Getting Stored procedures from ") + database1,
        QStringLiteral("caption 2 Getting Stored procedures from ") + database2,
        QStringLiteral("range 1 0 1 0"), QStringLiteral("range 2 0 1 0"), QStringLiteral("show"),
        QStringLiteral("position 1 1"), QStringLiteral("position 2 1"), QStringLiteral("free"),
    };
}

class StoredProcsOnPostgres : public testing::Test
{
protected:
    void SetUp() override { REQUIRE_POSTGRES(); }

    // Declared before the recorder and so destroyed after it: the host is uninstalled while the
    // databases' configuration still exists.
    TTempConfig FConfig;
    TRecordingHost FRecorder;
};

// One run over two databases that differ in every way the comparison
// reports; the server's own functions are listed on both sides alike.
TEST_F(StoredProcsOnPostgres, ReportsPresenceAndParametersInProductionOrder)
{
    // PostgreSQL folds unquoted names to lower case, so only the quoted ones, such as "Mixed" here
    // and "BETA" in Dev, keep their capitals. The two overloads of g are listed as g;1 and g;2;
    // Dev has three, which leaves g;3 without a partner.
    FConfig.AddPostgres(QStringLiteral("Live"), {
        QStringLiteral("CREATE PROCEDURE a_live_only(x integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE ex_live(a integer, extra integer, more text) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE ex_dev(a integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE FUNCTION order_case(alpha integer, beta text) RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE \"Mixed\"(v integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE g(v integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE g(v text) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE no_params() LANGUAGE sql AS 'SELECT 1'"),
    });
    FConfig.AddPostgres(QStringLiteral("Dev"), {
        QStringLiteral("CREATE PROCEDURE ex_live(a integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE ex_dev(a integer, added integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE FUNCTION order_case(\"BETA\" text, \"Alpha\" integer) RETURNS integer LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE mixed(v integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE g(v boolean) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE g(v integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE g(v text) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE no_params(unseen integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE z_dev_only() LANGUAGE sql AS 'SELECT 1'"),
    });

    CompareStoredProcs(QStringLiteral("Live"), QStringLiteral("Dev"));

    // System 1's walk first, in its list order, a procedure's parameters in
    // their order; then System 2's walk. "Mixed" and "mixed" are one entry,
    // parameters match in any order and case, and "g;3" differs from the
    // entries it shares a name with only after the ";".
    EXPECT_EQ(FRecorder.Host.Shown, QList<QStringList>{(QStringList{
        QStringLiteral("SP a_live_only;1 not in system 2"),
        QStringLiteral("SP Param : extra not in system Live.ex_live"),
        QStringLiteral("SP Param : more not in system Live.ex_live"),
        QStringLiteral("SP Param : added not in system Dev.ex_dev"),
        QStringLiteral("SP g;3 not in system 1"),
        QStringLiteral("SP Param : unseen not in system Dev.no_params"),
        QStringLiteral("SP z_dev_only;1 not in system 1"),
    })});

    // The checking phase counts each side's entries on a bar from 1.
    QStringList entries1, entries2;
    // The totals are asked of the servers because the lists also hold the server's own functions,
    // whose count depends on the server. Nothing changes the databases after the run, so these
    // lists are as long as the ones it walked.
    Session.GetStoredProcNames(QStringLiteral("Live"), entries1);
    Session.GetStoredProcNames(QStringLiteral("Dev"), entries2);
    QStringList checking{
        QStringLiteral("caption 1 Checking Stored procedures from System 1 : Live"),
        QStringLiteral("caption 2 Checking Stored procedures from System 2 : Dev"),
        QStringLiteral("range 1 1 %1 0").arg(entries1.size()),
        QStringLiteral("range 2 1 %1 0").arg(entries2.size()),
        QStringLiteral("show")};
    // Positions are the entries' indexes from 0, although the range starts at 1: three entries
    // would give the range 1 to 3 and the positions 0, 1 and 2.
    for (int i = 0; i < entries1.size(); ++i)
        checking << QStringLiteral("position 1 %1").arg(i);
    for (int i = 0; i < entries2.size(); ++i)
        checking << QStringLiteral("position 2 %1").arg(i);
    checking << QStringLiteral("free");
    EXPECT_EQ(FRecorder.Progress, ListingPhase(QStringLiteral("Live"), QStringLiteral("Dev")) + checking);
    // The count returns to 0 only if both windows, that of listing and that of checking, were
    // freed.
    EXPECT_EQ(FRecorder.Host.OpenProgressWindows, 0);
}

// PostgreSQL keeps names in their letter case: a routine or parameter spelt
// exactly alike on the other side is its partner, and only those left pair
// when they differ in case. A name holding a dot shows quoted, as a table's.
TEST_F(StoredProcsOnPostgres, ExactNamesPairFirstAndDottedNamesShowQuoted)
{
    // Expected is written as if the databases were called Live and Dev, and left empty where the
    // run should find no differences; the loop below adapts both.
    struct Case { const char* What; QStringList Live; QStringList Dev; QStringList Expected; };
    const QString proc = QStringLiteral("CREATE PROCEDURE %1 LANGUAGE sql AS 'SELECT 1'");
    const Case cases[] = {
        {"a routine whose namesake differs in case is missing, not paired",
         {proc.arg("\"Gx\"(a integer)"), proc.arg("gx(b integer)")}, {proc.arg("gx(b integer)")},
         {"SP Gx;1 not in system 2"}},
        {"the same with System 2 holding both",
         {proc.arg("f(v integer)")}, {proc.arg("\"F\"(v integer)"), proc.arg("f(v integer)")},
         {"SP F;1 not in system 1"}},
        {"names left on both sides pair in any case",
         {proc.arg("\"Mixed\"(v integer)"), proc.arg("mixed(v integer)")},
         {proc.arg("\"MIXED\"(v integer)"), proc.arg("mixed(v integer)")}, {}},
        {"parameters a and A are two parameters",
         {proc.arg("p(\"a\" integer, \"A\" integer)")}, {proc.arg("p(a integer)")},
         {"SP Param : A not in system Live.p"}},
        {"a dotted routine name",
         {proc.arg("\"dot.fn\"(a integer, extra integer)")}, {proc.arg("\"dot.fn\"(a integer)")},
         {"SP Param : extra not in system Live.\"dot.fn\""}},
        {"a dotted schema off the search path",
         {QStringLiteral("CREATE SCHEMA \"s.x\""), proc.arg("\"s.x\".tidy()")}, {}, {"SP \"s.x\".tidy;1 not in system 2"}},
    };
    // Numbers the aliases, because all the cases share one configuration and one recorder. The
    // first case uses Live0 and Dev0.
    int run = 0;
    for (const Case& c : cases) {
        const QString live = QStringLiteral("Live%1").arg(run);
        const QString dev = QStringLiteral("Dev%1").arg(run++);
        FConfig.AddPostgres(live, c.Live);
        FConfig.AddPostgres(dev, c.Dev);
        CompareStoredProcs(live, dev);
        QStringList expected = c.Expected;
        // Puts the real alias into parameter lines only: in the fourth case "system Live.p"
        // becomes "system Live3.p", while "not in system 2" has no "Live." and stays as it is.
        expected.replaceInStrings(QStringLiteral("system Live."), QStringLiteral("system %1.").arg(live));
        // Shown gains one list a run and run has already been raised, so this case's list is at
        // run - 1. value() gives an empty list if nothing was shown, which fails the check instead
        // of reading past the end.
        EXPECT_EQ(FRecorder.Host.Shown.value(run - 1), expected.isEmpty() ? QStringList{NoDifferences} : expected)
            << c.What;
    }
}

// Nothing survives from one run to the next: a parameter added between two
// runs is reported by the second.
TEST_F(StoredProcsOnPostgres, EachRunReadsTheServersAfresh)
{
    const QString live = FConfig.AddPostgres(QStringLiteral("Live"), {
        QStringLiteral("CREATE PROCEDURE tidy(days integer) LANGUAGE sql AS 'SELECT 1'")});
    FConfig.AddPostgres(QStringLiteral("Dev"), {
        QStringLiteral("CREATE PROCEDURE tidy(days integer) LANGUAGE sql AS 'SELECT 1'")});
    CompareStoredProcs(QStringLiteral("Live"), QStringLiteral("Dev"));
    // The drop is needed because PostgreSQL tells procedures apart by their argument types.
    // Without it the second CREATE would add an overload beside tidy(integer), and the run would
    // find an extra entry, not an extra parameter.
    TPgServer::Instance().Exec(live, {QStringLiteral("DROP PROCEDURE tidy(integer)"),
                                      QStringLiteral("CREATE PROCEDURE tidy(days integer, keep boolean) LANGUAGE sql AS 'SELECT 1'")});
    CompareStoredProcs(QStringLiteral("Live"), QStringLiteral("Dev"));
    EXPECT_EQ(FRecorder.Host.Shown, (QList<QStringList>{
        QStringList{NoDifferences}, QStringList{QStringLiteral("SP Param : keep not in system Live.tidy")}}));
}

// A procedure that is gone by the time the check asks for its description
// is judged on presence only, however its parameters differ.
TEST_F(StoredProcsOnPostgres, ProcedureWithoutDescriptionGetsNoParameterLine)
{
    const QString live = FConfig.AddPostgres(QStringLiteral("Live"), {
        QStringLiteral("CREATE PROCEDURE vanishing(a integer, b integer) LANGUAGE sql AS 'SELECT 1'")});
    FConfig.AddPostgres(QStringLiteral("Dev"), {
        QStringLiteral("CREATE PROCEDURE vanishing() LANGUAGE sql AS 'SELECT 1'")});
    // The first "show" belongs to the listing phase and the second to the checking phase. Dropping
    // at the second leaves the procedure in the list already read, but gone when its parameters
    // are asked for.
    int shows = 0;
    FRecorder.OnProgress = [&](const QString& line) {
        if (line == QStringLiteral("show") && ++shows == 2)
            TPgServer::Instance().Exec(live, {QStringLiteral("DROP PROCEDURE vanishing(integer, integer)")});
    };
    CompareStoredProcs(QStringLiteral("Live"), QStringLiteral("Dev"));
    // Both lists hold the procedure, so presence matches; had the description been read, a and b
    // would have been reported, as Dev's version has no parameters.
    EXPECT_EQ(FRecorder.Host.Shown, QList<QStringList>{QStringList{NoDifferences}});
}

// A procedure the other side can no longer prepare ends the run: no results
// and no progress window are left.
TEST_F(StoredProcsOnPostgres, FailureWhileCheckingLeavesNothingBehind)
{
    // a_first is missing from Dev and so is a difference in its own right. It makes the empty
    // Shown below meaningful: the run had something to report and still shows nothing.
    FConfig.AddPostgres(QStringLiteral("Live"), {
        QStringLiteral("CREATE PROCEDURE a_first(a integer) LANGUAGE sql AS 'SELECT 1'"),
        QStringLiteral("CREATE PROCEDURE vanishing(a integer) LANGUAGE sql AS 'SELECT 1'")});
    const QString dev = FConfig.AddPostgres(QStringLiteral("Dev"), {
        QStringLiteral("CREATE PROCEDURE vanishing(b integer) LANGUAGE sql AS 'SELECT 1'")});
    // Same timing as in the test before, but here System 2's procedure is dropped, and that ends
    // the run with an error where System 1's loss is tolerated.
    int shows = 0;
    FRecorder.OnProgress = [&](const QString& line) {
        if (line == QStringLiteral("show") && ++shows == 2)
            TPgServer::Instance().Exec(dev, {QStringLiteral("DROP PROCEDURE vanishing(integer)")});
    };
    EXPECT_EQ(ErrorOf([] { CompareStoredProcs(QStringLiteral("Live"), QStringLiteral("Dev")); }),
              QStringLiteral("Stored procedure 'vanishing' not found in database 'Dev'"));
    EXPECT_TRUE(FRecorder.Host.Shown.isEmpty());
    EXPECT_EQ(FRecorder.Host.OpenProgressWindows, 0);
    // The window is freed on the error path too, and no progress call follows.
    EXPECT_EQ(FRecorder.Progress.last(), QStringLiteral("free"));
}

class StoredProcs : public testing::TestWithParam<TDriver>
{
protected:
    void SetUp() override
    {
        REQUIRE_DRIVER(GetParam());
    }

    void Add(const QString& alias)
    {
        AddDatabase(FConfig, GetParam(), alias, {QStringLiteral("CREATE TABLE t (a INTEGER)")});
    }

    // An alias whose database is not there.
    void AddMissing(const QString& alias)
    {
        // The SQLite path names a file that is not created here. The two servers get their real
        // socket and user with a database name that is only generated, so it is the database that
        // is missing, not the server. ODBC fails earlier, on an unknown data source.
        switch (GetParam()) {
        case TDriver::Sqlite:
            FConfig.AddAlias(alias, {QStringLiteral("DRIVER=SQLITE"),
                                     QStringLiteral("DATABASE NAME=") + FConfig.Path(QStringLiteral("gone.db"))});
            break;
        case TDriver::Postgres: {
            const TPgServer& pg = TPgServer::Instance();
            FConfig.AddAlias(alias, {QStringLiteral("DRIVER=POSTGRESQL"),
                                     QStringLiteral("DATABASE NAME=") + pg.NewDatabaseName(),
                                     QStringLiteral("SERVER NAME=") + pg.Socket,
                                     QStringLiteral("PORT=%1").arg(pg.Port),
                                     QStringLiteral("USER NAME=") + pg.User});
            break;
        }
        case TDriver::MariaDb: {
            const TMariaDbServer& server = TMariaDbServer::Instance();
            FConfig.AddAlias(alias, {QStringLiteral("DRIVER=MYSQL"),
                                     QStringLiteral("DATABASE NAME=") + server.NewDatabaseName(),
                                     QStringLiteral("SERVER NAME=") + server.Socket,
                                     QStringLiteral("USER NAME=") + server.User});
            break;
        }
        case TDriver::Odbc:
            FConfig.AddAlias(alias, {QStringLiteral("DRIVER=ODBC"), QStringLiteral("ODBC DSN=no_such_source")});
            break;
        }
    }

    TTempConfig FConfig;
    TRecordingHost FRecorder;
};

TEST_P(StoredProcs, ErrorWhileListingSystem2LeavesNothingBehind)
{
    Add(QStringLiteral("One"));
    AddMissing(QStringLiteral("Gone"));
    // The wording depends on the driver, so it is taken from a direct listing of the same alias.
    // The comparison has to pass that error on unchanged.
    const QString expected = ErrorOf([] {
        QStringList list;
        Session.GetStoredProcNames(QStringLiteral("Gone"), list);
    });
    // Without this, an alias that opened after all would give an empty text on both sides and the
    // next check would pass with no error raised.
    ASSERT_FALSE(expected.isEmpty());

    EXPECT_EQ(ErrorOf([] { CompareStoredProcs(QStringLiteral("One"), QStringLiteral("Gone")); }), expected);
    EXPECT_TRUE(FRecorder.Host.Shown.isEmpty());
    EXPECT_EQ(FRecorder.Host.OpenProgressWindows, 0);
    QStringList listing = ListingPhase(QStringLiteral("One"), QStringLiteral("Gone"));
    // System 1's list was read, so its bar reaches 1; System 2's fails before its bar moves. What
    // remains ends in "free", and no checking phase follows.
    listing.removeOne(QStringLiteral("position 2 1"));
    EXPECT_EQ(FRecorder.Progress, listing);
}

INSTANTIATE_TEST_SUITE_P(Drivers, StoredProcs, testing::ValuesIn(AllDrivers()), DriverName);

// SQLite has no procedures: both lists are empty, the checking bars get the
// range 1 to 1, and nothing differs.
TEST(StoredProcsOnSqlite, NoProceduresGiveNoDifferences)
{
    TTempConfig config;
    config.AddSqlite(QStringLiteral("One"), {QStringLiteral("CREATE TABLE t (a INTEGER)")});
    config.AddSqlite(QStringLiteral("Two"), {QStringLiteral("CREATE TABLE u (b INTEGER)")});
    TRecordingHost recorder;
    CompareStoredProcs(QStringLiteral("One"), QStringLiteral("Two"));
    EXPECT_EQ(recorder.Host.Shown, QList<QStringList>{QStringList{NoDifferences}});
    // With no entries the upper end stays at 1 rather than dropping to 0, and there are no
    // position lines between "show" and "free".
    const QStringList checking{
        QStringLiteral("caption 1 Checking Stored procedures from System 1 : One"),
        QStringLiteral("caption 2 Checking Stored procedures from System 2 : Two"),
        QStringLiteral("range 1 1 1 0"), QStringLiteral("range 2 1 1 0"), QStringLiteral("show"),
        QStringLiteral("free")};
    EXPECT_EQ(recorder.Progress, ListingPhase(QStringLiteral("One"), QStringLiteral("Two")) + checking);
    EXPECT_EQ(recorder.Host.OpenProgressWindows, 0);
}

} // namespace
