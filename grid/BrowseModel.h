// The rows of a table as the main window's grids browse and edit them. The
// table is read a page at a time as the grid scrolls, with a short
// statement per page, and only the rows read are kept; drivers whose
// catalog does not read in pages get Qt's table model. Either way the
// changes to a row are written when the grid leaves the row, an edit the
// database rejects is reported with the database's message and stays in
// the grid as typed, and changes still unwritten when the table closes are
// written then or reported as lost. Failures go where the window showing
// the model says (see TUnsavedRows).
#pragma once

#include "engine/Engine.h"
#include "grid/UnsavedRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStringList>
#include <memory>

class TOpenDatabase;

// The model that browses a table of the open database, holding its first
// rows; raises when the table cannot be read.
std::unique_ptr<QAbstractTableModel> OpenBrowseModel(const TOpenDatabase& database, const QString& table,
                                                     const QString& databaseName);

// Qt's table model, for drivers whose catalog does not read in pages.
class TTableBrowseModel : public QSqlTableModel, public TUnsavedRows
{
    Q_OBJECT
public:
    TTableBrowseModel(const QSqlDatabase& db, const QString& tableName);
    ~TTableBrowseModel() override;

    bool AnyUnsaved() const override { return isDirty(); }
    bool CellUnsaved(const QModelIndex& index) const override { return isDirty(index); }

public slots:
    bool submit() override;

private:
    QString FTableName;
};

// A table read in pages: in the order of its primary key (or of the
// driver's row id), or by ranges of storage blocks where the driver gives
// rows a physical address instead; a relation with neither (a view) is read
// by position and cannot be edited. A page is
// read when the grid scrolls near the last row read; rows this model wrote
// are not read again when a later page holds them.
class TPagedBrowseModel : public QAbstractTableModel, public TUnsavedRows
{
    Q_OBJECT
public:
    // Rows a page asks for.
    static constexpr int PageRows = 256;

    TPagedBrowseModel(const TOpenDatabase& database, const QString& databaseName, const QString& tableName,
                      const QString& reference, const TRowKey& key);
    ~TPagedBrowseModel() override;

    // Reads the table afresh up to its first page; raises the driver's error.
    void Select();
    // Whether a row (or this cell) holds a change not yet written; named as
    // Qt's table model names it, so a grid may ask either model.
    bool isDirty() const { return FPendingRow >= 0; }
    bool isDirty(const QModelIndex& index) const;
    bool AnyUnsaved() const override { return isDirty(); }
    bool CellUnsaved(const QModelIndex& index) const override { return isDirty(index); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // One row at a time, while no other row holds unwritten changes; a new
    // row is written with the changes of its row, a removed one at once.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

public slots:
    // Writes the row holding changes; false, with the database's message
    // reported and the changes kept, when the database refuses them.
    bool submit() override;
    // Drops the unwritten changes (and a new row not yet written).
    void revert() override;

private:
    enum class TPaging { ByKey, ByBlocks, ByPosition };
    struct TRow
    {
        QList<QVariant> Key;  // the key fields' values as read; empty until written
        QList<QVariant> Values;
        QHash<int, QVariant> Changes;
        bool Written = true;
    };

    QSqlDatabase Database() const;
    QList<TRow> ReadRows(const QString& sql, const QList<QVariant>& values);
    QList<TRow> NextPage();
    QList<TRow> NextBlocks(QSqlDatabase& db);
    void WriteRow(int row);
    void DeleteRow(int row);
    QString KeyMatch() const;
    QVariant Value(int row, int column) const;

    QString FConnectionName;
    TEngine* FCatalog;
    QString FDatabaseName;
    QString FTableName;
    QString FReference;
    TRowKey FKey;
    TPaging FPaging;
    // What every read and write returns: the key fields, then the table's
    // columns.
    QString FSelectList;
    QString FKeyOrder;
    QSqlRecord FRecord;
    QStringList FQuotedColumns;
    bool FHaveColumns = false;

    QList<TRow> FRows;
    int FPendingRow = -1;
    bool FAtEnd = false;
    // Where the next page starts: after this key, at this position, or at
    // this block.
    QList<QVariant> FLastKey;
    qint64 FPosition = 0;
    qint64 FNextBlock = 0;
    qint64 FBlockCount = 0;
    qint64 FBlocksRead = 0;
    qint64 FRowsRead = 0;
    qint64 FSparse = 1;
    // Keys of rows this model inserted or moved, which a later page skips.
    QList<QList<QVariant>> FPlaced;
};
