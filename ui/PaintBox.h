// A paint box: an area of a window that shows what was last copied onto it
// and paints nothing of its own. The About window copies its off-screen
// credits bitmap onto one in a single operation per tick.
#pragma once

#include <QImage>
#include <QWidget>

class TPaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    // Copies sourceRect of source onto dest of the paint box.
    void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);
    // What the paint box shows; transparent where nothing was copied yet.
    const QImage& Surface() const { return FSurface; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage FSurface;
};
