// Sessions and connections: the session that finds a database name's alias,
// opens and closes its connections and asks for logins, and the database
// components that hold a connection of their own.
#pragma once

#include "access/OpenDatabase.h"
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
    void SetConfigFolder(const QString& folder);
    QString AliasFileName() const;

    // A bound in seconds for every database the session connects from now
    // on, in place of each alias's TIMEOUT (0: none); nullopt gives each
    // alias its own again.
    void SetTimeoutOverride(std::optional<int> seconds);
    std::optional<int> TimeoutOverride() const { return FTimeoutOverride; }

    // The database components that hold a connection, in the order they
    // were made: what another thread's session connects alike.
    QList<const TDatabase*> ConnectedDatabases() const;

    // Installed by the windows; without one a login prompt counts as cancelled.
    void SetLoginPrompt(TLoginPrompt prompt);
    const TLoginPrompt& LoginPrompt() const;

    // The open database of a database name, opening its connection when
    // needed (through its database component when there is one); raises
    // when the name is no alias.
    TOpenDatabase Open(const QString& databaseName);
    // The open database of a database name where its connection is open
    // now; none where it is not, which this never changes.
    std::optional<TOpenDatabase> FindOpen(const QString& databaseName) const;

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
    // The schema of the tables beyond their fields' types and sizes and,
    // with wholeDatabase, the views and sequences (TEngine::ReadSchema).
    TSchemaReading ReadSchema(const QString& databaseName, const QStringList& tables, bool wholeDatabase);

private:
    friend class TDatabase;
    friend class TOpenDatabase;
    const TAlias& FindAlias(const QString& databaseName);
    void LoadAliases();
    TOpenDatabase OpenConnection(const TAlias& alias, const QList<QPair<QString, QString>>& params,
                                 const QString& connectionName, const QString& password);
    void Register(TDatabase* database);
    void Unregister(TDatabase* database);
    // Closes a connection and frees its engine with what the engine keeps.
    void CloseConnection(const TOpenDatabase& database);
    friend class TReadTransaction;
    bool InReadTransaction(const QString& connectionName) const;
    void BeginReadTransaction(const TOpenDatabase& database);
    void EndReadTransaction(const QString& connectionName) noexcept;

    // Read transactions by connection name: how many objects share each,
    // and the engine that ends it.
    struct TReadTransactionState
    {
        int Depth = 0;
        TEngine* Engine = nullptr;
    };
    QHash<QString, TReadTransactionState> FReadTransactions;

    // The bound of a connection from its parameters, or the override.
    int TimeoutOf(const TAlias& alias, const QList<QPair<QString, QString>>& params) const;

    QString FConfigFolder;
    std::optional<int> FTimeoutOverride;
    TLoginPrompt FLoginPrompt;
    QList<TDatabase*> FDatabases;
    QList<TAlias> FAliases;
    QList<TOpenDatabase> FSessionConnections;
    std::vector<std::unique_ptr<TEngine>> FEngines;
};

// One session a thread: Qt's connections belong to the thread that opened
// them, so a thread that compares on connections of its own (the database
// comparison's workers) keeps its databases, its read transactions and its
// aliases apart from every other thread's.
extern thread_local TSession Session;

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

private:
    friend class TSession;
    QString FDatabaseName;
    int FTag = 0;
    bool FLoginPrompt = true;
    QStringList FParams;
    QString FParamsOrigin;
    // Present while connected.
    std::optional<TOpenDatabase> FConnection;
};
