// SQLite: a database is a file; field types come from the declared column
// types, which SQLite keeps as written.
#pragma once

#include "engine/Engine.h"

class TSqliteEngine : public TEngine
{
public:
    TSqliteEngine();

    QString QtDriver() const override { return QStringLiteral("QSQLITE"); }
    void Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const override;
    void Initialise(QSqlDatabase& db) override;
    // Nothing travels: the database is read inside the process.
    std::optional<qint64> BytesReceived(QSqlDatabase& /*db*/) const override { return 0; }
    QString FileName(QSqlDatabase& db) const override;
    TErrorKind FailureKind(QSqlDatabase& db, TErrorKind raised) const override;

    void ApplyTimeout(QSqlDatabase& db) const override;
    bool IsTimeout(const QSqlError& error, const QSqlQuery* query) const override;
    // Qt's driver gives SQLite's result code as the native error code.
    TErrorKind ErrorKind(const QSqlError& error) const override;
    QStringList TableNames(QSqlDatabase& db) const override;
    QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    TFieldDef ResultField(const QSqlQuery& query, int column) const override;
    TRowKey BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QStringList PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    // From the pragmas and the stored SQL (SqliteSchema).
    TSchemaReading ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                              const QString& databaseName) const override;
    void BeginReadOnly(QSqlDatabase& db) const override;
    void EndReadOnly(QSqlDatabase& db) const noexcept override;
    // Text under the BINARY collation compares byte by byte.
    // "CHAR" for each fixed-length field, which the dialect's block lookup
    // compares without trailing blanks.
    QStringList PrepareLookupBlock(QSqlDatabase& db, const QString& tableSQL, const QString& table,
                                   const QStringList& fields, const QString& databaseName) const override;
    TKeyOrdering KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                             const QString& databaseName) const override;
    // Statements run on SQLite itself, on the driver's own connection: Qt's
    // driver rebuilds its description of the result on every run, which
    // costs several times what a lookup by key costs SQLite.
    std::unique_ptr<TDriverStatement> Prepare(QSqlDatabase& db, const QString& text) const override;
    // The field type and size of a declared column type ("VARCHAR(20)").
    static TFieldDef MapDeclaredType(const QString& declared);
};
