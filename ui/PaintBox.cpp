/*
 * Keeps an image of the widget's size: CopyRect draws into it and asks for a repaint, and
 * paintEvent copies the exposed part to the screen.
 */
#include "ui/PaintBox.h"

#include <QPainter>
#include <QPaintEvent>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
}

void TPaintBox::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect)
{
    // A widget not yet shown may still await its resize event, so the surface is brought to size
    // here.
    if (FSurface.size() != size())
        resizeEvent(nullptr);
    if (FSurface.isNull() || source.isNull())
        return;
    QPainter painter(&FSurface);
    // Replaces the pixels, alpha included, instead of blending with the old ones.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dest, source, sourceRect);
    painter.end();
    update(dest);
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    if (FSurface.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(event->rect(), FSurface, event->rect());
}

void TPaintBox::resizeEvent(QResizeEvent*)
{
    if (FSurface.size() == size())
        return;
    QImage surface;
    // An empty size leaves a null surface, which CopyRect and paintEvent skip.
    if (!size().isEmpty()) {
        surface = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        if (!FSurface.isNull()) {
            QPainter painter(&surface);
            painter.drawImage(0, 0, FSurface);
        }
    }
    FSurface = surface;
}
