#include "grid/BrowseModel.h"

#include "access/Session.h"
#include "base/Exception.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace {

// A window of blocks never spans more than this, however empty the blocks
// read so far were.
constexpr qint64 MaxBlockWindow = 1 << 16;

QString DriverMessage(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown driver error") : text;
}

QString NotSaved(const QString& tableName, const QString& reason)
{
    return QStringLiteral("Changes to table '%1' were not saved: %2").arg(tableName, reason);
}

} // namespace

std::unique_ptr<QAbstractTableModel> OpenBrowseModel(const TOpenDatabase& database, const QString& table,
                                                     const QString& databaseName)
{
    QSqlDatabase db = database.Db();
    // The name as the table list shows it, resolved and quoted, so mixed
    // case and schema-qualified names reach the server as they are.
    const QString reference = database.Engine().TableReference(db, table, databaseName);
    if (!database.Engine().Capabilities().BrowsesInPages) {
        auto model = std::make_unique<TTableBrowseModel>(db, table);
        model->setTable(reference);
        model->setEditStrategy(QSqlTableModel::OnRowChange);
        if (!model->select())
            RaiseDriverError(QStringLiteral("Cannot open table '%1'").arg(table), model->lastError());
        return model;
    }
    auto model = std::make_unique<TPagedBrowseModel>(database, databaseName, table, reference,
                                                     database.Engine().BrowseKey(db, table, databaseName));
    try {
        model->Select();
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Cannot open table '%1': %2").arg(table, e.Message()));
    }
    return model;
}

// ------------------------------------------------------- TTableBrowseModel

TTableBrowseModel::TTableBrowseModel(const QSqlDatabase& db, const QString& tableName)
    : QSqlTableModel(nullptr, db), FTableName(tableName)
{
}

TTableBrowseModel::~TTableBrowseModel()
{
    if (!isDirty())
        return;
    const QSignalBlocker blocker(this);
    if (!database().isOpen())
        ReportFailure(NotSaved(FTableName, QStringLiteral("the database is closed")));
    else if (!submitAll())
        ReportFailure(NotSaved(FTableName, DriverMessage(lastError())));
}

bool TTableBrowseModel::submit()
{
    if (QSqlTableModel::submit())
        return true;
    ReportFailure(DriverMessage(lastError()));
    return false;
}

// ------------------------------------------------------- TPagedBrowseModel

TPagedBrowseModel::TPagedBrowseModel(const TOpenDatabase& database, const QString& databaseName,
                                     const QString& tableName, const QString& reference, const TRowKey& key)
    : FConnectionName(database.ConnectionName()), FCatalog(&database.Engine()), FDatabaseName(databaseName),
      FTableName(tableName), FReference(reference), FKey(key)
{
    FPaging = key.Fields.isEmpty() ? TPaging::ByPosition : key.Address ? TPaging::ByBlocks : TPaging::ByKey;
    QStringList keyTexts;
    QStringList keyOrder;
    for (const QString& field : std::as_const(FKey.Fields)) {
        const QString quoted = FCatalog->Dialect().Quote(field);
        keyTexts << FCatalog->Dialect().BrowseKeyValue(quoted);
        // Qualified, since ORDER BY would take the bare name for the output
        // column of its text as well.
        keyOrder << FReference + QLatin1Char('.') + quoted;
    }
    FSelectList = (keyTexts + QStringList{QStringLiteral("*")}).join(QStringLiteral(", "));
    FKeyOrder = keyOrder.join(QStringLiteral(", "));
}

// Changes the grid still holds are written as the table closes, or said
// to be lost.
TPagedBrowseModel::~TPagedBrowseModel()
{
    if (FPendingRow < 0)
        return;
    const QSignalBlocker blocker(this);
    try {
        WriteRow(FPendingRow);
    } catch (const Exception& e) {
        ReportFailure(NotSaved(FTableName, e.Message()));
    } catch (const std::exception& e) {
        ReportFailure(NotSaved(FTableName, QString::fromLocal8Bit(e.what())));
    }
}

// The connection, while it is open; the catalog lives exactly as long.
QSqlDatabase TPagedBrowseModel::Database() const
{
    if (QSqlDatabase::contains(FConnectionName)) {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        if (db.isOpen())
            return db;
    }
    throw Exception(QStringLiteral("Database '%1' is not connected").arg(FDatabaseName));
}

void TPagedBrowseModel::Select()
{
    beginResetModel();
    FRows.clear();
    FPendingRow = -1;
    FAtEnd = false;
    FLastKey.clear();
    FPosition = FNextBlock = FBlockCount = FBlocksRead = FRowsRead = 0;
    FSparse = 1;
    FPlaced.clear();
    try {
        FRows = NextPage();
        if (!FHaveColumns)
            ReadRows(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(FSelectList, FReference), {});
    } catch (...) {
        FRows.clear();
        FAtEnd = true;
        endResetModel();
        throw;
    }
    endResetModel();
}

// Runs a read that returns the select list; the first one tells the
// columns.
QList<TPagedBrowseModel::TRow> TPagedBrowseModel::ReadRows(const QString& sql, const QList<QVariant>& values)
{
    QSqlDatabase db = Database();
    QSqlQuery query = RunBoundQuery(db, sql, values, false);
    const int keys = int(FKey.Fields.size());
    if (!FHaveColumns) {
        const QSqlRecord record = query.record();
        for (int i = keys; i < record.count(); ++i) {
            FRecord.append(record.field(i));
            FQuotedColumns << FCatalog->Dialect().Quote(record.fieldName(i));
        }
        FHaveColumns = true;
    }
    QList<TRow> rows;
    while (query.next()) {
        TRow row;
        for (int i = 0; i < keys; ++i)
            row.Key << query.value(i);
        for (int i = keys; i < keys + FRecord.count(); ++i)
            row.Values << query.value(i);
        rows << std::move(row);
    }
    return rows;
}

// The next rows after those read, without the rows this model placed
// itself; sets FAtEnd when the table has no more.
QList<TPagedBrowseModel::TRow> TPagedBrowseModel::NextPage()
{
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(FSelectList, FReference);
    QList<TRow> rows;
    switch (FPaging) {
    case TPaging::ByKey: {
        // Keyset reading: the key's index finds where the page starts, so
        // a page deep into the table costs what the first one does.
        rows = ReadRows(FCatalog->Dialect().PageAfterKey(select, FKeyOrder, int(FLastKey.size()), PageRows), FLastKey);
        FAtEnd = rows.size() < PageRows;
        if (!rows.isEmpty())
            FLastKey = rows.last().Key;
        break;
    }
    case TPaging::ByBlocks: {
        QSqlDatabase db = Database();
        rows = NextBlocks(db);
        break;
    }
    case TPaging::ByPosition:
        rows = ReadRows(FCatalog->Dialect().PageFromPosition(select, FPosition, PageRows), {});
        FAtEnd = rows.size() < PageRows;
        FPosition += rows.size();
        break;
    }
    if (!FPlaced.isEmpty())
        rows.removeIf([this](const TRow& row) { return FPlaced.contains(row.Key); });
    return rows;
}

// Reads whole blocks from where the last page ended, in windows sized by
// the rows per block seen so far to bring about a page; an ordering by the
// address alone would make the server sort the whole table for each page.
QList<TPagedBrowseModel::TRow> TPagedBrowseModel::NextBlocks(QSqlDatabase& db)
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 >= ? AND %3 < ? ORDER BY %3")
                            .arg(FSelectList, FReference, FKeyOrder);
    QList<TRow> rows;
    while (rows.size() < PageRows) {
        if (FNextBlock >= FBlockCount) {
            // The table may have grown since it was measured.
            FBlockCount = FCatalog->BlockCount(db, FReference);
            if (FNextBlock >= FBlockCount) {
                FAtEnd = true;
                break;
            }
        }
        const qint64 wanted = PageRows - rows.size();
        qint64 window = FRowsRead > 0 ? (wanted * FBlocksRead + FRowsRead - 1) / FRowsRead : 4;
        window = qBound<qint64>(1, window * FSparse, MaxBlockWindow);
        const qint64 end = qMin(FNextBlock + window, FBlockCount);
        const QList<TRow> read =
            ReadRows(sql, {FCatalog->Dialect().BlockAddress(FNextBlock), FCatalog->Dialect().BlockAddress(end)});
        FBlocksRead += end - FNextBlock;
        FRowsRead += read.size();
        FNextBlock = end;
        // A stretch of empty blocks widens the next window.
        FSparse = read.isEmpty() ? qMin(FSparse * 4, MaxBlockWindow) : 1;
        rows += read;
    }
    return rows;
}

QString TPagedBrowseModel::KeyMatch() const
{
    QStringList terms;
    for (const QString& field : std::as_const(FKey.Fields))
        terms << FCatalog->Dialect().Quote(field) + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

// Writes a row's changes (a new row as a whole), reading back what the
// database made of it; raises with the database's message.
void TPagedBrowseModel::WriteRow(int row)
{
    TRow& target = FRows[row];
    QList<int> columns = target.Changes.keys();
    std::sort(columns.begin(), columns.end());
    QStringList names;
    QList<QVariant> values;
    for (int column : std::as_const(columns)) {
        names << FQuotedColumns[column];
        values << target.Changes.value(column);
    }
    QString sql;
    if (!target.Written) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(FReference)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(FReference, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        for (QString& name : names)
            name += QStringLiteral(" = ?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(FReference, names.join(QStringLiteral(", ")), KeyMatch());
        values += target.Key;
    }
    const QList<TRow> written = ReadRows(FCatalog->Dialect().WriteReturning(sql, FSelectList), values);
    if (written.isEmpty())
        throw Exception(QStringLiteral("Record not found or changed by another user"));
    const bool moved = !target.Written || written.first().Key != target.Key;
    target.Key = written.first().Key;
    target.Values = written.first().Values;
    target.Changes.clear();
    target.Written = true;
    if (moved)
        FPlaced << target.Key;
    FPendingRow = -1;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

void TPagedBrowseModel::DeleteRow(int row)
{
    const QList<QVariant> values = FRows[row].Key;
    QSqlDatabase connection = Database();
    const QSqlQuery query = RunBoundQuery(connection, QStringLiteral("DELETE FROM %1 WHERE %2").arg(FReference, KeyMatch()),
                                          values, false);
    if (query.numRowsAffected() == 0)
        throw Exception(QStringLiteral("Record not found or changed by another user"));
}

QVariant TPagedBrowseModel::Value(int row, int column) const
{
    const TRow& source = FRows[row];
    const auto change = source.Changes.constFind(column);
    return change != source.Changes.cend() ? *change : source.Values.value(column);
}

bool TPagedBrowseModel::isDirty(const QModelIndex& index) const
{
    return index.isValid() && index.row() < FRows.size() && index.column() < FRecord.count()
           && (!FRows[index.row()].Written || FRows[index.row()].Changes.contains(index.column()));
}

int TPagedBrowseModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TPagedBrowseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRecord.count();
}

QVariant TPagedBrowseModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FRows.size() || index.column() >= FRecord.count())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return Value(index.row(), index.column());
}

QVariant TPagedBrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal && section >= 0 && section < FRecord.count())
            return FRecord.fieldName(section);
        // A row holding what is not yet written (a new row, or changes the
        // database refused) is marked as Qt's table model marks a new row.
        if (orientation == Qt::Vertical && section >= 0 && section < FRows.size()
            && (!FRows[section].Written || !FRows[section].Changes.isEmpty()))
            return QStringLiteral("*");
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// While one row holds unwritten changes the others cannot be edited, so a
// change the database refused stays where it was typed until it is put
// right or dropped.
Qt::ItemFlags TPagedBrowseModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (FPaging != TPaging::ByPosition && (FPendingRow < 0 || FPendingRow == index.row()))
        result |= Qt::ItemIsEditable;
    return result;
}

bool TPagedBrowseModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.column() >= FRecord.count())
        return false;
    TRow& row = FRows[index.row()];
    const QVariant current = Value(index.row(), index.column());
    if (row.Written && value == current && value.isNull() == current.isNull())
        return true;
    row.Changes.insert(index.column(), value);
    FPendingRow = index.row();
    emit dataChanged(index, index);
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    return true;
}

bool TPagedBrowseModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !FAtEnd;
}

// The grid asks from its event handling, so a failure is reported here and
// ends the reading.
void TPagedBrowseModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    QList<TRow> rows;
    try {
        rows = NextPage();
    } catch (const std::exception& e) {
        FAtEnd = true;
        ReportFailure(e);
        return;
    }
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(FRows.size()), int(FRows.size() + rows.size() - 1));
    FRows += std::move(rows);
    endInsertRows();
}

bool TPagedBrowseModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count != 1 || row < 0 || row > FRows.size() || FPaging == TPaging::ByPosition
        || FPendingRow >= 0)
        return false;
    TRow added;
    added.Written = false;
    for (int i = 0; i < FRecord.count(); ++i)
        added.Values << QVariant(FRecord.field(i).metaType());
    beginInsertRows(parent, row, row);
    FRows.insert(row, std::move(added));
    FPendingRow = row;
    endInsertRows();
    return true;
}

bool TPagedBrowseModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count != 1 || row < 0 || row >= FRows.size() || FPaging == TPaging::ByPosition
        || (FPendingRow >= 0 && FPendingRow != row))
        return false;
    if (FRows[row].Written) {
        try {
            DeleteRow(row);
        } catch (const std::exception& e) {
            ReportFailure(e);
            return false;
        }
    }
    beginRemoveRows(parent, row, row);
    FRows.removeAt(row);
    FPendingRow = -1;
    endRemoveRows();
    return true;
}

bool TPagedBrowseModel::submit()
{
    if (FPendingRow < 0)
        return true;
    try {
        WriteRow(FPendingRow);
    } catch (const std::exception& e) {
        ReportFailure(e);
        return false;
    }
    return true;
}

void TPagedBrowseModel::revert()
{
    if (FPendingRow < 0)
        return;
    const int row = FPendingRow;
    FPendingRow = -1;
    if (!FRows[row].Written) {
        beginRemoveRows(QModelIndex(), row, row);
        FRows.removeAt(row);
        endRemoveRows();
        return;
    }
    FRows[row].Changes.clear();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}
