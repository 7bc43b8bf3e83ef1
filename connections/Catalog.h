// What differs between drivers, one subclass per driver: how to connect,
// where the catalog keeps tables, fields and procedures, and how values
// travel to and from the driver. Used by the data-access layer only.
#pragma once

#include "connections/Aliases.h"
#include "connections/FieldTypes.h"
#include "connections/Variant.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QSqlQuery;

// The fields that name one row of a table, as a grid reading the table in
// pages addresses it; Address when the one field is the driver's physical
// row address, read in ranges of storage blocks.
struct TRowKey
{
    QStringList Fields;
    bool Address = false;
};

class TCatalog
{
public:
    virtual ~TCatalog() = default;

    // The catalog for an alias's DRIVER; raises for an unknown or
    // unsupported driver, naming the alias file, line and alias.
    static std::unique_ptr<TCatalog> ForAlias(const TAlias& alias);

    virtual QString QtDriver() const = 0;
    // Puts the connection parameters into db before it opens; raises when
    // they cannot work (a database file that does not exist).
    virtual void Configure(QSqlDatabase& db, const TAlias& alias,
                           const QList<QPair<QString, QString>>& params) const = 0;
    // Runs once on every new connection.
    virtual void Initialise(QSqlDatabase& db) const {}

    virtual QStringList TableNames(QSqlDatabase& db) const = 0;
    // The table's name as SQL text, quoted with the driver's quoting;
    // raises when the database has no such table.
    virtual QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const = 0;
    virtual QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const = 0;

    virtual QStringList StoredProcNames(QSqlDatabase& db) const { return {}; }
    // Parameter names of the procedure, or nothing when the server does not
    // describe one of that name.
    virtual std::optional<QStringList> ProcParamNames(QSqlDatabase& db, const QString& name) const { return std::nullopt; }

    // Whether a result read row by row keeps the connection busy until it
    // is read to the end, so that no other statement may run meanwhile.
    virtual bool StreamingBlocksConnection() const { return false; }

    // Whether the driver fetches a scrollable result whole when it runs, so
    // that a grid on a big table reads it in pages of its own instead.
    virtual bool ScrollableResultsArriveWhole() const { return false; }
    // How such a grid names the rows of a table: by its primary key, else by
    // the driver's physical row address; neither for a view.
    virtual TRowKey BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const { return {}; }
    // For a table read by row address: how many storage blocks it spans
    // now, and the address that starts a block.
    virtual qint64 BlockCount(QSqlDatabase& db, const QString& reference) const { return 0; }
    virtual QString BlockAddress(qint64 block) const { return {}; }

    // One read-only transaction around a run of reads: begun, or ended
    // (never raising, since it ends runs that failed too).
    virtual void BeginReadOnly(QSqlDatabase& db) const = 0;
    virtual void EndReadOnly(QSqlDatabase& db) const noexcept = 0;

    // The statements that read a query's rows in batches through a cursor
    // inside a read transaction, where streaming blocks the connection.
    virtual QString DeclareCursorSQL(const QString& cursor, const QString& select) const { return {}; }
    virtual QString FetchCursorSQL(const QString& cursor, int rows) const { return {}; }
    virtual QString CloseCursorSQL(const QString& cursor) const { return {}; }

    // The name (as the server spells it), type and size of a result column
    // of an executed query.
    virtual TFieldDef ResultField(const QSqlQuery& query, int column) const = 0;
    // A typed value as the driver takes it for a parameter.
    virtual QVariant ToDriver(const TVariant& value, TFieldType type) const;

    // A name as SQL text: the whole name in double quotes, each quote in it
    // doubled, which both drivers read as one identifier of exactly that
    // spelling.
    virtual QString QuoteIdentifier(QSqlDatabase& db, const QString& name) const;
};

// Runs a statement of the catalog's own; raises the driver's error.
void ExecCatalogStatement(QSqlDatabase& db, const QString& statement);
// Runs a statement whose failure changes nothing for the caller; false when
// it failed.
bool TryCatalogStatement(QSqlDatabase& db, const QString& statement) noexcept;

// Raises the driver's last error with some context.
[[noreturn]] void RaiseDriverError(const QString& context, const class QSqlError& error);
