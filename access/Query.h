// Queries and statements: SQL text with ":name" parameters run on a
// database, its rows read front to back.
#pragma once

#include "access/Field.h"
#include "access/Params.h"
#include "access/Session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;
class TDriverStatement;

class TQuery : private TFieldSource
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
    // Nothing else runs on the connection while such a query's rows are
    // read, up to its last row or its closing: the driver may then send the
    // next rows before they are asked for, where it can.
    bool ReadsAlone() const { return FReadsAlone; }
    void SetReadsAlone(bool value);

    void Open();
    // Hands the query to its database without waiting for it, where the
    // driver can; Open then waits for it. Nothing else may run on the
    // query's connection in between.
    void Send();
    void Close();
    bool Active() const { return FActive; }
    void First();
    void Next();
    bool Eof() const { return FEof; }
    // Whether the next rows calls of Next reach their rows without asking
    // the database, so that a statement sent on the connection meanwhile
    // (Send) does not stand in the way; false where the driver cannot tell.
    bool RowsAtHand(int rows) const;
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
    QVariant Value(int index) const override;
    bool Utf8Text(int index, QByteArray& bytes) const override;
    void RawValue(int index, TRawValue& raw) const override;
    QVariant BatchValue(int index) const;
    [[noreturn]] void RaiseReadFailure(const Exception& error) const override;
    void Execute();
    void ExecuteOn(const TOpenDatabase& database);
    // A failure of the query's database, raised again naming it.
    [[noreturn]] void RaiseOnOwnDatabase(const Exception& error) const;
    void PrepareStatement(const TOpenDatabase& database);
    void ForgetSent() noexcept;
    // The parameters' values in the order of their marks.
    QList<QVariant> BoundValues(const TOpenDatabase& database) const;
    bool ReadsThroughCursor(const TOpenDatabase& database) const;
    void OpenCursor(const TOpenDatabase& database);
    bool FetchBatch();
    void CloseCursor() noexcept;
    void ReadFields(const TOpenDatabase& database);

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
    bool FReadsAlone = false;
    // The open cursor: its current batch of rows, the statement that fetches
    // the next batch and the one that closes it, the connection it lives on.
    std::unique_ptr<QSqlQuery> FBatch;
    QString FCursorFetch;
    QString FCursorClose;
    QString FCursorConnection;
    const TEngine* FCursorEngine = nullptr;
    bool FBatchFull = false;
    bool FActive = false;
    // Sent by Send and not yet received.
    bool FSent = false;
    bool FEof = true;
    int FRow = -1;
    int FRecordCount = -1;
};
