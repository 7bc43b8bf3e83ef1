// Sessions and connections: the session that finds a database name's alias,
// opens and closes its connections and asks for logins, and the database
// components that hold a connection of their own.
#pragma once

#include "connections/Aliases.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TCatalog;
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
    TCatalog* Catalog = nullptr;
};

class TSession
{
public:
    TSession();
    ~TSession();

    // Every alias plus the DatabaseName of each database component, sorted
    // ignoring letter case, without duplicates.
    void GetDatabaseNames(QStringList& list);
    void GetTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                       bool systemTables, QStringList& list);
    void GetStoredProcNames(const QString& databaseName, QStringList& list);

    // The folder holding aliases.ini and settings.reg; by default the user's
    // configuration folder, read afresh from the environment on each use.
    QString ConfigFolder() const;
    void SetConfigFolder(const QString& folder) { FConfigFolder = folder; }
    QString AliasFileName() const;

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
        TCatalog* Catalog = nullptr;
    };
    QHash<QString, TReadTransactionState> FReadTransactions;

    QString FConfigFolder;
    TLoginPrompt FLoginPrompt;
    QList<TDatabase*> FDatabases;
    QList<TAlias> FAliases;
    QList<TConnection> FSessionConnections;
    std::vector<std::unique_ptr<TCatalog>> FCatalogs;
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

    bool Connected() const;
    void SetConnected(bool connected);

    const TConnection& Connection() const { return FConnection; }

private:
    QString FDatabaseName;
    int FTag = 0;
    bool FLoginPrompt = true;
    QStringList FParams;
    TConnection FConnection;
};
