// How the program's list boxes draw their lines: 13 pixels high (or as high
// as the font needs), and a line the list cannot show in full tells its
// whole text as a tooltip, so two long names that look alike can be told
// apart.
#pragma once

#include <QStyledItemDelegate>

class QListWidget;

class TListLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

// Draws the list's lines so.
void UseListLines(QListWidget* list);

// Whether text, drawn in a room width pixels wide with the font's metrics,
// would be cut; margin is what the style keeps free beside it.
bool TextCut(const QFontMetrics& metrics, const QString& text, int width, int margin);
