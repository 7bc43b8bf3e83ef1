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

#include <atomic>
#include <cmath>

namespace {
// Rows a cursor hands over per round trip: few enough to keep memory small,
// enough that the round trips do not count.
constexpr int CursorBatch = 2000;
// Shared by the threads that read on connections of their own.
std::atomic<int> CursorCounter = 0;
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

QList<QVariant> TQuery::BoundValues(const TOpenDatabase& database) const
{
    QList<QVariant> values;
    values.reserve(FParams.Count());
    for (int i = 0; i < FParams.Count(); ++i) {
        const TParam& param = FParams[i];
        if (param.DataType() == ftUnknown && !param.Bound() && !param.Declared())
            throw Exception(QStringLiteral("No value for parameter '%1'").arg(param.Name()), TErrorKind::Misuse);
        values << database.Engine().ToDriver(param.Value(), param.DataType());
    }
    return values;
}

bool TQuery::ReadsThroughCursor(const TOpenDatabase& database) const
{
    const TEngineCapabilities& can = database.Engine().Capabilities();
    return FUniDirectional && FParamOrder.isEmpty() && can.StreamingBlocksConnection && can.ServerCursor
           && database.InReadTransaction();
}

void TQuery::OpenCursor(const TOpenDatabase& database)
{
    QSqlDatabase db = database.Db();
    const QString cursor = QStringLiteral("quorvane_rows_%1").arg(++CursorCounter);
    {
        QSqlQuery declare(db);
        const TServerWait wait(database.Engine().Watch());
        if (!declare.exec(database.Engine().Dialect().DeclareCursor(cursor, FDriverText)))
            RaiseDriverError(QString(), declare);
    }
    FCursorFetch = database.Engine().Dialect().FetchCursor(cursor, CursorBatch);
    FCursorClose = database.Engine().Dialect().CloseCursor(cursor);
    FCursorConnection = database.ConnectionName();
    FCursorEngine = &database.Engine();
    // Each batch arrives whole, so other statements may run between them.
    FBatch = std::make_unique<QSqlQuery>(db);
    FBatch->setForwardOnly(false);
}

// Reads the cursor's next batch; false when it brought no row.
bool TQuery::FetchBatch()
{
    const TServerWait wait(FCursorEngine ? FCursorEngine->Watch() : nullptr);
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

void TQuery::ReadFields(const TOpenDatabase& database)
{
    // The same text on the same connection gives the same fields; reading
    // them again for each run of a lookup would cost more than the lookup.
    if (!FFields.empty() && FFieldsText == FDriverText && FFieldsConnection == database.ConnectionName())
        return;
    FFields.clear();
    QList<TFieldDef> defs;
    if (FBatch) {
        const QSqlRecord record = FBatch->record();
        for (int i = 0; i < record.count(); ++i) {
            defs << database.Engine().ResultField(*FBatch, i);
            if (defs.back().Name.isEmpty())
                defs.back().Name = record.fieldName(i);
        }
    } else {
        defs = FStatement->Fields();
    }
    // The fields read the query through the one side of it they need.
    const TFieldSource* source = this;
    for (int i = 0; i < defs.size(); ++i)
        FFields.push_back(std::make_unique<TField>(source, i, defs[i]));
    FFindHint = 0;
    FNamesUnique = true;
    for (int i = 0; i < defs.size() && FNamesUnique; ++i)
        for (int j = 0; j < i && FNamesUnique; ++j)
            FNamesUnique = defs[i].Name.compare(defs[j].Name, Qt::CaseInsensitive) != 0;
    FFieldsText = FDriverText;
    FFieldsConnection = database.ConnectionName();
}

void TQuery::RaiseOnOwnDatabase(const Exception& error) const
{
    Session.Open(FDatabaseName).Raise(error);
}

void TQuery::RaiseReadFailure(const Exception& error) const
{
    if (FDatabaseName.isEmpty())
        throw error;
    RaiseOnOwnDatabase(error);
}

void TQuery::Execute()
{
    const TOpenDatabase database = Session.Open(FDatabaseName);
    database.Run([&] { ExecuteOn(database); });
}

void TQuery::ExecuteOn(const TOpenDatabase& database)
{
    CloseCursor();
    if (FUniDirectional && FParamOrder.isEmpty() && database.InReadTransaction()) {
        QSqlDatabase db = database.Db();
        const TEngineCapabilities& can = database.Engine().Capabilities();
        std::unique_ptr<TDriverStatement> stream;
        if (FReadsAlone ? can.OwnStream : can.OwnCursor)
            stream = FReadsAlone ? database.Engine().Stream(db, FDriverText) : database.Engine().Cursor(db, FDriverText);
        if (stream) {
            // A stream is read once: the next opening streams afresh.
            FStatement = std::move(stream);
            FPreparedText.clear();
            FFields.clear();
            FStatement->Execute({});
            ReadFields(database);
            FActive = true;
            FRow = 0;
            FEof = !FStatement->Next();
            return;
        }
    }
    if (ReadsThroughCursor(database)) {
        OpenCursor(database);
        FEof = !FetchBatch();
        ReadFields(database);
        FActive = true;
        FRow = 0;
        return;
    }
    PrepareStatement(database);
    FStatement->Execute(BoundValues(database));
    ReadFields(database);
    FActive = true;
    FRow = 0;
    FEof = !FStatement->Next();
}

// A statement is prepared once per text and connection, then run again
// with new values: lookups repeat the same text once per row.
void TQuery::PrepareStatement(const TOpenDatabase& database)
{
    if (!FStatement || !FStatement->Valid() || FPreparedText != FDriverText
        || FPreparedConnection != database.ConnectionName()) {
        FStatement.reset();
        FPreparedText.clear();
        FFields.clear();
        QSqlDatabase db = database.Db();
        FStatement = database.Engine().Prepare(db, FDriverText);
        FPreparedText = FDriverText;
        FPreparedConnection = database.ConnectionName();
    }
}

void TQuery::Send()
{
    if (FActive || FSent)
        return;
    const TOpenDatabase database = Session.Open(FDatabaseName);
    if (ReadsThroughCursor(database)) {
        Open();
        return;
    }
    CloseCursor();
    FRecordCount = -1;
    database.Run([&] {
        PrepareStatement(database);
        FStatement->Send(BoundValues(database));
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
        const TOpenDatabase database = Session.Open(FDatabaseName);
        database.Run([&] {
            FStatement->Receive();
            ReadFields(database);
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

bool TQuery::RowsAtHand(int rows) const
{
    if (!FActive || FSent)
        return false;
    if (FEof)
        return true;
    if (FBatch)
        return !FBatchFull || FBatch->at() + rows < FBatch->size();
    return FStatement && FStatement->RowsAtHand(rows);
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
    const TOpenDatabase database = Session.Open(FDatabaseName);
    QSqlDatabase db = database.Db();
    database.Run([&] {
        const std::unique_ptr<TDriverStatement> count = database.Engine().Prepare(
            db, QStringLiteral("SELECT COUNT(*) FROM (") + FDriverText + QStringLiteral(") AS counted"));
        count->Execute(BoundValues(database));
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
        return FCursorEngine && FCursorEngine->CursorUtf8Text(*FBatch, index, bytes);
    return FStatement && FStatement->Utf8Text(index, bytes);
}

// Qt's driver reads a single float's text as the double nearest to it,
// the engines' own readers as the single float it is, widened exactly:
// a cursor's single floats are made the same, so that every walk holds and
// shows one value of them.
QVariant TQuery::BatchValue(int index) const
{
    QVariant value = FBatch->value(index);
    if (index >= 0 && size_t(index) < FFields.size() && FFields[size_t(index)]->Single()
        && value.metaType().id() == QMetaType::Double)
        if (const double number = value.toDouble(); std::isfinite(number))
            value = double(float(number));
    return value;
}

void TQuery::RawValue(int index, TRawValue& raw) const
{
    if (FEof || (!FBatch && !FStatement)) {
        raw.SetNull();
    } else if (FBatch) {
        if (FCursorEngine && FCursorEngine->CursorUtf8Text(*FBatch, index, raw.Buffer))
            raw.SetUtf8(raw.Buffer);
        else
            raw.SetValue(BatchValue(index));
    } else {
        FStatement->RawValue(index, raw);
    }
}

QVariant TQuery::Value(int index) const
{
    if (FEof)
        return QVariant();
    if (FBatch)
        return BatchValue(index);
    return FStatement ? FStatement->Value(index) : QVariant();
}
