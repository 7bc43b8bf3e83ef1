/*
 * Shows a table model with each cell formatted by its field's type and unsaved changes tinted. The
 * types come from matching the model's column titles to the field definitions, redone when either
 * is set, and the delegate keeps them as a list indexed by column. Unsaved state is asked of the
 * model through its TUnsavedRows side, so a model without one simply shows no marks. The same
 * interface carries the model's failure messages to the error box while the grid shows it.
 */
#include "ui/DBGrid.h"

#include "base/ErrorHandler.h"
#include "grid/UnsavedRows.h"
#include "ui/ListLines.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTime>
#include <QToolTip>

namespace {

// SQLite keeps dates and times as text; the common ISO forms are read.
QDateTime AsDateTime(const QVariant& value)
{
    // Values that already carry a date type skip the parsing; a plain date becomes midnight of
    // that day.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    QString text = value.toString().trimmed();
    // A ten-character ISO date ends at index 9, so a space at index 10 separates the time and is
    // replaced by the ISO "T".
    if (text.size() > 10 && text[10] == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime read = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text that is no date either gives an invalid result, which CellText tests for.
    if (!read.isValid())
        read = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    return read;
}

QTime AsTime(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QTime)
        return value.toTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().time();
    const QString text = value.toString().trimmed();
    QTime read = QTime::fromString(text, Qt::ISODateWithMs);
    // Text that is no bare time may hold a date as well; its time part is taken then.
    return read.isValid() ? read : AsDateTime(value).time();
}

bool IsTrue(const QVariant& value)
{
    // Strings are judged here because QVariant::toBool takes any non-empty text but "0" and
    // "false" as true, so "f" or "no" would count as true. Text of a non-zero whole number, such
    // as "2", is true as well.
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("t") || text == QLatin1String("true") || text == QLatin1String("y")
               || text == QLatin1String("yes") || (text.toLongLong() != 0);
    }
    return value.toBool();
}

// What the grid asks of a table model: every model of grid/ answers it.
const TUnsavedRows* UnsavedRows(const QAbstractItemModel* model)
{
    // The cast gives null for a null model and for one without this interface, so callers must
    // test the result.
    return dynamic_cast<const TUnsavedRows*>(model);
}

} // namespace

// ---------------------------------------------------------- TDBGridDelegate

QString TDBGridDelegate::CellText(const QVariant& value, int column) const
{
    // Tested before the type, or a NULL boolean would read as "false".
    if (value.isNull())
        return QStringLiteral("NULL");
    const QLocale locale;
    // A date or time that cannot be read leaves the switch and is shown as stored, so bad data
    // stays visible.
    switch (FieldType(column)) {
    case ftBoolean:
        return IsTrue(value) ? QStringLiteral("true") : QStringLiteral("false");
    case ftDate:
        if (const QDateTime read = AsDateTime(value); read.isValid())
            return locale.toString(read.date(), QLocale::ShortFormat);
        break;
    case ftTime:
        if (const QTime read = AsTime(value); read.isValid())
            return locale.toString(read, QLocale::ShortFormat);
        break;
    case ftDateTime:
        if (const QDateTime read = AsDateTime(value); read.isValid())
            return locale.toString(read, QLocale::ShortFormat);
        break;
    default:
        break;
    }
    return displayText(value, locale);
}

QStyleOptionViewItem TDBGridDelegate::CellOption(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    // The grid's font and palette must be in place before initStyleOption, which derives the
    // dimmed, slanted and bold variants from them.
    if (const auto* grid = qobject_cast<const QWidget*>(parent()))
        option.initFrom(grid);
    initStyleOption(&option, index);
    return option;
}

void TDBGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills in the model's own text, font and alignment first; the code below
    // overrides parts of them.
    QStyledItemDelegate::initStyleOption(option, index);
    // The edit role gives the value itself, so NULL and the field's type can be told apart from
    // formatted text.
    const QVariant value = index.data(Qt::EditRole);
    const int column = index.column();
    if (value.isNull()) {
        // Dimmed and slanted, so it never reads as the text "NULL".
        option->text = QStringLiteral("NULL");
        option->font.setItalic(true);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
        // Selected cells are painted with HighlightedText, so it needs its own change for a NULL
        // to stand out there too.
        option->palette.setColor(QPalette::HighlightedText,
                                 option->palette.color(QPalette::HighlightedText).darker(130));
    } else if (FieldType(column) == ftBoolean) {
        // A boolean is drawn as a check box alone, so its text is cleared.
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = IsTrue(value) ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    } else {
        option->text = CellText(value, column);
    }
    // A NULL in a column of unknown type keeps the alignment the base class gave it.
    if (FieldType(column) == ftBoolean || (value.isNull() && FieldType(column) != ftUnknown))
        option->displayAlignment = Qt::AlignCenter;
    // Unsaved changes show until they are written or dropped.
    if (const auto* grid = qobject_cast<const TDBGrid*>(parent()); grid && grid->RowUnsaved(index.row())) {
        const QColor mark(255, 200, 80);
        const QColor base = option->palette.color(QPalette::Base);
        // The changed cell gets the strong tint and the rest of its row a faint one. On a white
        // base, blue falls from 255 to 150 in the cell (255 * 0.4 + 80 * 0.6) and to about 211
        // beside it.
        const double weight = grid->CellUnsaved(index) ? 0.6 : 0.25;
        option->backgroundBrush = QColor::fromRgbF(float(base.redF() * (1 - weight) + mark.redF() * weight),
                                                   float(base.greenF() * (1 - weight) + mark.greenF() * weight),
                                                   float(base.blueF() * (1 - weight) + mark.blueF() * weight));
        if (grid->CellUnsaved(index))
            option->font.setBold(true);
    }
}

// ------------------------------------------------------------------ TDBGrid

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), FDelegate(new TDBGridDelegate(this))
{
    setItemDelegate(FDelegate);
    // One line a row, as tall as the text needs.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A font 16 pixels high gives rows of 20; the fixed mode above keeps users from dragging them
    // to another height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    // A title too long for its column shows its beginning, cut on the right
    // where the mark says so, rather than its middle.
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    // Tooltip events arrive at the header's viewport, not at the header itself, so the filter has
    // to sit there.
    horizontalHeader()->viewport()->installEventFilter(this);
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    QHeaderView* header = horizontalHeader();
    if (watched != header->viewport() || event->type() != QEvent::ToolTip || !model())
        return QTableView::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int section = header->logicalIndexAt(help->pos());
    // Past the last column the section is -1; the empty title then hides the tip.
    const QString title = section < 0 ? QString() : model()->headerData(section, Qt::Horizontal).toString();
    // Negative when the column is scrolled partly off to the left: at -30 with a width of 100, at
    // most 70 pixels show.
    const int left = header->sectionViewportPosition(section);
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // Cut by its own width, or by the grid's edge where it is scrolled.
    const int shown = qMin(left + header->sectionSize(section), header->viewport()->width()) - qMax(left, 0);
    // With the left edge scrolled away the title's beginning is hidden, so the tip appears without
    // measuring the text.
    if (title.isEmpty() || !(left < 0 || TextCut(header->fontMetrics(), title, shown, margin))) {
        QToolTip::hideText();
        // The event counts as handled even with no tip shown, which keeps the header from putting
        // up one of its own.
        return true;
    }
    QToolTip::showText(help->globalPos(), title, header->viewport());
    return true;
}

void TDBGrid::setModel(QAbstractItemModel* model)
{
    // A model the grid no longer shows reports as it would on its own.
    if (auto* previous = dynamic_cast<TUnsavedRows*>(this->model()); previous && this->model() != model)
        previous->SetFailureReport({});
    // A refused write and rows that cannot be read show in the error box,
    // as every other error of the window does.
    if (auto* rows = dynamic_cast<TUnsavedRows*>(model))
        rows->SetFailureReport([](const QString& message) { HandleErrorMessage(message); });
    // The report is in place before the view takes the model, so a failure while attaching already
    // reaches the error box. Matching the types must follow, since it reads the titles from
    // model().
    QTableView::setModel(model);
    MatchFieldTypes();
    if (model)
        connect(model, &QAbstractItemModel::headerDataChanged, viewport(), qOverload<>(&QWidget::update));
}

void TDBGrid::SetFieldDefs(const QList<TFieldDef>& defs)
{
    FFieldDefs = defs;
    MatchFieldTypes();
}

void TDBGrid::MatchFieldTypes()
{
    // The list gets one entry per column, ftUnknown where no definition fits, so that positions
    // match column numbers. Names are compared without regard to case, and the first definition
    // that fits wins.
    QList<TFieldType> types;
    if (QAbstractItemModel* source = model()) {
        for (int column = 0; column < source->columnCount(); ++column) {
            const QString name = source->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            TFieldType type = ftUnknown;
            for (const TFieldDef& def : std::as_const(FFieldDefs))
                if (def.Name.compare(name, Qt::CaseInsensitive) == 0) {
                    type = def.DataType;
                    break;
                }
            types << type;
        }
    }
    FDelegate->SetFieldTypes(types);
    // The view doesn't notice a change inside its delegate, so the repaint is asked for here.
    viewport()->update();
}

bool TDBGrid::CellUnsaved(const QModelIndex& index) const
{
    // The index names its own model; an invalid index has none and so counts as saved.
    const TUnsavedRows* rows = UnsavedRows(index.model());
    return rows && rows->CellUnsaved(index);
}

bool TDBGrid::RowUnsaved(int row) const
{
    const QAbstractItemModel* source = model();
    if (!source || row < 0)
        return false;
    // The delegate asks this for each cell it paints, so a saved row of 10 columns takes 100 cell
    // queries; keep the model's CellUnsaved cheap.
    for (int column = 0; column < source->columnCount(); ++column)
        if (CellUnsaved(source->index(row, column)))
            return true;
    return false;
}

bool TDBGrid::AnyUnsaved() const
{
    const TUnsavedRows* rows = UnsavedRows(model());
    return rows && rows->AnyUnsaved();
}

void TDBGrid::keyPressEvent(QKeyEvent* event)
{
    // An editor open takes Escape itself, and drops the row's changes too.
    // Without one, Escape puts back the stored values of the row the
    // database refused, wherever the grid stands.
    if (event->key() == Qt::Key_Escape && state() != EditingState && AnyUnsaved()) {
        // revert takes no index, so it works whichever cell is current.
        model()->revert();
        viewport()->update();
        // Accepting keeps Escape from travelling on to a parent dialog, which would close on it.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
