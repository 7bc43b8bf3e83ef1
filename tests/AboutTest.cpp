// The About window: its design, the scrolling credits checked on the pixels
// of the off-screen bitmap, the custom cursor, and the window run modally.
#include "ui/Cursors.h"
#include "ui/PaintBox.h"
#include "ui/fmAbout.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// The window as the main window's About command makes it, activated, with
// its timer held so that only the test ticks it.
std::unique_ptr<TFrmAbout> OpenAbout()
{
    // With no parent, the unique_ptr is the window's only owner.
    auto about = std::make_unique<TFrmAbout>(nullptr);
    if (QTimer* timer = about->findChild<QTimer*>(QStringLiteral("Timer1")))
        timer->stop();
    // The window is not shown here, so its activation step, which loads the cursor, is run by
    // hand.
    about->FormActivate();
    return about;
}

TPaintBox* PaintBox(TFrmAbout& about)
{
    return Child<TPaintBox>(&about, QStringLiteral("PaintBox1"));
}

// The height of a text row follows from the font in use, so the tests derive row positions from it
// and check fixed pixel numbers only where it is 13.
int LineHeight(TFrmAbout& about)
{
    return QFontMetrics(PaintBox(about)->font()).height();
}

QString Credit(TFrmAbout& about, int index)
{
    return Child<QListWidget>(&about, QStringLiteral("LstCredits"))->item(index)->text();
}

// Calls the timer's handler directly instead of waiting for it, so a test knows exactly how many
// steps the credits have moved.
void Tick(TFrmAbout& about, int count = 1)
{
    for (int i = 0; i < count; ++i)
        about.Timer1Timer();
}

// Ticks until the next tick draws with firstLine in the top row moved up
// by offset pixels, then draws it.
void DrawAt(TFrmAbout& about, int firstLine, int offset)
{
    // A tick draws at the current position and then advances, so the position is compared before
    // each tick. A full round takes 60 * (line height + 1) ticks, 840 at height 13, so 5000 covers
    // several rounds and still ends the loop if the position never comes.
    for (int guard = 0; guard < 5000 && (about.FirstLine() != firstLine || about.PixelOffset() != offset); ++guard)
        Tick(about);
    // A failed ASSERT returns from this helper only. The calling test goes on, with the bitmap at
    // some other position.
    ASSERT_EQ(about.FirstLine(), firstLine);
    ASSERT_EQ(about.PixelOffset(), offset);
    Tick(about);
}

// The colour of row K: only the red byte falls, by 200 div the number of
// whole rows in the area for each row.
QRgb RowColour(TFrmAbout& about, int k)
{
    // Red is the low byte of a TColor, so subtracting lowers red alone. At line height 13 the area
    // has 177 / 13 = 13 whole rows and each step is 200 / 13 = 15, so row 13 has red 255 - 195 =
    // 60. The total taken off stays at or below 200, so it never borrows from green.
    const TColor colour = 0xFFFFFF - TColor(k) * TColor(200 / (PaintBox(about)->height() / LineHeight(about)));
    return ColorOf(colour).rgb();
}

const QImage& Image(TFrmAbout& about)
{
    return about.Bitmap()->Image();
}

// What is drawn (not black) inside an area of the bitmap.
struct TInk
{
    int Count = 0;
    QRect Bounds;
    std::set<QRgb> Colours;
};

// Gathers in one pass how many pixels were drawn, the smallest rectangle round them and the set of
// their colours. Comparing that set with a single colour shows both the right colour and the
// absence of blended edge pixels.
TInk InkIn(const QImage& image, const QRect& area)
{
    TInk ink;
    // The last row may reach past the bitmap: at line height 13, row 13 covers y 169 to 181 while
    // the bitmap ends at 176. Only the part inside is read.
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // Alpha is forced to opaque so that pixels compare equal to qRgb() values whatever the
            // image stores in that byte.
            const QRgb pixel = image.pixel(x, y) | 0xFF000000;
            if (pixel == qRgb(0, 0, 0))
                continue;
            ++ink.Count;
            // Uniting with an empty rectangle gives the other one, so the first drawn pixel sets
            // the bounds.
            ink.Bounds |= QRect(x, y, 1, 1);
            ink.Colours.insert(pixel);
        }
    return ink;
}

QRect Row(TFrmAbout& about, int k)
{
    return QRect(0, k * LineHeight(about), PaintBox(about)->width(), LineHeight(about));
}

// Starts from the font of the bitmap's own canvas and changes only the weight, so widths measured
// here match the text the window draws.
QFont CanvasFont(TFrmAbout& about, bool bold)
{
    QFont font = about.Bitmap()->Canvas().Font();
    font.setBold(bold);
    return font;
}

int WidthOf(TFrmAbout& about, const QString& text, bool bold)
{
    return QFontMetrics(CanvasFont(about, bold)).horizontalAdvance(text);
}

// Text runs drawn the way the credits place text (cell top at y), without
// smoothing, in one colour on black: what a row must look like.
struct TRun
{
    int X;
    QString Text;
    bool Bold;
};

QImage Reference(TFrmAbout& about, int y, const std::vector<TRun>& runs, QRgb colour)
{
    // The reference has the size of the window's bitmap, so the same coordinates can be compared
    // in both.
    QImage image(Image(about).size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Smoothing would blend text edges into shades between the colour and black, and an exact
    // pixel comparison would then fail.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QColor(colour));
    for (const TRun& run : runs) {
        const QFont font = CanvasFont(about, run.Bold);
        painter.setFont(font);
        // drawText() takes the baseline, not the top of the cell. The ascent is that of the run's
        // own font, since bold and normal text may differ.
        painter.drawText(QPoint(run.X, y + QFontMetrics(font).ascent()), run.Text);
    }
    return image;
}

// Pixels of area where the two images differ.
int Differences(const QImage& a, const QImage& b, const QRect& area)
{
    // Unlike InkIn(), this does not clip, so the area must lie inside both images.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (a.pixel(x, y) | 0xFF000000) != (b.pixel(x, y) | 0xFF000000);
    return count;
}

bool AllBlack(const QImage& image)
{
    return InkIn(image, image.rect()).Count == 0;
}

} // namespace

TEST(AboutTest, DesignPlacesColoursAndStacking)
{
    TFrmAbout about(nullptr);
    EXPECT_EQ(about.objectName(), QStringLiteral("FrmAbout"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    const struct { const char* Name; QRect Place; } places[] = {
        {"Image1", {8, 8, 160, 120}},
        {"Bevel1", {0, 0, 177, 137}},
        {"LabBackAppTitle", {185, -3, 130, 48}},
        {"LabVersion", {188, 69, 128, 60}},
        {"LstCredits", {160, 168, 121, 97}},
        {"BitBtn1", {240, 328, 75, 25}},
        {"Bevel2", {184, 0, 137, 57}},
        {"Bevel3", {184, 64, 137, 73}},
        {"LabFrontAppTitle", {188, 0, 130, 48}},
        {"Bevel4", {0, 144, 321, 177}},
        {"LabWebAddress", {8, 336, 193, 13}},
        {"PaintBox1", {0, 144, 321, 177}},
    };
    for (const auto& place : places) {
        if (QWidget* widget = Child<QWidget>(&about, QString::fromLatin1(place.Name))) {
            EXPECT_EQ(widget->geometry(), place.Place) << place.Name;
        }
    }

    // Later drawn on top: the order of the window's children.
    QStringList stacking;
    // children() also returns objects that are not widgets, such as the timer, and these have no
    // place in the stacking.
    for (QObject* child : about.children())
        if (child->isWidgetType())
            stacking << child->objectName();
    EXPECT_EQ(stacking, QStringList({"Bevel4", "Bevel3", "Bevel2", "Image1", "Bevel1", "LabBackAppTitle",
                                     "LabVersion", "LabFrontAppTitle", "LabWebAddress", "PaintBox1", "LstCredits",
                                     "BitBtn1"}));

    auto* front = Child<QLabel>(&about, QStringLiteral("LabFrontAppTitle"));
    auto* back = Child<QLabel>(&about, QStringLiteral("LabBackAppTitle"));
    auto* version = Child<QLabel>(&about, QStringLiteral("LabVersion"));
    const QColor red(255, 0, 0);
    const struct { QLabel* Label; int Pixels; QColor Colour; } titles[] = {
        {back, 19, QApplication::palette().color(QPalette::WindowText)},
        {front, 19, red},
        {version, 16, red},
    };
    for (const auto& title : titles) {
        EXPECT_TRUE(title.Label->font().bold()) << title.Label->objectName();
        EXPECT_EQ(title.Label->font().pixelSize(), title.Pixels) << title.Label->objectName();
        EXPECT_EQ(title.Label->palette().color(QPalette::WindowText), title.Colour) << title.Label->objectName();
        EXPECT_TRUE(title.Label->wordWrap());
        EXPECT_TRUE(title.Label->alignment() & Qt::AlignHCenter);
        EXPECT_FALSE(title.Label->autoFillBackground());
    }
    // The shadow lies 3 pixels left of and above the title.
    EXPECT_EQ(front->pos() - back->pos(), QPoint(3, 3));
    EXPECT_EQ(front->text(), QStringLiteral("Quorvane"));
    EXPECT_EQ(back->text(), QStringLiteral("Quorvane"));
    // The test program carries the program's version block, with the
    // flags of the build: only a Debug build says "(DEBUG)".
    EXPECT_EQ(version->text(), qEnvironmentVariable("QUORVANE_VERSION_FILE_FLAGS").toUInt(nullptr, 0) < 2
                                   ? QStringLiteral("Version : 0.0.1.2 (DEBUG) ")
                                   : QStringLiteral("Version : 0.0.1.2"));
    EXPECT_TRUE(Child<QLabel>(&about, QStringLiteral("LabWebAddress"))->text().startsWith(QStringLiteral("Website : ")));

    auto* image = Child<QLabel>(&about, QStringLiteral("Image1"));
    // The picture is twice the label's 160 by 120 in each direction, so it fits only because its
    // contents are scaled.
    EXPECT_EQ(image->pixmap().size(), QSize(320, 240));
    EXPECT_TRUE(image->hasScaledContents());
    // The list serves as storage for the credit lines. What the user sees is painted on PaintBox1,
    // which covers the same part of the window.
    EXPECT_TRUE(Child<QListWidget>(&about, QStringLiteral("LstCredits"))->isHidden());
    EXPECT_TRUE(Child<QPushButton>(&about, QStringLiteral("BitBtn1"))->isDefault());
    auto* timer = about.findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    // At 25 ms a tick the text moves 40 pixels a second at most. With 14 ticks to a line at height
    // 13, a line takes about a third of a second.
    EXPECT_EQ(timer->interval(), 25);
    EXPECT_TRUE(timer->isActive());
    ASSERT_NE(about.Bitmap(), nullptr);
    EXPECT_EQ(about.FirstLine(), 0);
    EXPECT_EQ(about.PixelOffset(), 0);
}

// Checks the kind of each line by its index, not its full wording. The groups below cover all 60
// lines, and the drawing tests rely on these indices, so inserting or removing a credit line means
// changing both.
TEST(AboutTest, CreditsFollowTheirStructure)
{
    TFrmAbout about(nullptr);
    auto* list = Child<QListWidget>(&about, QStringLiteral("LstCredits"));
    // This must stop the test on failure, because item() returns null past the end and the lambdas
    // below dereference it.
    ASSERT_EQ(list->count(), 60);
    auto line = [&](int i) { return list->item(i)->text(); };
    auto plain = [&](int i) { return !line(i).isEmpty() && !line(i).contains(QStringLiteral("<[")); };
    auto wholeBold = [&](int i) {
        // Exactly two markers, one at each end, means that the bold run covers the whole line.
        return line(i).startsWith(QStringLiteral("<[BON]>")) && line(i).endsWith(QStringLiteral("<[BOFF]>"))
            && line(i).count(QStringLiteral("<[")) == 2;
    };
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18, 28, 37, 41, 50, 55, 58, 59})
        EXPECT_EQ(line(i), QString()) << "line " << i;
    for (int i : {14, 20, 31})
        EXPECT_EQ(line(i), QStringLiteral("<[DOUBLELINE]>")) << "line " << i;
    EXPECT_EQ(line(17), QStringLiteral("<[SINGLELINE]>"));
    EXPECT_EQ(line(29), QStringLiteral("<[FULLLINE]>"));
    EXPECT_EQ(line(19), QStringLiteral("Agreement"));
    EXPECT_EQ(line(30), QStringLiteral("Disclaimer"));
    EXPECT_TRUE(wholeBold(13));
    EXPECT_TRUE(wholeBold(56));
    EXPECT_TRUE(line(57).startsWith(QString(17, u' ') + QStringLiteral("<[BON]>")));
    EXPECT_EQ(line(57).count(QStringLiteral("<[BOFF]>")), 1);
    EXPECT_TRUE(line(57).endsWith(QStringLiteral("<[BOFF]>")));
    for (int i : {16, 21, 33, 34, 35, 36, 39, 40, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53, 54})
        EXPECT_TRUE(plain(i)) << "line " << i;
    // A bullet item takes two lines: the marked one and a continuation indented with blanks, which
    // carries no marker. Hence the steps of two.
    for (int i : {22, 24, 26}) {
        EXPECT_TRUE(line(i).startsWith(QStringLiteral("<[BULLET]>"))) << "line " << i;
        EXPECT_TRUE(line(i + 1).startsWith(QStringLiteral("  ")) && plain(i + 1)) << "line " << i + 1;
    }
    for (int i : {32, 38, 42}) {
        EXPECT_TRUE(line(i).startsWith(QStringLiteral("<[BON]>"))) << "line " << i;
        EXPECT_EQ(line(i).count(QStringLiteral("<[BOFF]>")), 1) << "line " << i;
    }
}

TEST(AboutTest, FirstTickShowsTheTopOfLine13AtTheBottom)
{
    auto about = OpenAbout();
    const int h = LineHeight(*about);
    ASSERT_EQ(Image(*about).size(), QSize(321, 177));
    Tick(*about);
    // The position has already advanced, but the bitmap still shows the drawing made at offset 0.
    EXPECT_EQ(about->FirstLine(), 0);
    EXPECT_EQ(about->PixelOffset(), 1);
    // Rows 0 to 12 hold the empty lines.
    EXPECT_EQ(InkIn(Image(*about), QRect(0, 0, 321, 13 * h)).Count, 0);
    const TInk name = InkIn(Image(*about), QRect(0, 13 * h, 321, 177 - 13 * h));
    EXPECT_GT(name.Count, 0);
    EXPECT_EQ(name.Colours, std::set<QRgb>{RowColour(*about, 13)});
    if (h == 13) {
        EXPECT_EQ(13 * h, 169);
        EXPECT_EQ(RowColour(*about, 13), qRgb(60, 255, 255));
    }
    // The same text, drawn from y 13 * h with the line's bold run.
    const QString text = Credit(*about, 13).remove(QStringLiteral("<[BON]>")).remove(QStringLiteral("<[BOFF]>"));
    const QImage reference = Reference(*about, 13 * h, {{5, text, true}}, RowColour(*about, 13));
    // Comparing the whole bitmap also shows that nothing else was drawn anywhere.
    EXPECT_EQ(Differences(Image(*about), reference, Image(*about).rect()), 0);
    // One copy puts the whole bitmap on the paint box.
    EXPECT_EQ(PaintBox(*about)->Surface().convertToFormat(QImage::Format_RGB32), Image(*about));
}

TEST(AboutTest, ALineStaysFirstForLineHeightPlusOneTicks)
{
    auto about = OpenAbout();
    const int h = LineHeight(*about);
    for (int tick = 1; tick <= h; ++tick) {
        Tick(*about);
        EXPECT_EQ(about->FirstLine(), 0);
        EXPECT_EQ(about->PixelOffset(), tick);
    }
    Tick(*about);
    EXPECT_EQ(about->FirstLine(), 1);
    EXPECT_EQ(about->PixelOffset(), 0);
    if (h == 13) {
        EXPECT_EQ(h + 1, 14);
    }
    // Each tick moves the text up one pixel.
    DrawAt(*about, 13, 0);
    const QImage atZero = Image(*about);
    Tick(*about);
    // Rows 1 to 176 of the earlier picture must equal rows 0 to 175 of the new one. Colours are
    // compared too, so a line keeps its row's colour while its offset grows.
    EXPECT_EQ(Differences(atZero.copy(0, 1, 321, 176), Image(*about).copy(0, 0, 321, 176), QRect(0, 0, 321, 176)), 0);
}

TEST(AboutTest, NothingIsDrawnWhenTheLastLineIsFirstThenTheCreditsStartAgain)
{
    auto about = OpenAbout();
    const int h = LineHeight(*about);
    // The last line is empty; with text in it, it still never shows.
    Child<QListWidget>(about.get(), QStringLiteral("LstCredits"))->item(59)->setText(QStringLiteral("Never shown"));
    int ticks = 0;
    while (about->FirstLine() != 59 && ticks < 2000) {
        Tick(*about);
        ++ticks;
    }
    EXPECT_EQ(ticks, 59 * (h + 1));
    Tick(*about);
    EXPECT_TRUE(AllBlack(Image(*about)));
    Tick(*about, h);
    EXPECT_EQ(about->FirstLine(), 0);
    EXPECT_EQ(about->PixelOffset(), 0);
    Tick(*about);
    EXPECT_EQ(InkIn(Image(*about), QRect(0, 0, 321, 13 * h)).Count, 0);
    EXPECT_GT(InkIn(Image(*about), QRect(0, 13 * h, 321, 177 - 13 * h)).Count, 0);
}

TEST(AboutTest, EachRowHasItsOwnColour)
{
    auto about = OpenAbout();
    const int h = LineHeight(*about);
    // Rounds up so that the partly visible bottom row is checked as well: (177 + 12) / 13 = 14
    // rows at line height 13, the last one 8 pixels high.
    const int rows = (177 + h - 1) / h;
    DrawAt(*about, 13, 0);
    // Line 13 in row 0 is white; every drawn pixel of row K has row K's
    // colour, with red falling as K grows.
    EXPECT_EQ(RowColour(*about, 0), qRgb(255, 255, 255));
    int drawnRows = 0;
    for (int k = 0; k < rows; ++k) {
        const TInk ink = InkIn(Image(*about), Row(*about, k));
        if (Credit(*about, 13 + k).isEmpty()) {
            EXPECT_EQ(ink.Count, 0) << "row " << k;
            continue;
        }
        ++drawnRows;
        EXPECT_GT(ink.Count, 0) << "row " << k;
        EXPECT_EQ(ink.Colours, std::set<QRgb>{RowColour(*about, k)}) << "row " << k;
        EXPECT_EQ(qGreen(RowColour(*about, k)), 255);
        EXPECT_EQ(qBlue(RowColour(*about, k)), 255);
        // Works out red without RowColour(), so a mistake in that helper cannot hide here. At line
        // height 13, row 4 has 255 - 4 * 15 = 195.
        EXPECT_EQ(qRed(RowColour(*about, k)), 255 - k * (200 / (177 / h)));
    }
    // Keeps the loop from passing merely because it skipped its rows as empty. At line height 13
    // it counts 12 of the 14.
    EXPECT_GE(drawnRows, 8);
}

TEST(AboutTest, RulesLieUnderTheirRowsTopAsLongAsTheLineAbove)
{
    auto about = OpenAbout();
    const int h = LineHeight(*about);
    DrawAt(*about, 13, 0);

    // Row 1: the double rule under the bold name, measured in bold.
    const QString name = Credit(*about, 13).remove(QStringLiteral("<[BON]>")).remove(QStringLiteral("<[BOFF]>"));
    const int bold = WidthOf(*about, name, true);
    // If bold and normal text were equally wide, the checks below could not tell which style the
    // rule was measured in.
    ASSERT_NE(bold, WidthOf(*about, name, false));
    const TInk doubleRule = InkIn(Image(*about), Row(*about, 1));
    // Two lines, each one pixel thick and as long as the bold text, with nothing else in the row.
    EXPECT_EQ(doubleRule.Count, 2 * bold);
    // Built from two corner points, a QRect includes both, so the last column is 5 + bold - 1. The
    // rules lie at 2 and 4 pixels below the row's top.
    EXPECT_EQ(doubleRule.Bounds, QRect(QPoint(5, h + 2), QPoint(5 + bold - 1, h + 4)));
    for (int x = 5; x < 5 + bold; ++x) {
        EXPECT_EQ(Image(*about).pixel(x, h + 2), RowColour(*about, 1)) << "x " << x;
        EXPECT_EQ(Image(*about).pixel(x, h + 4), RowColour(*about, 1)) << "x " << x;
        EXPECT_EQ(Image(*about).pixel(x, h + 3), qRgb(0, 0, 0)) << "x " << x;
    }

    // Row 4: the single rule under the plain copyright line.
    const int plain = WidthOf(*about, Credit(*about, 16), false);
    const TInk singleRule = InkIn(Image(*about), Row(*about, 4));
    EXPECT_EQ(singleRule.Count, plain);
    EXPECT_EQ(singleRule.Bounds, QRect(5, 4 * h + 2, plain, 1));

    // The full rule spans the area less 5 pixels each side.
    DrawAt(*about, 29, 0);
    const TInk fullRule = InkIn(Image(*about), Row(*about, 0));
    EXPECT_EQ(fullRule.Bounds, QRect(5, 2, 321 - 10, 1));
    EXPECT_EQ(fullRule.Colours, std::set<QRgb>{RowColour(*about, 0)});
}

TEST(AboutTest, BulletDotAndTextPosition)
{
    auto about = OpenAbout();
    const int h = LineHeight(*about);
    DrawAt(*about, 22, 0);
    const QRgb white = RowColour(*about, 0);
    // The dot lies in the box from 5, 5 to 10, 10 (right and bottom out).
    const TInk dot = InkIn(Image(*about), QRect(0, 0, 15, h));
    EXPECT_EQ(dot.Colours, std::set<QRgb>{white});
    // This rectangle covers pixels 5 to 9 each way. The exact outline of a small circle is left
    // open, so the checks ask only that it stays inside, is at least 4 pixels across and is filled
    // at its middle.
    EXPECT_TRUE(QRect(5, 5, 5, 5).contains(dot.Bounds)) << dot.Bounds.x() << "," << dot.Bounds.y() << " "
                                                      << dot.Bounds.width() << "x" << dot.Bounds.height();
    EXPECT_GE(dot.Bounds.width(), 4);
    EXPECT_GE(dot.Bounds.height(), 4);
    EXPECT_EQ(Image(*about).pixel(7, 7), white);
    // The text begins at x 15.
    const QString text = Credit(*about, 22).mid(QStringLiteral("<[BULLET]>").size());
    const QImage reference = Reference(*about, 0, {{15, text, false}}, white);
    // The compared area starts at x 10, just right of the dot's box, because the reference holds
    // only the text.
    EXPECT_EQ(Differences(Image(*about), reference, QRect(10, 0, 311, h)), 0);
    // The continuation line below is plain text at x 5.
    const QImage below = Reference(*about, h, {{5, Credit(*about, 23), false}}, RowColour(*about, 1));
    EXPECT_EQ(Differences(Image(*about), below, Row(*about, 1)), 0);
}

TEST(AboutTest, BoldRunIsMeasuredInBold)
{
    auto about = OpenAbout();
    const int h = LineHeight(*about);
    auto parts = [](QString line) {
        const qsizetype on = line.indexOf(QStringLiteral("<[BON]>"));
        const qsizetype off = line.indexOf(QStringLiteral("<[BOFF]>"));
        return std::make_tuple(line.left(on), line.mid(on + 7, off - on - 7), line.mid(off + 8));
    };
    // A paragraph's first line begins with a bold run; the closing name
    // follows 17 blanks.
    for (int lineIndex : {32, 57}) {
        DrawAt(*about, lineIndex, 0);
        const auto [before, bold, after] = parts(Credit(*about, lineIndex));
        // Each piece starts where the one before it ends, measured in that piece's own style.
        const int boldX = 5 + WidthOf(*about, before, false);
        const int afterX = boldX + WidthOf(*about, bold, true);
        const QRgb white = RowColour(*about, 0);
        const QImage reference = Reference(*about, 0, {{5, before, false}, {boldX, bold, true}, {afterX, after, false}}, white);
        EXPECT_EQ(Differences(Image(*about), reference, Row(*about, 0)), 0) << "line " << lineIndex;
        // Placing the rest after the run measured in the normal style
        // would show.
        if (!after.trimmed().isEmpty()) {
            const QImage wrong = Reference(*about, 0, {{5, before, false}, {boldX, bold, true},
                                                       {boldX + WidthOf(*about, bold, false), after, false}}, white);
            EXPECT_GT(Differences(Image(*about), wrong, Row(*about, 0)), 0) << "line " << lineIndex;
        }
        // Without this, a blank row and a blank reference would agree and the comparison above
        // would pass.
        EXPECT_GT(InkIn(Image(*about), Row(*about, 0)).Count, 0);
        (void)h;
    }
}

TEST(AboutTest, CustomCursorUnderNumber99)
{
    // The cursor table is shared by the whole program and an earlier test may have filled this
    // entry. Emptying it first shows that activating the window is what loads the cursor.
    ScreenCursors().SetCursor(crAbout, std::nullopt);
    auto about = OpenAbout();
    ASSERT_TRUE(ScreenCursors().HasCursor(crAbout));
    const QCursor cursor = about->cursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(0, 0));
    // The cursor's bitmap and mask are one-bit images, so the check below compares pixel indexes
    // instead of colours.
    const QImage shape = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    ASSERT_EQ(shape.size(), QSize(32, 32));
    ASSERT_EQ(mask.size(), QSize(32, 32));
    // Opaque at the hot spot, transparent in the far corner.
    EXPECT_NE(mask.pixelIndex(0, 0), mask.pixelIndex(31, 0));
    // Controls without a cursor of their own show the window's.
    EXPECT_FALSE(PaintBox(*about)->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(PaintBox(*about)->cursor().shape(), Qt::BitmapCursor);

    // A cursor that cannot be loaded leaves number 99 empty: the default.
    auto second = std::make_unique<TFrmAbout>(nullptr);
    second->SetCursorResource(QStringLiteral(":/no-such-cursor.cur"));
    second->FormActivate();
    // The first window had filled this entry, so the failed load must have emptied it and not just
    // left it alone.
    EXPECT_FALSE(ScreenCursors().HasCursor(crAbout));
    EXPECT_EQ(second->cursor().shape(), Qt::ArrowCursor);
}

TEST(AboutTest, DamagedCursorFilesAreRefused)
{
    QFile file(QStringLiteral(":/quorvane.cur"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    // The undamaged file has to load first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(CursorFromCurFile(good).has_value());
    // Each case either overwrites the byte At with Value or, when Cut is not 0, removes that many
    // bytes from the end and ignores the other two. The picture's header starts at 22, after a
    // 6-byte file header and one 16-byte directory entry. Leaving 10 bytes therefore cuts into
    // that entry.
    const struct { const char* Name; int At; char Value; int Cut; } cases[] = {
        {"an icon, not a cursor", 2, 1, 0},
        {"no images", 4, 0, 0},
        {"hot spot outside the picture", 10, 40, 0},
        {"image offset beyond the end", 21, 9, 0},
        {"sixteen colours", 22 + 14, 4, 0},
        {"compressed", 22 + 16, 1, 0},
        {"odd height", 22 + 8, 63, 0},
        {"cut in the mask", 0, 0, 64},
        {"cut in the directory", 0, 0, int(good.size()) - 10},
    };
    for (const auto& c : cases) {
        QByteArray damaged = good;
        if (c.Cut == 0)
            damaged[c.At] = c.Value;
        else
            damaged.chop(c.Cut);
        EXPECT_FALSE(CursorFromCurFile(damaged).has_value()) << c.Name;
    }
}

TEST(AboutTest, ShownModallyTheCreditsScrollUntilOK)
{
    TFrmAbout about(nullptr);
    bool checked = false;
    // Set up before exec(), which does not return until the window is closed.
    WhenModal([&](QWidget* window) {
        EXPECT_EQ(window, &about);
        QElapsedTimer clock;
        clock.start();
        // Events have to be processed here for the timer to fire, since this callback holds up the
        // modal loop. Five ticks need about 125 ms, and the 5 seconds allow for a slow machine.
        while (about.FirstLine() == 0 && about.PixelOffset() < 5 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(about.FirstLine() > 0 || about.PixelOffset() >= 5) << "the timer did not scroll";
        ASSERT_NE(about.Bitmap(), nullptr);
        EXPECT_EQ(about.Bitmap()->Image().size(), QSize(321, 177));
        EXPECT_EQ(about.cursor().shape(), Qt::BitmapCursor);
        checked = true;
        // Clicking comes last because closing the window releases the bitmap examined above.
        Child<QPushButton>(&about, QStringLiteral("BitBtn1"))->click();
    });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    // Stays false if the callback never ran or left early at its ASSERT, so the test cannot pass
    // without the checks inside it.
    EXPECT_TRUE(checked);
    // Closing released the bitmap and stopped the ticks.
    EXPECT_EQ(about.Bitmap(), nullptr);
    EXPECT_FALSE(about.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
}
