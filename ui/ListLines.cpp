/*
 * Gives list lines a least height and a tooltip with the whole text when part of a line is out of
 * sight. UseListLines installs the delegate, and helpEvent asks TextCut whether the line fits.
 */
#include "ui/ListLines.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

namespace {
constexpr int LineHeight = 13;
}

QSize TListLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), qMax(LineHeight, option.fontMetrics.height()));
}

bool TListLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid() || !view)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // What of the line the user sees: a list that scrolls sideways may show
    // only part of a line as wide as its text.
    const QRect shown = option.rect.intersected(view->viewport()->rect());
    const QString text = index.data(Qt::DisplayRole).toString();
    // The style's margin plus one pixel, on both sides: a style margin of 2 gives 6.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    // A line scrolled sideways has lost its start, so it counts as cut whatever its width.
    const bool cut = option.rect.left() < shown.left() || TextCut(option.fontMetrics, text, shown.width(), margin);
    if (shown.isEmpty() || !cut) {
        // Takes away a tooltip still showing from another line.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), text, view->viewport(), shown);
    return true;
}

void UseListLines(QListWidget* list)
{
    // setItemDelegate takes no ownership, so the list is made the parent and deletes the delegate.
    list->setItemDelegate(new TListLineDelegate(list));
}

bool TextCut(const QFontMetrics& metrics, const QString& text, int width, int margin)
{
    // An exact fit is not cut: 94 + 6 fits in 100, 95 + 6 does not.
    return metrics.horizontalAdvance(text) + margin > width;
}
