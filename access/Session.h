// Sessions and connections: the session that finds a database name's alias,
// opens and closes its connections and asks for logins, and the database
// components that hold a connection of their own.
#pragma once

#include "config/Aliases.h"
#include "base/Exception.h"
#include "engine/Dialect.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TEngine;
class TDatabase;

// Asks for a login: the user name comes prefilled and may be changed; false
// means the user cancelled.
using TLoginPrompt = std::function<bool(const QString& databaseName, QString& userName, QString& password)>;

// What the layer knows of an open connection: the driver's connection name
// and the catalog that answers for that driver.
struct TConnection
{
    QString DatabaseName;
    QString ConnectionName;
    TEngine* Catalog = nullptr;
};

// The one place a failure on a database is told together with that
// database: a failure that names none is raised again naming the alias (and
// the file, for a file database), its kind told by the driver's own state
// where the driver's text would not say it (locked, damaged, connection
// lost). Failures that name their database already, and misuse, go on as
// they are.
[[noreturn]] void RaiseOnDatabase(const TConnection& connection, const Exception& error);

// Runs work on the connection, failures told as RaiseOnDatabase tells them.
template <typename F>
decltype(auto) OnDatabase(const TConnection& connection, F&& work)
{
    try {
        return work();
    } catch (const Exception& error) {
        RaiseOnDatabase(connection, error);
    }
}

class TSession
{
public:
    TSession();
    ~TSession();

    // Every alias plus the DatabaseName of each database component, sorted
    // ignoring letter case, without duplicates.
    void GetDatabaseNames(QStringList& list);
    // The names of the database's tables and views as its catalog lists them
    // (each driver's own tables left out; "schema.table" where the driver
    // shows a schema), matching pattern ("" or "*" for all).
    void GetTableNames(const QString& databaseName, const QString& pattern, QStringList& list);
    void GetStoredProcNames(const QString& databaseName, QStringList& list);

    // The folder holding aliases.ini and settings.reg; by default the user's
    // configuration folder, read afresh from the environment on each use.
    QString ConfigFolder() const;
    void SetConfigFolder(const QString& folder) { FConfigFolder = folder; }
    QString AliasFileName() const;

    // A bound in seconds for every database the session connects from now
    // on, in place of each alias's TIMEOUT (0: none); nullopt gives each
    // alias its own again.
    void SetTimeoutOverride(std::optional<int> seconds) { FTimeoutOverride = seconds; }

    // Installed by the windows; without one a login prompt counts as cancelled.
    void SetLoginPrompt(TLoginPrompt prompt) { FLoginPrompt = std::move(prompt); }
    const TLoginPrompt& LoginPrompt() const { return FLoginPrompt; }

    // The open connection of a database name, opening it when needed (through
    // its database component when there is one).
    TConnection Connection(const QString& databaseName);

    // Ends every connection the session opened on its own; database
    // components keep theirs.
    void CloseSessionConnections();

    // A field or other name as SQL text for that database: quoted with its
    // driver's quoting, so spaces, quotes, keywords and letter case survive.
    QString QuoteName(const QString& databaseName, const QString& name);
    // The SQL text that database reads, the scripts written for it
    // included; it lives as long as the database's connection.
    const TDialect& Dialect(const QString& databaseName);
    // The fields of the table's primary key in key order, none when it has
    // none; raises when the database has no such table.
    QStringList PrimaryKeyFields(const QString& databaseName, const QString& table);
    // Whether the connection runs inside a read transaction of the session.
    bool InReadTransaction(const QString& connectionName) const;

private:
    friend class TDatabase;
    const TAlias& FindAlias(const QString& databaseName);
    void LoadAliases();
    TConnection OpenConnection(const TAlias& alias, const QList<QPair<QString, QString>>& params,
                               const QString& connectionName, const QString& password);
    void Register(TDatabase* database);
    void Unregister(TDatabase* database);
    // Closes a connection and frees its catalog with what the catalog keeps.
    void CloseConnection(const TConnection& connection);
    friend class TReadTransaction;
    void BeginReadTransaction(const TConnection& connection);
    void EndReadTransaction(const QString& connectionName) noexcept;

    // Read transactions by connection name: how many objects share each,
    // and the catalog that ends it.
    struct TReadTransactionState
    {
        int Depth = 0;
        TEngine* Catalog = nullptr;
    };
    QHash<QString, TReadTransactionState> FReadTransactions;

    // The bound of a connection from its parameters, or the override.
    int TimeoutOf(const TAlias& alias, const QList<QPair<QString, QString>>& params) const;

    QString FConfigFolder;
    std::optional<int> FTimeoutOverride;
    TLoginPrompt FLoginPrompt;
    QList<TDatabase*> FDatabases;
    QList<TAlias> FAliases;
    QList<TConnection> FSessionConnections;
    std::vector<std::unique_ptr<TEngine>> FCatalogs;
    int FConnectionCounter = 0;
};

extern TSession Session;

class TDatabase : public QObject
{
    Q_OBJECT
public:
    explicit TDatabase(QObject* owner = nullptr);
    ~TDatabase() override;

    // Name is the QObject's objectName.
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }
    QStringList& Params() { return FParams; }
    const QStringList& Params() const { return FParams; }
    // Where Params come from, told when one of their values is refused
    // (e.g. "Settings file F, database 'X'"); empty: the alias's name.
    void SetParamsOrigin(const QString& origin) { FParamsOrigin = origin; }

    bool Connected() const;
    void SetConnected(bool connected);

    const TConnection& Connection() const { return FConnection; }

private:
    QString FDatabaseName;
    int FTag = 0;
    bool FLoginPrompt = true;
    QStringList FParams;
    QString FParamsOrigin;
    TConnection FConnection;
};
