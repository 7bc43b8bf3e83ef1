// The program as a desktop user meets it: under a real X server with a
// window manager (scripts/x11-session.sh), on the demo databases, the
// README's session is driven through the program's own windows: login,
// tables, fields, the grids, rows with a key pair, saving the results, the
// About window, a maximised main window and the main window at its smallest
// size. Every window's captions, labels and list lines must show in full,
// and a screenshot of the screen is saved at each step
// (QUORVANE_SCREENSHOTS).
#include "ui/fmQuorvane.h"
#include "compare/ComparisonHost.h"
#include "access/DMGlobal.h"
#include "access/DataAccess.h"
#include "tests/GuiTestSupport.h"
#include "ui/DBGrid.h"
#include "ui/GuiHost.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

QString ScreenshotFolder()
{
    const QString folder = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

// Lets the window manager place and paint the windows, then saves the
// whole screen.
void Shot(const QString& name)
{
    QTest::qWait(300);
    const QString folder = ScreenshotFolder();
    if (folder.isEmpty())
        return;
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

// Every visible caption, label, button text and list line of a window
// shows in full.
void ExpectTextFits(QWidget* window)
{
    SCOPED_TRACE(window->objectName().toStdString());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(window) || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const std::string name = widget->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap() && !label->text().isEmpty()
                                                          && label->pixmap().isNull()) {
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << name << ": " << label->text().toStdString();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty()) {
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << name << ": " << button->text().toStdString();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget); group && !group->title().isEmpty()) {
            EXPECT_GE(group->width(), QFontMetrics(group->font()).horizontalAdvance(group->title()) + 8)
                << name << ": " << group->title().toStdString();
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            if (list->horizontalScrollBar()->isVisible())
                continue;  // the user scrolls to the rest
            for (int i = 0; i < list->count(); ++i) {
                const QListWidgetItem* item = list->item(i);
                int needed = list->fontMetrics().horizontalAdvance(item->text());
                if (item->flags() & Qt::ItemIsUserCheckable)
                    needed += list->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
                EXPECT_LE(needed, list->viewport()->width()) << name << ": " << item->text().toStdString();
                EXPECT_GE(list->visualItemRect(item).height(), list->fontMetrics().height())
                    << name << ": " << item->text().toStdString();
            }
        }
    }
}

template <typename T>
T* Named(QWidget* window, const char* name)
{
    return Child<T>(window, QString::fromLatin1(name));
}

// A user's click on the line of a list that reads text.
void ClickLine(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << list->objectName().toStdString() << " has no line " << text.toStdString();
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QApplication::processEvents();
}

QStringList Lines(QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Presses a comparison button; the results viewer it opens is checked,
// photographed and closed by check.
void RunComparison(QAbstractButton* button, const QString& shot, std::function<void(QListWidget*)> check)
{
    bool shown = false;
    WhenModal([&](QWidget* viewer) {
        shown = true;
        ExpectTextFits(viewer);
        Shot(shot);
        if (auto* lines = Child<QListWidget>(viewer, QStringLiteral("LstResults")))
            check(lines);
        Child<QPushButton>(viewer, QStringLiteral("BtnClose"))->click();
    }, 20000);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(shown) << shot.toStdString();
}

class Smoke : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString demo = qEnvironmentVariable("QUORVANE_DEMO");
        if (demo.isEmpty() || !QFile::exists(demo + QStringLiteral("/config/quorvane/aliases.ini")))
            GTEST_SKIP() << "no demo databases (QUORVANE_DEMO)";
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "runs under an X server (scripts/x11-session.sh)";
        Session.SetConfigFolder(demo + QStringLiteral("/config/quorvane"));
        SetComparisonHost(&FHost);
    }
    void TearDown() override { SetComparisonHost(nullptr); }

    TGuiHost FHost;
};

TEST_F(Smoke, TheDemoSessionAsADesktopUserRunsIt)
{
    TErrorCatcher errors;
    // As the program's main makes them: the main window, then the manager.
    TFrmQuorvane window;
    FrmQuorvane = &window;
    // A copy of the demo's settings, so what this run remembers (its window,
    // its picks) never reaches a run at another scale.
    QTemporaryDir settings;
    const QString settingsFile = settings.filePath(QStringLiteral("settings.reg"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QUORVANE_DEMO") + QStringLiteral("/config/quorvane/settings.reg"),
                            settingsFile));
    TDMStandardHarrowfen manager(nullptr, settingsFile);
    DMStandardHarrowfen = &manager;
    auto* lstDBLive = Named<QListWidget>(&window, "LstDBLive");
    auto* lstDBDev = Named<QListWidget>(&window, "LstDBDev");
    auto* lstLiveTables = Named<QListWidget>(&window, "LstLiveTables");
    auto* lstDevTables = Named<QListWidget>(&window, "LstDevTables");

    // Login: Escape does not end the program; Connect does the rest.
    bool loggedIn = false;
    WhenModal([&](QWidget* login) {
        EXPECT_EQ(login->objectName(), QStringLiteral("FrmLogin"));
        QTest::keyClick(login, Qt::Key_Escape);
        QTest::qWait(100);
        EXPECT_TRUE(login->isVisible()) << "Escape closed the login dialog";
        ExpectTextFits(login);
        Shot(QStringLiteral("01-login"));
        Child<QPushButton>(login, QStringLiteral("BtnConnect"))->click();
        loggedIn = true;
    }, 20000);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn && lstDBLive->count() >= 2; }, 20000))
        << "the main window lists no databases after the login";
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    EXPECT_EQ(Lines(lstDBLive), (QStringList{QStringLiteral("Shop Dev"), QStringLiteral("Shop Live")}));
    EXPECT_FALSE(window.windowIcon().isNull());
    ExpectTextFits(&window);
    // Nothing of the window lies off the screen.
    EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    Shot(QStringLiteral("02-main"));

    // Tables.
    ClickLine(lstDBLive, QStringLiteral("Shop Live"));
    ClickLine(lstDBDev, QStringLiteral("Shop Dev"));
    EXPECT_TRUE(lstLiveTables->count() > 0 && lstDevTables->count() > 0);
    RunComparison(Named<QToolButton>(&window, "BtnTableDiff"), QStringLiteral("03-tables"), [](QListWidget* lines) {
        EXPECT_TRUE(Lines(lines).contains(QStringLiteral("System 2 Missing : Audit_Log"))) << Lines(lines).join('\n').toStdString();
    });
    // Coming back from the results viewer the databases are listed afresh,
    // still showing the two compared.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    QTest::qWait(200);
    EXPECT_EQ(Lines(lstDBLive), (QStringList{QStringLiteral("Shop Dev"), QStringLiteral("Shop Live")}));
    ASSERT_EQ(lstDBLive->selectedItems().size(), 1);
    EXPECT_EQ(lstDBLive->selectedItems().first()->text(), QStringLiteral("Shop Live"));
    ASSERT_EQ(lstDBDev->selectedItems().size(), 1);
    EXPECT_EQ(lstDBDev->selectedItems().first()->text(), QStringLiteral("Shop Dev"));

    // Fields.
    ClickLine(lstDBLive, QStringLiteral("Shop Live"));
    ClickLine(lstDBDev, QStringLiteral("Shop Dev"));
    ClickLine(lstLiveTables, QStringLiteral("Customers"));
    ClickLine(lstDevTables, QStringLiteral("customers"));
    Shot(QStringLiteral("04-grids"));
    auto* grid = Named<TDBGrid>(&window, "DBGLive");
    ASSERT_NE(grid->model(), nullptr);
    ASSERT_GT(grid->model()->rowCount(), 1);
    // One line a row, NULL shown as such.
    EXPECT_LT(grid->rowHeight(0), 2 * grid->fontMetrics().height());
    EXPECT_GE(grid->rowHeight(0), grid->fontMetrics().height());
    RunComparison(Named<QToolButton>(&window, "BtnFieldDiff"), QStringLiteral("05-fields"), [](QListWidget* lines) {
        EXPECT_TRUE(Lines(lines).contains(QStringLiteral("MISSING) Field : Fax not found in System 2")))
            << Lines(lines).join('\n').toStdString();
    });
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));

    // Rows with a key pair, and their lines saved.
    ClickLine(lstDBLive, QStringLiteral("Shop Live"));
    ClickLine(lstDBDev, QStringLiteral("Shop Dev"));
    ClickLine(lstLiveTables, QStringLiteral("Products"));
    ClickLine(lstDevTables, QStringLiteral("Products"));
    const QString saved = ScreenshotFolder().isEmpty() ? QDir::temp().filePath(QStringLiteral("quorvane-smoke-rows.txt"))
                                                       : ScreenshotFolder() + QStringLiteral("/rows.txt");
    QFile::remove(saved);
    bool paired = false;
    WhenModal([&](QWidget* keys) {
        EXPECT_EQ(keys->objectName(), QStringLiteral("FrmKeyFinder"));
        ClickLine(Child<QListWidget>(keys, QStringLiteral("LstLive")), QStringLiteral("ProductID"));
        QTest::mouseClick(Child<QToolButton>(keys, QStringLiteral("SpeedButton1")), Qt::LeftButton);
        EXPECT_EQ(Lines(Child<QListWidget>(keys, QStringLiteral("LstKeys"))), QStringList{QStringLiteral("ProductID<->ProductID")});
        // A pair wider than its list is scrolled to, once the list has laid
        // it out; the dialog keeps its size.
        QTest::qWait(100);
        EXPECT_EQ(keys->size(), QSize(477, 239));
        ExpectTextFits(keys);
        Shot(QStringLiteral("06-keys"));
        paired = true;
        WhenModal([&](QWidget* viewer) {
            ExpectTextFits(viewer);
            Shot(QStringLiteral("07-rows"));
            EXPECT_TRUE(Lines(Child<QListWidget>(viewer, QStringLiteral("LstResults")))
                            .contains(QStringLiteral("Row : ProductID = 13  is not in System 2")));
            WhenModal([&](QWidget* dialog) {
                auto* files = qobject_cast<QFileDialog*>(dialog);
                ASSERT_NE(files, nullptr);
                Shot(QStringLiteral("08-save"));
                // Typed as a user types it: the path, then Return.
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(saved);
                QTest::keyClick(name, Qt::Key_Return);
                if (files->isVisible())
                    files->reject();  // never leave the test hanging in it
            }, 10000);
            QTest::mouseClick(Child<QPushButton>(viewer, QStringLiteral("BtnSave")), Qt::LeftButton);
            Child<QPushButton>(viewer, QStringLiteral("BtnClose"))->click();
        }, 20000);
        Child<QPushButton>(keys, QStringLiteral("BitBtn1"))->click();
    }, 20000);
    QTest::mouseClick(Named<QToolButton>(&window, "BtnRowDiff"), Qt::LeftButton);
    EXPECT_TRUE(paired);
    EXPECT_TRUE(QFile::exists(saved)) << saved.toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));

    // About.
    bool about = false;
    WhenModal([&](QWidget* dialog) {
        about = true;
        QTest::qWait(500);  // some credits scroll by
        Shot(QStringLiteral("09-about"));
        Child<QPushButton>(dialog, QStringLiteral("BitBtn1"))->click();
    }, 10000);
    Named<QAction>(&window, "About1")->trigger();
    EXPECT_TRUE(about);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));

    // Maximised, the sides and the grids take the room.
    auto* side = Named<QGroupBox>(&window, "GrpSystem1");
    const int sideWidth = side->width();
    const QSize windowBefore = window.size();
    const int gridHeight = grid->height();
    window.showMaximized();
    const bool grew = QTest::qWaitFor([&] { return side->width() > sideWidth; }, 5000);
    Shot(QStringLiteral("10-maximised"));
    // Where the screen leaves room to grow (at double scale the window
    // starts nearly as large as the screen), the sides and grids take it.
    if (window.width() > windowBefore.width() + 40) {
        EXPECT_TRUE(grew && side->width() > sideWidth);
    }
    if (window.height() > windowBefore.height() + 40) {
        EXPECT_GT(grid->height(), gridHeight);
    }
    {
        EXPECT_NEAR(side->width(), Named<QGroupBox>(&window, "grpSystem2")->width(), 2);
    }
    ExpectTextFits(&window);

    // At its smallest every caption still shows in full.
    window.showNormal();
    QTest::qWait(300);
    window.resize(window.minimumSize());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.size() == window.minimumSize(); }, 5000))
        << window.width() << "x" << window.height();
    Shot(QStringLiteral("11-smallest"));
    ExpectTextFits(&window);

    Named<QPushButton>(&window, "BtnClose")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join('\n').toStdString();
    DMStandardHarrowfen = nullptr;
    FrmQuorvane = nullptr;
}

} // namespace
