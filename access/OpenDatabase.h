// The open-database handle: what a database name comes to once the
// session has its connection open (the alias, the driver's connection and
// the engine that answers for that driver), and the one place work on it
// has its failures named with the database.
#pragma once

#include "base/Exception.h"
#include "engine/EngineCapabilities.h"
#include "values/KeyOrder.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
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
    // Whether the two are one connection, which reads one table at a time
    // where the engine cannot stream two at once.
    bool SharesConnectionWith(const TOpenDatabase& other) const { return FConnectionName == other.FConnectionName; }

    // The bytes the connection has received from its server since it
    // opened; 0 for a database inside the process; none where nothing
    // counts them (TEngine::BytesReceived).
    std::optional<qint64> BytesReceived() const;

    // What the engine can do, for the walks and the grid to choose by.
    const TEngineCapabilities& Capabilities() const;
    // How a field of a table (as the table spells it) compares and sorts,
    // with the ORDER BY term that sorts it that way.
    TKeyOrdering KeyOrdering(const QString& table, const QString& field) const;
    // A statement (":name" parameters) that looks count keys up in a table
    // at once, each decided as "where field1 = :b<j>_1 and ..." decides key
    // j (from 1): its rows are the first row each key finds, in the order of
    // j, the first column giving j and the table's fields following. Only
    // where Capabilities().LookupBlockSize is above 0. Order names the
    // fields that decide which row a key finds first, where it finds more;
    // filter, a term every row found must also meet (TDialect::LookupBlock);
    // ruled the form each key and its field compare in (TDialect::RuledKey).
    QString LookupBlockSQL(const QString& table, const QStringList& fields, int count,
                           const QStringList& order = {}, const QString& filter = {},
                           const QStringList& ruled = {}) const;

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
    // A failure on one row's values raised as Raise raises it, with where in
    // the database it happened (", table 't', row k = 7, field 'v'") after
    // the database's name. Only a statement's, a value's or a reading's
    // failure is about the row; the others (lost connection, timeout,
    // cancelling, misuse) go on as Raise tells them.
    [[noreturn]] void RaiseOnRow(const Exception& error, const QString& row) const;

private:
    friend class TSession;
    TOpenDatabase(const QString& name, const QString& connectionName, TEngine& engine)
        : FName(name), FConnectionName(connectionName), FEngine(&engine) {}

    QString FName;
    QString FConnectionName;
    TEngine* FEngine;
};
