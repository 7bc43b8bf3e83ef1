// An off-screen bitmap with a canvas that draws the way the credits were
// designed for: pen, brush and font keep their colours and styles between
// operations; text is placed by the top-left corner of its cell; a line
// leaves out its end point; an ellipse fills its box less the right and
// bottom edges; text is never smoothed, so every text pixel has exactly the
// font's colour. Colours are 0x00BBGGRR values (red in the low byte).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

using TColor = quint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;

QColor ColorOf(TColor color);

enum class TBrushStyle { Solid, Clear };

class TCanvas
{
public:
    explicit TCanvas(QImage& image);

    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor color) { FPenColor = color; }
    TColor BrushColor() const { return FBrushColor; }
    // Giving the brush a colour makes it solid again.
    void SetBrushColor(TColor color);
    TBrushStyle BrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TBrushStyle style) { FBrushStyle = style; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor color) { FFontColor = color; }
    bool Bold() const { return FFont.bold(); }
    void SetBold(bool bold) { FFont.setBold(bold); }
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& font);

    void FillRect(const QRect& rect);
    // With a solid brush the text's cell is filled with the brush first.
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    void MoveTo(int x, int y) { FPenPos = QPoint(x, y); }
    void LineTo(int x, int y);
    void Ellipse(int x1, int y1, int x2, int y2);

private:
    QImage& FImage;
    TColor FPenColor = clBlack;
    TColor FBrushColor = clWhite;
    TBrushStyle FBrushStyle = TBrushStyle::Solid;
    TColor FFontColor = clBlack;
    QFont FFont;
    QPoint FPenPos;
};

class TBitmap
{
public:
    TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetWidth(int width);
    void SetHeight(int height);
    const QImage& Image() const { return FImage; }
    TCanvas& Canvas() { return FCanvas; }
    const TCanvas& Canvas() const { return FCanvas; }

private:
    void Resize(int width, int height);

    int FWidth = 0;
    int FHeight = 0;
    QImage FImage;
    TCanvas FCanvas;
};
