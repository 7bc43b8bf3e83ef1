// The About window: the program's title with a black shadow, its version
// text and a picture, above a black area in which the credits scroll upwards
// without end. Each tick draws the visible credit lines into an off-screen
// bitmap from a small markup (bold runs, bullets, single, double and full
// rules) and copies the bitmap onto the paint box in one operation.
#pragma once

#include "ui/Canvas.h"

#include <QDialog>
#include <QString>
#include <memory>

class QTimer;
class TVersionInfo;
namespace Ui { class TFrmAbout; }

// The number under which the window keeps its cursor in the screen's
// cursor table.
constexpr int crAbout = 99;

class TFrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* owner);
    ~TFrmAbout() override;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void Timer1Timer();

    // The scroll state and the off-screen bitmap (none once the window has
    // closed), to look at what the credits draw.
    int FirstLine() const { return FFirstLine; }
    int PixelOffset() const { return FPixelOffset; }
    const TBitmap* Bitmap() const { return FBitmap.get(); }

    // The program resource the cursor is loaded from on activation.
    QString CursorResource() const { return FCursorResource; }
    void SetCursorResource(const QString& name) { FCursorResource = name; }

protected:
    bool event(QEvent* event) override;

public slots:
    void done(int result) override;

private:
    void DrawMarkupLine(int Y, int FirstLine, int K, QString Text, TColor Color);
    int MarkupTextWidth(QString Text);
    void SaveCanvasColors();
    void RestoreCanvasColors();
    QString CreditLine(int index) const;

    std::unique_ptr<Ui::TFrmAbout> ui;
    QTimer* Timer1;
    TVersionInfo* VersionInf;

    qint32 FFirstLine = 0;
    qint32 FPixelOffset = 0;
    std::unique_ptr<TBitmap> FBitmap;
    TColor FSavedPenColor = clBlack;
    TColor FSavedBrushColor = clBlack;
    QString FCursorResource;
};
