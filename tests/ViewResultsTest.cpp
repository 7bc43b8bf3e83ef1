/*
 * Drives the results window as a user would, by clicking its buttons and reading its widgets, and
 * compares saved files byte for byte. Showing the window blocks the test, so each test hands its
 * checks to WhenModal first and then makes the call that opens the window. Saving nests the same
 * pattern: the handler running inside the viewer arms a second one for the file dialog before it
 * clicks the save button. Flags set inside the handlers are tested after the window has closed,
 * since checks in a handler that was skipped would otherwise pass silently.
 */
#include "base/ErrorHandler.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"
#include "ui/GuiHost.h"
#include "ui/fmViewResults.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QByteArray Read(const QString& name)
{
    QFile file(name);
    // The marker text keeps a file that can't be opened distinct from one that exists but is
    // empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns the row texts from top to bottom, so comparing with the input checks order and
// duplicates too. If the list widget isn't found, the result is empty.
QStringList Items(QWidget* viewer)
{
    QStringList items;
    auto* list = Child<QListWidget>(viewer, QStringLiteral("LstResults"));
    for (int i = 0; list && i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Shows the lines, runs the check on the viewer, then closes it.
void WithViewer(const QStringList& lines, std::function<void(TFrmViewResults*)> check)
{
    // The handler captures this flag and the check by reference, which works because both outlive
    // the blocking ShowResults call below.
    bool ran = false;
    WhenModal([&](QWidget* window) {
        auto* viewer = qobject_cast<TFrmViewResults*>(window);
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            EXPECT_EQ(viewer->windowTitle(), QStringLiteral("View Results"));
            check(viewer);
        }
        ran = true;
        // Clicked even when the cast above failed, because ShowResults returns only once the
        // window closes.
        Child<QPushButton>(window, QStringLiteral("BtnClose"))->click();
    });
    TFrmViewResults::ShowResults(lines);
    EXPECT_TRUE(ran);
}

// Saves through the save dialog, answering it with the name (or cancelling).
void SaveThroughDialog(TFrmViewResults* viewer, const QString& fileName)
{
    // The name is captured by value, so the handler holds its own copy. It must be armed before
    // the click on the save button, as that click opens the dialog and doesn't return until it is
    // answered.
    WhenModal([fileName](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("SDResults"));
        // An empty name stands for the user cancelling.
        if (fileName.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the dialog's file name box, as a user would.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(fileName);
        // QFileDialog::accept is protected, so it is invoked by name through the meta-object
        // system instead of being called directly.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Child<QPushButton>(viewer, QStringLiteral("BtnSave"))->click();
}

// With no differences, the placeholder row is saved like a real line: 20 characters plus CR and LF
// make 22 bytes.
TEST(ViewResults, EmptyListShowsOneLineAndSavesTwentyTwoBytes)
{
    TTempConfig config;
    const QString file = config.Path(QStringLiteral("empty.txt"));
    WithViewer({}, [&](TFrmViewResults* viewer) {
        EXPECT_EQ(Items(viewer), QStringList{QStringLiteral("No Differences Found")});
        SaveThroughDialog(viewer, file);
    });
    EXPECT_EQ(Read(file), QByteArray("No Differences Found\r\n"));
    EXPECT_EQ(Read(file).size(), 22);
}

TEST(ViewResults, LinesShowAndSaveUnchangedInOrder)
{
    TTempConfig config;
    // Each line guards against a different kind of tidying: a trailing space against trimming, an
    // empty line against skipping, "b" before "a" against sorting, and the repeated line against
    // removing duplicates.
    const QStringList lines{QStringLiteral("b line "), QString(), QStringLiteral("a line"), QStringLiteral("a line")};
    const QString first = config.Path(QStringLiteral("first"));   // the dialog adds .txt
    const QString second = config.Path(QStringLiteral("second.txt"));
    QFile old(second);
    old.open(QIODevice::WriteOnly);
    // The old content is longer than the 27 bytes that will replace it, so a save that failed to
    // truncate would leave some of the x characters behind and fail the comparison.
    old.write(QByteArray(100, 'x'));
    old.close();
    WithViewer(lines, [&](TFrmViewResults* viewer) {
        EXPECT_EQ(Items(viewer), lines);
        SaveThroughDialog(viewer, first);
        SaveThroughDialog(viewer, second);
        SaveThroughDialog(viewer, QString());  // cancelled: nothing written
    });
    // Every line ends in CR LF, the last one included, and the empty line becomes a bare CR LF.
    const QByteArray expected("b line \r\n\r\na line\r\na line\r\n");
    EXPECT_EQ(Read(first + QStringLiteral(".txt")), expected);
    EXPECT_EQ(Read(second), expected);  // replaced without a question
    // Exactly first.txt and second.txt may exist. A stray "first" without its extension, or a file
    // left by the cancelled save, would raise the count.
    EXPECT_EQ(QDir(config.Path(QString())).entryList(QDir::Files).size(), 2);
}

TEST(ViewResults, UncreatableFileIsReportedAndTheLinesStay)
{
    // Created before the viewer opens so that it is in place when the save fails.
    TErrorCatcher errors;
    const QString bad = QStringLiteral("/no/such/folder/results.txt");
    WithViewer({QStringLiteral("kept")}, [&](TFrmViewResults* viewer) {
        SaveThroughDialog(viewer, bad);
        EXPECT_EQ(Items(viewer), QStringList{QStringLiteral("kept")});
        EXPECT_TRUE(viewer->isVisible());
    });
    // Comparing the whole list demands exactly one message, with the full path in it.
    EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("Cannot create file ") + bad});
}

// The status line under the lines counts them; a row comparison's lines
// are counted by what they say of the rows.
TEST(ViewResults, StatusLineCountsTheDifferenceLines)
{
    // Nine lines but five rows: ids 1 and 2 are missing from System 2, id 4 from System 1, and the
    // six Field lines name only ids 3 and 5. Counting Field lines as rows would give 6 differing
    // instead of 2.
    const QStringList rows{
        QStringLiteral("Row : id = 1  is not in System 2"),
        QStringLiteral("Row : id = 2  is not in System 2"),
        QStringLiteral("Field : item is different in id = 3 "),
        QStringLiteral("Field : qty is different in id = 3 "),
        QStringLiteral("Field : qty is different in id = 5 "),
        QStringLiteral("Row : id = 4  is not in System 1"),
        QStringLiteral("Field : item is different in id = 3 "),   // pass 2 names the same rows again
        QStringLiteral("Field : qty is different in id = 3 "),
        QStringLiteral("Field : qty is different in id = 5 "),
    };
    const QStringList script{QStringLiteral("-- Makes table t of database Dev (System 2) match System 1"),
                             QStringLiteral("BEGIN;"), QStringLiteral("COMMIT;")};
    // ScriptLines tells how many lines at the end of Lines belong to the script; these must not be
    // counted as differences.
    const struct { const char* Name; QStringList Lines; int ScriptLines; const char* Counted; } cases[] = {
        {"nothing found", {}, 0, "0 difference lines"},
        {"one table line", {QStringLiteral("System 2 Missing : Audit")}, 0, "1 difference line"},
        {"field definitions", {QStringLiteral("MISSING) Field : Fax not found in System 2"),
                               QStringLiteral("CHANGE) System 1 Field : Name : item Type : String Size : 20")},
         0, "2 difference lines"},
        {"rows", rows, 0, "9 difference lines: 2 rows not in System 2, 1 row not in System 1, 2 rows differing"},
        {"rows and their script", rows + script, int(script.size()),
         "9 difference lines: 2 rows not in System 2, 1 row not in System 1, 2 rows differing"},
        {"rows of one side only", {QStringLiteral("Row : k = a b  is not in System 1")}, 0,
         "1 difference line: 0 rows not in System 2, 1 row not in System 1, 0 rows differing"},
        // A note says what could not be compared; it is no difference.
        {"schema with a note", {QStringLiteral("Index : ix_orders_day on Orders is not in System 2"),
                                QStringLiteral("Note : View : v_open_orders is not compared across engines")},
         0, "1 difference line"},
        {"notes only", {QStringLiteral("Note : View : v_open_orders is not compared across engines")}, 0,
         "0 difference lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Through the program's own host, which learns of a script just
        // before the lines that end with it.
        TGuiHost host;
        // Passes on just the tail: with 12 lines and a script of 3, mid(9) yields the last three.
        // The host is new for each case, so no script carries over from the case before.
        if (c.ScriptLines > 0)
            host.KeepSyncScript(c.Lines.mid(c.Lines.size() - c.ScriptLines));
        bool shown = false;
        WhenModal([&](QWidget* window) {
            auto* count = Child<QLabel>(window, QStringLiteral("LabCount"));
            auto* list = Child<QListWidget>(window, QStringLiteral("LstResults"));
            if (count && list) {
                EXPECT_EQ(count->text(), QString::fromLatin1(c.Counted));
                EXPECT_TRUE(count->isVisible());
                EXPECT_GE(count->y(), list->geometry().bottom());  // under the lines
                // The label must be wide enough for its text, or the longer counts would be cut
                // off.
                EXPECT_GE(count->width(), count->minimumSizeHint().width());
            }
            shown = true;
            Child<QPushButton>(window, QStringLiteral("BtnClose"))->click();
        });
        host.ShowResults(c.Lines);
        EXPECT_TRUE(shown);
    }
}

// The count belongs to the window alone: two lines go in and the same two come out, trailing space
// included.
TEST(ViewResults, SavingWritesTheLinesWithoutTheirCount)
{
    TTempConfig config;
    const QString file = config.Path(QStringLiteral("rows.txt"));
    const QStringList lines{QStringLiteral("Row : id = 1  is not in System 2"), QStringLiteral("Field : a is different in id = 2 ")};
    WithViewer(lines, [&](TFrmViewResults* viewer) { SaveThroughDialog(viewer, file); });
    EXPECT_EQ(Read(file), QByteArray("Row : id = 1  is not in System 2\r\nField : a is different in id = 2 \r\n"));
}

} // namespace
