// Every file read from outside is refused, unopened and by name, when it is
// not a regular file; a pipe that were opened would hang the test (the test's
// time limit catches that).
#include "app/cli/CliDatabases.h"
#include "config/Aliases.h"
#include "access/DataAccess.h"
#include "config/Registry.h"
#include "base/RegularFile.h"
#include "tests/CliRun.h"
#include "tests/TestSupport.h"
#include "ui/Animate.h"
#include "ui/Cursors.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The POSIX calls want bytes, not a QString. A pointer taken from the returned array lasts only to
// the end of the full expression, which is enough for one call.
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The things that may sit where a file is expected, made at a path.
struct TNotAFile
{
    const char* Name;
    // Tells whether the thing could be made, which the test asserts, so that a reader is not
    // judged on an empty place. Nothing may exist at the path beforehand.
    std::function<bool(const QString& path)> Make;
};

// The two links are there because a link's target decides: looking at the link alone would not
// show a pipe or a device behind it.
const TNotAFile NotFiles[] = {
    {"a folder", [](const QString& path) { return QDir().mkdir(path); }},
    {"a named pipe", [](const QString& path) { return ::mkfifo(Native(path).constData(), 0600) == 0; }},
    {"a link to a named pipe",
     [](const QString& path) {
         // The pipe sits beside the link under a longer name, such as settings.reg.pipe for
         // settings.reg, leaving the expected path to the link.
         const QString pipe = path + QStringLiteral(".pipe");
         return ::mkfifo(Native(pipe).constData(), 0600) == 0 && QFile::link(pipe, path);
     }},
    {"a link to /dev/zero", [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
    {"a socket",
     [](const QString& path) {
         // Zeroed first, because the copy below brings no terminating zero with it.
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray name = Native(path);
         // Equal length is turned down too, to leave room for the terminating zero: with the 108
         // bytes Linux gives sun_path, a name of 107 fits and one of 108 does not.
         if (size_t(name.size()) >= sizeof(address.sun_path))
             return false;
         std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
         const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // Binding is what creates the socket's entry in the folder, and the entry outlives the
         // closed handle. If no socket could be made, the handle is -1 and the bind fails as well,
         // so this one result covers both calls.
         const bool bound = ::bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
         ::close(handle);
         return bound;
     }},
};

// A reader of outside files: where it looks in a configuration folder, and
// what it answers when something is there.
struct TReader
{
    // More than a label for the trace: the link test picks the target's content by this name, and
    // the dangling link test builds the expected message from it.
    const char* Name;
    std::function<QString(TTempConfig& config)> Path;
    // Gives the error's text, empty when the read succeeds. The cursor reader raises no error and
    // answers in words instead.
    std::function<QString(TTempConfig& config, const QString& path)> Read;
    std::function<QString(const QString& path)> Refusal;
};

// The six readers are each paired with the five things above, making thirty cases. A reader added
// here also joins the link test, whose last branch would give it the settings text unless it gets
// a branch of its own.
const TReader Readers[] = {
    {"alias file", [](TTempConfig&) { return Session.AliasFileName(); },
     [](TTempConfig&, const QString&) {
         QStringList names;
         return ErrorOf([&] { Session.GetDatabaseNames(names); });
     },
     [](const QString& path) { return QStringLiteral("The alias file %1 is not a regular file").arg(path); }},
    {"settings file", [](TTempConfig& config) { return config.Folder() + QStringLiteral("/settings.reg"); },
     [](TTempConfig&, const QString& path) {
         TRegistry registry(path);
         return ErrorOf([&] { registry.OpenKey(QStringLiteral("\\Software\\Harrowfen\\Quorvane\\Live"), false); });
     },
     [](const QString& path) { return QStringLiteral("The settings file %1 is not a regular file").arg(path); }},
    {"database file", [](TTempConfig& config) { return config.Path(QStringLiteral("live.db")); },
     [](TTempConfig& config, const QString& path) {
         // The alias must be in place first, so that connecting gets as far as the database file.
         // The login prompt is turned off because nobody is there to answer it.
         config.AddAlias(QStringLiteral("Live"), {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=") + path});
         TDatabase database;
         database.SetDatabaseName(QStringLiteral("Live"));
         database.SetLoginPrompt(false);
         return ErrorOf([&] { database.SetConnected(true); });
     },
     [](const QString& path) {
         return QStringLiteral("Cannot connect to database 'Live': The database file %1 is not a regular file").arg(path);
     }},
    {"password file", [](TTempConfig& config) { return config.Path(QStringLiteral("password")); },
     [](TTempConfig&, const QString& path) { return ErrorOf([&] { ReadPasswordFile(path); }); },
     [](const QString& path) { return QStringLiteral("The password file %1 is not a regular file").arg(path); }},
    {"clip", [](TTempConfig& config) { return config.Path(QStringLiteral("CHECKING")); },
     [](TTempConfig& config, const QString&) {
         TAnimate animate;
         // The module here is a folder on disk instead of the program's own resources, so the name
         // CHECKING leads to the file at the reader's path.
         animate.SetResModule(config.Path(QString()).chopped(1));
         return ErrorOf([&] { animate.SetResName(QStringLiteral("CHECKING")); });
     },
     [](const QString& path) { return QStringLiteral("Cannot open AVI: %1 is not a regular file").arg(path); }},
    // A cursor that cannot be loaded is left out without a word.
    {"cursor", [](TTempConfig& config) { return config.Path(QStringLiteral("quorvane.cur")); },
     [](TTempConfig&, const QString& path) {
         return LoadCursorResource(path) ? QStringLiteral("a cursor") : QStringLiteral("no cursor");
     },
     [](const QString&) { return QStringLiteral("no cursor"); }},
};

TEST(RegularFiles, EveryReaderRefusesWhatIsNotARegularFileUnopened)
{
    for (const TReader& reader : Readers) {
        for (const TNotAFile& thing : NotFiles) {
            SCOPED_TRACE(std::string(reader.Name) + " is " + thing.Name);
            // A fresh folder for each pair, since the thing made for one pair would occupy the
            // path of the next.
            TTempConfig config;
            const QString path = reader.Path(config);
            ASSERT_TRUE(thing.Make(path));
            EXPECT_EQ(reader.Read(config, path), reader.Refusal(path));
        }
    }
}

TEST(RegularFiles, EveryReaderFollowsALinkToARegularFile)
{
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    const auto copyOf = [](const QString& resource, const QString& path) {
        QFile::remove(path);
        return QFile::copy(resource, path);
    };
    for (const TReader& reader : Readers) {
        SCOPED_TRACE(reader.Name);
        TTempConfig config;
        const QString path = reader.Path(config);
        // The target gets content its reader accepts. An answer without an error then shows that
        // the link was followed and the file read, not merely let through the check.
        const QString target = config.Path(QStringLiteral("target"));
        const QString name = QString::fromLatin1(reader.Name);
        if (name == QStringLiteral("alias file")) {
            // The file closes at the end of its branch, which puts the text on disk before the
            // reader runs.
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Live]\nDRIVER=SQLITE\nDATABASE NAME=:memory:\n");
        } else if (name == QStringLiteral("database file")) {
            ExecSqlite(target, {QStringLiteral("CREATE TABLE t (k INTEGER)")});
        } else if (name == QStringLiteral("clip")) {
            ASSERT_TRUE(copyOf(QStringLiteral(":/avi/CHECKING"), target));
        } else if (name == QStringLiteral("cursor")) {
            ASSERT_TRUE(copyOf(QStringLiteral(":/quorvane.cur"), target));
        } else {
            // Serves both the password file and the settings file; the latter needs the key that
            // its reader opens.
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name == QStringLiteral("password file") ? "secret\n" : "[\\Software\\Harrowfen\\Quorvane\\Live]\n");
        }
        ASSERT_TRUE(QFile::link(target, path));
        const QString answer = reader.Read(config, path);
        EXPECT_EQ(answer, name == QStringLiteral("cursor") ? QStringLiteral("a cursor") : QString());
    }
}

// A link to nothing is told as such, not taken for a first run without the
// file; a folder the user may not open is told as what it is.
TEST(RegularFiles, ConfigurationReadersNameADanglingLinkAndAFolderTheyMayNotOpen)
{
    for (const TReader& reader : Readers) {
        const QString name = QString::fromLatin1(reader.Name);
        if (name != QStringLiteral("alias file") && name != QStringLiteral("settings file"))
            continue;
        SCOPED_TRACE(reader.Name);
        TTempConfig config;
        const QString path = reader.Path(config);
        // Nothing is ever made under this name, so the link dangles, and the message has to name
        // both the link and its target.
        const QString moved = config.Path(QStringLiteral("moved-away.ini"));
        ASSERT_TRUE(QFile::link(moved, path));
        EXPECT_EQ(reader.Read(config, path), QStringLiteral("The %1 %2 points to %3, which does not exist").arg(name, path, moved));
        // The link goes first, so that the next refusal comes from the folder's permissions and
        // not from the missing target.
        ASSERT_TRUE(QFile::remove(path));

        // Only a user the permissions bind can see this refusal.
        if (::geteuid() == 0)
            continue;
        // Without search permission on the folder even the file's kind cannot be found out. The
        // answer is kept and the permissions are put back before it is compared, so a failed
        // comparison does not leave a locked folder behind.
        ASSERT_EQ(::chmod(Native(config.Folder()).constData(), 0), 0);
        const QString answer = reader.Read(config, path);
        ::chmod(Native(config.Folder()).constData(), 0700);
        EXPECT_EQ(answer, QStringLiteral("Cannot read the %1 %2: Permission denied").arg(name, path));
    }
    // Skipped only after the loop, so root still runs the dangling link checks for both readers.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, whom folder permissions do not stop: the permission cases were not run";
}

TEST(RegularFiles, FileKindTellsMissingRegularAndOther)
{
    TTempConfig config;
    const QString file = config.Path(QStringLiteral("file"));
    // The temporary QFile creates an empty file and closes it at the end of the statement; an
    // empty file counts as regular.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(FileKind(file), TFileKind::Regular);
    EXPECT_EQ(FileKind(config.Path(QStringLiteral("none"))), TFileKind::Missing);
    // A path that runs through a regular file as if it were a folder counts as missing, as does a
    // link whose target is missing.
    EXPECT_EQ(FileKind(file + QStringLiteral("/below")), TFileKind::Missing);
    ASSERT_TRUE(QFile::link(config.Path(QStringLiteral("none")), config.Path(QStringLiteral("dangling"))));
    EXPECT_EQ(FileKind(config.Path(QStringLiteral("dangling"))), TFileKind::Missing);
    EXPECT_EQ(FileKind(config.Folder()), TFileKind::Other);
    // Paths starting with a colon are Qt resources, which the system's file calls do not know, yet
    // they are told apart in the same three ways.
    EXPECT_EQ(FileKind(QStringLiteral(":/avi/CHECKING")), TFileKind::Regular);
    EXPECT_EQ(FileKind(QStringLiteral(":/avi")), TFileKind::Other);
    EXPECT_EQ(FileKind(QStringLiteral(":/avi/NOSUCH")), TFileKind::Missing);
}

TEST(RegularFiles, APasswordFileIsReadAsOneBoundedLine)
{
    TTempConfig config;
    const QString path = config.Path(QStringLiteral("password"));
    const QByteArray longest(MaxPasswordLine, 'x');
    struct Case { QByteArray Text; QString Password; QString Error; };
    // The line break does not count towards the limit: 4096 bytes and "\r\n" pass, while 4097
    // bytes without a break are refused. An empty first line is an error even if a password
    // follows on the second.
    const Case cases[] = {
        {"secret\nsecond line\n", QStringLiteral("secret"), QString()},
        {"secret\r\n", QStringLiteral("secret"), QString()},
        {"secret", QStringLiteral("secret"), QString()},
        {longest + "\n", QString::fromLatin1(longest), QString()},
        {longest + "\r\n", QString::fromLatin1(longest), QString()},
        {longest, QString::fromLatin1(longest), QString()},
        {longest + "y", QString(), QStringLiteral("The password file %1 has a first line longer than 4096 bytes").arg(path)},
        {QByteArray(100000, 'x') + "\n", QString(),
         QStringLiteral("The password file %1 has a first line longer than 4096 bytes").arg(path)},
        {"\nsecret\n", QString(), QStringLiteral("The password file %1 holds no password on its first line").arg(path)},
    };
    for (const Case& c : cases) {
        // Cut to 20 bytes to keep the 100000 byte case out of the trace.
        SCOPED_TRACE(c.Text.left(20).toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Text);
        // Closed before the read, or the text could still be in the buffer.
        file.close();
        // Stays empty when the read raises an error, which is why the refused cases expect an
        // empty password.
        QString password;
        EXPECT_EQ(ErrorOf([&] { password = ReadPasswordFile(path); }), c.Error);
        EXPECT_EQ(password, c.Password);
    }
    EXPECT_EQ(ErrorOf([&] { ReadPasswordFile(config.Path(QStringLiteral("none"))); }),
              QStringLiteral("Cannot read the password file %1: No such file or directory").arg(config.Path(QStringLiteral("none"))));
}

// The command line ends at once, with the message and the error status,
// where it used to wait on a pipe or read /dev/zero until memory ran out.
TEST(RegularFiles, TheCommandLineEndsAtOnceOnAPipeOrADevice)
{
    TTempConfig config;
    // The alias file that is a pipe gets a folder of its own, because the other two cases need the
    // working alias Live in the main one.
    const QString other = config.Path(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_EQ(::mkfifo(Native(other + QStringLiteral("/aliases.ini")).constData(), 0600), 0);
    config.AddSqlite(QStringLiteral("Live"), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
    ASSERT_EQ(::mkfifo(Native(config.Folder() + QStringLiteral("/settings.reg")).constData(), 0600), 0);
    struct Case { QStringList Arguments; QString Error; };
    const Case cases[] = {
        {{QStringLiteral("databases"), QStringLiteral("--config"), other},
         QStringLiteral("The alias file %1/aliases.ini is not a regular file").arg(other)},
        {{QStringLiteral("tables"), QStringLiteral("Live"), QStringLiteral("Live"), QStringLiteral("--password-file"),
          QStringLiteral("/dev/zero")},
         QStringLiteral("The password file /dev/zero is not a regular file")},
        {{QStringLiteral("tables-of"), QStringLiteral("Live")},
         QStringLiteral("The settings file %1/settings.reg is not a regular file").arg(config.Folder())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        // The time limit turns a command that waits on a pipe into a failed check of Finished. The
        // refusal must come with status 2 and nothing on standard output.
        const TCliRun run = RunCli(c.Arguments, TCliOptions().LimitMs(30000));
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.contains(c.Error)) << run.Err;
    }
}

} // namespace
