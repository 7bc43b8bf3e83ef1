/*
 * Runs the connection manager against an alias file, SQLite databases and a settings file kept in
 * a test folder. Constructing a TDMStandardHarrowfen loads aliases and settings at once, so a test
 * writes both before that line. It then marks databases by index, calls ConnectDatabases, which
 * connects the marked ones and afterwards saves the settings, and compares progress lines, errors
 * and stored keys. Errors met while loading go to the application error handler and gather in
 * FErrors, while those of ConnectDatabases and SelectDatabase are thrown and caught through
 * ErrorOf. A second manager in the same test plays the part of the next program run.
 */
#include "access/DMGlobal.h"
#include "config/DesktopSettings.h"
#include "base/ErrorHandler.h"
#include "config/Registry.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

// Every test starts with three databases, which the manager numbers Alpha 0, beta 1 and Gamma 2.
// Aliases a test adds are sorted in among them and can shift these numbers.
class ConnectionManager : public testing::Test
{
protected:
    void SetUp() override
    {
        // A manager's constructor does not throw on bad settings but reports here and stays
        // usable, so tests look in FErrors after constructing one.
        SetApplicationErrorHandler([this](const QString& message) { FErrors << message; });
        // The names are added out of order and in mixed case, so that the order seen later can
        // only come from sorting.
        for (const char* name : {"beta", "Alpha", "Gamma"})
            FConfig.AddSqlite(QString::fromLatin1(name), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
    }
    // The handler holds a pointer to this fixture, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { SetApplicationErrorHandler(nullptr); }

    QString SettingsFile() const { return FConfig.Folder() + QStringLiteral("/settings.reg"); }

    // Replaces the whole file, so nothing of an earlier case survives. The text is stored as
    // UTF-8, which matters for the parameter name with a non-ASCII letter used further down.
    void WriteSettings(const QString& text) const
    {
        QFile file(SettingsFile());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
    }

    // Reads one database's key back from disk as NAME=value lines, independently of the manager.
    // An absent key gives the single line <no key>, which keeps it apart from a key that exists
    // but holds no values.
    QStringList Values(const QString& database) const
    {
        TRegistry registry(SettingsFile());
        if (!registry.OpenKey(QStringLiteral("\\Software\\Harrowfen\\Quorvane\\") + database, false))
            return {QStringLiteral("<no key>")};
        QStringList lines;
        // Connect is stored as a number and the parameters as text, so the name decides which read
        // is used. The comparison heeds letter case and fits the spelling the manager saves. The
        // lines keep the order of GetValueNames, and the tests compare that order too.
        for (const QString& name : registry.GetValueNames())
            lines << name + QLatin1Char('=') + (name == QStringLiteral("Connect")
                                                   ? QString::number(registry.ReadInteger(name))
                                                   : registry.ReadString(name));
        return lines;
    }

    // The manager is given no path, so it finds the aliases and the settings through what this
    // object has set up. It must therefore exist before any manager does.
    TTempConfig FConfig;
    QStringList FErrors;
    QStringList FEvents;
    // Handed to ConnectDatabases to collect its progress lines; a null sink is accepted as well
    // and runs silently. Lines pile up across calls, so a test that connects twice clears FEvents
    // in between.
    TEventLines FSink = [this](const QString& line) { FEvents << line; };
};

TEST_F(ConnectionManager, CreatesOneDatabasePerNameInSortedOrder)
{
    TDMStandardHarrowfen manager;
    ASSERT_EQ(manager.DatabaseCount(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        TDatabase* database = manager.Database(i);
        // Name, Tag and position must agree: the database at index 2 is DataBase2 with tag 2. The
        // alias it stands for is in DatabaseName.
        EXPECT_EQ(database->Name(), QStringLiteral("DataBase%1").arg(i));
        EXPECT_EQ(database->Tag(), i);
        EXPECT_TRUE(database->LoginPrompt());
        names << database->DatabaseName();
    }
    // Sorting ignores letter case. By character code beta would come last, after Gamma, and every
    // index used in these tests would change.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma")}));
    // The stale entry shows that GetDatabaseList replaces the list instead of adding to it. With
    // true it lists connected databases only, and none is connected yet.
    QStringList list{QStringLiteral("old")};
    manager.GetDatabaseList(list, false);
    EXPECT_EQ(list, names);
    manager.GetDatabaseList(list, true);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ConnectionManager, SelectDatabaseRejectsAnIndexPastTheLast)
{
    TDMStandardHarrowfen manager;
    manager.SelectDatabase(1);
    EXPECT_EQ(manager.CurrentDatabase()->DatabaseName(), QStringLiteral("beta"));
    // With three databases, 3 is the first index out of range. The whole message is compared, so
    // its text has to match letter for letter.
    EXPECT_EQ(ErrorOf([&] { manager.SelectDatabase(3); }), QStringLiteral("Invaild Index. No Database has that index [3]"));
    // A refused index leaves the earlier selection in place.
    EXPECT_EQ(manager.CurrentDatabase()->DatabaseName(), QStringLiteral("beta"));
}

TEST_F(ConnectionManager, FirstRunChoosesNothingThenSavesEveryDatabase)
{
    {
        // This manager lives in its own scope, so the first run is over before the file is
        // examined and the second manager loads it.
        TDMStandardHarrowfen manager;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(manager.IsToConnect(quint8(i)));
            EXPECT_TRUE(manager.Database(i)->Params().isEmpty());
        }
        manager.SetToConnect(true, 0);
        manager.SetToConnect(true, 2);
        manager.Database(2)->Params() << QStringLiteral("USER NAME=ann") << QStringLiteral("Password=hidden");
        // The result is 0 although two databases connect, and it is 0 again for a session without
        // databases, so it is not a count of connections.
        EXPECT_EQ(manager.ConnectDatabases(FSink), 0);
        // The labels carry the database's index, not a running number: beta is not marked, so the
        // lines go from DataBase0 straight to DataBase2.
        EXPECT_EQ(FEvents, (QStringList{QStringLiteral("Starting Conenction Tasks"),
                                        QStringLiteral("DataBase0:"), QStringLiteral("Connecting"), QStringLiteral("Connected"),
                                        QStringLiteral("DataBase2:"), QStringLiteral("Connecting"), QStringLiteral("Connected")}));
        QStringList connected;
        manager.GetDatabaseList(connected, true);
        EXPECT_EQ(connected, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Gamma")}));
    }
    EXPECT_EQ(Values(QStringLiteral("Alpha")), QStringList{QStringLiteral("Connect=1")});
    // A database that was not chosen still gets a key, with a zero. This is how the next start
    // tells it from a chosen one.
    EXPECT_EQ(Values(QStringLiteral("beta")), QStringList{QStringLiteral("Connect=0")});
    // The password is never written.
    EXPECT_EQ(Values(QStringLiteral("Gamma")), (QStringList{QStringLiteral("USER NAME=ann"), QStringLiteral("Connect=1")}));

    // The next start chooses what was connected and offers the parameters again.
    TDMStandardHarrowfen again;
    EXPECT_TRUE(again.IsToConnect(0));
    EXPECT_FALSE(again.IsToConnect(1));
    EXPECT_TRUE(again.IsToConnect(2));
    // Stored values come back as NAME=value parameters, but Connect is taken out as the choice and
    // must not appear among them. The password was not stored, so it has to be supplied anew.
    EXPECT_EQ(again.Database(2)->Params(), QStringList{QStringLiteral("USER NAME=ann")});
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join(QLatin1Char('\n'));
}

TEST_F(ConnectionManager, ConnectValueIsReadInAnyLetterCase)
{
    WriteSettings(QStringLiteral("[\\Software\\Harrowfen\\Quorvane\\beta]\n\"connect\"=dword:00000001\n\"PORT\"=\"1\"\n"
                                 "[\\Software\\Harrowfen\\Quorvane\\Gamma]\n\"CONNECT\"=dword:00000000\n"));
    TDMStandardHarrowfen manager;
    // The settings file exists but has no key for Alpha, and that counts as not chosen.
    EXPECT_FALSE(manager.IsToConnect(0));
    EXPECT_TRUE(manager.IsToConnect(1));
    EXPECT_FALSE(manager.IsToConnect(2));
    // The lower-case connect must be recognised here too, or it would be passed on as a connection
    // parameter.
    EXPECT_EQ(manager.Database(1)->Params(), QStringList{QStringLiteral("PORT=1")});
}

TEST_F(ConnectionManager, ConnectRecordsWhatIsConnectedNotWhatIsChosen)
{
    TDMStandardHarrowfen manager;
    manager.SetToConnect(true, 1);
    manager.ConnectDatabases(nullptr);
    // Clearing the mark does not disconnect. The second call finds nothing marked, so it reports
    // only its opening line, yet it saves Connect=1 because beta is still open.
    manager.SetToConnect(false, 1);
    FEvents.clear();
    manager.ConnectDatabases(FSink);
    EXPECT_EQ(FEvents, QStringList{QStringLiteral("Starting Conenction Tasks")});
    EXPECT_TRUE(manager.Database(1)->Connected());
    EXPECT_EQ(Values(QStringLiteral("beta")), QStringList{QStringLiteral("Connect=1")});
}

TEST_F(ConnectionManager, AFailedConnectStopsTheTaskAndSavesNothing)
{
    // Added as a bare alias, because AddSqlite would create the database. This path does not
    // exist, so opening it fails.
    FConfig.AddAlias(QStringLiteral("Broken"), {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=/no/such/file.db")});
    TDMStandardHarrowfen manager;  // Alpha, beta, Broken, Gamma
    for (int i = 0; i < 4; ++i)
        manager.SetToConnect(true, quint8(i));
    // Selecting Gamma beforehand makes it visible below whether the failed run moved the
    // selection.
    manager.SelectDatabase(3);
    const QString error = ErrorOf([&] { manager.ConnectDatabases(FSink); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot connect to database 'Broken'"))) << error;
    // Alpha and beta have already reported their own lines, so only the last three, those of index
    // 2, are compared.
    EXPECT_EQ(FEvents.mid(FEvents.size() - 3), (QStringList{QStringLiteral("DataBase2:"), QStringLiteral("Connecting"), QStringLiteral("Error in Connecting")}));
    EXPECT_TRUE(manager.Database(0)->Connected());
    EXPECT_TRUE(manager.Database(1)->Connected());
    EXPECT_FALSE(manager.Database(3)->Connected());
    // A failure leaves the selection on the database that failed, not on Gamma, which was selected
    // before the call.
    EXPECT_EQ(manager.CurrentDatabase()->DatabaseName(), QStringLiteral("Broken"));
    // Saving comes after the last connection. One failure therefore means no file at all, even
    // though Alpha and beta are connected.
    EXPECT_FALSE(QFile::exists(SettingsFile()));

    // A second attempt skips the databases already connected.
    manager.SetToConnect(false, 2);
    FEvents.clear();
    manager.ConnectDatabases(FSink);
    EXPECT_EQ(FEvents, (QStringList{QStringLiteral("Starting Conenction Tasks"), QStringLiteral("DataBase3:"),
                                    QStringLiteral("Connecting"), QStringLiteral("Connected")}));
    // A run that succeeds restores the selection it began with: index 3 was connected, but Broken
    // is current again.
    EXPECT_EQ(manager.CurrentDatabase()->DatabaseName(), QStringLiteral("Broken"));
}

TEST_F(ConnectionManager, BadStoredValueStopsLoadingAtThatDatabase)
{
    // In beta's key PORT comes first and is kept, then Connect holds the text "1" where a number
    // is required, and AFTER is not reached.
    WriteSettings(QStringLiteral(
        "[\\Software\\Harrowfen\\Quorvane\\Alpha]\n\"Connect\"=dword:00000000\n"
        "[\\Software\\Harrowfen\\Quorvane\\beta]\n\"PORT\"=\"5\"\n\"Connect\"=\"1\"\n\"AFTER\"=\"x\"\n"
        "[\\Software\\Harrowfen\\Quorvane\\Gamma]\n\"Connect\"=dword:00000000\n"));
    TDMStandardHarrowfen manager;
    // The platform's text, with the file and the database it belongs to.
    EXPECT_EQ(FErrors, QStringList{QStringLiteral("Settings file %1, database 'beta': Invalid data type for 'Connect'")
                                       .arg(SettingsFile())});
    EXPECT_FALSE(manager.IsToConnect(0));
    // A database whose load was not completed stays marked. beta stopped at its bad value and
    // Gamma was not reached, so Gamma's stored zero has no effect, whereas Alpha's zero was read
    // before the error.
    EXPECT_TRUE(manager.IsToConnect(1));
    EXPECT_EQ(manager.Database(1)->Params(), QStringList{QStringLiteral("PORT=5")});
    EXPECT_TRUE(manager.IsToConnect(2));
}

// A value refused at connecting is blamed on the file it came from: the
// settings file for the database's own parameters, the alias file for the
// alias's.
TEST_F(ConnectionManager, ARefusedValueNamesTheFileItCameFrom)
{
    // The alias's own PORT=7 is well formed, so the refused abc can only be the value from the
    // settings, which takes precedence over the alias.
    FConfig.AddAlias(QStringLiteral("Remote"), {QStringLiteral("DRIVER=POSTGRESQL"), QStringLiteral("DATABASE NAME=x"),
                                                QStringLiteral("PORT=7")});
    // The alias file refuses a bad PORT as it is read; this value only the
    // driver refuses, at connecting.
    FConfig.AddAlias(QStringLiteral("Faulty"), {QStringLiteral("DRIVER=POSTGRESQL"), QStringLiteral("DATABASE NAME=x"),
                                                QStringLiteral("x;y=1")});
    // Each case names the alias to connect, one line for its settings key and the text the error
    // must contain.
    const struct
    {
        QString Alias;
        QString Settings;
        QString Says;
    } cases[] = {
        {QStringLiteral("Remote"), QStringLiteral("\"PORT\"=\"abc\""),
         QStringLiteral("Settings file %1, database 'Remote': PORT abc is not a port number").arg(SettingsFile())},
        {QStringLiteral("Remote"), QStringLiteral("\"P\u00e4RT;x\"=\"1\""),
         QStringLiteral("Settings file %1, database 'Remote': the parameter P\u00e4RT;x=1 cannot be passed to the PostgreSQL driver")
             .arg(SettingsFile())},
        {QStringLiteral("Remote"), QStringLiteral("\"TIMEOUT\"=\"soon\""),
         QStringLiteral("Settings file %1, database 'Remote': TIMEOUT must be a whole number of seconds").arg(SettingsFile())},
        // The alias's own value, beside a harmless one of the settings.
        {QStringLiteral("Faulty"), QStringLiteral("\"USER NAME\"=\"me\""), QStringLiteral("Alias 'Faulty': the parameter x;y=1 cannot be passed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Settings.toStdString());
        WriteSettings(QStringLiteral("[\\Software\\Harrowfen\\Quorvane\\%1]\n").arg(c.Alias) + c.Settings
                      + QStringLiteral("\n\"Connect\"=dword:00000001\n"));
        TDMStandardHarrowfen manager;
        // The database is found by name because its index depends on the sorting: Alpha, beta,
        // Faulty, Gamma, Remote gives Faulty 2 and Remote 4. The others are unmarked, so the error
        // can come only from the one under test.
        for (int i = 0; i < manager.DatabaseCount(); ++i)
            manager.SetToConnect(manager.Database(quint8(i))->DatabaseName() == c.Alias, quint8(i));
        const QString error = ErrorOf([&] { manager.ConnectDatabases(FSink); });
        EXPECT_TRUE(error.contains(c.Says)) << error;
    }
}

// A NUL in a login field is refused before any client library sees it,
// naming the field and never its value.
TEST_F(ConnectionManager, ANulInALoginFieldIsRefusedBeforeConnecting)
{
    FConfig.AddAlias(QStringLiteral("Remote"), {QStringLiteral("DRIVER=POSTGRESQL"), QStringLiteral("DATABASE NAME=x"),
                                                QStringLiteral("SERVER NAME=") + FConfig.Path(QStringLiteral("no-server"))});
    // A QString carries its length, so the NUL is an ordinary character inside it. A library
    // taking C strings would stop there and see the user sc instead of the full name.
    const QString nul(QChar(u'\0'));
    // The last case has a lower-case name and a value that is nothing but the NUL. It must still
    // be refused, not taken for an empty password, and the message gives the field in capitals.
    const struct
    {
        QString Param;
        QString Field;
    } cases[] = {
        {QStringLiteral("USER NAME=sc") + nul + QStringLiteral("ott"), QStringLiteral("USER NAME")},
        {QStringLiteral("PASSWORD=hun") + nul + QStringLiteral("ter2"), QStringLiteral("PASSWORD")},
        {QStringLiteral("password=") + nul, QStringLiteral("PASSWORD")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field.toStdString());
        TDMStandardHarrowfen manager;
        manager.FLoginPrompt = false;
        for (int i = 0; i < manager.DatabaseCount(); ++i)
            manager.SetToConnect(manager.Database(quint8(i))->DatabaseName() == QStringLiteral("Remote"), quint8(i));
        manager.SelectDatabase(quint8(3));
        ASSERT_EQ(manager.CurrentDatabase()->DatabaseName(), QStringLiteral("Remote"));
        // Params returns the database's own list, so this assignment replaces everything loaded
        // for Remote. It follows SelectDatabase because it works on the current database.
        manager.CurrentDatabase()->Params() = QStringList{c.Param};
        const QString error = ErrorOf([&] { manager.ConnectDatabases(FSink); });
        EXPECT_EQ(error, QStringLiteral("Cannot connect to database 'Remote': its %1 holds a NUL character, which no "
                                        "database takes").arg(c.Field));
        EXPECT_FALSE(error.contains(QStringLiteral("ott")) || error.contains(QStringLiteral("ter2"))) << error;
    }
}

TEST_F(ConnectionManager, AnEmptySessionTouchesNoDatabase)
{
    // Rewriting the alias file drops the three databases SetUp added. It has to happen before the
    // manager is constructed and reads the aliases.
    FConfig.WriteAliases(QString());
    TDMStandardHarrowfen manager;
    EXPECT_EQ(manager.DatabaseCount(), 0);
    QStringList list;
    manager.GetDatabaseList(list, false);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(manager.ConnectDatabases(FSink), 0);
    EXPECT_EQ(FEvents, QStringList{QStringLiteral("Starting Conenction Tasks")});
    EXPECT_TRUE(FErrors.isEmpty());
}

// Indexes are bytes: the names past the 256th get no database, and none of
// them wraps round onto a database of a lower index, in the lists, the
// load or the save.
TEST_F(ConnectionManager, NamesPastThe256thGetNoDatabase)
{
    // Padding to three digits makes the text order equal the number order. With three names ahead
    // of them, n252 gets index 255, the last a byte can hold, and n253 would be 256, which wraps
    // to 0.
    for (int i = 0; i < 300; ++i)  // after Alpha, beta and Gamma
        FConfig.AddAlias(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')),
                         {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=:memory:")});
    // These are the last name that gets a database and the first that does not; the different PORT
    // values show whose settings ended up where.
    WriteSettings(QStringLiteral("[\\Software\\Harrowfen\\Quorvane\\n252]\n\"Connect\"=dword:00000001\n\"PORT\"=\"252\"\n"
                                 "[\\Software\\Harrowfen\\Quorvane\\n253]\n\"Connect\"=dword:00000001\n\"PORT\"=\"253\"\n"));
    TDMStandardHarrowfen manager;
    ASSERT_EQ(manager.DatabaseCount(), 256);
    // Having more names than indexes is not reported as an error; the surplus is left out.
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join(QLatin1Char('\n'));
    EXPECT_EQ(manager.Database(0)->DatabaseName(), QStringLiteral("Alpha"));
    TDatabase* last = manager.Database(255);
    EXPECT_EQ(last->DatabaseName(), QStringLiteral("n252"));
    EXPECT_EQ(last->Name(), QStringLiteral("DataBase255"));
    EXPECT_EQ(last->Tag(), 255);
    QStringList list;
    manager.GetDatabaseList(list, false);
    ASSERT_EQ(list.size(), 256);
    EXPECT_EQ(list.first(), QStringLiteral("Alpha"));
    EXPECT_EQ(list.last(), QStringLiteral("n252"));

    // Only the 256th is chosen, with its own parameters.
    for (int i = 0; i < 255; ++i)
        ASSERT_FALSE(manager.IsToConnect(quint8(i))) << i;
    EXPECT_TRUE(manager.IsToConnect(255));
    // Had n253 wrapped round to index 0, Alpha would hold PORT=253 here.
    EXPECT_EQ(manager.Database(0)->Params(), QStringList());
    EXPECT_EQ(last->Params(), QStringList{QStringLiteral("PORT=252")});
    manager.SelectDatabase(255);
    EXPECT_EQ(manager.CurrentDatabase(), last);

    manager.ConnectDatabases(FSink);
    EXPECT_EQ(FEvents, (QStringList{QStringLiteral("Starting Conenction Tasks"), QStringLiteral("DataBase255:"),
                                    QStringLiteral("Connecting"), QStringLiteral("Connected")}));
    QStringList connected;
    manager.GetDatabaseList(connected, true);
    EXPECT_EQ(connected, QStringList{QStringLiteral("n252")});
    EXPECT_EQ(Values(QStringLiteral("Alpha")), QStringList{QStringLiteral("Connect=0")});
    // Connect stays ahead of PORT, as in the file written above, while a key newly created by a
    // save has its parameters first, as Gamma's has in the first-run test.
    EXPECT_EQ(Values(QStringLiteral("n252")), (QStringList{QStringLiteral("Connect=1"), QStringLiteral("PORT=252")}));
    // The names without a database keep what they had.
    EXPECT_EQ(Values(QStringLiteral("n253")), (QStringList{QStringLiteral("Connect=1"), QStringLiteral("PORT=253")}));
    // Saving covers just the 256 databases, so it creates no key for a name beyond them.
    EXPECT_EQ(Values(QStringLiteral("n254")), QStringList{QStringLiteral("<no key>")});
}

// A settings file that is there but cannot be read is reported, once, and
// loading stops as for a bad value; a missing one is a first run.
TEST_F(ConnectionManager, ASettingsFileThatCannotBeReadIsReportedOnce)
{
    // A directory in the file's place exists but is not a regular file, and this holds whatever
    // rights the test runs with.
    ASSERT_TRUE(QDir().mkdir(SettingsFile()));
    {
        TDMStandardHarrowfen manager;
        // There are three databases but one message, because loading ends at the first failure
        // instead of trying the file again for each.
        EXPECT_EQ(FErrors, QStringList{QStringLiteral("The settings file %1 is not a regular file").arg(SettingsFile())});
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(manager.IsToConnect(quint8(i)));
    }
    // The directory has to be gone before a file can be written under the same name. rmdir removes
    // only an empty one.
    ASSERT_TRUE(QDir().rmdir(SettingsFile()));

    FErrors.clear();
    WriteSettings(QStringLiteral("[\\Software\\Harrowfen\\Quorvane\\beta]\n\"Connect\"=dword:00000001\n"));
    QFile::setPermissions(SettingsFile(), QFileDevice::Permissions());
    // A superuser can open the file despite its permissions, so the refusal expected below would
    // not occur.
    if (QFile(SettingsFile()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    TDMStandardHarrowfen manager;
    EXPECT_EQ(FErrors, QStringList{QStringLiteral("Cannot read the settings file %1: Permission denied").arg(SettingsFile())});
    EXPECT_TRUE(manager.IsToConnect(0));
    // The file the user cannot read is never replaced by a save.
    manager.SetToConnect(false, 0);
    // Only beta remains marked. It connects, and the error then comes from the save, which has to
    // read the existing file before writing it.
    manager.SetToConnect(false, 2);
    EXPECT_EQ(ErrorOf([&] { manager.ConnectDatabases(nullptr); }),
              QStringLiteral("Cannot read the settings file %1: Permission denied").arg(SettingsFile()));
    // The rights are restored first because Values opens this same file.
    QFile::setPermissions(SettingsFile(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(Values(QStringLiteral("beta")), QStringList{QStringLiteral("Connect=1")});
}

// The desktop program's own key lives beside the databases' keys: the
// manager neither reads it as a database nor loses it when it saves.
TEST_F(ConnectionManager, TheDesktopKeyRoundTripsBesideTheDatabasesKeys)
{
    EXPECT_EQ(LoadDesktopSettings(SettingsFile()).Place, QRect());   // no file yet: the defaults
    TDesktopSettings kept;
    kept.Place = QRect(-40, 20, 900, 600);   // a screen left of the primary one
    kept.Maximized = true;
    kept.Database1 = QStringLiteral("Alpha");
    // Quotes and backslashes have a meaning in the settings file's own syntax, so this name
    // survives only if writing and reading treat them alike.
    kept.Table1 = QStringLiteral("t \"quoted\" \\ name");
    kept.Database2 = QStringLiteral("beta");
    kept.Check1 = false;
    kept.GenerateSQL = true;
    // Written before the manager exists, so the key is already in the file both when the manager
    // loads and when it saves.
    SaveDesktopSettings(SettingsFile(), kept);
    {
        TDMStandardHarrowfen manager;
        manager.SetToConnect(true, 0);
        manager.ConnectDatabases(FSink);   // saves every database's key
        // Three and not four: the desktop program's key is not counted as a database.
        EXPECT_EQ(manager.DatabaseCount(), 3);
    }
    EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join('\n').toStdString();
    EXPECT_EQ(Values(QStringLiteral("Alpha")), QStringList{QStringLiteral("Connect=1")});
    const TDesktopSettings read = LoadDesktopSettings(SettingsFile());
    EXPECT_EQ(read.Place, kept.Place);
    EXPECT_EQ(read.Maximized, kept.Maximized);
    EXPECT_EQ(read.Database1, kept.Database1);
    EXPECT_EQ(read.Table1, kept.Table1);
    EXPECT_EQ(read.Database2, kept.Database2);
    // Table2, like Check2 below, was left unset in kept, so these two lines check that defaults
    // survive the trip: an empty text and true.
    EXPECT_EQ(read.Table2, QString());
    EXPECT_EQ(read.Check1, false);
    EXPECT_EQ(read.Check2, true);
    EXPECT_EQ(read.GenerateSQL, true);
    // The next run's manager finds its databases as before.
    TDMStandardHarrowfen next;
    EXPECT_EQ(next.DatabaseCount(), 3);
    EXPECT_TRUE(next.IsToConnect(0));
    EXPECT_FALSE(next.IsToConnect(1));
}

} // namespace
