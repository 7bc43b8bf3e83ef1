/*
 * Draws shapes and text on an off-screen image, opening a short-lived QPainter for each operation,
 * so pen, brush and font settings last in the canvas rather than in a painter. The canvas holds a
 * reference to its bitmap's image: when a resize assigns a new image, later drawing lands there
 * without rebinding. Drawing on a null image does nothing, and the bitmap's image stays null until
 * both sides are positive.
 */
#include "ui/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace {

void PreparePainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
}

} // namespace

QColor ColorOf(TColor color)
{
    // Red sits in the low byte, the reverse of QRgb, so the bytes are taken apart by hand:
    // 0x0000FF gives (255, 0, 0). Bits above the 24th are ignored.
    return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

TCanvas::TCanvas(QImage& image) : FImage(image)
{
    SetFont(QFont());
}

void TCanvas::SetBrushColor(TColor color)
{
    FBrushColor = color;
    FBrushStyle = TBrushStyle::Solid;
}

void TCanvas::SetFont(const QFont& font)
{
    FFont = font;
    // Set after the copy, which would otherwise bring in the caller's strategy. Measuring and
    // drawing both use FFont, so their widths agree.
    FFont.setStyleStrategy(QFont::NoAntialias);
}

void TCanvas::FillRect(const QRect& rect)
{
    if (FImage.isNull() || FBrushStyle == TBrushStyle::Clear)
        return;
    QPainter painter(&FImage);
    painter.fillRect(rect, ColorOf(FBrushColor));
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (FImage.isNull() || text.isEmpty())
        return;
    QPainter painter(&FImage);
    PreparePainter(painter);
    painter.setFont(FFont);
    const QFontMetrics metrics(FFont);
    if (FBrushStyle == TBrushStyle::Solid)
        painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), ColorOf(FBrushColor));
    painter.setPen(ColorOf(FFontColor));
    // drawText places the baseline, so the ascent is added to put the top of the cell at y.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

int TCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(FFont).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString& text) const
{
    return QFontMetrics(FFont).size(Qt::TextSingleLine, text).height();
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = FPenPos;
    // The pen moves even when nothing can be drawn, so the next line still starts from the right
    // point.
    FPenPos = QPoint(x, y);
    if (FImage.isNull() || from == FPenPos)
        return;
    QPainter painter(&FImage);
    PreparePainter(painter);
    // A one-pixel pen with a flat cap leaves the end point out.
    QPen pen(ColorOf(FPenColor), 0, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(from, FPenPos);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (FImage.isNull() || x2 - x1 < 1 || y2 - y1 < 1)
        return;
    QPainter painter(&FImage);
    PreparePainter(painter);
    painter.setPen(QPen(ColorOf(FPenColor), 0));
    if (FBrushStyle == TBrushStyle::Solid)
        painter.setBrush(ColorOf(FBrushColor));
    else
        painter.setBrush(Qt::NoBrush);
    // The outline of an aliased ellipse covers its rectangle's far edges
    // too, so the rectangle is one pixel short of the box.
    painter.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

TBitmap::TBitmap() : FCanvas(FImage)
{
}

void TBitmap::SetWidth(int width)
{
    Resize(width, FHeight);
}

void TBitmap::SetHeight(int height)
{
    Resize(FWidth, height);
}

void TBitmap::Resize(int width, int height)
{
    // A negative side counts as 0. On a new bitmap, SetWidth(100) leaves the image null and
    // SetHeight(50) then makes it 100 x 50, all black; setting a side back to 0 discards the
    // picture.
    FWidth = qMax(width, 0);
    FHeight = qMax(height, 0);
    // Until both sides are set there is nothing to draw on; what was drawn
    // stays in the part that remains.
    QImage resized;
    if (FWidth > 0 && FHeight > 0) {
        resized = QImage(FWidth, FHeight, QImage::Format_RGB32);
        resized.fill(Qt::black);
        if (!FImage.isNull()) {
            QPainter painter(&resized);
            painter.drawImage(0, 0, FImage);
        }
    }
    FImage = resized;
}
