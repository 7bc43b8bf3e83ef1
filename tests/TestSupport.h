// Helpers the tests share: a temporary configuration folder with its alias
// file, SQLite files made from SQL, and the throwaway PostgreSQL cluster.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

class QSqlDatabase;

// Points the session at a fresh configuration folder (XDG_CONFIG_HOME) for
// the life of the object, and writes aliases into it.
class TTempConfig
{
public:
    TTempConfig();
    ~TTempConfig();

    QString Folder() const;            // .../quorvane
    QString Path(const QString& name) const;
    void WriteAliases(const QString& text) const;
    void AddAlias(const QString& name, const QStringList& lines);
    // A new SQLite file made from the statements, with an alias naming it.
    QString AddSqlite(const QString& alias, const QStringList& statements);
    // A new database on the test cluster made from the statements, with an
    // alias naming it (user quorvane, over the unix socket).
    QString AddPostgres(const QString& alias, const QStringList& statements, const QStringList& extraLines = {});

private:
    QTemporaryDir FDir;
    QString FOldConfigHome;
    bool FHadConfigHome = false;
    QString FAliasText;
};

// Where a throwaway server of a test fixture listens, read from the
// "key=value" info file the fixture writes, named by an environment
// variable; not Available when there is no such file, and then Missing
// says which server is not running and how to start it.
struct TServerInfo
{
    QString Socket;
    int Port = 0;
    QString User;
    bool Available = false;
    QString Missing;
};
// server: what the cases call it ("PostgreSQL test cluster"); script: the
// fixture's script under scripts/.
TServerInfo ReadServerInfo(const char* variable, const QString& server, const QString& script);

// Runs statements on a connection of its own through a Qt driver, set up by
// configure; a connection or statement that fails fails the test with the
// database's error.
void ExecStatements(const QString& driver, const std::function<void(QSqlDatabase&)>& configure,
                    const QStringList& statements);

struct TPgServer : TServerInfo
{
    static const TPgServer& Instance();
    // Runs statements as the superuser on a database ("postgres" for
    // cluster-wide work).
    void Exec(const QString& database, const QStringList& statements) const;
    QString NewDatabaseName() const;
};

void ExecSqlite(const QString& file, const QStringList& statements);

// A case that needs the cluster fails when it is not running: run by hand
// without its fixture, a test program must not pass by skipping.
#define REQUIRE_POSTGRES() \
    do { if (!TPgServer::Instance().Available) GTEST_FAIL() << TPgServer::Instance().Missing; } while (0)

// Opens a query on the alias (its table t holding the names 'a' for id 1
// and 'b' for id 2) with the id as its one parameter, for 2 and then 1,
// its database reconnected after each: a statement goes with its
// connection, so the run after a reconnect must prepare afresh.
void ExpectQueryPreparesAgainAfterReconnect(const QString& alias, const QString& select);

// What an exception says, or "" when none was raised.
template <typename F>
QString ErrorOf(F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

std::ostream& operator<<(std::ostream& os, const QString& text);
// A failed comparison of texts or lists of texts shows the texts.
void PrintTo(const QString& text, std::ostream* os);

// A pseudo-terminal of 200 columns, its master side not blocking; false
// (and the test failed) where none can be had.
bool OpenPseudoTerminal(int& master, int& slave);
