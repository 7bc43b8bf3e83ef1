// What differs between drivers, one subclass per driver: how to connect,
// where the catalog keeps tables, fields and procedures, and how values
// travel to and from the driver. What an engine can do is its capabilities
// record, and the SQL text it reads is its dialect. Used by the data-access
// layer only.
#pragma once

#include "config/Aliases.h"
#include "base/Exception.h"
#include "values/FieldTypes.h"
#include "values/FieldValues.h"
#include "values/KeyOrder.h"
#include "engine/Dialect.h"
#include "engine/DriverStatement.h"
#include "engine/EngineCapabilities.h"
#include "engine/SchemaObjects.h"
#include "engine/ServerWatch.h"
#include "values/Variant.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;

// The fields that name one row of a table, as a grid reading the table in
// pages addresses it; Address when the one field is the driver's physical
// row address, read in ranges of storage blocks rather than in its order.
struct TRowKey
{
    QStringList Fields;
    bool Address = false;
};

class TEngine
{
public:
    virtual ~TEngine();

    // What the engine can do, filled in once as it is made.
    const TEngineCapabilities& Capabilities() const { return FCapabilities; }
    // The SQL text the database reads; for a source whose engine is found
    // only once connected, the dialect it chose on connecting.
    const TDialect& Dialect() const { return *FDialect; }

    virtual QString QtDriver() const = 0;
    // Puts the connection parameters into db before it opens; raises when
    // they cannot work (a database file that does not exist).
    virtual void Configure(QSqlDatabase& db, const TAlias& alias,
                           const QList<QPair<QString, QString>>& params) const = 0;
    // Runs once on every new connection.
    virtual void Initialise(QSqlDatabase& /*db*/) {}
    // The file a file database lives in, for messages; "" for a server.
    virtual QString FileName(QSqlDatabase& /*db*/) const { return {}; }
    // What a failure on the connection was, told by the driver's own state
    // right after it: Locked, Damaged or ConnectionLost where the driver
    // knows, else the kind it was raised with.
    virtual TErrorKind FailureKind(QSqlDatabase& /*db*/, TErrorKind raised) const { return raised; }

    // The bound on connecting and on each statement, in seconds (0: none),
    // and the database it is told by; set before Configure, which bounds
    // connecting by it.
    void SetTimeout(const QString& databaseName, int seconds)
    {
        FDatabaseName = databaseName;
        FTimeout = seconds;
    }
    int Timeout() const { return FTimeout; }
    // The file the database is, told with a bound that ran out; set once
    // Configure has named it.
    void SetFileName(const QString& file) { FFileName = file; }
    // Puts the bound on the statements of the open connection; runs before
    // Initialise, so the catalog's own first statements are bounded too.
    virtual void ApplyTimeout(QSqlDatabase& /*db*/) const {}
    // The bytes the open connection has received from its server so far,
    // as its socket counts them (ReceivedBytes.h); 0 for a database inside
    // the process; none where nothing counts them (a unix-domain socket, a
    // driver that keeps its socket to itself).
    virtual std::optional<qint64> BytesReceived(QSqlDatabase& /*db*/) const { return std::nullopt; }
    // How a connection is given up on from the watch's thread: what runs on
    // it cancelled, then its socket shut without a goodbye. db is open.
    virtual std::function<void()> Abandoner(QSqlDatabase& /*db*/) const { return {}; }
    // Starts watching the connection about to open, where the engine
    // watches its server and a bound is set; the watch ends before the
    // connection closes, so that it never touches a socket of another.
    void StartWatch();
    void StopWatch() { FWatch.reset(); }
    // The watch of the connection; none without one.
    TServerWatch* Watch() const { return FWatch.get(); }
    // Whether a wait on the server was given up; raises that the bound ran
    // out if it was.
    bool Abandoned() const { return FWatch && FWatch->Abandoned(); }
    void RaiseIfAbandoned() const;
    // Whether a statement's error means the bound ran out, by the engine's
    // own code; the query is the one that failed, where there is one. Asked
    // only while a bound is set.
    virtual bool IsTimeout(const QSqlError& /*error*/, const QSqlQuery* /*query*/) const { return false; }
    // The kind of a statement's error raised as Sql, by the engine's own
    // code (a lost connection, a locked or damaged file).
    virtual TErrorKind ErrorKind(const QSqlError& /*error*/) const { return TErrorKind::Sql; }
    // Raises that the bound ran out, naming the database; detail is the
    // engine's own word for it.
    [[noreturn]] void RaiseTimedOut(const QString& detail) const;
    // Raises a statement's error: one that means the bound ran out as
    // such, any other as the driver's error of that kind with the context.
    [[noreturn]] void RaiseStatementError(const QString& context, const QSqlError& error,
                                          const QSqlQuery* query = nullptr, TErrorKind kind = TErrorKind::Sql) const;
    // Makes the catalog the one that answers for errors of db's driver (see
    // RaiseDriverError); until the catalog goes.
    void Attach(const QSqlDatabase& db);

    virtual QStringList TableNames(QSqlDatabase& db) const = 0;
    // The table's name as SQL text, quoted with the driver's quoting;
    // raises when the database has no such table.
    virtual QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const = 0;
    virtual QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const = 0;

    virtual QStringList StoredProcNames(QSqlDatabase& /*db*/) const { return {}; }
    // Parameter names of the procedure, or nothing when the server does not
    // describe one of that name.
    virtual std::optional<QStringList> ProcParamNames(QSqlDatabase& /*db*/, const QString& /*name*/) const { return std::nullopt; }

    // How a grid that reads in pages names the rows of a table: by its
    // primary key, else by the driver's own row address; neither for a view.
    virtual TRowKey BrowseKey(QSqlDatabase& /*db*/, const QString& /*table*/, const QString& /*databaseName*/) const { return {}; }
    // For a table read by row address: how many storage blocks it spans
    // now (the dialect gives the address that starts a block).
    virtual qint64 BlockCount(QSqlDatabase& /*db*/, const QString& /*reference*/) const { return 0; }

    // One read-only transaction around a run of reads: begun, or ended
    // (never raising, since it ends runs that failed too). By default the
    // driver's plain transaction, which at least gives one snapshot where
    // the server keeps them.
    virtual void BeginReadOnly(QSqlDatabase& db) const;
    virtual void EndReadOnly(QSqlDatabase& db) const noexcept;

    // The current row's value of a batch read from the dialect's server
    // cursor as UTF-8, where the driver holds it as text that says more than
    // Qt's reading of it (microseconds, offsets, eras, a numeric's last
    // digits); false otherwise.
    virtual bool CursorUtf8Text(const QSqlQuery& /*batch*/, int /*column*/, QByteArray& /*bytes*/) const { return false; }

    // A statement without parameters whose rows come in batches that follow
    // one another unasked, for a query that reads alone on its connection
    // (ReadsAlone) until it is read to the end or finished; asked only of an
    // engine whose capabilities name such a stream, and none when the
    // connection is no longer there to read it.
    virtual std::unique_ptr<TDriverStatement> Stream(QSqlDatabase& /*db*/, const QString& /*text*/) const { return nullptr; }
    // A statement without parameters whose rows the server keeps in a
    // cursor and sends a batch at a time when asked, so that other
    // statements may run on the connection while it is read; asked only of
    // an engine whose capabilities name such a cursor.
    virtual std::unique_ptr<TDriverStatement> Cursor(QSqlDatabase& /*db*/, const QString& /*text*/) const { return nullptr; }
    // How a field of a table (the name as the table spells it) compares and
    // sorts; by default as only the database knows.
    virtual TKeyOrdering KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                                     const QString& databaseName) const;
    // Readies a block lookup of those fields in the table (tableSQL its SQL
    // name) before the dialect writes its statement, and gives the type each
    // field's parameters are cast to there (none by default, empty for a
    // field without one).
    virtual QStringList PrepareLookupBlock(QSqlDatabase& /*db*/, const QString& /*tableSQL*/, const QString& /*table*/,
                                           const QStringList& /*fields*/, const QString& /*databaseName*/) const
    {
        return {};
    }

    // A statement for text whose parameters are "?" marks; raises when the
    // database rejects it. By default through the Qt driver.
    virtual std::unique_ptr<TDriverStatement> Prepare(QSqlDatabase& db, const QString& text) const;
    // Runs on a statement through Qt's driver once it is prepared, before it
    // runs; for what the driver offers only on the statement itself.
    virtual void PreparedQuery(QSqlQuery& /*query*/) const {}
    // Runs before the connection closes: its statements may hold what must
    // not outlive it, and none of them may be run again.
    void ReleaseStatements() const { FStatements->ReleaseAll(); }

    // The name (as the server spells it), type and size of a result column
    // of an executed query.
    virtual TFieldDef ResultField(const QSqlQuery& query, int column) const = 0;
    // A typed value as the driver takes it for a parameter; a date, time or
    // date-time as the dialect's text for it.
    virtual QVariant ToDriver(const TVariant& value, TFieldType type) const;

    // The fields of the table's primary key in key order; none when it has
    // none. Raises when the database has no such table.
    virtual QStringList PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const;

    // The schema of the tables (as the database spells them) beyond their
    // fields' types and sizes and, with wholeDatabase, the database's views
    // and sequences too; catalog reads only. By default the primary keys
    // alone, everything else listed as unknown. Raises when the database
    // has no such table.
    virtual TSchemaReading ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                                      const QString& databaseName) const;

protected:
    TEngine(const TEngineCapabilities& capabilities, std::unique_ptr<TDialect> dialect);

    // For an engine that learns its dialect only once connected.
    void SetDialect(std::unique_ptr<TDialect> dialect) { FDialect = std::move(dialect); }

    // The statements prepared on this catalog's connection.
    const std::shared_ptr<TStatementRegistry>& Statements() const { return FStatements; }

    // Takes the login parameters every server driver shares (PORT, USER NAME,
    // PASSWORD; key in upper case); false for any other key.
    static bool ConfigureLogin(QSqlDatabase& db, const TAlias& alias, const QString& key, const QString& value);
    // Whether a key can travel in a driver's ";"-joined option string as it is.
    static bool IsPlainOptionKey(const QString& key);

private:
    TEngineCapabilities FCapabilities;
    std::unique_ptr<TDialect> FDialect;
    std::shared_ptr<TStatementRegistry> FStatements = std::make_shared<TStatementRegistry>();
    std::unique_ptr<TServerWatch> FWatch;
    QString FDatabaseName;
    QString FFileName;
    int FTimeout = 0;
};

// The catalog attached to a driver of an open connection; null for none.
const TEngine* AttachedCatalog(const class QSqlDriver* driver);
// The watch on the server of db's connection; none without one.
TServerWatch* WatchOf(const QSqlDatabase& db);

// The parameter names of a stored procedure from the catalog's descriptions,
// grouped under their names in lower case: the one whose name (the member
// spelling) matches the letter case exactly, else the first in the group;
// nothing when no procedure bears the name in any case.
template <typename TDescription>
std::optional<QStringList> ParamNamesByName(const QHash<QString, QList<TDescription>>& groups, const QString& name,
                                            QString TDescription::*spelling)
{
    const auto group = groups.constFind(name.toLower());
    if (group == groups.constEnd())
        return std::nullopt;
    for (const TDescription& description : *group)
        if (description.*spelling == name)
            return description.ParamNames;
    return group->first().ParamNames;
}

// Runs a statement of the catalog's own; raises the driver's error.
void ExecCatalogStatement(QSqlDatabase& db, const QString& statement);
// Prepares the text, binds the values to its "?" marks in order and runs it;
// raises the driver's error. A forward-only query reads its rows once.
QSqlQuery RunBoundQuery(QSqlDatabase& db, const QString& sql, const QList<QVariant>& values = {},
                        bool forwardOnly = true);
// Runs a statement whose failure changes nothing for the caller; false when
// it failed.
bool TryCatalogStatement(QSqlDatabase& db, const QString& statement) noexcept;

// Raises the driver's last error with some context.
[[noreturn]] void RaiseDriverError(const QString& context, const class QSqlError& error,
                                   TErrorKind kind = TErrorKind::Sql, const QString& databaseName = QString());
// Raises the last error of a query or a connection, through the catalog
// attached to its driver where there is one, so that a bound that ran out
// is told as such.
[[noreturn]] void RaiseDriverError(const QString& context, const QSqlQuery& query, TErrorKind kind = TErrorKind::Sql);
[[noreturn]] void RaiseDriverError(const QString& context, const QSqlDatabase& db, TErrorKind kind = TErrorKind::Sql);
