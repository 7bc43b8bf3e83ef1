// MySQL and MariaDB: the tables, views and routines of the connection's
// database, field types from information_schema, names quoted with
// backticks.
#pragma once

#include "engine/Engine.h"

#include <QHash>
#include <QMetaType>

class QSqlDriver;

class TMysqlEngine : public TEngine
{
public:
    TMysqlEngine();

    QString QtDriver() const override { return QStringLiteral("QMYSQL"); }
    void Configure(QSqlDatabase& db, const TAlias& alias, const QList<QPair<QString, QString>>& params) const override;
    void Initialise(QSqlDatabase& db) override;
    void ApplyTimeout(QSqlDatabase& db) const override;
    // The socket shut.
    std::function<void()> Abandoner(QSqlDatabase& db) const override;
    // Over TCP, the count of the client library's socket.
    std::optional<qint64> BytesReceived(QSqlDatabase& db) const override;
    bool IsTimeout(const QSqlError& error, const QSqlQuery* query) const override;
    TErrorKind ErrorKind(const QSqlError& error) const override;
    QStringList TableNames(QSqlDatabase& db) const override;
    QString TableReference(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QList<TFieldDef> FieldDefs(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    QStringList StoredProcNames(QSqlDatabase& db) const override;
    std::optional<QStringList> ProcParamNames(QSqlDatabase& db, const QString& name) const override;
    void BeginReadOnly(QSqlDatabase& db) const override;
    void EndReadOnly(QSqlDatabase& db) const noexcept override;
    std::unique_ptr<TDriverStatement> Prepare(QSqlDatabase& db, const QString& text) const override;
    TFieldDef ResultField(const QSqlQuery& query, int column) const override;
    QStringList PrimaryKeyFields(QSqlDatabase& db, const QString& table, const QString& databaseName) const override;
    // From information_schema, one query per kind for all the tables
    // (MysqlSchema.cpp says how keys and indexes are told apart).
    TSchemaReading ReadSchema(QSqlDatabase& db, const QStringList& tables, bool wholeDatabase,
                              const QString& databaseName) const override;
    QVariant ToDriver(const TVariant& value, TFieldType type) const override;
    // Tables are read ordered through the client library, row by row as
    // the server sends them: Qt's driver would read a whole result before
    // its first row. Such a read holds its connection until read to the
    // end, so only one is open on a connection at a time.
    std::unique_ptr<TDriverStatement> Stream(QSqlDatabase& db, const QString& text) const override;
    // The keys a walk reads while it looks rows up on the same connection:
    // the server keeps them, rather than the client all at once.
    std::unique_ptr<TDriverStatement> Cursor(QSqlDatabase& db, const QString& text) const override;
    // Text under a binary collation compares as its bytes, those of a PAD
    // SPACE collation (the plain "_bin" ones) as if padded with blanks.
    TKeyOrdering KeyOrdering(QSqlDatabase& db, const QString& table, const QString& field,
                             const QString& databaseName) const override;
    // Keys only the server can compare (text under its default, case-blind
    // collations) are looked up a block at a time, each key by a select of
    // its own joined in a union. A union's columns lose what tells a Boolean
    // (tinyint(1)) from a small integer and which table they come from, so
    // a block's fields are those one select of the table gives: noted here
    // for the block's statement to find when it is prepared.
    QStringList PrepareLookupBlock(QSqlDatabase& db, const QString& tableSQL, const QString& table,
                                   const QStringList& fields, const QString& databaseName) const override;

    // The field type and size of a column as information_schema.COLUMNS
    // describes it: DATA_TYPE ("int"), COLUMN_TYPE ("int(10) unsigned"),
    // CHARACTER_MAXIMUM_LENGTH, NUMERIC_SCALE and EXTRA ("auto_increment").
    // Sets what a date or time column of n digits of a second keeps.
    static void KeepsFraction(TFieldDef& def, int digits);
    static TFieldDef MapColumn(const QString& dataType, const QString& columnType, qint64 length, int scale,
                               const QString& extra);
    // A result column as the client library describes it: its type number
    // (enum_field_types), its table (where it is a table's column), its
    // display length (in bytes for text), its scale, and whether it holds
    // bytes (binary character set), an unsigned number, or one the server
    // numbers.
    struct TMysqlColumn
    {
        QString Name;
        QString Table;
        int Type = 0;
        qint64 Length = 0;
        int Decimals = 0;
        bool Binary = false;
        bool Unsigned = false;
        bool AutoValue = false;
    };
    // The field type and size of such a column; a column of a table that
    // the client takes for bytes is looked up on the driver's connection.
    TFieldDef ColumnField(const QSqlDriver* driver, const TMysqlColumn& column) const;
    // A value as an SQL literal that means the same under any SQL mode and
    // character set of the connection.
    static QString Literal(const QVariant& value);

    // An exact decimal parameter, written as a number literal: against a
    // decimal column a text would be compared as a double.
    struct TExactNumber
    {
        QString Digits;
    };

private:
    struct TRoutine
    {
        QString Name;
        QStringList ParamNames;
    };
    // Routines grouped by the lower case of their name (MySQL matches
    // routine names without regard to case), functions ahead of procedures,
    // as the listing numbers them.
    using TRoutines = QHash<QString, QList<TRoutine>>;
    const TRoutines& Routines(QSqlDatabase& db) const;

    // Read with one catalog query at the first request and kept until the
    // listing is read again (this catalog lives and dies with its
    // connection).
    mutable std::optional<TRoutines> FRoutines;
    // Bytes per character of the results' character set: the driver reports
    // text lengths in bytes.
    mutable int FBytesPerChar = 1;
    // The type of table columns that the driver reports as binary but may
    // be text of a binary collation, by "table\ncolumn" on the connection.
    mutable QHash<QString, TFieldDef> FColumnTypes;
    // The select that gives a block of lookups its fields, by the start of
    // the block's text (which holds no parameter marks).
    mutable QHash<QString, QString> FBlockShapes;
    TFieldDef ColumnType(const QSqlDriver* driver, const QString& table, const QString& column) const;
};

Q_DECLARE_METATYPE(TMysqlEngine::TExactNumber)
