#include "ui/fmQuorvane.h"
#include "tests/HeadlessHost.h"
#include "connections/BrowseModel.h"
#include "connections/DMGlobal.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"
#include "compare/TableDif.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

class MainWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        FConfig.AddSqlite(QStringLiteral("LiveDB"), {
            QStringLiteral("CREATE TABLE Orders (id INTEGER PRIMARY KEY, item VARCHAR(20) NOT NULL)"),
            QStringLiteral("INSERT INTO Orders (item) VALUES ('pen'), ('ink')"),
            QStringLiteral("CREATE TABLE Audit (k INTEGER)"),
            QStringLiteral("CREATE TABLE Zebra (k INTEGER)")});
        FConfig.AddSqlite(QStringLiteral("DevDB"), {
            QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, item VARCHAR(30))"),
            QStringLiteral("CREATE TABLE Extra (k INTEGER)")});
        FConfig.AddSqlite(QStringLiteral("Shop.DevDB"), {QStringLiteral("CREATE TABLE Unseen (k INTEGER)")});
        FConfig.AddSqlite(QStringLiteral("Unchosen"), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
        FRun = std::make_unique<TMainWindowFixture>(FHost, std::initializer_list<quint8>{0, 1, 2});  // DevDB, LiveDB, Shop.DevDB
        FWindow = FRun->Window.get();
    }
    void TearDown() override { FRun.reset(); }

    template <typename T> T* W(const char* name) { return Child<T>(FWindow, QString::fromLatin1(name)); }
    QStringList Lines(const char* list)
    {
        QStringList lines;
        for (int i = 0; i < W<QListWidget>(list)->count(); ++i)
            lines << W<QListWidget>(list)->item(i)->text();
        return lines;
    }
    // A user's click on line row of a list.
    void Click(const char* list, int row)
    {
        QListWidget* widget = W<QListWidget>(list);
        widget->setCurrentRow(row);
        Q_EMIT widget->itemClicked(widget->item(row));
    }
    // Runs the command and returns what its message box said ("" for none).
    QString Command(const char* button)
    {
        QString said;
        bool shown = false;
        WhenModal([&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                said = box->text();
                EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                box->button(QMessageBox::Ok)->click();
            }
            shown = true;
        }, 300);
        W<QToolButton>(button)->click();
        if (!shown)  // the command showed no message box
            CancelModalWatches();
        return said;
    }

    // Shows the window; its login is answered with Connect.
    void ShowWindow()
    {
        bool answered = false;
        WhenModal([&](QWidget* login) {
            Child<QPushButton>(login, QStringLiteral("BtnConnect"))->click();
            answered = true;
        });
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        QApplication::processEvents();
    }

    TTempConfig FConfig;
    THeadlessHost FHost;
    std::unique_ptr<TMainWindowFixture> FRun;
    TFrmQuorvane* FWindow = nullptr;
};

TEST_F(MainWindow, ListsConnectedDatabasesAndTheirTables)
{
    EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("Quorvane"));
    const QStringList connected{QStringLiteral("DevDB"), QStringLiteral("LiveDB"), QStringLiteral("Shop.DevDB")};
    EXPECT_EQ(Lines("LstDBLive"), connected);
    EXPECT_EQ(Lines("LstDBDev"), connected);
    Click("LstDBLive", 1);
    EXPECT_EQ(Lines("LstLiveTables"), (QStringList{QStringLiteral("Audit"), QStringLiteral("Orders"), QStringLiteral("Zebra")}));
    EXPECT_TRUE(W<QListWidget>("LstLiveTables")->selectedItems().isEmpty());
    // "Shop.DevDB" is a database of its own, though "DevDB" exists too: its
    // tables are listed and browsed, as the comparisons use it.
    Click("LstDBDev", 2);
    EXPECT_EQ(Lines("LstDevTables"), QStringList{QStringLiteral("Unseen")});
    EXPECT_EQ(FWindow->TabDev().DatabaseName(), QStringLiteral("Shop.DevDB"));
}

TEST(TableListDatabase, AWholeKnownNameElseTheTextAfterTheFirstDot)
{
    const QStringList known{QStringLiteral("DevDB"), QStringLiteral("Shop.DevDB"), QStringLiteral("Odd.Name")};
    const struct { const char* Line; const char* Database; } cases[] = {
        {"DevDB", "DevDB"},
        {"Shop.DevDB", "Shop.DevDB"},
        {"Odd.Name", "Odd.Name"},
        {"Other.DevDB", "DevDB"},      // not a name of its own
        {"A.B.C", "B.C"},
        {"NoDot", "NoDot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableListDatabase(QString::fromLatin1(c.Line), known), QString::fromLatin1(c.Database)) << c.Line;
}

TEST_F(MainWindow, ComingBackFromAnotherApplicationKeepsTheChosenDatabase)
{
    ShowWindow();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
    Click("LstDBLive", 1);
    // The user switches to another program and back: no window of ours is
    // active in between.
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
    EXPECT_EQ(W<QListWidget>("LstDBLive")->selectedItems().size(), 1);
    EXPECT_EQ(Lines("LstLiveTables").size(), 3);
}

TEST_F(MainWindow, SidesAndGridsTakeTheRoomAWindowGrowsBy)
{
    ShowWindow();
    EXPECT_EQ(FWindow->font().pointSize(), 8);
    auto* live = W<QWidget>("GrpSystem1");
    auto* dev = W<QWidget>("grpSystem2");
    auto* grid = W<QTableView>("DBGLive");
    auto* control = W<QWidget>("GrpControl");
    const QSize sideBefore = live->size();
    const int gridBefore = grid->height();
    // Every caption of the middle column shows in full.
    for (QAbstractButton* box : control->findChildren<QAbstractButton*>())
        EXPECT_GE(box->width(), box->minimumSizeHint().width()) << box->objectName().toStdString();
    FWindow->resize(1200, 800);
    QApplication::processEvents();
    EXPECT_GT(live->width(), sideBefore.width() + 150);
    EXPECT_NEAR(live->width(), dev->width(), 2);
    EXPECT_GT(grid->height(), gridBefore + 150);
    EXPECT_LE(control->width(), control->sizeHint().width() + 2);
    EXPECT_GT(W<QListWidget>("LstLiveTables")->height(), 150);
}

TEST_F(MainWindow, TableClickBrowsesAndEditsTheTable)
{
    TErrorCatcher errors;
    Click("LstDBLive", 1);
    Click("LstLiveTables", 1);
    auto* grid = W<QTableView>("DBGLive");
    ASSERT_NE(grid->model(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    auto* model = qobject_cast<TPagedBrowseModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    // An accepted edit reaches the database.
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("pencil")));
    ASSERT_TRUE(model->submit());
    TQuery check;
    check.SetDatabaseName(QStringLiteral("LiveDB"));
    check.SetSQLText(QStringLiteral("Select item from Orders where id = 1"));
    check.Open();
    EXPECT_EQ(check.FieldByNumber(1)->AsString(), QStringLiteral("pencil"));
    check.Close();
    // A rejected edit shows the database's message and keeps what was typed.
    ASSERT_TRUE(model->setData(model->index(1, 1), QVariant()));
    EXPECT_FALSE(model->submit());
    ASSERT_EQ(errors.Messages.size(), 1);
    EXPECT_TRUE(errors.Messages[0].contains(QStringLiteral("NOT NULL"))) << errors.Messages[0];
    EXPECT_TRUE(model->isDirty(model->index(1, 1)));
}

TEST_F(MainWindow, ClosingTheWindowWritesAGridChangeNotYetWritten)
{
    Click("LstDBLive", 1);
    Click("LstLiveTables", 1);
    QAbstractItemModel* model = W<QTableView>("DBGLive")->model();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("quill")));
    FWindow->close();
    TQuery check;
    check.SetDatabaseName(QStringLiteral("LiveDB"));
    check.SetSQLText(QStringLiteral("Select item from Orders where id = 1"));
    check.Open();
    EXPECT_EQ(check.FieldByNumber(1)->AsString(), QStringLiteral("quill"));
}

TEST_F(MainWindow, CommandsWithoutSelectionsSayWhatIsMissing)
{
    EXPECT_EQ(Command("BtnSPDiff"), QStringLiteral("You must select the two databases to check for a mis-match in the Stored Procedures"));
    EXPECT_EQ(Command("BtnTableDiff"), QStringLiteral("You must select the two databases to check for a mis-match in the tables"));
    EXPECT_EQ(Command("BtnFieldDiff"), QStringLiteral("You must select the two tables to check for a mis-match in the fields"));
    EXPECT_EQ(Command("BtnRowDiff"), QStringLiteral("You must select the two tables to check for a mis-match in the fields"));
    Click("LstDBLive", 1);
    EXPECT_EQ(Command("BtnTableDiff"), QStringLiteral("You must select the two databases to check for a mis-match in the tables"));
    EXPECT_TRUE(FHost.Shown.isEmpty());
}

TEST_F(MainWindow, TableComparisonInBothDirectionsAndWithTheBoxesCleared)
{
    Click("LstDBLive", 1);
    Click("LstDBDev", 0);
    EXPECT_EQ(Command("BtnTableDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 1);
    EXPECT_EQ(FHost.Shown[0], (QStringList{QStringLiteral("System 2 Missing : Audit"), QStringLiteral("System 2 Missing : Zebra"),
                                          QStringLiteral("System 1 Missing : Extra")}));
    // The lists are rebuilt without a selection; the next command restores it.
    FWindow->FormActivate();
    EXPECT_TRUE(W<QListWidget>("LstDBLive")->selectedItems().isEmpty());
    W<QCheckBox>("ChkLive")->setChecked(false);
    EXPECT_EQ(Command("BtnTableDiff"), QString());
    EXPECT_EQ(FHost.Shown.last(), QStringList{QStringLiteral("System 1 Missing : Extra")});
    W<QCheckBox>("ChkDev")->setChecked(false);
    FWindow->findChild<QAction*>(QStringLiteral("DifferenceCheck2"))->trigger();
    EXPECT_EQ(FHost.Shown.last(), QStringList{QStringLiteral("No Differences Found")});
}

TEST_F(MainWindow, FieldAndProcedureCommandsRunTheirComparisons)
{
    Click("LstDBLive", 1);
    Click("LstLiveTables", 1);   // Orders
    Click("LstDBDev", 0);
    Click("LstDevTables", 1);    // orders
    EXPECT_EQ(Command("BtnFieldDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 1);
    EXPECT_EQ(FHost.Shown[0], (QStringList{QStringLiteral("CHANGE) System 1 Field : Name : item Type : String Size : 20"),
                                          QStringLiteral("CHANGE) System 2 Field : Name : item Type : String Size : 30")}));
    W<QCheckBox>("ChkDev")->setChecked(false);   // "Check 1" off: System 1's side is not searched
    EXPECT_EQ(Command("BtnFieldDiff"), QString());
    EXPECT_EQ(FHost.Shown.last(), QStringList{QStringLiteral("CHANGE) System 2 Field : Name : item Type : String Size : 30")});
    // SQLite has no procedures.
    EXPECT_EQ(Command("BtnSPDiff"), QString());
    EXPECT_EQ(FHost.Shown.last(), QStringList{QStringLiteral("No Differences Found")});
    EXPECT_EQ(FHost.OpenProgressWindows, 0);
}

TEST_F(MainWindow, RowCommandAsksForKeysAndComparesTheRows)
{
    Click("LstDBLive", 1);
    Click("LstLiveTables", 1);   // Orders: pen, ink
    Click("LstDBDev", 0);
    Click("LstDevTables", 1);    // orders: empty
    // The key pairing answered without OK: no comparison, nothing shown.
    EXPECT_EQ(Command("BtnRowDiff"), QString());
    EXPECT_EQ(FHost.OfferedFields1, (QStringList{QStringLiteral("id"), QStringLiteral("item")}));
    EXPECT_TRUE(FHost.Shown.isEmpty());
    FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
    W<QCheckBox>("ChkGenerate")->setChecked(true);
    EXPECT_EQ(Command("BtnRowDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 1);
    // "Generate SQL" ticked: the lines, then a script per direction.
    EXPECT_EQ(FHost.Shown[0], (QStringList{QStringLiteral("Row : id = 1  is not in System 2"),
                                          QStringLiteral("Row : id = 2  is not in System 2"),
                                          QStringLiteral("-- Makes table orders of database DevDB (System 2) match System 1"),
                                          QStringLiteral("BEGIN;"),
                                          QStringLiteral("INSERT INTO \"orders\" (\"id\", \"item\") VALUES (1, 'pen');"),
                                          QStringLiteral("INSERT INTO \"orders\" (\"id\", \"item\") VALUES (2, 'ink');"),
                                          QStringLiteral("COMMIT;"),
                                          QStringLiteral("-- Makes table Orders of database LiveDB (System 1) match System 2"),
                                          QStringLiteral("BEGIN;"),
                                          QStringLiteral("DELETE FROM \"Orders\" WHERE \"id\" = 1;"),
                                          QStringLiteral("DELETE FROM \"Orders\" WHERE \"id\" = 2;"),
                                          QStringLiteral("COMMIT;")}));
    EXPECT_EQ(FHost.OpenProgressWindows, 0);
}

TEST_F(MainWindow, RememberedTablePositionFollowsToAnotherDatabase)
{
    Click("LstDBLive", 1);
    Click("LstLiveTables", 2);   // Zebra
    Click("LstDBDev", 0);
    Click("LstDevTables", 1);    // orders
    // Another database on System 1: its list has three tables, so position 2 is chosen again.
    Click("LstDBLive", 1);
    EXPECT_TRUE(W<QListWidget>("LstLiveTables")->selectedItems().isEmpty());
    FWindow->RestoreSelections();
    EXPECT_EQ(W<QListWidget>("LstLiveTables")->currentRow(), 2);
    // DevDB has two tables only: position 2 does not exist there.
    Click("LstDBLive", 0);
    EXPECT_EQ(Command("BtnFieldDiff"), QStringLiteral("You must select the two tables to check for a mis-match in the fields"));
}

TEST_F(MainWindow, CancelledLoginEndsTheProgram)
{
    bool asked = false;
    WhenModal([&](QWidget* login) {
        asked = login->objectName() == QStringLiteral("FrmLogin");
        Child<QPushButton>(login, QStringLiteral("BtnAbort"))->click();
    });
    // Showing the window runs the login dialog once the event loop turns.
    FWindow->show();
    for (int i = 0; i < 200 && FWindow->isVisible(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(FWindow->isVisible());
}

} // namespace
