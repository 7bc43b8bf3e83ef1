// ODBC data sources through unixODBC: tables, columns and procedures as the
// data source's ODBC catalog reports them, field types from the ODBC SQL
// types, names quoted with the data source's own quote character.
#pragma once

#include "engine/Engine.h"

#include <QHash>

#include <functional>

class TOdbcEngine : public TEngine
{
public:
    // The dialect of the engine a data source names as its DBMS (SQL_DBMS_NAME,
    // in lower case); ISO SQL's where the program knows no such engine.
    using TDialectFinder = std::function<std::unique_ptr<TDialect>(const QString& dbms)>;

    explicit TOdbcEngine(TDialectFinder findDialect);

    QString QtDriver() const override { return QStringLiteral("QODBC"); }
    void Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const override;
    void ApplyTimeout(QSqlDatabase& db) const override;
    // Chooses the dialect: the data source's quote characters, and the
    // scripts of the engine behind it.
    void Initialise(QSqlDatabase& db) override;
    void PreparedQuery(QSqlQuery& query) const override;
    bool IsTimeout(const QSqlError& error, const QSqlQuery* query) const override;
    QStringList TableNames(QSqlDatabase& db) const override;
    QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QStringList StoredProcNames(QSqlDatabase& db) const override;
    std::optional<QStringList> ProcParamNames(QSqlDatabase& db, const QString& name) const override;
    void BeginReadOnly(QSqlDatabase& db) const override;
    void EndReadOnly(QSqlDatabase& db) const noexcept override;
    TFieldDef ResultField(const QSqlQuery& query, int column) const override;
    // As far as the ODBC catalog functions go: primary keys
    // (SQLPrimaryKeys), indexes (SQLStatistics) and foreign keys
    // (SQLForeignKeys), three calls per table; everything else is named in
    // Unknown.
    TSchemaReading ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                              const QString& databaseName) const override;
    QVariant ToDriver(const TVariant& value, TFieldType type) const override;

    // The field type and size of an ODBC SQL type (SQL_VARCHAR, ...) with
    // its column size and decimal digits.
    static TFieldDef MapSqlType(int sqlType, qint64 columnSize, int decimalDigits, bool autoIncrement);

    // Where a table lives in the data source, and its name as the table
    // list shows it.
    struct TTableName
    {
        QString Catalog;
        QString Schema;
        QString Name;
        QString Shown;
    };

private:
    TDialectFinder FFindDialect;

    TTableName Resolve(QSqlDatabase& db, const QString& table, const QString& databaseName) const;
    // The table's name as SQL text, with its schema where it has one.
    QString Reference(const TTableName& name) const;

    struct TProcedure
    {
        QString Name;  // as the data source reports it, without ";n"
        QStringList ParamNames;
    };
    // Procedures grouped by the lower case of their name, in the order the
    // data source lists them.
    using TProcedures = QHash<QString, QList<TProcedure>>;
    const TProcedures& Procedures(QSqlDatabase& db) const;

    // Read with two catalog calls at the first request and kept until the
    // listing is read again (this catalog lives and dies with its
    // connection).
    mutable std::optional<TProcedures> FProcedures;
};
