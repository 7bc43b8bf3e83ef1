// The progress window: its design, the tag-addressed operations with their
// checks, the clip's opening, playing and stopping, and that the window keeps
// painting while a long loop on the user interface thread drives it.
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"
#include "base/Cancellation.h"
#include "base/Exception.h"
#include "ui/Animate.h"
#include "ui/FmProgress.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QTest>
#include <QWindow>
#include <QtCore/qtestsupport_core.h>

// Takes the program's clips away for the life of the object (outside any
// namespace: the resource functions are global).
struct TClipsRemoved
{
    TClipsRemoved() { Q_CLEANUP_RESOURCE(progress); }
    ~TClipsRemoved() { Q_INIT_RESOURCE(progress); }
};

namespace {
// Counts what the clip control reports.
struct TClipEvents
{
    explicit TClipEvents(TAnimate* animate)
    {
        QObject::connect(animate, &TAnimate::Opened, [this] { ++Opened; });
        QObject::connect(animate, &TAnimate::Started, [this] { ++Started; });
        QObject::connect(animate, &TAnimate::Stopped, [this] { ++Stopped; });
    }
    int Opened = 0, Started = 0, Stopped = 0;
};

// Calls record each time the watched widget paints.
class TPaintWatch : public QObject
{
public:
    TPaintWatch(QWidget* widget, std::function<void()> record) : FRecord(std::move(record)) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            FRecord();
        return false;
    }

private:
    std::function<void()> FRecord;
};

struct TBarState
{
    int Min, Max, Position;
    bool operator==(const TBarState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TBarState& s)
{
    return os << s.Min << ".." << s.Max << " at " << s.Position;
}

class ProgressWindow : public ::testing::Test
{
protected:
    TFrmProgress Window;

    QLabel* Label(const char* name) { return Child<QLabel>(&Window, QString::fromLatin1(name)); }
    TProgressBar* Bar(const char* name) { return Child<TProgressBar>(&Window, QString::fromLatin1(name)); }
    TAnimate* Animate() { return Child<TAnimate>(&Window, QStringLiteral("Animate1")); }
    // System 1's bar is ProgressBar2, System 2's ProgressBar1.
    TBarState Upper() { return State(Bar("ProgressBar2")); }
    TBarState Lower() { return State(Bar("ProgressBar1")); }
    static TBarState State(const TProgressBar* bar) { return {bar->minimum(), bar->maximum(), bar->value()}; }
};

TEST_F(ProgressWindow, IsBuiltAsDesigned)
{
    EXPECT_EQ(Window.windowTitle(), QStringLiteral("Progress"));
    EXPECT_EQ(Window.objectName(), QStringLiteral("FrmProgress"));
    EXPECT_EQ(Window.parent(), nullptr);

    // Owned in creation order, each with its tag.
    QStringList owned;
    for (QObject* child : Window.children())
        if (child->isWidgetType())
            owned << child->objectName() + QLatin1Char('/') + child->property("Tag").toString();
    EXPECT_EQ(owned, QStringList({"Label1/1", "Label2/2", "ProgressBar1/2", "ProgressBar2/1", "Animate1/0", "BtnCancel/0"}));

    EXPECT_EQ(Label("Label1")->text(), QStringLiteral("System 1"));
    EXPECT_EQ(Label("Label2")->text(), QStringLiteral("System 2"));
    EXPECT_EQ(Label("Label1")->alignment(), Qt::AlignCenter);
    EXPECT_EQ(Upper(), (TBarState{0, 100, 0}));
    EXPECT_EQ(Lower(), (TBarState{0, 100, 0}));
    EXPECT_FALSE(Animate()->Active());
    EXPECT_EQ(Animate()->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(Animate()->Color(), QColor(Qt::white));

    Window.Show();
    // Top to bottom, the labels and bars across the width, the clip at the
    // bottom.
    int top = 0;
    for (const char* name : {"Label1", "ProgressBar2", "Label2", "ProgressBar1"}) {
        const QWidget* widget = Child<QWidget>(&Window, QString::fromLatin1(name));
        EXPECT_EQ(widget->geometry(), QRect(0, top, Window.width(), widget->height())) << name;
        top += widget->height();
    }
    EXPECT_EQ(top, 20 + 15 + 20 + 15);
    // The clip's white box reaches from the last bar to the Cancel button's
    // row, at least 45 high: no empty band between them. The button stands
    // centred in its row at the bottom, its caption in full.
    const auto* cancel = Child<QPushButton>(&Window, QStringLiteral("BtnCancel"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(cancel->geometry().bottom(), Window.height() - 1 - 4);
    EXPECT_NEAR(cancel->geometry().center().x(), Window.rect().center().x(), 1);
    EXPECT_GE(cancel->width(), cancel->sizeHint().width());
    EXPECT_EQ(Animate()->geometry(), QRect(0, top, Window.width(), cancel->geometry().top() - 4 - top));
    EXPECT_GE(Animate()->height(), 45);
    // The font of the other windows.
    EXPECT_EQ(Window.font().pointSize(), 8);
    EXPECT_EQ(Label("Label1")->font().pointSize(), 8);

    // The outer size, frame included, centred on the desktop.
    const QRect outer = Window.frameGeometry();
    EXPECT_EQ(outer.size(), QSize(350, 179));
    const QRect desktop = Window.screen()->geometry();
    EXPECT_EQ(outer.topLeft(), QPoint(desktop.x() + (desktop.width() - 350) / 2, desktop.y() + (desktop.height() - 179) / 2));
}

TEST_F(ProgressWindow, AnEmptyRangeDrawsAnEmptyBar)
{
    Window.SetBarRange(1, 0, -1, 0);
    ASSERT_EQ(Upper(), (TBarState{0, 0, 0}));
    Window.SetBarRange(2, 0, 10, 0);
    Window.Show();
    // Drawn as a bar at its start, not as Qt's moving "busy" block: the
    // same picture now and later, and the same as a bar at 0 of 10.
    TProgressBar* empty = Bar("ProgressBar2");
    TProgressBar* atStart = Bar("ProgressBar1");
    const QImage first = empty->grab().toImage();
    QTest::qWait(250);
    EXPECT_EQ(empty->grab().toImage(), first);
    EXPECT_EQ(first, atStart->grab().toImage());
}

struct TCaptionCase
{
    int Tag;
    const char* Caption;
    const char* Error;
    const char* Label1;
    const char* Label2;
};

TEST_F(ProgressWindow, SetLabelCaptionChecksTheCaptionBeforeTheTag)
{
    const TCaptionCase cases[] = {
        {1, "", "Please give the label a caption", "System 1", "System 2"},
        {3, "", "Please give the label a caption", "System 1", "System 2"},
        {3, "Live", "No label has this tag number", "System 1", "System 2"},
        {0, "Live", "", "System 1", "System 2"},
        {-1, "Live", "", "System 1", "System 2"},
        {2, "Dev", "", "System 1", "Dev"},
        {1, "Live", "", "Live", "System 2"},
    };
    for (const TCaptionCase& c : cases) {
        TFrmProgress window;
        EXPECT_EQ(ErrorOf([&] { window.SetLabelCaption(c.Tag, QString::fromUtf8(c.Caption)); }), QString::fromUtf8(c.Error))
            << c.Tag << " '" << c.Caption << "'";
        EXPECT_EQ(Child<QLabel>(&window, "Label1")->text(), QString::fromUtf8(c.Label1)) << c.Tag;
        EXPECT_EQ(Child<QLabel>(&window, "Label2")->text(), QString::fromUtf8(c.Label2)) << c.Tag;
    }
}

struct TRangeCase
{
    int Tag, Min, Max, Position;
    const char* Error;
    TBarState Upper, Lower;
};

TEST_F(ProgressWindow, SetBarRangeSetsTheBarsOfTheTag)
{
    const TRangeCase cases[] = {
        // A maximum below the minimum is raised to it.
        {1, 0, -1, 0, "", {0, 0, 0}, {0, 100, 0}},
        {2, 0, 10, 7, "", {0, 100, 0}, {0, 10, 7}},
        {1, 1, 50, 7, "", {1, 50, 7}, {0, 100, 0}},
        // A position outside the range shows at the nearer end.
        {1, 1, 50, 60, "", {1, 50, 50}, {0, 100, 0}},
        {2, 1, 50, -5, "", {0, 100, 0}, {1, 50, 1}},
        {3, 0, 10, 7, "No bar has this tag number", {0, 100, 0}, {0, 100, 0}},
        {0, 0, 10, 7, "", {0, 100, 0}, {0, 100, 0}},
        {-1, 0, 10, 7, "", {0, 100, 0}, {0, 100, 0}},
    };
    for (const TRangeCase& c : cases) {
        TFrmProgress window;
        EXPECT_EQ(ErrorOf([&] { window.SetBarRange(c.Tag, c.Min, c.Max, c.Position); }), QString::fromUtf8(c.Error)) << c.Tag;
        EXPECT_EQ(State(Child<TProgressBar>(&window, "ProgressBar2")), c.Upper) << c.Tag << " " << c.Min << " " << c.Max;
        EXPECT_EQ(State(Child<TProgressBar>(&window, "ProgressBar1")), c.Lower) << c.Tag << " " << c.Min << " " << c.Max;
    }
}

// The maximum is set while the old minimum still holds.
TEST_F(ProgressWindow, AMaximumBelowTheBarsMinimumIsOutOfRange)
{
    Window.SetBarRange(1, 5, 100, 5);
    EXPECT_EQ(ErrorOf([&] { Window.SetBarRange(1, 0, 3, 0); }), QStringLiteral("TProgressBar property out of range"));
    EXPECT_EQ(Upper(), (TBarState{5, 100, 5}));
}

TEST_F(ProgressWindow, SetBarPositionShowsPositionsOutsideTheRangeAtTheNearerEnd)
{
    EXPECT_EQ(ErrorOf([&] { Window.SetBarPosition(3, 5); }), QStringLiteral("No bar has this tag number"));
    Window.SetBarPosition(0, 50);
    Window.SetBarPosition(-1, 50);
    EXPECT_EQ(Upper(), (TBarState{0, 100, 0}));
    EXPECT_EQ(Lower(), (TBarState{0, 100, 0}));

    TProgressBar* bar = Bar("ProgressBar2");
    bar->resize(200, 15);
    const auto inside = [bar](int x) { return bar->grab().toImage().pixelColor(x, 7); };
    const QColor empty = inside(190);

    Window.SetBarPosition(1, 150);
    EXPECT_EQ(Upper(), (TBarState{0, 100, 100}));
    // A full bar: filled at both ends in one colour.
    EXPECT_NE(inside(190), empty);
    EXPECT_EQ(inside(190), inside(10));

    Window.SetBarPosition(1, -20);
    EXPECT_EQ(Upper(), (TBarState{0, 100, 0}));
    EXPECT_EQ(inside(10), empty);
    EXPECT_EQ(Lower(), (TBarState{0, 100, 0}));
}

TEST_F(ProgressWindow, ShowingOpensAndPlaysTheClipOnce)
{
    TClipEvents clip(Animate());
    Window.Show();
    EXPECT_TRUE(Window.isVisible());
    EXPECT_EQ(Animate()->ResName(), QStringLiteral("CHECKING"));
    EXPECT_EQ(Animate()->ResModule(), TAnimate::ProgramModule());
    EXPECT_TRUE(Animate()->Active());
    EXPECT_EQ(Animate()->FrameCount(), 24);
    EXPECT_EQ(Animate()->FrameInterval(), 125);
    EXPECT_EQ(clip.Opened, 1);
    EXPECT_EQ(clip.Started, 1);

    // The clip moves on, and a second activation neither reloads nor
    // restarts it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Animate()->CurrentFrame() >= 3; }));
    Window.FormActivate();
    EXPECT_GE(Animate()->CurrentFrame(), 3);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }));
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.isActiveWindow(); }));
    EXPECT_EQ(clip.Opened, 1);
    EXPECT_EQ(clip.Started, 1);
    EXPECT_TRUE(Animate()->Active());

    // Closing stops at the first frame and only hides the window; the next
    // activation plays again without opening the clip again.
    Window.close();
    EXPECT_FALSE(Window.isVisible());
    EXPECT_FALSE(Animate()->Active());
    EXPECT_EQ(Animate()->CurrentFrame(), 1);
    EXPECT_EQ(clip.Stopped, 1);
    Window.SetBarPosition(1, 5);
    EXPECT_EQ(Upper().Position, 5);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }));
    Window.Show();
    EXPECT_TRUE(Animate()->Active());
    EXPECT_EQ(clip.Opened, 1);
    EXPECT_EQ(clip.Started, 2);
}

TEST_F(ProgressWindow, IsPaintedBeforeShowReturns)
{
    QSet<QString> painted;
    TPaintWatch label(Label("Label1"), [&] { painted << QStringLiteral("label"); });
    TPaintWatch bar(Bar("ProgressBar2"), [&] { painted << QStringLiteral("bar"); });
    TPaintWatch clip(Animate(), [&] { painted << QStringLiteral("clip"); });
    Window.Show();
    EXPECT_EQ(painted, QSet<QString>({"label", "bar", "clip"}));
}

TEST_F(ProgressWindow, AMissingClipIsReportedOnceAndTheWorkGoesOn)
{
    TErrorCatcher errors;
    TClipsRemoved removed;
    TClipEvents clip(Animate());
    Window.Show();
    EXPECT_EQ(errors.Messages, QStringList({"Cannot open AVI"}));
    EXPECT_TRUE(Window.isVisible());
    EXPECT_FALSE(Animate()->Open());
    EXPECT_FALSE(Animate()->Active());
    EXPECT_EQ(clip.Opened, 0);

    Window.SetBarRange(1, 0, 10, 0);
    Window.SetBarPosition(1, 4);
    EXPECT_EQ(Upper(), (TBarState{0, 10, 4}));

    // Later activations try nothing again.
    Window.FormActivate();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isActiveWindow(); }));
    Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window.isActiveWindow(); }));
    EXPECT_EQ(errors.Messages, QStringList({"Cannot open AVI"}));
    EXPECT_FALSE(Animate()->Active());
}

// The window paints its bar, caption and clip while a long loop holds the
// user interface thread and only calls the progress operations; a request to
// close another window meanwhile is dropped.
TEST_F(ProgressWindow, KeepsPaintingDuringALongLoop)
{
    Window.SetBarRange(1, 0, 1000, 0);
    Window.Show();
    QWidget other;
    other.show();
    QSet<int> barValues, frames;
    QSet<QString> captions;
    TPaintWatch bar(Bar("ProgressBar2"), [&] { barValues << Bar("ProgressBar2")->value(); });
    TPaintWatch clip(Animate(), [&] { frames << Animate()->CurrentFrame(); });
    TPaintWatch label(Label("Label2"), [&] { captions << Label("Label2")->text(); });

    QElapsedTimer elapsed;
    elapsed.start();
    for (int step = 0; step < 1000; ++step) {
        QElapsedTimer work;
        work.start();
        while (work.nsecsElapsed() < 1000000) {
        }
        Window.SetBarPosition(1, step);
        if (step == 20) {
            Window.SetLabelCaption(2, QStringLiteral("Checking"));
            QCoreApplication::postEvent(other.windowHandle(), new QCloseEvent);
        }
        if ((barValues.size() >= 3 && frames.size() >= 3 && captions.contains(QStringLiteral("Checking")))
            || elapsed.elapsed() > 20000)
            break;
    }
    EXPECT_GE(barValues.size(), 3);
    EXPECT_GE(frames.size(), 3);
    EXPECT_TRUE(captions.contains(QStringLiteral("Checking")));
    EXPECT_TRUE(other.isVisible());

    // Outside the loop the same request closes it.
    QCoreApplication::postEvent(other.windowHandle(), new QCloseEvent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.isVisible(); }));
}

// The user's three ways to cancel, each while a long loop drives the window
// as a comparison does: the next step raises the error of a cancelled
// comparison, soon after; input to another window meanwhile is dropped.
TEST(ProgressWindowCancel, TheButtonEscapeAndTheCloseBoxStopTheWorkAtItsNextStep)
{
    const struct
    {
        const char* Gesture;
        std::function<void(TFrmProgress&)> Make;
    } cases[] = {
        {"the Cancel button", [](TFrmProgress& window) {
             QTest::mouseClick(Child<QPushButton>(&window, QStringLiteral("BtnCancel")), Qt::LeftButton);
         }},
        {"Escape", [](TFrmProgress& window) { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); }},
        {"the close box", [](TFrmProgress& window) {
             QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Gesture);
        TFrmProgress window;
        window.SetBarRange(1, 0, 1000000, 0);
        window.Show();
        QWidget other;
        auto* otherButton = new QPushButton(QStringLiteral("Other"), &other);
        int otherClicks = 0;
        QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

        QElapsedTimer sinceGesture;
        QTimer::singleShot(50, [&] { QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, otherButton->geometry().center()); });
        QTimer::singleShot(150, [&] {
            sinceGesture.start();
            c.Make(window);
        });
        QString stopped;
        TErrorKind kind = TErrorKind::General;
        QElapsedTimer elapsed;
        elapsed.start();
        try {
            for (int step = 0; step < 1000000 && elapsed.elapsed() < 20000; ++step) {
                QElapsedTimer work;
                work.start();
                while (work.nsecsElapsed() < 200000) {
                }
                window.SetBarPosition(1, step);
            }
        } catch (const Exception& error) {
            stopped = error.Message();
            kind = error.Kind();
        }
        EXPECT_EQ(stopped, QStringLiteral("The comparison was cancelled"));
        EXPECT_EQ(kind, TErrorKind::Cancelled);
        ASSERT_TRUE(sinceGesture.isValid());
        EXPECT_LT(sinceGesture.elapsed(), 500 + 1000);
        EXPECT_TRUE(window.Cancelled());
        EXPECT_FALSE(Child<QPushButton>(&window, QStringLiteral("BtnCancel"))->isEnabled());
        EXPECT_EQ(otherClicks, 0);
        // Every later step says the same.
        EXPECT_THROW(window.SetBarPosition(1, 0), Exception);
    }
}

TEST(ProgressWindowAsProgress, IsMadeByTheHostAndFreedWhileShown)
{
    std::unique_ptr<TProgress> progress = std::make_unique<TFrmProgress>();
    auto* window = dynamic_cast<TFrmProgress*>(progress.get());
    ASSERT_NE(window, nullptr);
    progress->SetLabelCaption(1, QStringLiteral("Live"));
    progress->SetBarRange(1, 0, 5, 0);
    EXPECT_FALSE(CancelWatched());
    progress->Show();
    // Shown, it is what a wait asks whether to stop; gone, nothing is.
    EXPECT_TRUE(CancelWatched());
    EXPECT_FALSE(CancelRequested());
    progress->SetBarPosition(1, 3);
    EXPECT_EQ(Child<TProgressBar>(window, "ProgressBar2")->value(), 3);
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(window));
    window->BtnCancelClick();
    EXPECT_TRUE(CancelRequested());
    progress.reset();
    EXPECT_FALSE(QApplication::topLevelWidgets().contains(window));
    EXPECT_FALSE(CancelWatched());
    EXPECT_FALSE(CancelRequested());
}

TEST(Animate, PlaysLoopsAndStops)
{
    TAnimate animate;
    TClipEvents clip(&animate);
    EXPECT_EQ(ErrorOf([&] { animate.SetResName(QStringLiteral("NOSUCH")); }), QStringLiteral("Cannot open AVI"));
    EXPECT_FALSE(animate.Open());
    animate.SetActive(true);
    EXPECT_FALSE(animate.Active());

    animate.SetResName(QStringLiteral("CHECKING"));
    EXPECT_EQ(clip.Opened, 1);
    EXPECT_EQ(animate.CurrentFrame(), 1);
    EXPECT_EQ(animate.sizeHint(), QSize(299, 45));

    // Around the end of the clip back to the start frame.
    QList<int> seen;
    QObject::connect(&animate, &TAnimate::Started, [&] { seen.clear(); });
    animate.Play(23, 24, 0);
    TPaintWatch watch(&animate, [&] {
        if (seen.isEmpty() || seen.last() != animate.CurrentFrame())
            seen << animate.CurrentFrame();
    });
    animate.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 3; }));
    EXPECT_EQ(seen.mid(0, 3), QList<int>({23, 24, 23}));

    // A set number of rounds ends on the last frame.
    animate.Play(1, 2, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animate.Active(); }));
    EXPECT_EQ(animate.CurrentFrame(), 2);

    animate.Play(1, 24, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return animate.CurrentFrame() >= 2; }));
    animate.Stop();
    EXPECT_FALSE(animate.Active());
    EXPECT_EQ(animate.CurrentFrame(), 1);

    // The clip's picture sits in the middle of a white control.
    animate.resize(400, 80);
    const QImage shown = animate.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 40), QColor(Qt::white));
    const QImage frame = animate.Frame().convertToFormat(shown.format());
    EXPECT_EQ(shown.copy(50, 17, 299, 45), frame);
}
} // namespace
