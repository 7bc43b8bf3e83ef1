// SQLite: a database is a file; field types come from the declared column
// types, which SQLite keeps as written.
#pragma once

#include "engine/Engine.h"

class TSqliteEngine : public TEngine
{
public:
    QString QtDriver() const override { return QStringLiteral("QSQLITE"); }
    void Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const override;
    void Initialise(QSqlDatabase& db) const override;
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
    bool BrowsesInPages() const override { return true; }
    TRowKey BrowseKey(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    TSqlDialect ScriptDialect(QSqlDatabase& /*db*/) const override { return TSqlDialect::Sqlite; }
    QStringList PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    void BeginReadOnly(QSqlDatabase& db) const override;
    void EndReadOnly(QSqlDatabase& db) const noexcept override;
    // Statements step through the file one row at a time, any number at
    // once on one connection.
    bool StreamsOrderedRows() const override { return true; }
    // Text under the BINARY collation compares byte by byte.
    TKeyOrdering KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                             const QString& databaseName) const override;
    // SQLite joins at most 500 selects into one.
    int LookupBlockSize() const override { return 500; }
    // Statements run on SQLite itself, on the driver's own connection: Qt's
    // driver rebuilds its description of the result on every run, which
    // costs several times what a lookup by key costs SQLite.
    std::unique_ptr<TDriverStatement> Prepare(QSqlDatabase& db, const QString& text) const override;

    // SQLite keeps dates as text and compares them as text: a value read
    // from SQLite goes back as the very text it was read as; any other as
    // "yyyy-MM-dd hh:mm:ss" with ".zzz" for milliseconds or ".zzzzzz" for
    // microseconds where there are any, and the offset it carries.
    QString DateTimeText(const TTimeStamp& value, TFieldType type) const override;
    // The field type and size of a declared column type ("VARCHAR(20)").
    static TFieldDef MapDeclaredType(const QString& declared);
};
