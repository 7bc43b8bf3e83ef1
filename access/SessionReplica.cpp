/*
 * Hands one thread's logins to another: CurrentSessionLogins must run on the thread that connected
 * and TSessionReplica on the one that will work, since Session is thread_local and each sees its
 * own.
 */
#include "access/SessionReplica.h"

#include "access/Session.h"

TSessionLogins CurrentSessionLogins()
{
    TSessionLogins logins;
    logins.ConfigFolder = Session.ConfigFolder();
    logins.TimeoutOverride = Session.TimeoutOverride();
    for (const TDatabase* database : Session.ConnectedDatabases())
        logins.Databases.append({database->Name(), database->DatabaseName(), database->Tag(), database->Params()});
    return logins;
}

TSessionReplica::TSessionReplica(const TSessionLogins& logins, const QStringList& databaseNames)
{
    Session.SetConfigFolder(logins.ConfigFolder);
    Session.SetTimeoutOverride(logins.TimeoutOverride);
    for (const TSessionLogins::TLogin& login : logins.Databases) {
        // Ignores letter case, so "Live" in the names picks a login for "LIVE"; the rest stay
        // unconnected.
        if (!databaseNames.contains(login.DatabaseName, Qt::CaseInsensitive))
            continue;
        auto database = std::make_unique<TDatabase>();
        database->SetName(login.Name);
        database->SetDatabaseName(login.DatabaseName);
        database->SetTag(login.Tag);
        // The login was given once, to the thread that connected first.
        database->SetLoginPrompt(false);
        database->Params() = login.Params;
        // If this raises, the destructor's body never runs, but FDatabases still frees the
        // components connected before.
        database->SetConnected(true);
        FDatabases.push_back(std::move(database));
    }
}

TSessionReplica::~TSessionReplica()
{
    // CloseSessionConnections leaves components' connections alone, so they are freed here.
    FDatabases.clear();
    Session.CloseSessionConnections();
}
