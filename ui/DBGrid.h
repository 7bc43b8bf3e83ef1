// The data grid of the main window: a table's rows one line each, NULL
// shown apart from an empty text, Booleans as check marks, dates and times
// in the user's short format. A row whose changes the database refused
// stays marked unsaved with what was typed; Escape puts the stored values
// back, and leaving the row tries the write again (Qt's views submit the
// model as the current row changes).
#pragma once

#include "values/FieldTypes.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QTableView>

// Draws one cell of the grid by its field's type.
class TDBGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The field types by column; a column without one shows its value as read.
    void SetFieldTypes(const QList<TFieldType>& types) { FTypes = types; }
    TFieldType FieldType(int column) const { return FTypes.value(column, ftUnknown); }

    // The text a cell shows for value in column ("NULL" for a null value).
    QString CellText(const QVariant& value, int column) const;
    // How the cell at index is drawn in the grid.
    QStyleOptionViewItem CellOption(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QList<TFieldType> FTypes;
};

class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The table's field definitions, matched to the model's columns by name.
    void SetFieldDefs(const QList<TFieldDef>& defs);
    TDBGridDelegate* GridDelegate() const { return FDelegate; }

    // Whether a row holds changes not yet written.
    bool RowUnsaved(int row) const;
    // Whether this cell holds a change not yet written.
    bool CellUnsaved(const QModelIndex& index) const;
    // Whether any row does.
    bool AnyUnsaved() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A column title cut short tells its whole text as a tooltip.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDBGridDelegate* FDelegate;
    QList<TFieldDef> FFieldDefs;
    void MatchFieldTypes();
};
