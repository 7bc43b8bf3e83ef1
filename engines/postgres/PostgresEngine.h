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
    QString QtDriver() const override { return QStringLiteral("QPSQL"); }
    void Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const override;
    TErrorKind FailureKind(QSqlDatabase& db, TErrorKind raised) const override;
    void ApplyTimeout(QSqlDatabase& db) const override;
    void Initialise(QSqlDatabase& db) const override;
    bool WatchesServer() const override { return true; }
    // A cancel request, then the socket shut.
    std::function<void()> Abandoner(QSqlDatabase& db) const override;
    bool IsTimeout(const QSqlError& error, const QSqlQuery* query) const override;
    // SQLSTATE query_canceled, which statement_timeout gives.
    static bool IsCanceledState(const QByteArray& state) { return state == "57014"; }
    QStringList TableNames(QSqlDatabase& db) const override;
    QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QStringList StoredProcNames(QSqlDatabase& db) const override;
    std::optional<QStringList> ProcParamNames(QSqlDatabase& db, const QString& name) const override;
    bool StreamingBlocksConnection() const override { return true; }
    bool BrowsesInPages() const override { return true; }
    // As text, which keeps every type's value exactly (a timestamp to the
    // microsecond, a numeric to its last digit) and is read back by the type
    // of the column it meets.
    QString BrowseKeyValue(const QString& field) const override { return QStringLiteral("CAST(%1 AS TEXT)").arg(field); }
    TRowKey BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    TSqlDialect ScriptDialect(QSqlDatabase& /*db*/) const override { return TSqlDialect::Postgres; }
    QStringList PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    qint64 BlockCount(QSqlDatabase& db, const QString& reference) const override;
    QString BlockAddress(qint64 block) const override;
    void BeginReadOnly(QSqlDatabase& db) const override;
    void EndReadOnly(QSqlDatabase& db) const noexcept override;
    std::unique_ptr<TDriverStatement> Stream(QSqlDatabase& db, const QString& text) const override;
    QString DeclareCursorSQL(const QString& cursor, const QString& select) const override;
    QString FetchCursorSQL(const QString& cursor, int rows) const override;
    QString CloseCursorSQL(const QString& cursor) const override;
    bool CursorUtf8Text(const QSqlQuery& batch, int column, QByteArray& bytes) const override;
    TFieldDef ResultField(const QSqlQuery& query, int column) const override;
    // Read through cursors, a batch at a time, any number at once on one
    // connection inside its read transaction.
    bool StreamsOrderedRows() const override { return true; }
    // Text under a deterministic collation is equal only when its bytes are,
    // and COLLATE "C" sorts it by its bytes.
    TKeyOrdering KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                             const QString& databaseName) const override;
    int LookupBlockSize() const override { return 1000; }
    // A list of keys joined laterally to a lookup per key, each key cast to
    // the type its field gives a lookup's parameter.
    QString LookupBlockSQL(QSqlDatabase& db, const QString& tableSQL, const QString& table, const QStringList& fields,
                           int count, const QString& databaseName) const override;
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
