#include "connections/ErrorHandler.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"
#include "ui/fmViewResults.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

QByteArray Read(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
    bool ran = false;
    WhenModal([&](QWidget* window) {
        auto* viewer = qobject_cast<TFrmViewResults*>(window);
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            EXPECT_EQ(viewer->windowTitle(), QStringLiteral("View Results"));
            check(viewer);
        }
        ran = true;
        Child<QPushButton>(window, QStringLiteral("BtnClose"))->click();
    });
    TFrmViewResults::ShowResults(lines);
    EXPECT_TRUE(ran);
}

// Saves through the save dialog, answering it with the name (or cancelling).
void SaveThroughDialog(TFrmViewResults* viewer, const QString& fileName)
{
    WhenModal([fileName](QWidget* window) {
        auto* dialog = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("SDResults"));
        if (fileName.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the dialog's file name box, as a user would.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(fileName);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Child<QPushButton>(viewer, QStringLiteral("BtnSave"))->click();
}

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
    const QStringList lines{QStringLiteral("b line "), QString(), QStringLiteral("a line"), QStringLiteral("a line")};
    const QString first = config.Path(QStringLiteral("first"));   // the dialog adds .txt
    const QString second = config.Path(QStringLiteral("second.txt"));
    QFile old(second);
    old.open(QIODevice::WriteOnly);
    old.write(QByteArray(100, 'x'));
    old.close();
    WithViewer(lines, [&](TFrmViewResults* viewer) {
        EXPECT_EQ(Items(viewer), lines);
        SaveThroughDialog(viewer, first);
        SaveThroughDialog(viewer, second);
        SaveThroughDialog(viewer, QString());  // cancelled: nothing written
    });
    const QByteArray expected("b line \r\n\r\na line\r\na line\r\n");
    EXPECT_EQ(Read(first + QStringLiteral(".txt")), expected);
    EXPECT_EQ(Read(second), expected);  // replaced without a question
    EXPECT_EQ(QDir(config.Path(QString())).entryList(QDir::Files).size(), 2);
}

TEST(ViewResults, UncreatableFileIsReportedAndTheLinesStay)
{
    TErrorCatcher errors;
    const QString bad = QStringLiteral("/no/such/folder/results.txt");
    WithViewer({QStringLiteral("kept")}, [&](TFrmViewResults* viewer) {
        SaveThroughDialog(viewer, bad);
        EXPECT_EQ(Items(viewer), QStringList{QStringLiteral("kept")});
        EXPECT_TRUE(viewer->isVisible());
    });
    EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("Cannot create file ") + bad});
}

} // namespace
