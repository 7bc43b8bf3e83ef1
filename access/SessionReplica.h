// Another thread's way to the databases this thread has connected: the
// session of the thread that connected them is read once into a plain
// record (the configuration folder, the timeout bound, and each connected
// database component's name and parameters, the password a login gave
// included), and a thread that works on connections of its own connects the
// same databases the same way in its own session, without asking anyone.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TDatabase;

struct TSessionLogins
{
    QString ConfigFolder;
    std::optional<int> TimeoutOverride;
    struct TLogin
    {
        QString Name;
        QString DatabaseName;
        int Tag = 0;
        QStringList Params;
    };
    QList<TLogin> Databases;
};

// The logins of this thread's session: its connected database components.
TSessionLogins CurrentSessionLogins();

// While it lives, this thread's session reaches the databases of logins on
// connections of its own: the configuration and bound are set and the
// named databases connected when it is made (raising the connection's error
// when one cannot be), and disconnected again when it ends.
class TSessionReplica
{
public:
    TSessionReplica(const TSessionLogins& logins, const QStringList& databaseNames);
    ~TSessionReplica();
    TSessionReplica(const TSessionReplica&) = delete;
    TSessionReplica& operator=(const TSessionReplica&) = delete;

private:
    std::vector<std::unique_ptr<TDatabase>> FDatabases;
};
