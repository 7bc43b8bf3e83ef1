// A database's parameter lines and the settings store that keeps them: how
// a line's name and value are read, looked up and replaced, and that the
// desktop program's connection manager and quorvane-cli read one store.
#include "access/DMGlobal.h"
#include "app/cli/CliDatabases.h"
#include "base/ErrorHandler.h"
#include "config/ParamLines.h"
#include "config/SettingsStore.h"
#include "tests/TestSupport.h"

#include <QFile>

namespace {

using TPair = QPair<QString, QString>;
using TPairs = QList<TPair>;

TEST(ParamLines, LinesAreReadAsNamesAndValues)
{
    // What tells an empty value from a missing name is Has: QString() equals any empty string when
    // compared, so Value gives the same for "HOST=" and for no HOST line at all.
    const struct
    {
        const char* What;
        QStringList Lines;
        // The name asked for, mostly in another letter case than the line has it, since the lookup
        // must ignore case.
        QString Name;
        bool Has;
        QString Value;
    } cases[] = {
        {"case and blanks around the name ignored", {QStringLiteral("  user name =ann")}, QStringLiteral("USER NAME"),
         true, QStringLiteral("ann")},
        {"the value kept whole, blanks and '=' included", {QStringLiteral("OPTIONS= a=b ")}, QStringLiteral("options"),
         true, QStringLiteral(" a=b ")},
        {"the first of two lines of a name", {QStringLiteral("PORT=1"), QStringLiteral("port=2")},
         QStringLiteral("Port"), true, QStringLiteral("1")},
        {"a line without '=' is all name", {QStringLiteral("PASSWORD")}, QStringLiteral("password"), true, QString()},
        {"an empty value", {QStringLiteral("HOST=")}, QStringLiteral("HOST"), true, QString()},
        {"no such name", {QStringLiteral("PORT=1"), QStringLiteral("HOSTNAME=h")}, QStringLiteral("HOST"), false,
         QString()},
        {"no lines", {}, QStringLiteral("HOST"), false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const TParamLines lines(c.Lines);
        EXPECT_EQ(lines.Has(c.Name), c.Has);
        EXPECT_EQ(lines.Value(c.Name), c.Value);
        // Looking names up must not tidy the lines: "  user name =ann" is still there with its
        // blanks afterwards.
        EXPECT_EQ(lines.Lines(), c.Lines);
    }
    // A line split for the store keeps its name as written.
    EXPECT_EQ(TParamLines::Split(QStringLiteral(" PORT =1")), TPair(QStringLiteral(" PORT "), QStringLiteral("1")));
    // The split is at the first '=', so the second one of "a==b" belongs to the value.
    EXPECT_EQ(TParamLines::Split(QStringLiteral("a==b")), TPair(QStringLiteral("a"), QStringLiteral("=b")));
    EXPECT_EQ(TParamLines::Split(QStringLiteral("junk")), TPair(QStringLiteral("junk"), QString()));
}

// Set changes the first line of a name and leaves later ones, SetEvery changes them all, and both
// add a line when there is none. A changed line is written anew with the name as the caller spells
// it, so " port = 1" becomes "PORT=9".
TEST(ParamLines, SetReplacesTheFirstLineSetEveryAllOfThem)
{
    const struct
    {
        const char* What;
        QStringList Lines;
        // With PORT=1, HOST=h, Port=2 this still ends in Port=2, which a lookup never reaches
        // because the first line wins.
        QStringList AfterSet;
        QStringList AfterSetEvery;
    } cases[] = {
        {"one line of the name", {QStringLiteral("HOST=h"), QStringLiteral(" port = 1")},
         {QStringLiteral("HOST=h"), QStringLiteral("PORT=9")}, {QStringLiteral("HOST=h"), QStringLiteral("PORT=9")}},
        {"two lines of the name", {QStringLiteral("PORT=1"), QStringLiteral("HOST=h"), QStringLiteral("Port=2")},
         {QStringLiteral("PORT=9"), QStringLiteral("HOST=h"), QStringLiteral("Port=2")},
         {QStringLiteral("PORT=9"), QStringLiteral("HOST=h"), QStringLiteral("PORT=9")}},
        {"a line without '='", {QStringLiteral("PORT")}, {QStringLiteral("PORT=9")}, {QStringLiteral("PORT=9")}},
        {"none: added at the end", {QStringLiteral("HOST=h")}, {QStringLiteral("HOST=h"), QStringLiteral("PORT=9")},
         {QStringLiteral("HOST=h"), QStringLiteral("PORT=9")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TParamLines once(c.Lines);
        once.Set(QStringLiteral("PORT"), QStringLiteral("9"));
        EXPECT_EQ(once.Lines(), c.AfterSet);
        // A fresh copy of the case's lines, so that SetEvery does not start from what Set has
        // already changed.
        TParamLines every(c.Lines);
        every.SetEvery(QStringLiteral("PORT"), QStringLiteral("9"));
        EXPECT_EQ(every.Lines(), c.AfterSetEvery);
    }
}

// What a connection lays over its alias's parameters, in order, so a name
// given twice ends with its last value.
TEST(ParamLines, PairsAreTheLinesWithAnEqualsSignInOrder)
{
    // Unlike Split, Pairs takes the blanks off the name, while the value keeps its own. "junk" has
    // no '=' and is dropped, and both PORT lines stay, as the later one has to win.
    const TParamLines lines(QStringList{QStringLiteral(" PORT =1"), QStringLiteral("junk"), QStringLiteral("Host= h "),
                                        QStringLiteral("PORT=2")});
    EXPECT_EQ(lines.Pairs(), (TPairs{{QStringLiteral("PORT"), QStringLiteral("1")},
                                     {QStringLiteral("Host"), QStringLiteral(" h ")},
                                     {QStringLiteral("PORT"), QStringLiteral("2")}}));
    EXPECT_TRUE(TParamLines().Pairs().isEmpty());
}

// Gives each test a configuration folder of its own with two SQLite databases, and gathers in
// FErrors what is reported to the application's error handler.
class SettingsStore : public testing::Test
{
protected:
    void SetUp() override
    {
        // The handler holds this fixture's pointer, so TearDown has to take it away before the
        // fixture is destroyed.
        SetApplicationErrorHandler([this](const QString& message) { FErrors << message; });
        // The tests rely on this order: Alpha is database 0 of the manager and beta is database 1.
        for (const char* name : {"Alpha", "beta"})
            FConfig.AddSqlite(QString::fromLatin1(name), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
    }
    void TearDown() override { SetApplicationErrorHandler(nullptr); }

    // Replaces the whole settings file, including what a manager stored earlier in the test. The
    // file is closed on return, so a reader made afterwards sees all of the text. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void WriteSettings(const QString& text) const
    {
        QFile file(TSettingsStore::In(FConfig.Folder()).FileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    TTempConfig FConfig;
    QStringList FErrors;
};

TEST_F(SettingsStore, TheProgramAndTheCliReadTheSameStore)
{
    {
        // The manager is gone before the command line looks, so the check below covers what was
        // stored and not what a live manager holds.
        TDMStandardHarrowfen manager;
        EXPECT_EQ(manager.SettingsFile(), FConfig.Folder() + QStringLiteral("/settings.reg"));
        EXPECT_EQ(manager.SettingsFile(), TSettingsStore::In(FConfig.Folder()).FileName());
        manager.SetToConnect(true, 1);
        // Only beta gets parameters, which is why Alpha must come back empty below. The password
        // is added in mixed case to show that it is left out however its name is written.
        manager.Database(1)->Params() << QStringLiteral("USER NAME=ann") << QStringLiteral("TIMEOUT=30")
                                      << QStringLiteral("Password=hidden");
        manager.ConnectDatabases(nullptr);
    }
    // What the program kept, the command line finds, the password left out.
    EXPECT_EQ(TCliDatabases::SettingsParams(QStringLiteral("beta")),
              (QStringList{QStringLiteral("USER NAME=ann"), QStringLiteral("TIMEOUT=30")}));
    EXPECT_EQ(TCliDatabases::SettingsParams(QStringLiteral("Alpha")), QStringList());

    // A key written by hand reads the same to both, in any letter case of
    // the database's name.
    WriteSettings(QStringLiteral("[\\Software\\Harrowfen\\Quorvane\\ALPHA]\n\"PORT\"=\"5\"\n\"Connect\"=dword:00000001\n"
                                 "\"HOST\"=\"far\"\n"));
    // A second manager is needed because the settings are read while it is constructed.
    TDMStandardHarrowfen again;
    EXPECT_TRUE(again.IsToConnect(0));
    // "Connect" stands between the two parameters in the file but sets the connect flag instead of
    // becoming a parameter line. The others keep the file's order.
    EXPECT_EQ(again.Database(0)->Params(), (QStringList{QStringLiteral("PORT=5"), QStringLiteral("HOST=far")}));
    EXPECT_EQ(TCliDatabases::SettingsParams(QStringLiteral("Alpha")), again.Database(0)->Params());
    // Covers both halves of the test, since FErrors is not cleared between them.
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join(QLatin1Char('\n'));
}

TEST_F(SettingsStore, AValueOfTheWrongTypeIsRefusedAlikeByBoth)
{
    // The number under USER NAME is what must be refused. PORT stands before it to show how far
    // the reading gets.
    WriteSettings(QStringLiteral("[\\Software\\Harrowfen\\Quorvane\\beta]\n\"PORT\"=\"5\"\n\"USER NAME\"=dword:00000007\n"));
    const QString expected = QStringLiteral("Settings file %1, database 'beta': Invalid data type for 'USER NAME'")
                                 .arg(TSettingsStore::In(FConfig.Folder()).FileName());
    TDMStandardHarrowfen manager;
    // The constructor alone has to report this, once, through the handler; the manager stays
    // usable afterwards.
    EXPECT_EQ(FErrors, QStringList{expected});
    // The values before the refused one are read.
    EXPECT_EQ(manager.Database(1)->Params(), QStringList{QStringLiteral("PORT=5")});
    // The command line's reader gives the same text to its caller, where ErrorOf picks it up.
    EXPECT_EQ(ErrorOf([] { TCliDatabases::SettingsParams(QStringLiteral("beta")); }), expected);
}

} // namespace
