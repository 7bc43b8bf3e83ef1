// The data-access layer: the session, database, table, query and stored
// procedure components the rest of the program works with. It is the only
// code that speaks to database drivers; everything above it names databases
// by their alias and uses these operations.
#pragma once

#include "connections/Aliases.h"
#include "connections/FieldTypes.h"
#include "connections/Variant.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlQuery;
class QAbstractTableModel;
class TCatalog;
class TDriverStatement;
class TDatabase;

// Asks for a login: the user name comes prefilled and may be changed; false
// means the user cancelled.
using TLoginPrompt = std::function<bool(const QString& databaseName, QString& userName, QString& password)>;

// What the layer knows of an open connection: the driver's connection name
// and the catalog that answers for that driver.
struct TConnection
{
    QString DatabaseName;
    QString ConnectionName;
    TCatalog* Catalog = nullptr;
};

class TSession
{
public:
    TSession();
    ~TSession();

    // Every alias plus the DatabaseName of each database component, sorted
    // ignoring letter case, without duplicates.
    void GetDatabaseNames(QStringList& list);
    void GetTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                       bool systemTables, QStringList& list);
    void GetStoredProcNames(const QString& databaseName, QStringList& list);

    // The folder holding aliases.ini and settings.reg; by default the user's
    // configuration folder, read afresh from the environment on each use.
    QString ConfigFolder() const;
    void SetConfigFolder(const QString& folder) { FConfigFolder = folder; }
    QString AliasFileName() const;

    // Installed by the windows; without one a login prompt counts as cancelled.
    void SetLoginPrompt(TLoginPrompt prompt) { FLoginPrompt = std::move(prompt); }
    const TLoginPrompt& LoginPrompt() const { return FLoginPrompt; }

    // The open connection of a database name, opening it when needed (through
    // its database component when there is one).
    TConnection Connection(const QString& databaseName);

    // Ends every connection the session opened on its own; database
    // components keep theirs.
    void CloseSessionConnections();

    // A field or other name as SQL text for that database: quoted with its
    // driver's quoting, so spaces, quotes, keywords and letter case survive.
    QString QuoteName(const QString& databaseName, const QString& name);
    // Whether the connection runs inside a read transaction of the session.
    bool InReadTransaction(const QString& connectionName) const;

private:
    friend class TDatabase;
    const TAlias& FindAlias(const QString& databaseName);
    void LoadAliases();
    TConnection OpenConnection(const TAlias& alias, const QList<QPair<QString, QString>>& params,
                               const QString& connectionName, const QString& password);
    void Register(TDatabase* database);
    void Unregister(TDatabase* database);
    // Closes a connection and frees its catalog with what the catalog keeps.
    void CloseConnection(const TConnection& connection);
    friend class TReadTransaction;
    void BeginReadTransaction(const TConnection& connection);
    void EndReadTransaction(const QString& connectionName) noexcept;

    // Read transactions by connection name: how many objects share each,
    // and the catalog that ends it.
    struct TReadTransactionState
    {
        int Depth = 0;
        TCatalog* Catalog = nullptr;
    };
    QHash<QString, TReadTransactionState> FReadTransactions;

    QString FConfigFolder;
    TLoginPrompt FLoginPrompt;
    QList<TDatabase*> FDatabases;
    QList<TAlias> FAliases;
    QList<TConnection> FSessionConnections;
    std::vector<std::unique_ptr<TCatalog>> FCatalogs;
    int FConnectionCounter = 0;
};

extern TSession Session;

class TDatabase : public QObject
{
    Q_OBJECT
public:
    explicit TDatabase(QObject* owner = nullptr);
    ~TDatabase() override;

    // Name is the QObject's objectName.
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool prompt) { FLoginPrompt = prompt; }
    QStringList& Params() { return FParams; }
    const QStringList& Params() const { return FParams; }

    bool Connected() const;
    void SetConnected(bool connected);

    const TConnection& Connection() const { return FConnection; }

private:
    QString FDatabaseName;
    int FTag = 0;
    bool FLoginPrompt = true;
    QStringList FParams;
    TConnection FConnection;
};

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam
{
public:
    TParam() = default;
    TParam(const QString& name, TFieldType type, TParamType paramType)
        : FName(name), FDataType(type), FParamType(paramType) {}

    const QString& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type) { FDataType = type; }
    TParamType ParamType() const { return FParamType; }
    const TVariant& Value() const { return FValue; }
    bool IsNull() const { return FValue.IsNull(); }
    bool Bound() const { return FBound; }
    // Made by the caller (CreateParam) rather than read from a query's text:
    // such a parameter goes as null when it has no value, whatever its type.
    bool Declared() const { return FDeclared; }

    void Clear();
    void SetAsString(const QString& value);
    void SetAsInteger(qint32 value);
    void SetAsBoolean(bool value);
    void SetAsFloat(double value);
    void SetAsCurrency(TCurrency value);
    void SetAsDate(double days);
    void SetAsTime(double days);
    void SetAsDateTime(double days);
    // Copies type and value.
    void AssignValue(const TParam& other);

private:
    friend class TParams;
    friend class TQuery;
    void Set(TFieldType type, const TVariant& value);

    QString FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    TVariant FValue;
    bool FBound = false;
    bool FDeclared = false;
};

class TParams
{
public:
    void Clear() { FItems.clear(); }
    TParam& CreateParam(TFieldType type, const QString& name, TParamType paramType);
    int Count() const { return int(FItems.size()); }
    TParam& operator[](int index) { return FItems[index]; }
    const TParam& operator[](int index) const { return FItems[index]; }
    TParam& Last() { return FItems.back(); }
    // The first parameter of that name, ignoring letter case; null when none.
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    // Copies type and value of each parameter of source into the first
    // parameter of the same name here.
    void AssignValues(const TParams& source);

private:
    std::vector<TParam> FItems;
};

class TQuery;

class TField
{
public:
    TField(TQuery* query, int index, const QString& name, TFieldType type, quint16 size)
        : FQuery(query), FIndex(index), FFieldName(name), FDataType(type), FSize(size) {}

    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    quint16 Size() const { return FSize; }
    int FieldNo() const { return FIndex + 1; }

    bool IsNull() const;
    QString AsString() const;
    qint32 AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    TCurrency AsCurrency() const;
    double AsDateTime() const;  // days since 30 December 1899
    TVariant AsVariant() const;

private:
    [[noreturn]] void CannotAccess(const char* typeName) const;
    qint32 IntegerOf(const QVariant& value) const;
    bool BooleanOf(const QVariant& value) const;
    double FloatOf(const QVariant& value) const;
    double DateTimeOf(const QVariant& value) const;
    bool DateTimeOfText(double& days) const;
    double Days(const QDate& date, const QTime& time) const;

    TQuery* FQuery;
    int FIndex;
    QString FFieldName;
    TFieldType FDataType;
    quint16 FSize;
};

class TQuery
{
public:
    TQuery();
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);

    // The text; ":name" marks an input parameter. Setting it closes the query
    // and derives the parameters from the text, each keeping the type and
    // value of an earlier parameter of the same name.
    QStringList SQL() const { return FSQL; }
    QString SQLText() const { return FSQL.join(QLatin1Char('\n')); }
    void SetSQL(const QStringList& lines);
    void SetSQLText(const QString& text) { SetSQL(QStringList{text}); }
    void ClearSQL() { SetSQL({}); }

    TParams& Params() { return FParams; }

    // Rows are read once, front to back (First reads them afresh). Inside a
    // read transaction on a driver that would otherwise fetch a whole result
    // at once, such a query without parameters reads its rows in batches
    // through a server-side cursor, so memory stays flat however many rows
    // it returns.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool value);

    void Open();
    void Close();
    bool Active() const { return FActive; }
    void First();
    void Next();
    bool Eof() const { return FEof; }
    // Rows the query returns; may run a counting query on drivers that do
    // not report sizes, once per opening.
    int RecordCount();

    int FieldCount() const { return FActive ? int(FFields.size()) : 0; }
    TField* Fields(int index) { return FFields[index].get(); }
    // Numbered from 1; null when there is no such field.
    TField* FieldByNumber(int number);
    // Ignoring letter case; null when absent.
    TField* FindField(const QString& name);

private:
    friend class TField;
    QVariant Value(int index) const;
    bool Utf8Text(int index, QByteArray& bytes) const;
    void Execute();
    // The parameters' values in the order of their marks.
    QList<QVariant> BoundValues(const TConnection& connection) const;
    TConnection Connection();
    bool ReadsThroughCursor(const TConnection& connection) const;
    void OpenCursor(const TConnection& connection);
    bool FetchBatch();
    void CloseCursor() noexcept;
    void ReadFields(const TConnection& connection);

    QString FDatabaseName;
    QStringList FSQL;
    TParams FParams;
    // The text as sent to the driver (parameters as "?") and the parameter
    // names in the order of their marks.
    QString FDriverText;
    QStringList FParamOrder;
    // The last non-empty text read, with its driver text and marks.
    QString FParsedSQL;
    QString FParsedDriverText;
    QStringList FParsedParamOrder;
    // The statement prepared for the text, kept while the same text runs
    // again on the same connection.
    std::unique_ptr<TDriverStatement> FStatement;
    QString FPreparedText;
    QString FPreparedConnection;
    // The fields of the last result; kept while the same text runs again on
    // the same connection, whose results have the same fields.
    std::vector<std::unique_ptr<TField>> FFields;
    QString FFieldsText;
    QString FFieldsConnection;
    // No two field names alike ignoring case, and where FindField starts.
    bool FNamesUnique = true;
    qsizetype FFindHint = 0;
    bool FUniDirectional = false;
    // The open cursor: its current batch of rows, the statement that fetches
    // the next batch and the one that closes it, the connection it lives on.
    std::unique_ptr<QSqlQuery> FBatch;
    QString FCursorFetch;
    QString FCursorClose;
    QString FCursorConnection;
    bool FBatchFull = false;
    bool FActive = false;
    bool FEof = true;
    int FRow = -1;
    int FRecordCount = -1;
};

class TTable
{
public:
    TTable();
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name);
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& name);

    bool Active() const { return FModel != nullptr; }
    void SetActive(bool active) { active ? Open() : Close(); }
    // Opens the table for browsing and editing; its rows come through Model().
    void Open();
    void Close();
    QAbstractTableModel* Model() const { return FModel.get(); }

    // The table's name as SQL text for its database, quoted with the
    // driver's quoting; raises when the database has no such table.
    QString SQLName();

    // Reads the table's field definitions into FieldDefs and their names
    // into list (which it empties first).
    void GetFieldNames(QStringList& list);
    const QList<TFieldDef>& FieldDefs() const { return FFieldDefs; }

private:
    QString FDatabaseName;
    QString FTableName;
    QList<TFieldDef> FFieldDefs;
    std::unique_ptr<QAbstractTableModel> FModel;
};

// Reads a database inside one read-only transaction while the object lives:
// every read sees the same snapshot, nothing can be written, and the
// driver's per-statement locking is paid once. Ended when the object goes,
// also after a failure. Objects for the same connection share the outermost
// one's transaction.
class TReadTransaction
{
public:
    explicit TReadTransaction(const QString& databaseName);
    ~TReadTransaction();
    TReadTransaction(const TReadTransaction&) = delete;
    TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
    QString FConnectionName;
};

class TStoredProc
{
public:
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name) { FDatabaseName = name; }
    const QString& StoredProcName() const { return FStoredProcName; }
    // A new name drops the parameters of the previous one.
    void SetStoredProcName(const QString& name);

    // Whether the server describes the procedure; never raises for an
    // unknown one.
    bool DescriptionsAvailable();
    // Fills empty Params from the server's description; an unnamed result
    // becomes a parameter named "Result".
    void Prepare();
    void UnPrepare() { FPrepared = false; }
    bool Prepared() const { return FPrepared; }
    TParams& Params() { return FParams; }

private:
    QString FDatabaseName;
    QString FStoredProcName;
    TParams FParams;
    bool FPrepared = false;
};
