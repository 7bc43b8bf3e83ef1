// Helpers the tests share: a temporary configuration folder with its alias
// file, SQLite files made from SQL, and the throwaway PostgreSQL cluster.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

struct TPgServer
{
    QString Socket;
    int Port = 0;
    QString User;
    bool Available = false;

    static const TPgServer& Instance();
    // Runs statements as the superuser on a database ("postgres" for
    // cluster-wide work).
    void Exec(const QString& database, const QStringList& statements) const;
    QString NewDatabaseName() const;
};

void ExecSqlite(const QString& file, const QStringList& statements);

#define REQUIRE_POSTGRES() \
    do { if (!TPgServer::Instance().Available) GTEST_SKIP() << "no PostgreSQL test cluster"; } while (0)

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
