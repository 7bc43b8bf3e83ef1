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

    // The field type of a result column of an executed query.
    virtual TFieldDef ResultField(const QSqlQuery& query, int column) const = 0;
    // A typed value as the driver takes it for a parameter.
    virtual QVariant ToDriver(const TVariant& value, TFieldType type) const;

    QString QuoteIdentifier(QSqlDatabase& db, const QString& name) const;
};

// Raises the driver's last error with some context.
[[noreturn]] void RaiseDriverError(const QString& context, const class QSqlError& error);
