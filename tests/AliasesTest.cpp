/*
 * Writes alias files with known contents, loads them with TAliasFile::Load and checks either the
 * aliases that come back or the text of the error raised. WriteAliases() fills the file that
 * Session.AliasFileName() names, so a TTempConfig is created before anything is loaded. Tests that
 * need raw bytes or an exact size write that file themselves. ErrorOf() turns an exception into
 * its message and gives an empty string when none was raised. One test goes on through Session, to
 * show that listing aliases needs no connection.
 */
#include "config/Aliases.h"
#include "access/DataAccess.h"
#include "tests/TestSupport.h"

#include <QFile>

// The text mixes both comment signs, blanks round keys and values, and upper and lower case. Keys
// are found whatever their case, and Driver() gives "sqlite" back as "SQLITE", while alias names
// keep the case they were written in.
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
    // Expected is a part of the message, not all of it. Lines are counted from 1, and a key or
    // alias is quoted as the offending line spells it, as with 'a' after [A].
    struct Case { const char* Text; const char* Expected; };
    // A bad value is reported on its own line before a missing DRIVER is, which is why the TIMEOUT
    // cases without a driver still name TIMEOUT. That a DRIVER is missing is known only once the
    // section ends, so that message points to the line of the section's name.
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
        // Every alias names a driver there is, on its own line.
        {"[A]\nDATABASE NAME=x\n", "line 1: alias 'A' has no DRIVER line (known: SQLITE, POSTGRESQL, MYSQL, ODBC)"},
        {"[A]\nDRIVER=SQLITE\n[B]\nDATABASE NAME=x\n[C]\nDRIVER=ODBC\n", "line 3: alias 'B' has no DRIVER line"},
        {"[A]\nDRIVER=\n", "line 2 (in alias 'A'): DRIVER is empty (known: SQLITE, POSTGRESQL, MYSQL, ODBC)"},
        {"[A]\nDATABASE NAME=x\ndriver = DBASE\n",
         "line 3: alias 'A' names the unknown driver 'DBASE' (known: SQLITE, POSTGRESQL, MYSQL, ODBC)"},
        // A port is a number a socket can have.
        {"[A]\nDRIVER=POSTGRESQL\nPORT=abc\n", "line 3 (in alias 'A'): key 'PORT' must be a port number from 1 to 65535, not 'abc'"},
        {"[A]\nDRIVER=MYSQL\nport=99999\n", "line 3 (in alias 'A'): key 'port' must be a port number from 1 to 65535, not '99999'"},
        {"[A]\nDRIVER=MYSQL\nPORT=0\n", "not '0'"},
        {"[A]\nDRIVER=MYSQL\nPORT=-5432\n", "not '-5432'"},
        {"[A]\nDRIVER=MYSQL\nPORT=\n", "not ''"},
        {"[A]\nDRIVER=MYSQL\nPORT=5432x\n", "not '5432x'"},
    };
    for (const Case& c : cases) {
        config.WriteAliases(QString::fromLatin1(c.Text));
        const QString error = ErrorOf([] { TAliasFile::Load(Session.AliasFileName()); });
        // Whatever the fault, the message must also say which file it is in.
        EXPECT_TRUE(error.contains(Session.AliasFileName())) << error;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.Expected))) << error;
    }
}

TEST(Aliases, TimeoutTakesWholeSecondsUpToADay)
{
    struct Case { const char* Text; int Seconds; };
    // Blanks round the number are allowed, leading zeros do not make it octal, and both ends of
    // the range, 0 and 24 * 3600 = 86400, are accepted.
    const Case cases[] = {{"0", 0}, {"1", 1}, {" 30 ", 30}, {"0007", 7}, {"86400", 86400}};
    for (const Case& c : cases) {
        // No valid timeout is -1, so the check below shows that ParseTimeout() stored a result,
        // even for "0".
        int seconds = -1;
        EXPECT_TRUE(ParseTimeout(QString::fromLatin1(c.Text), seconds)) << c.Text;
        EXPECT_EQ(seconds, c.Seconds) << c.Text;
    }
    TTempConfig config;
    config.WriteAliases(QStringLiteral("[A]\nDRIVER=SQLITE\nTimeout = 15\n"));
    const QList<TAlias> aliases = TAliasFile::Load(Session.AliasFileName());
    ASSERT_EQ(aliases.size(), 1);
    // The alias keeps the value as trimmed text. Turning it into a number is left to
    // ParseTimeout().
    EXPECT_EQ(aliases[0].Value(QStringLiteral("TIMEOUT")), QStringLiteral("15"));
}

TEST(Aliases, UnreachableServersFailOnConnectOnly)
{
    TTempConfig config;
    // The server name is a path inside the test's own folder where nothing creates a socket, so
    // connecting has to fail without any network.
    config.WriteAliases(QStringLiteral("[My]\nDRIVER=MYSQL\nSERVER NAME=") + config.Path(QStringLiteral("no.sock"))
                        + QStringLiteral("\n[Lite]\ndriver=sqlite\nDATABASE NAME=:memory:\n"));
    QStringList names;
    Session.GetDatabaseNames(names);
    // The names come back in alphabetical order, not in the order of the file, and the unreachable
    // server does not disturb the listing.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Lite"), QStringLiteral("My")}));
    QStringList tables;
    const QString my = ErrorOf([&] { Session.GetTableNames(QStringLiteral("My"), QString(), tables); });
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(my.startsWith(QStringLiteral("Cannot connect to database 'My': "))) << my;
}

// What cannot be a name or a path is refused with the line it is on, and a
// value quoted back is cut short, so the message stays readable.
TEST(Aliases, BytesThatAreNoTextAndLongValuesAreRefusedReadably)
{
    TTempConfig config;
    // At 10 MB this stays under the 16 MB limit on the whole file, so the load gets as far as
    // checking the value.
    const QByteArray huge(10 * 1024 * 1024, '7');
    struct Case { QByteArray Text; QString Expected; };
    // The NUL is appended as a character because a C string would end there. Columns count from 1:
    // "DATABASE NAME=" has 14 characters and the path 12, so the NUL is at 27. A section line that
    // is not text is reported under the alias before it, since its own name cannot be read.
    const Case cases[] = {
        {QByteArray("[A]\nDRIVER=SQLITE\nDATABASE NAME=/srv/live.db") + '\0' + "x\n", QStringLiteral("line 3 (in alias 'A'): a NUL byte at column 27")},
        {QByteArray("[A") + '\0' + "B]\nDRIVER=SQLITE\n", QStringLiteral("line 1: a NUL byte at column 3")},
        {"[A]\nDRIVER=SQLITE\n[Caf\xe9]\nDRIVER=SQLITE\n", QStringLiteral("line 3 (in alias 'A'): the line is not UTF-8 text")},
        {"[A]\nDRIVER=SQLITE\nDATABASE NAME=/srv/\xff\xfe.db\n", QStringLiteral("line 3 (in alias 'A'): the line is not UTF-8 text")},
        {"[A]\nDRIVER=SQLITE\nDATABASE NAME=/srv/\xed\xa0\x80.db\n", QStringLiteral("line 3 (in alias 'A'): the line is not UTF-8 text")},
        // A replacement character written as such is text; the bad line is the later one.
        {"[A]\nDRIVER=SQLITE\nDATABASE NAME=/srv/\xef\xbf\xbd.db\n[B]\nDRIVER=SQLITE\nDATABASE NAME=\xc3\n",
         QStringLiteral("line 6 (in alias 'B'): the line is not UTF-8 text")},
        {"[A]\nDRIVER=SQLITE\nTIMEOUT=" + huge + "\n",
         QStringLiteral("line 3 (in alias 'A'): key 'TIMEOUT' must be a whole number of seconds from 0 to 86400, not '%1...'")
             .arg(QString(200, QLatin1Char('7')))},
        {"[A]\nDRIVER=" + huge + "\n", QStringLiteral("names the unknown driver '%1...' (known:").arg(QString(200, QLatin1Char('7')))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected.left(60).toStdString());
        // Written as raw bytes, because WriteAliases() takes a QString, which could not carry the
        // invalid sequences.
        QFile file(Session.AliasFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Text);
        // Closing flushes the bytes to disk before Load() opens the file.
        file.close();
        const QString error = ErrorOf([] { TAliasFile::Load(Session.AliasFileName()); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Alias file %1, ").arg(Session.AliasFileName()))) << error;
        EXPECT_TRUE(error.contains(c.Expected)) << error.left(400);
        // At most 200 characters of a value are quoted, so 10 MB of digits still give a short
        // message.
        EXPECT_LT(error.size(), 500);
    }
    // UTF-8 itself is welcome, in names and paths.
    config.WriteAliases(QStringLiteral("[Caf\u00e9 \u6771\u4eac]\nDRIVER=SQLITE\nDATABASE NAME=/srv/gr\u00f6\u00dfe.db\n"));
    const QList<TAlias> aliases = TAliasFile::Load(Session.AliasFileName());
    ASSERT_EQ(aliases.size(), 1);
    EXPECT_EQ(aliases[0].Name, QStringLiteral("Caf\u00e9 \u6771\u4eac"));
    EXPECT_EQ(aliases[0].Value(QStringLiteral("DATABASE NAME")), QStringLiteral("/srv/gr\u00f6\u00dfe.db"));
}

// A file past the limit is refused unread; one at the limit is read.
TEST(Aliases, AFileOverSixteenMegabytesIsRefused)
{
    TTempConfig config;
    const QByteArray head("[A]\nDRIVER=SQLITE\n");
    // A comment line pads the file, so it still holds just one alias. The 3 stands for "; " and
    // the line break: 18 + 2 + 16777195 + 1 = 16777216 bytes.
    const QByteArray atLimit = head + "; " + QByteArray(MaxAliasFileBytes - head.size() - 3, 'x') + "\n";
    ASSERT_EQ(atLimit.size(), 16 * 1024 * 1024);
    // The second text is a single byte longer, which pins the limit as the largest size still
    // accepted.
    for (const QByteArray& text : {atLimit, atLimit + "\n"}) {
        QFile file(Session.AliasFileName());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        QList<TAlias> aliases;
        const QString error = ErrorOf([&] { aliases = TAliasFile::Load(Session.AliasFileName()); });
        if (text.size() == atLimit.size()) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(aliases.size(), 1);
        } else {
            EXPECT_EQ(error, QStringLiteral("The alias file %1 is larger than 16 MB, the most an alias file may hold")
                                 .arg(Session.AliasFileName()));
        }
    }
}
