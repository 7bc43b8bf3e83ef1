/*
 * Gives tests throwaway configurations, databases and readable failure output. A TTempConfig
 * redirects XDG_CONFIG_HOME to its own folder, gathers alias sections in memory and rewrites the
 * alias file whenever one is added, until its destructor puts the variable back. SQL goes through
 * ExecStatements, to which the SQLite and PostgreSQL wrappers pass only their connection settings.
 * PostgreSQL work rests on TPgServer::Instance, so a case checks Available before it adds a
 * database.
 */
#include "tests/TestSupport.h"

#include "access/DataAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

TTempConfig::TTempConfig()
{
    // qEnvironmentVariable gives an empty text for an unset variable as well as for an empty one,
    // so whether it was set is kept apart for the destructor.
    FHadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    FOldConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
    // QFile creates a file but not its folder, so writing aliases.ini depends on this.
    QDir().mkpath(Folder());
}

TTempConfig::~TTempConfig()
{
    // Connections close while the variable and the files still stand; FDir removes the folder only
    // after this body has run.
    Session.CloseSessionConnections();
    if (FHadConfigHome)
        qputenv("XDG_CONFIG_HOME", FOldConfigHome.toUtf8());
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TTempConfig::Folder() const
{
    return FDir.path() + QStringLiteral("/quorvane");
}

QString TTempConfig::Path(const QString& name) const
{
    return FDir.path() + QLatin1Char('/') + name;
}

void TTempConfig::WriteAliases(const QString& text) const
{
    // Truncate replaces the whole file: text written here directly is lost at the next AddAlias,
    // which writes only what FAliasText holds.
    QFile file(Folder() + QStringLiteral("/aliases.ini"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void TTempConfig::AddAlias(const QString& name, const QStringList& lines)
{
    FAliasText += QLatin1Char('[') + name + QStringLiteral("]\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    WriteAliases(FAliasText);
}

QString TTempConfig::AddSqlite(const QString& alias, const QStringList& statements)
{
    const QString file = Path(alias + QStringLiteral(".db"));
    ExecSqlite(file, statements);
    AddAlias(alias, {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=") + file});
    return file;
}

QString TTempConfig::AddPostgres(const QString& alias, const QStringList& statements, const QStringList& extraLines)
{
    const TPgServer& pg = TPgServer::Instance();
    const QString database = pg.NewDatabaseName();
    // A database cannot be created from inside itself, so this runs on "postgres" and the
    // statements then run on a second connection to the new database.
    pg.Exec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + database});
    pg.Exec(database, statements);
    QStringList lines{QStringLiteral("DRIVER=POSTGRESQL"),
                      QStringLiteral("DATABASE NAME=") + database,
                      QStringLiteral("SERVER NAME=") + pg.Socket,
                      QStringLiteral("PORT=%1").arg(pg.Port)};
    // Extra lines take the place of the USER NAME line, so a caller that passes some must name the
    // user too if the alias needs one.
    if (!extraLines.isEmpty())
        lines += extraLines;
    else
        lines << QStringLiteral("USER NAME=") + pg.User;
    AddAlias(alias, lines);
    return database;
}

TServerInfo ReadServerInfo(const char* variable, const QString& server, const QString& script)
{
    TServerInfo info;
    const QString name = QString::fromLatin1(variable);
    const QString path = qEnvironmentVariable(variable);
    const QString program = QString::fromLocal8Bit(program_invocation_short_name);
    // Missing is filled before the file is tried, so both an unset variable and an unreadable file
    // return with a message. The five-argument arg replaces its markers in one pass, which leaves
    // a "%3" inside a path alone.
    info.Missing = QStringLiteral(
        "No %1 is running: %2. These cases need the server that the CTest fixture starts: run them with "
        "`ctest -R %3` in the build folder, or start one with `scripts/%4 start DIR` and run %3 with %5=DIR/info.")
        .arg(server, path.isEmpty() ? name + QStringLiteral(" is not set")
                                    : name + QStringLiteral(" names ") + path + QStringLiteral(", which cannot be read"),
             program, script, name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return info;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QString key = text.section(QLatin1Char('='), 0, 0);
        // The value runs from the first '=' to the end of the line, so "user=a=b" gives "a=b".
        const QString value = text.section(QLatin1Char('='), 1);
        if (key == QStringLiteral("socket")) info.Socket = value;
        if (key == QStringLiteral("port")) info.Port = value.toInt();
        if (key == QStringLiteral("user")) info.User = value;
    }
    // toInt gives 0 for text that is no number, so a garbled port counts as missing. User may be
    // empty.
    info.Available = !info.Socket.isEmpty() && info.Port > 0;
    if (!info.Available)
        info.Missing = QStringLiteral("No %1 is running: %2 (%3) gives no socket and port. Run %4 with `ctest -R %4` in the build folder.")
                           .arg(server, name, path, program);
    return info;
}

void ExecStatements(const QString& driver, const std::function<void(QSqlDatabase&)>& configure,
                    const QStringList& statements)
{
    // addDatabase replaces a connection of the same name, so the name must be unique.
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        configure(db);
        EXPECT_TRUE(db.open()) << db.lastError().text();
        QSqlQuery query(db);
        for (const QString& statement : statements)
            EXPECT_TRUE(query.exec(statement)) << statement << ": " << query.lastError().text();
    }
    // db and query have left their scope by now; removing a connection still in use makes Qt warn
    // and breaks its queries.
    QSqlDatabase::removeDatabase(name);
}

void ExecSqlite(const QString& file, const QStringList& statements)
{
    ExecStatements(QStringLiteral("QSQLITE"), [&file](QSqlDatabase& db) { db.setDatabaseName(file); }, statements);
}

const TPgServer& TPgServer::Instance()
{
    // Read at the first call and kept for the process: changing the variable or its file later has
    // no effect.
    static const TPgServer server{ReadServerInfo("QUORVANE_PG_INFO", QStringLiteral("PostgreSQL test cluster"),
                                                 QStringLiteral("pg-test-cluster.sh"))};
    return server;
}

void TPgServer::Exec(const QString& database, const QStringList& statements) const
{
    ExecStatements(QStringLiteral("QPSQL"),
                   [&](QSqlDatabase& db) {
                       // libpq takes a host that begins with a slash as the folder of a unix
                       // socket.
                       db.setHostName(Socket);
                       db.setPort(Port);
                       db.setUserName(User);
                       db.setDatabaseName(database);
                   },
                   statements);
}

QString TPgServer::NewDatabaseName() const
{
    static int counter = 0;
    // The process id separates test programs sharing a cluster, the counter the databases of one
    // program: process 4711 makes qtest_4711_1, then qtest_4711_2.
    return QStringLiteral("qtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

void ExpectQueryPreparesAgainAfterReconnect(const QString& alias, const QString& select)
{
    TDatabase database;
    database.SetName(QStringLiteral("DBOne"));
    database.SetDatabaseName(alias);
    database.SetLoginPrompt(false);
    database.SetConnected(true);
    TQuery query;
    query.SetDatabaseName(alias);
    query.SetSQLText(select);
    // The two ids have different names, so a second run that kept the old parameter would show "b"
    // instead of "a".
    for (const int id : {2, 1}) {
        query.Close();
        query.Params()[0].SetAsInteger(id);
        query.Open();
        ASSERT_FALSE(query.Eof());
        EXPECT_EQ(query.FieldByNumber(1)->AsString(), id == 2 ? QStringLiteral("b") : QStringLiteral("a"));
        database.SetConnected(false);
        database.SetConnected(true);
    }
}

bool OpenPseudoTerminal(int& master, int& slave)
{
    winsize size{};
    size.ws_col = 200;
    size.ws_row = 24;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return false;
    }
    // F_SETFL replaces the status flags as a whole, so the present ones are read first and
    // O_NONBLOCK is added to them.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}
