/*
 * Runs the About dialog, whose credits scroll upward in a paint box. A timer tick draws the
 * visible lines into an off-screen bitmap, copies it to the paint box and moves on by one pixel;
 * FFirstLine and FPixelOffset hold the place between ticks. Lines with tags go through
 * DrawMarkupLine, which draws rules, bullets and bold text. The constructor starts the timer,
 * window activation sizes the bitmap, and done stops the timer and frees the bitmap.
 */
#include "ui/fmAbout.h"

#include "ui/Cursors.h"
#include "version/VersionInfo.h"
#include "ui_fmAbout.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// The design's fonts, by pixel height: the window's small sans (8 point on
// a 96 dpi screen), the titles and the version.
constexpr int WindowFontPixels = 11;
constexpr int TitleFontPixels = 19;
constexpr int VersionFontPixels = 16;

const QString CursorResourceName = QStringLiteral(":/quorvane.cur");

void SetPixelHeight(QWidget* widget, int pixels)
{
    // Starts from the widget's current font, so the family set on the dialog carries over; the
    // constructor therefore sets the dialog's font first.
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setBold(true);
    widget->setFont(font);
}

} // namespace

TFrmAbout::TFrmAbout(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFrmAbout>()), FCursorResource(CursorResourceName)
{
    ui->setupUi(this);
    QFont windowFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(WindowFontPixels);
    setFont(windowFont);
    SetPixelHeight(ui->LabBackAppTitle, TitleFontPixels);
    SetPixelHeight(ui->LabFrontAppTitle, TitleFontPixels);
    SetPixelHeight(ui->LabVersion, VersionFontPixels);
    ui->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    setFixedSize(size());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(25);
    VersionInf = new TVersionInfo(this);
    VersionInf->setObjectName(QStringLiteral("VersionInf"));

    connect(Timer1, &QTimer::timeout, this, &TFrmAbout::Timer1Timer);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // Subtracting the dialog's own centre puts its middle on the middle of the free screen area: a
    // width of 400 on 1920 gives x = 959 - 199 = 760.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

TFrmAbout::~TFrmAbout() = default;

void TFrmAbout::FormCreate()
{
    FFirstLine = 0;
    FPixelOffset = 0;
    // Ticks arrive only through the event loop, so the bitmap made next exists before the first
    // one.
    Timer1->start();
    FBitmap = std::make_unique<TBitmap>();
    // The bitmap draws in the paint box's font, the window's own.
    FBitmap->Canvas().SetFont(ui->PaintBox1->font());
    ui->LabFrontAppTitle->setText(QGuiApplication::applicationDisplayName());
    ui->LabBackAppTitle->setText(QGuiApplication::applicationDisplayName());
    ui->LabVersion->setText(QStringLiteral("Version : ") + VersionInf->GetVersionText());
}

void TFrmAbout::FormActivate()
{
    // The window can be activated again after FormClose has released the bitmap.
    if (FBitmap) {
        FBitmap->SetWidth(ui->PaintBox1->width());
        FBitmap->SetHeight(ui->PaintBox1->height());
    }
    // Loaded again at every activation; a failed load leaves the number
    // empty, which shows the default cursor.
    ScreenCursors().SetCursor(crAbout, LoadCursorResource(FCursorResource));
    // Must follow the load above, which has just replaced the entry read here.
    setCursor(ScreenCursors().Cursor(crAbout));
}

void TFrmAbout::FormClose()
{
    // No tick may draw into a released bitmap, so the timer stops too.
    Timer1->stop();
    FBitmap.reset();
}

void TFrmAbout::Timer1Timer()
{
    // Guards a tick that finds the bitmap already released by FormClose.
    if (!FBitmap)
        return;
    TCanvas& canvas = FBitmap->Canvas();
    const QRect R(0, 0, ui->PaintBox1->width(), ui->PaintBox1->height());
    canvas.SetBrushColor(clBlack);
    canvas.FillRect(R);
    // The bitmap was given this same font in FormCreate, so the row step matches the height of the
    // drawn text.
    const int LineHeight = QFontMetrics(ui->PaintBox1->font()).size(Qt::TextSingleLine, QStringLiteral("X")).height();
    const int VisibleLines = ui->PaintBox1->height() / LineHeight;
    const int LineCount = ui->LstCredits->count();
    int K = 0;
    int Y = 0;
    // The list's last line is never drawn.
    while (Y < FBitmap->Height() && FFirstLine + K < LineCount - 1) {
        const QString Text = CreditLine(FFirstLine + K);
        // Only the red byte falls as the row number grows.
        const TColor Color = 0xFFFFFF - TColor(K) * TColor(200 / VisibleLines);
        // K never exceeds VisibleLines while the bitmap is as high as the paint box, so at most
        // 200 is taken off and the higher bytes stay whole: with 10 visible lines the step is 20,
        // and row 3 gets 0xFFFFC3.
        canvas.SetFontColor(Color);
        if (Text.contains(u"<[")) {
            DrawMarkupLine(Y - FPixelOffset, FFirstLine, K, Text, Color);
        } else {
            // A clear brush lets the black ground show behind the letters.
            canvas.SetBrushStyle(TBrushStyle::Clear);
            canvas.SetBold(false);
            canvas.TextOut(5, Y - FPixelOffset, Text);
        }
        Y += LineHeight;
        ++K;
    }
    ui->PaintBox1->CopyRect(R, FBitmap->Image(), R);
    ++FPixelOffset;
    // With a line height of 14 the offset runs from 0 to 14, so a line takes 15 ticks, about 375
    // ms.
    if (FPixelOffset > LineHeight) {
        FPixelOffset = 0;
        ++FFirstLine;
        // At LineCount - 1 the loop above draws nothing, so the box stays black for one line's
        // time before the credits start over.
        if (FFirstLine > LineCount - 1)
            FFirstLine = 0;
    }
}

// Y already includes the scroll offset and is negative for a row partly off the top. Text is a
// copy that the bullet and bold steps eat from the front, tag by tag. The tests are not exclusive,
// and a line with none of these tags draws nothing.
void TFrmAbout::DrawMarkupLine(int Y, int FirstLine, int K, QString Text, TColor Color)
{
    TCanvas& canvas = FBitmap->Canvas();
    SaveCanvasColors();
    canvas.SetPenColor(Color);
    // A rule is as long as the text of the line above it.
    if (Text.contains(u"<[SINGLELINE]>")) {
        // The rule starts at 5, where plain text starts too, so it lies under the line above.
        const int W = MarkupTextWidth(CreditLine(FirstLine + K - 1));
        canvas.MoveTo(5, Y + 2);
        canvas.LineTo(W + 5, Y + 2);
    }
    if (Text.contains(u"<[DOUBLELINE]>")) {
        const int W = MarkupTextWidth(CreditLine(FirstLine + K - 1));
        canvas.MoveTo(5, Y + 2);
        canvas.LineTo(W + 5, Y + 2);
        canvas.MoveTo(5, Y + 4);
        canvas.LineTo(W + 5, Y + 4);
    }
    if (Text.contains(u"<[FULLLINE]>")) {
        canvas.MoveTo(5, Y + 2);
        canvas.LineTo(ui->PaintBox1->width() - 5, Y + 2);
    }
    if (Text.contains(u"<[BULLET]>")) {
        int X = 0;
        while (Text.contains(u"<[BULLET]>")) {
            const qsizetype P1 = Text.indexOf(u"<[");
            const qsizetype P2 = Text.indexOf(u"]>");
            const QString Before = Text.left(qMax<qsizetype>(P1, 0));
            Text = Text.mid(P2 + 2);
            canvas.SetBrushStyle(TBrushStyle::Clear);
            canvas.TextOut(X, Y, Before);
            canvas.SetBrushColor(Color);
            canvas.Ellipse(X + 5, Y + 5, X + 10, Y + 10);
            canvas.SetBrushColor(FSavedBrushColor);
            // The 15 pixels make room for the dot, which spans 5 to 10 after the text: with
            // nothing before the first bullet, the next text starts at X = 15.
            X += canvas.TextWidth(Before) + 15;
        }
        canvas.SetBrushStyle(TBrushStyle::Clear);
        canvas.TextOut(X, Y, Text);
    }
    // Only the first bold run counts: the line's first two tags are taken
    // as its start and its end.
    if (Text.contains(u"<[BON]>")) {
        qsizetype P1 = Text.indexOf(u"<[");
        qsizetype P2 = Text.indexOf(u"]>");
        const QString Before = Text.left(qMax<qsizetype>(P1, 0));
        Text = Text.mid(P2 + 2);
        canvas.TextOut(5, Y, Before);
        // The three pieces are placed by measured width, so each must be measured while its own
        // weight is still set, the plain one before SetBold and the bold one before it is switched
        // off.
        int X = 5 + canvas.TextWidth(Before);
        canvas.SetBold(true);
        P1 = Text.indexOf(u"<[");
        P2 = Text.indexOf(u"]>");
        const QString Bold = Text.left(qMax<qsizetype>(P1, 0));
        canvas.TextOut(X, Y, Bold);
        X += canvas.TextWidth(Bold);
        Text = Text.mid(P2 + 2);
        canvas.SetBold(false);
        canvas.TextOut(X, Y, Text);
    }
    RestoreCanvasColors();
}

// Measures the line with its tags taken out. A line with a bold tag is measured wholly in bold,
// its plain parts too. Bold is off on return, whatever it was before.
int TFrmAbout::MarkupTextWidth(QString Text)
{
    TCanvas& canvas = FBitmap->Canvas();
    if (Text.contains(u"<[BON]>"))
        canvas.SetBold(true);
    QString Result;
    while (Text.contains(u"<[")) {
        Result += Text.left(Text.indexOf(u"<["));
        Text = Text.mid(Text.indexOf(u"]>") + 2);
    }
    Result += Text;
    const int Width = canvas.TextWidth(Result);
    canvas.SetBold(false);
    return Width;
}

// There is one saved pair, so save and restore cannot be nested.
void TFrmAbout::SaveCanvasColors()
{
    FSavedPenColor = FBitmap->Canvas().PenColor();
    FSavedBrushColor = FBitmap->Canvas().BrushColor();
}

void TFrmAbout::RestoreCanvasColors()
{
    TCanvas& canvas = FBitmap->Canvas();
    canvas.SetPenColor(FSavedPenColor);
    canvas.SetBrushColor(FSavedBrushColor);
    canvas.SetBrushStyle(TBrushStyle::Clear);
}

QString TFrmAbout::CreditLine(int index) const
{
    // A rule on the first credit line asks for index -1; the list returns null there and the text
    // is empty.
    const QListWidgetItem* item = ui->LstCredits->item(index);
    return item ? item->text() : QString();
}

bool TFrmAbout::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TFrmAbout::done(int result)
{
    // The OK button, Escape and the close box all end in done, so the clean-up sits here.
    FormClose();
    QDialog::done(result);
}
