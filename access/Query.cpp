// Queries and statements: a query's text run on its connection through a
// prepared statement kept while the same text runs again, or through a
// server-side cursor read in batches, and its rows read front to back.
#include "access/Query.h"

#include "engine/Engine.h"
#include "base/Exception.h"
#include "access/Session.h"
#include "values/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Rows a cursor hands over per round trip: few enough to keep memory small,
// enough that the round trips do not count.
constexpr int CursorBatch = 2000;
int CursorCounter = 0;
}

TQuery::TQuery() = default;

TQuery::~TQuery()
{
    ForgetSent();
    CloseCursor();
}

void TQuery::SetUniDirectional(bool value)
{
    if (FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"), TErrorKind::Misuse);
    FUniDirectional = value;
}

void TQuery::SetReadsAlone(bool value)
{
    if (FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"), TErrorKind::Misuse);
    FReadsAlone = value;
}

void TQuery::SetDatabaseName(const QString& name)
{
    if (FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on an open dataset"), TErrorKind::Misuse);
    FDatabaseName = name;
}

void TQuery::SetSQL(const QStringList& lines)
{
    Close();
    FSQL = lines;
    const QString text = SQLText();
    // A lookup sets the same text again for every row: the last text read
    // is kept with what was read from it.
    if (text != FParsedSQL || text.isEmpty()) {
        FParamOrder.clear();
        FDriverText = PositionalText(text, FParamOrder);
        if (!text.isEmpty()) {
            FParsedSQL = text;
            FParsedDriverText = FDriverText;
            FParsedParamOrder = FParamOrder;
        }
    } else {
        FDriverText = FParsedDriverText;
        FParamOrder = FParsedParamOrder;
    }
    // The parameters follow the text; a parameter keeps the type and value of
    // an earlier one of the same name (the first of a repeated name only).
    TParams previous = std::move(FParams);
    FParams.Clear();
    for (const QString& name : std::as_const(FParamOrder)) {
        const bool repeated = FParams.FindParam(name) != nullptr;
        TParam& param = FParams.CreateParam(ftUnknown, name, ptInput);
        param.FDeclared = false;
        if (const TParam* old = previous.FindParam(name); old && !repeated)
            param.AssignValue(*old);
    }
}

TConnection TQuery::Connection()
{
    return Session.Connection(FDatabaseName);
}

QList<QVariant> TQuery::BoundValues(const TConnection& connection) const
{
    QList<QVariant> values;
    values.reserve(FParams.Count());
    for (int i = 0; i < FParams.Count(); ++i) {
        const TParam& param = FParams[i];
        if (param.DataType() == ftUnknown && !param.Bound() && !param.Declared())
            throw Exception(QStringLiteral("No value for parameter '%1'").arg(param.Name()), TErrorKind::Misuse);
        values << connection.Catalog->ToDriver(param.Value(), param.DataType());
    }
    return values;
}

bool TQuery::ReadsThroughCursor(const TConnection& connection) const
{
    const TEngineCapabilities& can = connection.Catalog->Capabilities();
    return FUniDirectional && FParamOrder.isEmpty() && can.StreamingBlocksConnection && can.ServerCursor
           && Session.InReadTransaction(connection.ConnectionName);
}

void TQuery::OpenCursor(const TConnection& connection)
{
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    const QString cursor = QStringLiteral("quorvane_rows_%1").arg(++CursorCounter);
    {
        QSqlQuery declare(db);
        const TServerWait wait(connection.Catalog->Watch());
        if (!declare.exec(connection.Catalog->Dialect().DeclareCursor(cursor, FDriverText)))
            RaiseDriverError(QString(), declare);
    }
    FCursorFetch = connection.Catalog->Dialect().FetchCursor(cursor, CursorBatch);
    FCursorClose = connection.Catalog->Dialect().CloseCursor(cursor);
    FCursorConnection = connection.ConnectionName;
    FCursorCatalog = connection.Catalog;
    // Each batch arrives whole, so other statements may run between them.
    FBatch = std::make_unique<QSqlQuery>(db);
    FBatch->setForwardOnly(false);
}

// Reads the cursor's next batch; false when it brought no row.
bool TQuery::FetchBatch()
{
    const TServerWait wait(FCursorCatalog ? FCursorCatalog->Watch() : nullptr);
    if (!FBatch->exec(FCursorFetch))
        RaiseDriverError(QString(), *FBatch);
    FBatchFull = FBatch->size() >= CursorBatch;
    return FBatch->next();
}

void TQuery::CloseCursor() noexcept
{
    FBatch.reset();
    if (FCursorClose.isEmpty())
        return;
    const QString close = FCursorClose;
    const QString connectionName = FCursorConnection;
    FCursorFetch.clear();
    FCursorClose.clear();
    FCursorConnection.clear();
    FBatchFull = false;
    // The cursor ends with its transaction anyway; closing it early only
    // frees the server sooner, so a failure here changes nothing.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (db.isOpen()) {
        const TServerWait wait(WatchOf(db));
        QSqlQuery(db).exec(close);
    }
}

void TQuery::ReadFields(const TConnection& connection)
{
    // The same text on the same connection gives the same fields; reading
    // them again for each run of a lookup would cost more than the lookup.
    if (!FFields.empty() && FFieldsText == FDriverText && FFieldsConnection == connection.ConnectionName)
        return;
    FFields.clear();
    QList<TFieldDef> defs;
    if (FBatch) {
        const QSqlRecord record = FBatch->record();
        for (int i = 0; i < record.count(); ++i) {
            defs << connection.Catalog->ResultField(*FBatch, i);
            if (defs.back().Name.isEmpty())
                defs.back().Name = record.fieldName(i);
        }
    } else {
        defs = FStatement->Fields();
    }
    for (int i = 0; i < defs.size(); ++i)
        FFields.push_back(std::make_unique<TField>(this, i, defs[i].Name, defs[i].DataType, defs[i].Size));
    FFindHint = 0;
    FNamesUnique = true;
    for (int i = 0; i < defs.size() && FNamesUnique; ++i)
        for (int j = 0; j < i && FNamesUnique; ++j)
            FNamesUnique = defs[i].Name.compare(defs[j].Name, Qt::CaseInsensitive) != 0;
    FFieldsText = FDriverText;
    FFieldsConnection = connection.ConnectionName;
}

void TQuery::RaiseOnOwnDatabase(const Exception& error)
{
    RaiseOnDatabase(Connection(), error);
}

void TQuery::Execute()
{
    const TConnection connection = Connection();
    OnDatabase(connection, [&] { ExecuteOn(connection); });
}

void TQuery::ExecuteOn(const TConnection& connection)
{
    CloseCursor();
    if (FUniDirectional && FParamOrder.isEmpty() && Session.InReadTransaction(connection.ConnectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
        const TEngineCapabilities& can = connection.Catalog->Capabilities();
        std::unique_ptr<TDriverStatement> stream;
        if (FReadsAlone ? can.OwnStream : can.OwnCursor)
            stream = FReadsAlone ? connection.Catalog->Stream(db, FDriverText) : connection.Catalog->Cursor(db, FDriverText);
        if (stream) {
            // A stream is read once: the next opening streams afresh.
            FStatement = std::move(stream);
            FPreparedText.clear();
            FFields.clear();
            FStatement->Execute({});
            ReadFields(connection);
            FActive = true;
            FRow = 0;
            FEof = !FStatement->Next();
            return;
        }
    }
    if (ReadsThroughCursor(connection)) {
        OpenCursor(connection);
        FEof = !FetchBatch();
        ReadFields(connection);
        FActive = true;
        FRow = 0;
        return;
    }
    PrepareStatement(connection);
    FStatement->Execute(BoundValues(connection));
    ReadFields(connection);
    FActive = true;
    FRow = 0;
    FEof = !FStatement->Next();
}

// A statement is prepared once per text and connection, then run again
// with new values: lookups repeat the same text once per row.
void TQuery::PrepareStatement(const TConnection& connection)
{
    if (!FStatement || !FStatement->Valid() || FPreparedText != FDriverText
        || FPreparedConnection != connection.ConnectionName) {
        FStatement.reset();
        FPreparedText.clear();
        FFields.clear();
        QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
        FStatement = connection.Catalog->Prepare(db, FDriverText);
        FPreparedText = FDriverText;
        FPreparedConnection = connection.ConnectionName;
    }
}

void TQuery::Send()
{
    if (FActive || FSent)
        return;
    const TConnection connection = Connection();
    if (ReadsThroughCursor(connection)) {
        Open();
        return;
    }
    CloseCursor();
    FRecordCount = -1;
    OnDatabase(connection, [&] {
        PrepareStatement(connection);
        FStatement->Send(BoundValues(connection));
    });
    FSent = true;
}

// Waits for a statement sent and not yet received; its error, if any, is
// of no use to one who only closes.
void TQuery::ForgetSent() noexcept
{
    if (!FSent)
        return;
    FSent = false;
    try {
        FStatement->Receive();
    } catch (const std::exception&) {
        // Closing needs no result.
    }
}

void TQuery::Open()
{
    if (FActive)
        return;
    if (FSent) {
        FSent = false;
        const TConnection connection = Connection();
        OnDatabase(connection, [&] {
            FStatement->Receive();
            ReadFields(connection);
            FActive = true;
            FRow = 0;
            FEof = !FStatement->Next();
        });
        return;
    }
    FRecordCount = -1;
    Execute();
}

void TQuery::Close()
{
    ForgetSent();
    if (FStatement)
        FStatement->Finish();
    CloseCursor();
    FActive = false;
    FEof = true;
    FRow = -1;
    FRecordCount = -1;
}

void TQuery::First()
{
    if (!FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"), TErrorKind::Misuse);
    if (FRow != 0)
        Execute();
}

void TQuery::Next()
{
    if (!FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"), TErrorKind::Misuse);
    if (FEof)
        return;
    ++FRow;
    try {
        if (FBatch) {
            FEof = !FBatch->next();
            if (FEof && FBatchFull)
                FEof = !FetchBatch();
        } else {
            FEof = !FStatement->Next();
        }
    } catch (const Exception& error) {
        RaiseOnOwnDatabase(error);
    }
}

int TQuery::RecordCount()
{
    if (!FActive)
        throw Exception(QStringLiteral("Cannot perform this operation on a closed dataset"), TErrorKind::Misuse);
    if (FRecordCount >= 0)
        return FRecordCount;
    // A cursor's result knows the size of its batch only.
    if (!FBatch && FStatement && FStatement->Size() >= 0) {
        FRecordCount = FStatement->Size();
        return FRecordCount;
    }
    const TConnection connection = Connection();
    QSqlDatabase db = QSqlDatabase::database(connection.ConnectionName, false);
    OnDatabase(connection, [&] {
        const std::unique_ptr<TDriverStatement> count = connection.Catalog->Prepare(
            db, QStringLiteral("SELECT COUNT(*) FROM (") + FDriverText + QStringLiteral(") AS counted"));
        count->Execute(BoundValues(connection));
        FRecordCount = count->Next() ? count->Value(0).toInt() : 0;
        count->Finish();
    });
    return FRecordCount;
}

TField* TQuery::FieldByNumber(int number)
{
    if (number < 1 || number > FieldCount())
        return nullptr;
    return FFields[number - 1].get();
}

TField* TQuery::FindField(const QString& name)
{
    if (!FActive)
        return nullptr;
    // Callers often look fields up in field order: where no two names are
    // alike, the search starts after the last field found.
    const qsizetype count = qsizetype(FFields.size());
    const qsizetype start = FNamesUnique ? FFindHint : 0;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype i = (start + k) % count;
        if (FFields[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            FFindHint = (i + 1) % count;
            return FFields[i].get();
        }
    }
    return nullptr;
}

// Without a current row (an empty result, or past its end) every field is
// null.
bool TQuery::Utf8Text(int index, QByteArray& bytes) const
{
    if (FEof)
        return false;
    if (FBatch)
        return FCursorCatalog && FCursorCatalog->CursorUtf8Text(*FBatch, index, bytes);
    return FStatement && FStatement->Utf8Text(index, bytes);
}

void TQuery::RawValue(int index, TRawValue& raw) const
{
    if (FEof || (!FBatch && !FStatement)) {
        raw.SetNull();
    } else if (FBatch) {
        if (FCursorCatalog && FCursorCatalog->CursorUtf8Text(*FBatch, index, raw.Buffer))
            raw.SetUtf8(raw.Buffer);
        else
            raw.SetValue(FBatch->value(index));
    } else {
        FStatement->RawValue(index, raw);
    }
}

QVariant TQuery::Value(int index) const
{
    if (FEof)
        return QVariant();
    if (FBatch)
        return FBatch->value(index);
    return FStatement ? FStatement->Value(index) : QVariant();
}
