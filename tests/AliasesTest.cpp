#include "connections/Aliases.h"
#include "connections/DataAccess.h"
#include "tests/TestSupport.h"

TEST(Aliases, ParsesSectionsKeysAndComments)
{
    TTempConfig config;
    config.WriteAliases(QStringLiteral(
        "; a comment\n# another\n\n[LiveDB]\n driver = sqlite \nDATABASE NAME=/srv/live.db\n"
        "[devDB]\nDRIVER=POSTGRESQL\nserver name = /run/pg\nPort=5433\n"));
    const QList<TAlias> aliases = TAliasFile::Load(Session.AliasFileName());
    ASSERT_EQ(aliases.size(), 2);
    EXPECT_EQ(aliases[0].Name, QStringLiteral("LiveDB"));
    EXPECT_EQ(aliases[0].Driver(), QStringLiteral("SQLITE"));
    EXPECT_EQ(aliases[0].Value(QStringLiteral("database name")), QStringLiteral("/srv/live.db"));
    EXPECT_EQ(aliases[1].Name, QStringLiteral("devDB"));
    EXPECT_EQ(aliases[1].Value(QStringLiteral("SERVER NAME")), QStringLiteral("/run/pg"));
    EXPECT_EQ(aliases[1].Value(QStringLiteral("PORT")), QStringLiteral("5433"));
}

TEST(Aliases, MalformedFilesNameFileLineAndAlias)
{
    TTempConfig config;
    struct Case { const char* Text; const char* Expected; };
    const Case cases[] = {
        {"[A]\nDRIVER=SQLITE\nno equals sign\n", "line 3 (in alias 'A'): expected KEY=VALUE"},
        {"DRIVER=SQLITE\n", "line 1 (before any alias)"},
        {"[A\n", "line 1: a section must read [NAME]"},
        {"[A]\nDRIVER=SQLITE\n[a]\n", "line 3: alias 'a' is defined twice"},
        {"[A]\nDRIVER=SQLITE\n[   ]\nDRIVER=SQLITE\n", "line 3: a section must read [NAME]"},
        {"[]\n", "line 1: a section must read [NAME]"},
        {"[A]\nDRIVER=SQLITE\n = /srv/live.db\n", "line 3 (in alias 'A'): expected KEY=VALUE"},
        {"[A]\nPort=5432\nDRIVER=SQLITE\n PORT = 5433\n", "line 4 (in alias 'A'): key 'PORT' is given twice"},
        {"[A]\nDRIVER=SQLITE\n[B]\nDRIVER=SQLITE\ndriver=POSTGRESQL\n", "line 5 (in alias 'B'): key 'driver' is given twice"},
        // A bound is a whole number of seconds from 0 to a day.
        {"[A]\nDRIVER=SQLITE\ntimeout=-1\n", "line 3 (in alias 'A'): key 'timeout' must be a whole number of seconds from 0 to 86400, not '-1'"},
        {"[A]\nDRIVER=SQLITE\n[B]\nTIMEOUT=2.5\n", "line 4 (in alias 'B'): key 'TIMEOUT'"},
        {"[A]\nTIMEOUT=\n", "line 2 (in alias 'A'): key 'TIMEOUT'"},
        {"[A]\nTIMEOUT=10s\n", "not '10s'"},
        {"[A]\nTIMEOUT=1e3\n", "not '1e3'"},
        {"[A]\nTIMEOUT=+5\n", "not '+5'"},
        {"[A]\nTIMEOUT=86401\n", "not '86401'"},
        {"[A]\nTIMEOUT=99999999999999999999\n", "not '99999999999999999999'"},
    };
    for (const Case& c : cases) {
        config.WriteAliases(QString::fromLatin1(c.Text));
        const QString error = ErrorOf([] { TAliasFile::Load(Session.AliasFileName()); });
        EXPECT_TRUE(error.contains(Session.AliasFileName())) << error;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Expected))) << error;
    }
}

TEST(Aliases, TimeoutTakesWholeSecondsUpToADay)
{
    struct Case { const char* Text; int Seconds; };
    const Case cases[] = {{"0", 0}, {"1", 1}, {" 30 ", 30}, {"0007", 7}, {"86400", 86400}};
    for (const Case& c : cases) {
        int seconds = -1;
        EXPECT_TRUE(ParseTimeout(QString::fromLatin1(c.Text), seconds)) << c.Text;
        EXPECT_EQ(seconds, c.Seconds) << c.Text;
    }
    TTempConfig config;
    config.WriteAliases(QStringLiteral("[A]\nDRIVER=SQLITE\nTimeout = 15\n"));
    const QList<TAlias> aliases = TAliasFile::Load(Session.AliasFileName());
    ASSERT_EQ(aliases.size(), 1);
    EXPECT_EQ(aliases[0].Value(QStringLiteral("TIMEOUT")), QStringLiteral("15"));
}

TEST(Aliases, UnknownDriversAndUnreachableServersFailOnConnectOnly)
{
    TTempConfig config;
    config.WriteAliases(QStringLiteral("[Odd]\nDRIVER=DBASE\n[My]\nDRIVER=MYSQL\nSERVER NAME=") + config.Path(QStringLiteral("no.sock"))
                        + QStringLiteral("\n[None]\nDATABASE NAME=x\n"));
    QStringList names;
    Session.GetDatabaseNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("My"), QStringLiteral("None"), QStringLiteral("Odd")}));
    QStringList tables;
    const QString odd = ErrorOf([&] { Session.GetTableNames(QStringLiteral("Odd"), QString(), tables); });
    EXPECT_TRUE(odd.contains(QStringLiteral("line 2"))) << odd;
    EXPECT_TRUE(odd.contains(QStringLiteral("'Odd'"))) << odd;
    EXPECT_TRUE(odd.contains(QStringLiteral("unknown driver 'DBASE'"))) << odd;
    const QString my = ErrorOf([&] { Session.GetTableNames(QStringLiteral("My"), QString(), tables); });
    EXPECT_TRUE(my.startsWith(QStringLiteral("Cannot connect to database 'My': "))) << my;
    const QString none = ErrorOf([&] { Session.GetTableNames(QStringLiteral("None"), QString(), tables); });
    EXPECT_TRUE(none.contains(QStringLiteral("has no DRIVER line"))) << none;
}
