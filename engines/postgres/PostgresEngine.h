// PostgreSQL: tables of the schemas on the search path by their plain name,
// others as schema.table (a part holding a dot in double quotes); field
// types from pg_catalog with their modifiers; functions and procedures
// numbered per overload.
#pragma once

#include "engine/Engine.h"

#include <QHash>

class TPostgresEngine : public TEngine
{
public:
    TPostgresEngine();

    QString QtDriver() const override { return QStringLiteral("QPSQL"); }
    void Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const override;
    TErrorKind FailureKind(QSqlDatabase& db, TErrorKind raised) const override;
    void ApplyTimeout(QSqlDatabase& db) const override;
    void Initialise(QSqlDatabase& db) override;
    // A cancel request, then the socket shut.
    std::function<void()> Abandoner(QSqlDatabase& db) const override;
    // Over TCP, the count of libpq's socket.
    std::optional<qint64> BytesReceived(QSqlDatabase& db) const override;
    bool IsTimeout(const QSqlError& error, const QSqlQuery* query) const override;
    // SQLSTATE query_canceled, which statement_timeout gives.
    static bool IsCanceledState(const QByteArray& state) { return state == "57014"; }
    QStringList TableNames(QSqlDatabase& db) const override;
    QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QStringList StoredProcNames(QSqlDatabase& db) const override;
    std::optional<QStringList> ProcParamNames(QSqlDatabase& db, const QString& name) const override;
    TRowKey BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QStringList PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    // Every kind, each read for all the tables with one catalog query
    // (PostgresSchema.cpp); a column's Statement is its type, as an ALTER
    // that changes its collation restates it.
    TSchemaReading ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                              const QString& databaseName) const override;
    qint64 BlockCount(QSqlDatabase& db, const QString& reference) const override;
    void BeginReadOnly(QSqlDatabase& db) const override;
    void EndReadOnly(QSqlDatabase& db) const noexcept override;
    std::unique_ptr<TDriverStatement> Stream(QSqlDatabase& db, const QString& text) const override;
    std::unique_ptr<TDriverStatement> Cursor(QSqlDatabase& db, const QString& text) const override;
    bool CursorUtf8Text(const QSqlQuery& batch, int column, QByteArray& bytes) const override;
    TFieldDef ResultField(const QSqlQuery& query, int column) const override;
    // Text under a deterministic collation is equal only when its bytes are,
    // and COLLATE "C" sorts it by its bytes.
    TKeyOrdering KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                             const QString& databaseName) const override;
    // Each key of a block lookup is cast to the type its field gives a
    // lookup's parameter.
    QStringList PrepareLookupBlock(QSqlDatabase& db, const QString& tableSQL, const QString& table,
                                   const QStringList& fields, const QString& databaseName) const override;
    // Statements run through libpq on the driver's own connection, prepared
    // by the protocol (Qt's driver sends each run as the text of an EXECUTE
    // for the server to parse) and read without Qt's local time handling.
    std::unique_ptr<TDriverStatement> Prepare(QSqlDatabase& db, const QString& text) const override;

    // The field type and size of a catalog type name (pg_type.typname) with
    // its type modifier (pg_attribute.atttypmod).
    static TFieldDef MapType(const QString& typeName, int typeModifier, bool serial);
    // The catalog type name of a built-in type oid; empty for others.
    static QString TypeName(int oid);

private:
    struct TProcDescription
    {
        QString Shown;
        QStringList ParamNames;
    };
    using TProcDescriptions = QHash<QString, QList<TProcDescription>>;
    const TProcDescriptions& Descriptions(QSqlDatabase& db) const;

    // Every function and procedure of the database, grouped by the lower
    // case of its name as the listing shows it, each group in listing order.
    // A comparison asks for thousands of descriptions, so they are read with
    // one catalog query at the first request and kept until the listing is
    // read again (this catalog lives and dies with its connection).
    mutable std::optional<TProcDescriptions> FDescriptions;
};
