#include "tests/TestSupport.h"

#include "connections/DataAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <ostream>

std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

TTempConfig::TTempConfig()
{
    FHadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    FOldConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
    QDir().mkpath(Folder());
}

TTempConfig::~TTempConfig()
{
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
    pg.Exec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE ") + database});
    pg.Exec(database, statements);
    QStringList lines{QStringLiteral("DRIVER=POSTGRESQL"),
                      QStringLiteral("DATABASE NAME=") + database,
                      QStringLiteral("SERVER NAME=") + pg.Socket,
                      QStringLiteral("PORT=%1").arg(pg.Port)};
    if (!extraLines.isEmpty())
        lines += extraLines;
    else
        lines << QStringLiteral("USER NAME=") + pg.User;
    AddAlias(alias, lines);
    return database;
}

void ExecSqlite(const QString& file, const QStringList& statements)
{
    const QString name = QStringLiteral("test-sqlite-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << db.lastError().text();
        QSqlQuery query(db);
        for (const QString& statement : statements)
            EXPECT_TRUE(query.exec(statement)) << statement << ": " << query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
}

const TPgServer& TPgServer::Instance()
{
    static const TPgServer server = [] {
        TPgServer s;
        QFile info(qEnvironmentVariable("QUORVANE_PG_INFO"));
        if (!info.open(QIODevice::ReadOnly))
            return s;
        for (const QByteArray& line : info.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            const QString key = text.section(QLatin1Char('='), 0, 0);
            const QString value = text.section(QLatin1Char('='), 1);
            if (key == QStringLiteral("socket")) s.Socket = value;
            if (key == QStringLiteral("port")) s.Port = value.toInt();
            if (key == QStringLiteral("user")) s.User = value;
        }
        s.Available = !s.Socket.isEmpty() && s.Port > 0;
        return s;
    }();
    return server;
}

void TPgServer::Exec(const QString& database, const QStringList& statements) const
{
    const QString name = QStringLiteral("test-pg-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(Socket);
        db.setPort(Port);
        db.setUserName(User);
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open()) << db.lastError().text();
        QSqlQuery query(db);
        for (const QString& statement : statements)
            EXPECT_TRUE(query.exec(statement)) << statement << ": " << query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
}

QString TPgServer::NewDatabaseName() const
{
    static int counter = 0;
    return QStringLiteral("qtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}
