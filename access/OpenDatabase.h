// The open-database handle: what a database name comes to once the
// session has its connection open (the alias, the driver's connection and
// the engine that answers for that driver), and the one place work on it
// has its failures named with the database.
#pragma once

#include "base/Exception.h"

#include <QSqlDatabase>
#include <QString>
#include <utility>

class TDialect;
class TEngine;

// Made by the session (TSession::Open). A copy holds names and the engine,
// never the driver's connection itself, and is good while the connection
// stays open.
class TOpenDatabase
{
public:
    // The alias, as the alias file spells it.
    const QString& Name() const { return FName; }
    // The driver's connection, looked up afresh on each call.
    QSqlDatabase Db() const;
    TEngine& Engine() const { return *FEngine; }
    // The SQL text of the engine's dialect; good as long as the engine.
    const TDialect& Dialect() const;
    // The driver's connection name: two database names that share it share
    // one connection, and a read transaction belongs to it.
    const QString& ConnectionName() const { return FConnectionName; }
    // Whether the connection runs inside a read transaction of the session.
    bool InReadTransaction() const;

    // Runs work, its failures told as Raise tells them; returns what work
    // returns.
    template <class F>
    decltype(auto) Run(F&& work) const
    {
        try {
            return std::forward<F>(work)();
        } catch (const Exception& error) {
            Raise(error);
        }
    }

    // A failure on this database raised again together with it: one that
    // names no database is raised naming the alias (and the file, for a file
    // database), its kind told by the driver's own state where the driver's
    // text would not say it (locked, damaged, connection lost). Failures
    // that name their database already, misuse and cancelling go on as they
    // are; whatever fails once the user asked to stop is the stop itself.
    [[noreturn]] void Raise(const Exception& error) const;

private:
    friend class TSession;
    TOpenDatabase(const QString& name, const QString& connectionName, TEngine& engine)
        : FName(name), FConnectionName(connectionName), FEngine(&engine) {}

    QString FName;
    QString FConnectionName;
    TEngine* FEngine;
};
