// The key pairing dialog driven for real: shown modally, its lists clicked
// and typed into, its buttons pressed.
#include "ui/fmKeyFinder.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <QMap>

namespace {

const QStringList Fields1{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("CustNo"), QStringLiteral("Extra")};
const QStringList Fields2{QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("CUSTNO"), QStringLiteral("Other")};

QListWidget* List(QWidget* window, const char* name)
{
    return Child<QListWidget>(window, QString::fromLatin1(name));
}

void ClickLine(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(items.first()).center());
}

// The selected line, or "" when the list has none.
QString Selected(QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QStringList Lines(QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

void Press(QWidget* window, const char* button)
{
    QAbstractButton* found = Child<QAbstractButton>(window, QString::fromLatin1(button));
    if (found)
        QTest::mouseClick(found, Qt::LeftButton);
}

// Shows a dialog filled with the two field lists, runs action inside its
// modal loop and returns how it ended. The action must end the dialog; if it
// leaves it open the dialog is aborted so the test goes on.
TModalResult RunDialog(const std::function<void(QWidget*)>& action, QStringList* pairs = nullptr)
{
    TFrmKeyFinder dialog;
    dialog.SetLiveFieldNames(Fields1);
    dialog.SetDevFieldNames(Fields2);
    WhenModal([&](QWidget* window) {
        EXPECT_EQ(window, &dialog);
        action(window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            dialog.done(mrAbort);
        }
    });
    const TModalResult result = dialog.ShowModal();
    if (pairs)
        *pairs = dialog.KeyPairs();
    return result;
}

} // namespace

TEST(KeyFinder, LongNamesScrollSidewaysWhileTheDialogKeepsItsSize)
{
    TFrmKeyFinder dialog;
    dialog.SetLiveFieldNames(Fields1);
    dialog.SetDevFieldNames(Fields2);
    dialog.show();
    QApplication::processEvents();
    const QSize designed = dialog.size();
    EXPECT_EQ(designed, QSize(477, 239));

    // Names far wider than a list, the long one not first: neither filling
    // the lists nor adding or removing pairs moves the dialog's size.
    const QString longName = QStringLiteral("CustomerReferenceNumberOfTheOriginalOrderAsPlacedByTheBranchOffice");
    dialog.SetLiveFieldNames({QStringLiteral("ID"), longName});
    dialog.SetDevFieldNames({QStringLiteral("id"), longName + QStringLiteral("2")});
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), designed);
    ClickLine(dialog.LstLive(), longName);
    ClickLine(dialog.LstDev(), longName + QStringLiteral("2"));
    dialog.SpeedButton1Click();
    dialog.SpeedButton1Click();
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), designed);
    dialog.LstKeys()->setCurrentRow(0);
    dialog.BtnRemoveKeyClick();
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), designed);

    // Each list scrolls sideways to the end of its longest line, and a cut
    // line tells its whole text as a tooltip; a line shown in full has none.
    for (QListWidget* list : {dialog.LstLive(), dialog.LstKeys(), dialog.LstDev()}) {
        SCOPED_TRACE(list->objectName().toStdString());
        QListWidgetItem* longest = list->item(list->count() - 1);
        EXPECT_TRUE(longest->text().contains(longName));
        EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
        EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(),
                  list->fontMetrics().horizontalAdvance(longest->text()));
        list->horizontalScrollBar()->setValue(0);
        EXPECT_EQ(ToolTipAt(list->viewport(), list->visualItemRect(longest).topLeft() + QPoint(4, 4)), longest->text());
        if (list != dialog.LstKeys()) {
            QListWidgetItem* shortOne = list->item(0);
            EXPECT_EQ(ToolTipAt(list->viewport(), list->visualItemRect(shortOne).topLeft() + QPoint(4, 4)), QString());
        }
    }

    // Made larger by the user, the lists take the room.
    const int before = dialog.LstKeys()->height();
    dialog.resize(dialog.width() + 200, dialog.height() + 200);
    QApplication::processEvents();
    EXPECT_GT(dialog.LstKeys()->height(), before + 150);
    EXPECT_GT(dialog.LstLive()->height(), before + 150);
}

TEST(KeyFinder, APairAddedByMistakeIsRemovedByItsButtonOrDelete)
{
    TErrorCatcher errors;
    QStringList pairs;
    const TModalResult result = RunDialog([&](QWidget* window) {
        QListWidget* live = List(window, "LstLive");
        QListWidget* keys = List(window, "LstKeys");
        for (const char* name : {"ID", "Name", "CustNo"}) {
            ClickLine(live, QString::fromLatin1(name));
            Press(window, "SpeedButton1");
        }
        ASSERT_EQ(Lines(keys), (QStringList{"ID<->id", "Name<->name", "CustNo<->CUSTNO"}));
        // Without a selected pair the button takes nothing away.
        keys->clearSelection();
        Press(window, "BtnRemoveKey");
        EXPECT_EQ(keys->count(), 3);
        EXPECT_FALSE(Child<QToolButton>(window, QStringLiteral("BtnRemoveKey"))->toolTip().isEmpty());

        ClickLine(keys, QStringLiteral("Name<->name"));
        Press(window, "BtnRemoveKey");
        EXPECT_EQ(Lines(keys), (QStringList{"ID<->id", "CustNo<->CUSTNO"}));
        // Delete in the pair list removes the selected pair too; the one
        // that took its place is selected for the next.
        ClickLine(keys, QStringLiteral("ID<->id"));
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_Delete);
        EXPECT_EQ(Lines(keys), QStringList{"CustNo<->CUSTNO"});
        EXPECT_EQ(Selected(keys), QStringLiteral("CustNo<->CUSTNO"));
        // The other lists are left alone by Delete.
        live->setFocus();
        QTest::keyClick(live, Qt::Key_Delete);
        EXPECT_EQ(live->count(), Fields1.size());
        Press(window, "BitBtn1");
    }, &pairs);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(pairs, QStringList{"CustNo<->CUSTNO"});
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join('\n').toStdString();
}

TEST(KeyFinder, DesignHasItsControlsWhereTheyBelong)
{
    TFrmKeyFinder dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("FrmKeyFinder"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Key Finder"));
    EXPECT_EQ(dialog.size(), QSize(477, 239));

    struct Control { const char* Name; const char* Class; const char* Text; };
    const Control controls[] = {
        {"LAbSystem1Key", "QLabel", "System 1 Key"},
        {"LabSystem2Key", "QLabel", "System 2 Key"},
        {"LstLive", "QListWidget", ""},
        {"SpeedButton1", "QToolButton", ""},
        {"LstKeys", "QListWidget", ""},
        {"SpeedButton2", "QToolButton", ""},
        {"LstDev", "QListWidget", ""},
        {"BitBtn1", "QPushButton", "OK"},
        {"BitBtn2", "QPushButton", "Abort"},
    };
    dialog.show();
    QMap<QString, QRect> place;
    for (const Control& c : controls) {
        SCOPED_TRACE(c.Name);
        QWidget* widget = Child<QWidget>(&dialog, QString::fromLatin1(c.Name));
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.Class);
        place[QString::fromLatin1(c.Name)] = widget->geometry();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), QString::fromLatin1(c.Text));
            EXPECT_GE(label->width(), label->minimumSizeHint().width());  // shown in full
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), QString::fromLatin1(c.Text));
            EXPECT_GE(button->width(), 75);
            EXPECT_GE(button->height(), 25);
        }
    }
    // Left to right: System 1's list, the arrow, the pairs, the other
    // arrow, System 2's list, each label above its list; the buttons below,
    // OK on the left.
    const auto leftOf = [&](const char* a, const char* b) { return place[a].right() < place[b].left(); };
    EXPECT_TRUE(leftOf("LstLive", "SpeedButton1") && leftOf("SpeedButton1", "LstKeys") && leftOf("LstKeys", "SpeedButton2")
                && leftOf("SpeedButton2", "LstDev"));
    EXPECT_EQ(place["LAbSystem1Key"].left(), place["LstLive"].left());
    EXPECT_EQ(place["LabSystem2Key"].left(), place["LstDev"].left());
    EXPECT_LT(place["LAbSystem1Key"].bottom(), place["LstLive"].top());
    EXPECT_LT(place["LstLive"].bottom(), place["BitBtn1"].top());
    EXPECT_TRUE(leftOf("BitBtn1", "BitBtn2"));
    EXPECT_GE(place["LstLive"].height(), 137);
    EXPECT_GE(place["LstKeys"].width(), 121);
    // OK is the default button, and there is no Cancel button.
    EXPECT_TRUE(Child<QPushButton>(&dialog, QStringLiteral("BitBtn1"))->isDefault());
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 2);

    // The arrows are 13 x 13 pictures pointing right and left.
    for (const char* name : {"SpeedButton1", "SpeedButton2"}) {
        const QIcon icon = Child<QToolButton>(&dialog, QString::fromLatin1(name))->icon();
        EXPECT_FALSE(icon.isNull()) << name;
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(13, 13)}) << name;
    }
    const QImage right = Child<QToolButton>(&dialog, QStringLiteral("SpeedButton1"))->icon().pixmap(13, 13).toImage();
    const QImage left = Child<QToolButton>(&dialog, QStringLiteral("SpeedButton2"))->icon().pixmap(13, 13).toImage();
    EXPECT_EQ(right.mirrored(true, false), left);
    EXPECT_NE(right, left);

    // Lines are 13 pixels high in all three lists (the font fits in 13).
    dialog.SetLiveFieldNames(Fields1);
    dialog.SetDevFieldNames(Fields2);
    dialog.LstKeys()->addItem(QStringLiteral("ID<->id"));
    dialog.show();
    for (QListWidget* list : {dialog.LstLive(), dialog.LstKeys(), dialog.LstDev()})
        EXPECT_EQ(list->visualItemRect(list->item(0)).height(), 13) << list->objectName();

    // Tab order: LstKeys, LstLive, LstDev, OK, Abort; the arrows take no focus.
    QStringList order;
    QWidget* widget = dialog.LstKeys();
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != dialog.LstKeys());
    EXPECT_EQ(order, (QStringList{"LstKeys", "LstLive", "LstDev", "BitBtn1", "BitBtn2"}));
    dialog.hide();
}

TEST(KeyFinder, SelectingAFieldSelectsTheSameNameOnTheOtherSideIgnoringCase)
{
    const TModalResult result = RunDialog([](QWidget* window) {
        QListWidget* live = List(window, "LstLive");
        QListWidget* dev = List(window, "LstDev");
        // By mouse, from either side.
        ClickLine(live, QStringLiteral("Name"));
        EXPECT_EQ(Selected(dev), QStringLiteral("name"));
        ClickLine(dev, QStringLiteral("id"));
        EXPECT_EQ(Selected(live), QStringLiteral("ID"));
        // A name the other side lacks clears that side's selection.
        ClickLine(live, QStringLiteral("Extra"));
        EXPECT_EQ(Selected(live), QStringLiteral("Extra"));
        EXPECT_EQ(Selected(dev), QString());
        // A System 2 field picked by hand keeps System 1's choice, so two
        // different names can be paired.
        ClickLine(dev, QStringLiteral("Other"));
        EXPECT_EQ(Selected(dev), QStringLiteral("Other"));
        EXPECT_EQ(Selected(live), QStringLiteral("Extra"));
        // By keyboard.
        ClickLine(live, QStringLiteral("ID"));
        EXPECT_EQ(Selected(dev), QStringLiteral("id"));
        QTest::keyClick(live, Qt::Key_Down);
        EXPECT_EQ(Selected(live), QStringLiteral("Name"));
        EXPECT_EQ(Selected(dev), QStringLiteral("name"));
        QTest::keyClick(dev, Qt::Key_Down);
        EXPECT_EQ(Selected(dev), QStringLiteral("id"));
        EXPECT_EQ(Selected(live), QStringLiteral("ID"));
        QTest::keyClick(dev, Qt::Key_End);
        EXPECT_EQ(Selected(dev), QStringLiteral("Other"));
        EXPECT_EQ(Selected(live), QStringLiteral("ID"));
        // Matching adds no pair.
        EXPECT_EQ(List(window, "LstKeys")->count(), 0);
        Press(window, "BitBtn2");
    });
    EXPECT_EQ(result, mrAbort);
}

TEST(KeyFinder, PairsAreAddedAsSelectedAndInOrderWithDuplicates)
{
    QStringList pairs;
    const TModalResult result = RunDialog([](QWidget* window) {
        QListWidget* live = List(window, "LstLive");
        QListWidget* keys = List(window, "LstKeys");
        ClickLine(live, QStringLiteral("Name"));
        Press(window, "SpeedButton1");
        // Two names that differ keep each side's own spelling.
        ClickLine(live, QStringLiteral("CustNo"));
        Press(window, "SpeedButton1");
        // The same pair twice gives two lines.
        ClickLine(live, QStringLiteral("ID"));
        Press(window, "SpeedButton1");
        Press(window, "SpeedButton1");
        // A field without a namesake paired with one picked by hand.
        ClickLine(live, QStringLiteral("Extra"));
        ClickLine(List(window, "LstDev"), QStringLiteral("Other"));
        Press(window, "SpeedButton1");
        EXPECT_EQ(Lines(keys), (QStringList{"Name<->name", "CustNo<->CUSTNO", "ID<->id", "ID<->id", "Extra<->Other"}));
        EXPECT_TRUE(window->isVisible());
        Press(window, "BitBtn1");
    }, &pairs);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(pairs, (QStringList{"Name<->name", "CustNo<->CUSTNO", "ID<->id", "ID<->id", "Extra<->Other"}));
}

TEST(KeyFinder, AddingWithoutASelectionShowsTheListErrorAndAddsNothing)
{
    TErrorCatcher errors;
    const TModalResult result = RunDialog([&](QWidget* window) {
        QListWidget* keys = List(window, "LstKeys");
        // Neither list has a selection.
        Press(window, "SpeedButton1");
        // Only System 2 has a selection.
        ClickLine(List(window, "LstDev"), QStringLiteral("Other"));
        Press(window, "SpeedButton1");
        // System 1's field has no partner, so System 2's selection is cleared.
        ClickLine(List(window, "LstLive"), QStringLiteral("Extra"));
        Press(window, "SpeedButton1");
        EXPECT_EQ(errors.Messages, QStringList(3, QStringLiteral("List index out of bounds (-1)")));
        EXPECT_EQ(keys->count(), 0);
        EXPECT_TRUE(window->isVisible());
        // The dialog still works after the errors.
        ClickLine(List(window, "LstLive"), QStringLiteral("ID"));
        Press(window, "SpeedButton1");
        EXPECT_EQ(Lines(keys), QStringList{"ID<->id"});
        Press(window, "BitBtn1");
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(errors.Messages.size(), 3);
}

TEST(KeyFinder, OkAndEnterStayOpenSilentlyWhileThereIsNoPair)
{
    TErrorCatcher errors;
    QStringList pairs;
    const TModalResult result = RunDialog([&](QWidget* window) {
        Press(window, "BitBtn1");
        EXPECT_TRUE(window->isVisible());
        // Enter presses the default button, from the list that has the focus.
        QTest::keyClick(List(window, "LstKeys"), Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        QTest::keyClick(List(window, "LstLive"), Qt::Key_Enter);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(static_cast<TFrmKeyFinder*>(window)->ModalResult(), mrNone);
        // With a pair, Enter ends the dialog with OK.
        ClickLine(List(window, "LstLive"), QStringLiteral("Name"));
        Press(window, "SpeedButton1");
        QTest::keyClick(List(window, "LstKeys"), Qt::Key_Return);
        EXPECT_FALSE(window->isVisible());
    }, &pairs);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(pairs, QStringList{"Name<->name"});
    EXPECT_TRUE(errors.Messages.isEmpty());
}

TEST(KeyFinder, EscapeAndTheLeftArrowDoNothing)
{
    TErrorCatcher errors;
    const TModalResult result = RunDialog([&](QWidget* window) {
        QListWidget* live = List(window, "LstLive");
        QListWidget* dev = List(window, "LstDev");
        QListWidget* keys = List(window, "LstKeys");
        ClickLine(live, QStringLiteral("ID"));
        Press(window, "SpeedButton1");
        keys->setCurrentRow(0);

        Press(window, "SpeedButton2");
        EXPECT_EQ(Lines(keys), QStringList{"ID<->id"});
        EXPECT_EQ(Selected(keys), QStringLiteral("ID<->id"));
        EXPECT_EQ(Selected(live), QStringLiteral("ID"));
        EXPECT_EQ(Selected(dev), QStringLiteral("id"));

        QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(keys, Qt::Key_Escape);
        QTest::keyClick(live, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Lines(keys), QStringList{"ID<->id"});
        Press(window, "BitBtn2");
    });
    EXPECT_EQ(result, mrAbort);
    EXPECT_TRUE(errors.Messages.isEmpty());
}

TEST(KeyFinder, ClosingFromTheTitleBarEndsWithoutOk)
{
    QStringList pairs;
    const TModalResult result = RunDialog([](QWidget* window) {
        ClickLine(List(window, "LstLive"), QStringLiteral("ID"));
        Press(window, "SpeedButton1");
        window->close();
        EXPECT_FALSE(window->isVisible());
    }, &pairs);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(pairs, QStringList{"ID<->id"});
}

// The row comparison's way in: the pairs come back on OK only, and the
// dialog, which has no parent window, is gone whatever the ending.
TEST(KeyFinder, RunKeyFinderHandsOverThePairsOnOkOnly)
{
    struct Case { const char* Name; std::function<void(QWidget*)> End; bool Ok; QStringList Pairs; };
    const std::vector<Case> cases = {
        {"OK", [](QWidget* w) { Press(w, "BitBtn1"); }, true, {"Name<->name", "ID<->id"}},
        {"Abort", [](QWidget* w) { Press(w, "BitBtn2"); }, false, {"untouched"}},
        {"title bar", [](QWidget* w) { w->close(); }, false, {"untouched"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointer<QWidget> shown;
        bool seen = false;
        WhenModal([&](QWidget* window) {
            shown = window;
            seen = true;
            EXPECT_EQ(window->parent(), nullptr);
            EXPECT_EQ(Lines(List(window, "LstLive")), Fields1);
            EXPECT_EQ(Lines(List(window, "LstDev")), Fields2);
            ClickLine(List(window, "LstLive"), QStringLiteral("Name"));
            Press(window, "SpeedButton1");
            ClickLine(List(window, "LstDev"), QStringLiteral("id"));
            Press(window, "SpeedButton1");
            c.End(window);
            if (window->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                static_cast<QDialog*>(window)->done(mrAbort);
            }
        });
        QStringList pairs{QStringLiteral("untouched")};
        EXPECT_EQ(RunKeyFinder(Fields1, Fields2, pairs), c.Ok);
        EXPECT_EQ(pairs, c.Pairs);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(shown.isNull());
    }
}
