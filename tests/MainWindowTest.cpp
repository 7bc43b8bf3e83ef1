/*
 * Drives the program's main window through GoogleTest as a user would: lines of the database and
 * table lists are clicked, buttons, menu actions and keys are triggered, and the outcome is read
 * back. A fixture builds temporary SQLite databases, starts a window connected to three of them,
 * and supplies a headless host whose Shown collects the lines each comparison displays. Commands
 * that cannot run answer with a message box, which a watch set beforehand closes. Tests that
 * restart the program must keep an order: old window gone, new manager made, DMStandardHarrowfen
 * pointed at it, then the new window built.
 */
#include "ui/fmQuorvane.h"
#include "tests/HeadlessHost.h"
#include "grid/BrowseModel.h"
#include "access/DMGlobal.h"
#include "config/DesktopSettings.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"
#include "compare/ResultCounts.h"
#include "compare/schema/SchemaDif.h"
#include "compare/tables/TableDif.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Every test gets databases, host and window of its own, so it may edit rows or add tables freely.
// Widgets named Live belong to System 1 and those named Dev to System 2, but the check boxes cross
// over: ChkLive is "Check 2" and ChkDev is "Check 1".
class MainWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // The two sides differ in known ways: Audit and Zebra exist only here, Extra only in
        // DevDB, and Orders meets orders, which differs in letter case, in the size of item (20
        // against 30), in NOT NULL and in rows (two against none). The expected lines in the tests
        // follow from these statements, so a change here changes them too.
        FLive = FConfig.AddSqlite(QStringLiteral("LiveDB"), {
            QStringLiteral("CREATE TABLE Orders (id INTEGER PRIMARY KEY, item VARCHAR(20) NOT NULL)"),
            QStringLiteral("INSERT INTO Orders (item) VALUES ('pen'), ('ink')"),
            QStringLiteral("CREATE TABLE Audit (k INTEGER)"),
            QStringLiteral("CREATE TABLE Zebra (k INTEGER)")});
        FDev = FConfig.AddSqlite(QStringLiteral("DevDB"), {
            QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, item VARCHAR(30))"),
            QStringLiteral("CREATE TABLE Extra (k INTEGER)")});
        // This name ends in the name of another database. Cutting it at the dot would open DevDB
        // and list that database's tables instead of Unseen.
        FConfig.AddSqlite(QStringLiteral("Shop.DevDB"), {QStringLiteral("CREATE TABLE Unseen (k INTEGER)")});
        // Configured but not among the positions connected below, so the window's lists must leave
        // it out.
        FConfig.AddSqlite(QStringLiteral("Unchosen"), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
        // Positions follow the sorted names, not the order of adding: LiveDB was added first but
        // has position 1. Tests click rows of LstDBLive and LstDBDev by these same numbers.
        FRun = std::make_unique<TMainWindowFixture>(FHost, std::initializer_list<quint8>{0, 1, 2});  // DevDB, LiveDB, Shop.DevDB
        FWindow = FRun->Window.get();
    }
    // The window and its manager go here, while the host and the temporary configuration they were
    // started with still exist.
    void TearDown() override { FRun.reset(); }

    // FWindow is read on each call, so a test that replaces the window must update FWindow before
    // it uses this or the helpers built on it.
    template <typename T> T* W(const char* name) { return Child<T>(FWindow, QString::fromLatin1(name)); }
    QStringList Lines(const char* list)
    {
        QStringList lines;
        for (int i = 0; i < W<QListWidget>(list)->count(); ++i)
            lines << W<QListWidget>(list)->item(i)->text();
        return lines;
    }
    QString Selected(const char* list)
    {
        // Reads the selection and not the current row, because a list can have a current row with
        // nothing selected. An empty string means no line is picked.
        const QList<QListWidgetItem*> items = W<QListWidget>(list)->selectedItems();
        return items.isEmpty() ? QString() : items.first()->text();
    }
    // A user's click on line row of a list.
    void Click(const char* list, int row)
    {
        QListWidget* widget = W<QListWidget>(list);
        // Setting the row moves the selection, but Qt emits itemClicked only for real mouse input,
        // so the signal is sent by hand. That also makes a click on the row already current count
        // as a click. The row must exist, or the signal would carry a null item.
        widget->setCurrentRow(row);
        Q_EMIT widget->itemClicked(widget->item(row));
    }
    // Runs the command and returns what its message box said ("" for none).
    QString Command(const char* button)
    {
        QString said;
        bool shown = false;
        // The watch has to be set before the click, because a message box runs its own event loop
        // and click() returns only once the box is closed. A modal window that is not a message
        // box just marks shown, and the result stays empty.
        WhenModal([&](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                said = box->text();
                EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                box->button(QMessageBox::Ok)->click();
            }
            shown = true;
        }, 300);
        W<QToolButton>(button)->click();
        // The watch refers to the locals said and shown, so it must not outlive this call. Left
        // pending, it could also answer a modal window meant for a later step.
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
        // The login does not open inside show() but once events are processed, so the wait below
        // runs the event loop for up to 5 seconds until the watch has pressed Connect. The last
        // processEvents handles what the login left queued.
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so FRun goes before the host and the configuration
    // even if TearDown has not released it.
    TTempConfig FConfig;
    QString FLive, FDev;   // the files of LiveDB and DevDB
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
    // Picking a database fills its table list but picks no table, so the table commands still lack
    // a selection at this point.
    EXPECT_TRUE(W<QListWidget>("LstLiveTables")->selectedItems().isEmpty());
    // "Shop.DevDB" is a database of its own, though "DevDB" exists too: its
    // tables are listed and browsed, as the comparisons use it.
    Click("LstDBDev", 2);
    EXPECT_EQ(Lines("LstDevTables"), QStringList{QStringLiteral("Unseen")});
    EXPECT_EQ(FWindow->TabDev().DatabaseName(), QStringLiteral("Shop.DevDB"));
}

TEST(TableListDatabase, AWholeKnownNameElseTheTextAfterTheFirstDot)
{
    // Odd.Name is known as a whole and stays uncut, while Other.DevDB is not and loses everything
    // up to the dot. A.B.C gives B.C, which shows that the cut is at the first dot and not the
    // last.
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
    // Lets the loss of activation be handled before the window is activated again; without it the
    // two changes could merge and the return would go untested.
    QApplication::processEvents();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
    // The pick must survive the return, and with it LiveDB's three tables, since an empty table
    // list would mean the database was forgotten.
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
    // Measured after the window is shown, when the layout has given the widgets their real sizes.
    // The growth checks below compare against these two values.
    const QSize sideBefore = live->size();
    const int gridBefore = grid->height();
    // Every caption of the middle column shows in full.
    for (QAbstractButton* box : control->findChildren<QAbstractButton*>())
        EXPECT_GE(box->width(), box->minimumSizeHint().width()) << box->objectName().toStdString();
    FWindow->resize(1200, 800);
    QApplication::processEvents();
    // The two sides share the added width evenly, to within 2 pixels, while the middle column
    // stays at its size hint. Room given to the buttons would be lost to the lists and grids.
    EXPECT_GT(live->width(), sideBefore.width() + 150);
    EXPECT_NEAR(live->width(), dev->width(), 2);
    EXPECT_GT(grid->height(), gridBefore + 150);
    EXPECT_LE(control->width(), control->sizeHint().width() + 2);
    EXPECT_GT(W<QListWidget>("LstLiveTables")->height(), 150);
}

TEST_F(MainWindow, TableClickBrowsesAndEditsTheTable)
{
    // Collects the errors reported from here on. The accepted edit must add none and the rejected
    // one exactly one, which the size check further down proves for both.
    TErrorCatcher errors;
    Click("LstDBLive", 1);
    Click("LstLiveTables", 1);
    auto* grid = W<QTableView>("DBGLive");
    ASSERT_NE(grid->model(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // isDirty is not part of QAbstractItemModel, so the paged model itself is needed to see
    // whether a typed value is still pending.
    auto* model = qobject_cast<TPagedBrowseModel*>(grid->model());
    ASSERT_NE(model, nullptr);
    // An accepted edit reaches the database.
    ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("pencil")));
    ASSERT_TRUE(model->submit());
    // Reads through a query of its own, so a value merely held in the grid's model would not pass.
    // Fields are numbered from 1.
    TQuery check;
    check.SetDatabaseName(QStringLiteral("LiveDB"));
    check.SetSQLText(QStringLiteral("Select item from Orders where id = 1"));
    check.Open();
    EXPECT_EQ(check.FieldByNumber(1)->AsString(), QStringLiteral("pencil"));
    check.Close();
    // A rejected edit shows the database's message and keeps what was typed.
    ASSERT_TRUE(model->setData(model->index(1, 1), QVariant()));
    // The invalid QVariant set above stands for NULL. The model accepts it while typing, and only
    // submit, which writes the row, runs into the NOT NULL on Orders.item.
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
    // No submit follows, so the value is still only in the model when the window closes. If
    // close() did not write it, the query below would read pen.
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
    // The row comparison answers in the same words as the field comparison, as both need a table
    // on each side.
    EXPECT_EQ(Command("BtnRowDiff"), QStringLiteral("You must select the two tables to check for a mis-match in the fields"));
    EXPECT_EQ(Command("BtnSchemaDiff"), QStringLiteral("You must select the two databases to check for a mis-match in the schema"));
    Click("LstDBLive", 1);
    // One database alone is as incomplete as none and must give the same message.
    EXPECT_EQ(Command("BtnSchemaDiff"), QStringLiteral("You must select the two databases to check for a mis-match in the schema"));
    EXPECT_EQ(Command("BtnTableDiff"), QStringLiteral("You must select the two databases to check for a mis-match in the tables"));
    // A refused command stops at its message: no comparison may have shown lines through the host.
    EXPECT_TRUE(FHost.Shown.isEmpty());
}

TEST_F(MainWindow, TableComparisonInBothDirectionsAndWithTheBoxesCleared)
{
    Click("LstDBLive", 1);
    Click("LstDBDev", 0);
    // An empty reply means that no message box came up. The result itself goes to the host, where
    // it is counted and read.
    EXPECT_EQ(Command("BtnTableDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 1);
    // Orders and orders count as the same table, so letter case alone gives no line. What System 2
    // lacks comes first, then what System 1 lacks.
    EXPECT_EQ(FHost.Shown[0], (QStringList{QStringLiteral("System 2 Missing : Audit"), QStringLiteral("System 2 Missing : Zebra"),
                                          QStringLiteral("System 1 Missing : Extra")}));
    // Rebuilt as the window comes back, the lists still show the databases
    // compared.
    FWindow->FormActivate();
    EXPECT_EQ(Selected("LstDBLive"), QStringLiteral("LiveDB"));
    EXPECT_EQ(Selected("LstDBDev"), QStringLiteral("DevDB"));
    // ChkLive governs the lines about what System 2 lacks, so clearing it drops Audit and Zebra
    // and leaves Extra.
    W<QCheckBox>("ChkLive")->setChecked(false);
    EXPECT_EQ(Command("BtnTableDiff"), QString());
    EXPECT_EQ(FHost.Shown.last(), QStringList{QStringLiteral("System 1 Missing : Extra")});
    // With both directions off there is nothing left to report, and the result is one line saying
    // so instead of an empty list. The menu action must read the boxes just as the button does.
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
    // The id fields agree and give no line. A changed field gives one line for each side, which is
    // why clearing one box below removes one line and keeps the other.
    EXPECT_EQ(FHost.Shown[0], (QStringList{QStringLiteral("CHANGE) System 1 Field : Name : item Type : String Size : 20"),
                                          QStringLiteral("CHANGE) System 2 Field : Name : item Type : String Size : 30")}));
    W<QCheckBox>("ChkDev")->setChecked(false);   // "Check 1" off: System 1's side is not searched
    EXPECT_EQ(Command("BtnFieldDiff"), QString());
    EXPECT_EQ(FHost.Shown.last(), QStringList{QStringLiteral("CHANGE) System 2 Field : Name : item Type : String Size : 30")});
    // SQLite has no procedures.
    EXPECT_EQ(Command("BtnSPDiff"), QString());
    EXPECT_EQ(FHost.Shown.last(), QStringList{QStringLiteral("No Differences Found")});
    // Zero shows that none of the commands above left a progress window open, including the one
    // that found nothing to compare.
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
    // The offered fields prove that the key pairing was reached; the command ended there because
    // KeyPairs was still empty.
    EXPECT_EQ(FHost.OfferedFields1, (QStringList{QStringLiteral("id"), QStringLiteral("item")}));
    EXPECT_TRUE(FHost.Shown.isEmpty());
    // From here on the host answers the pairing with id of System 1 matched to id of System 2, so
    // the same command goes through to the rows.
    FHost.KeyPairs = QStringList{QStringLiteral("id<->id")};
    W<QCheckBox>("ChkGenerate")->setChecked(true);
    EXPECT_EQ(Command("BtnRowDiff"), QString());
    // Each script removes the differences in its own direction. Rows 1 and 2 exist only in System
    // 1, so DevDB is brought in line by two INSERTs and LiveDB by two DELETEs, each set inside its
    // own transaction.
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

// The lines and script of a schema comparison run through a host of its
// own, as the window's command should show them.
struct TSchemaExpected
{
    QStringList Lines;
    QStringList Script;
};

class TScriptKeepingHost : public THeadlessHost
{
public:
    // The script arrives through this call as well as at the end of the shown lines. Keeping it
    // apart lets a test work out where the comparison ends and the script begins.
    void KeepSyncScript(const QStringList& script) override { Script = script; }
    QStringList Script;
};

// Empty table names compare the whole databases. The flags come in the order check2, check1,
// generate, so true, false, true means "Check 1" cleared and "Generate SQL" ticked.
TSchemaExpected SchemaOf(TComparisonHost& restore, const QString& table1, const QString& table2, bool check2,
                         bool check1, bool generate)
{
    TScriptKeepingHost host;
    // The comparison host is global and this one is a local, so restore must be set again before
    // returning, or the next command would use a destroyed object. As the run has its own host, it
    // adds nothing to the fixture's Shown, and the counts in the tests stay right.
    SetComparisonHost(&host);
    CompareSchema(QStringLiteral("LiveDB"), table1, QStringLiteral("DevDB"), table2, check2, check1, generate);
    SetComparisonHost(&restore);
    // value(0) gives an empty list when the comparison showed nothing, where indexing would be out
    // of range.
    return {host.Shown.value(0), host.Script};
}

// With a table picked on each side, the schema of that pair; with none on
// either, of the two databases; with one side's alone, a message.
TEST_F(MainWindow, SchemaCommandComparesThePairOrTheWholeDatabases)
{
    // Keyed's primary key differs.
    ExecSqlite(FLive, {QStringLiteral("CREATE TABLE Keyed (a INTEGER NOT NULL, b INTEGER NOT NULL, PRIMARY KEY (a))")});
    ExecSqlite(FDev, {QStringLiteral("CREATE TABLE Keyed (a INTEGER NOT NULL, b INTEGER NOT NULL, PRIMARY KEY (a, b))")});
    // Keyed sorts between Audit and Orders and shifts the rows after it, so lines are found by
    // text here. A missing text fails the test and leaves the lambda before the click.
    const auto clickLine = [this](const char* list, const char* text) {
        const int row = int(Lines(list).indexOf(QString::fromLatin1(text)));
        ASSERT_GE(row, 0) << text;
        Click(list, row);
    };
    // Drops the note lines, so that a note which happens to name Keyed cannot pass for a
    // difference.
    const auto differences = [](const QStringList& lines) {
        QStringList found;
        for (const QString& line : lines)
            if (!IsNoteLine(line))
                found << line;
        return found;
    };
    clickLine("LstDBLive", "LiveDB");
    clickLine("LstDBDev", "DevDB");
    EXPECT_EQ(Command("BtnSchemaDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 1);
    // The expected lines come from the comparison itself, run with the arguments the window should
    // pass. This checks the window's choice of arguments and not the wording; the check on Keyed
    // below rules out two results that agree only because both found nothing.
    const TSchemaExpected whole = SchemaOf(FHost, {}, {}, true, true, false);
    EXPECT_EQ(FHost.Shown[0], whole.Lines);
    EXPECT_FALSE(differences(whole.Lines).filter(QStringLiteral("Keyed")).isEmpty()) << whole.Lines.join('\n').toStdString();

    // One side's table alone: neither a pair nor the whole databases.
    clickLine("LstLiveTables", "Keyed");
    EXPECT_EQ(Command("BtnSchemaDiff"),
              QStringLiteral("You must select the two tables, or no table on either side, to check for a mis-match in the schema"));
    EXPECT_EQ(FHost.Shown.size(), 1);

    clickLine("LstDevTables", "Keyed");
    EXPECT_EQ(Command("BtnSchemaDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 2);
    const TSchemaExpected pair = SchemaOf(FHost, QStringLiteral("Keyed"), QStringLiteral("Keyed"), true, true, false);
    EXPECT_EQ(FHost.Shown[1], pair.Lines);
    // Differences of the pair may name Keyed only. A line about Extra or Orders would mean that
    // the whole databases were compared in spite of the picks.
    const QStringList pairDifferences = differences(pair.Lines);
    ASSERT_FALSE(pairDifferences.isEmpty());
    for (const QString& line : pairDifferences)
        EXPECT_TRUE(line.contains(QStringLiteral("Keyed"))) << line.toStdString();

    // "Generate SQL" ticked and "Check 1" cleared: System 2's script after
    // the lines, from the menu as from the button.
    W<QCheckBox>("ChkGenerate")->setChecked(true);
    W<QCheckBox>("ChkDev")->setChecked(false);
    FWindow->findChild<QAction*>(QStringLiteral("DifferenceCheck5"))->trigger();
    ASSERT_EQ(FHost.Shown.size(), 3);
    const TSchemaExpected scripted = SchemaOf(FHost, QStringLiteral("Keyed"), QStringLiteral("Keyed"), true, false, true);
    EXPECT_EQ(FHost.Shown[2], scripted.Lines);
    ASSERT_FALSE(scripted.Script.isEmpty());
    // The script must be the tail of what was shown, and the part before it must equal a run
    // without generation. With 10 lines shown and a script of 4, mid(6) is the script and mid(0,
    // 6) the comparison.
    EXPECT_EQ(FHost.Shown[2].mid(FHost.Shown[2].size() - scripted.Script.size()), scripted.Script);
    EXPECT_EQ(FHost.Shown[2].mid(0, FHost.Shown[2].size() - scripted.Script.size()),
              SchemaOf(FHost, QStringLiteral("Keyed"), QStringLiteral("Keyed"), true, false, false).Lines);

    // Picking System 1's database again clears its table pick; with System
    // 2's table still picked that is one side alone again, not a table
    // remembered from before.
    clickLine("LstDBLive", "LiveDB");
    EXPECT_EQ(Command("BtnSchemaDiff"),
              QStringLiteral("You must select the two tables, or no table on either side, to check for a mis-match in the schema"));
    clickLine("LstDBDev", "DevDB");
    EXPECT_EQ(Command("BtnSchemaDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 4);
    // "Generate SQL" is still ticked and "Check 1" still cleared from the steps above, hence true,
    // false, true. With both table picks cleared, the whole databases are compared again.
    EXPECT_EQ(FHost.Shown[3], SchemaOf(FHost, {}, {}, true, false, true).Lines);
    EXPECT_EQ(FHost.OpenProgressWindows, 0);
}

// "Compare databases" runs the whole comparison of the two databases
// picked, from the button as from the menu, and shows its lines and summary
// in the results window.
TEST_F(MainWindow, CompareDatabasesShowsEveryPairAndTheSummary)
{
    EXPECT_EQ(Command("BtnDatabaseDiff"), QStringLiteral("You must select the two databases to compare them"));
    EXPECT_TRUE(FHost.Shown.isEmpty());
    Click("LstDBLive", 1);   // LiveDB
    Click("LstDBDev", 0);    // DevDB
    EXPECT_EQ(Command("BtnDatabaseDiff"), QString());
    ASSERT_EQ(FHost.Shown.size(), 1);
    const QStringList& lines = FHost.Shown[0];
    // The table differences come first, then a section for the pair of tables found on both sides.
    // Here only Orders and orders form a pair, so their field lines follow directly.
    const QStringList head{QStringLiteral("Tables :"), QStringLiteral("System 2 Missing : Audit"),
                           QStringLiteral("System 2 Missing : Zebra"), QStringLiteral("System 1 Missing : Extra"),
                           QStringLiteral("Table : Orders / orders"),
                           QStringLiteral("CHANGE) System 1 Field : Name : item Type : String Size : 20"),
                           QStringLiteral("CHANGE) System 2 Field : Name : item Type : String Size : 30")};
    EXPECT_EQ(lines.mid(0, head.size()), head) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Row : id = 1  is not in System 2"))) << lines.join('\n').toStdString();
    const qsizetype summary = lines.indexOf(QStringLiteral("Summary :"));
    ASSERT_GE(summary, 0);
    // Both rows of System 1 are missing in System 2, which has none, so no key is shared and the
    // count of differing rows is 0.
    EXPECT_EQ(lines.value(summary + 1), QStringLiteral("Orders / orders : 2 rows in System 1, 0 in System 2; 2 not in "
                                                       "System 2, 0 not in System 1, 0 differing; fields differ; "
                                                       "schema differs"));
    // The time taken changes from run to run, so only the beginning of the last line can be
    // checked.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Time : "))) << lines.last().toStdString();
    EXPECT_EQ(FHost.OpenProgressWindows, 0);

    // "Check 2" cleared: what System 2 lacks goes unreported, from the menu
    // as from the button.
    W<QCheckBox>("ChkLive")->setChecked(false);
    FWindow->findChild<QAction*>(QStringLiteral("CompareDatabases1"))->trigger();
    ASSERT_EQ(FHost.Shown.size(), 2);
    // The two lines about Audit and Zebra are gone, so Extra follows the heading directly. The row
    // lines about System 2 go with them, as the next check shows.
    EXPECT_EQ(FHost.Shown[1].mid(0, 2), (QStringList{QStringLiteral("Tables :"), QStringLiteral("System 1 Missing : Extra")}));
    EXPECT_FALSE(FHost.Shown[1].contains(QStringLiteral("Row : id = 1  is not in System 2")));
}

TEST_F(MainWindow, RememberedTablePositionFollowsToAnotherDatabase)
{
    Click("LstDBLive", 1);
    Click("LstLiveTables", 2);   // Zebra
    Click("LstDBDev", 0);
    Click("LstDevTables", 1);    // orders
    // Another database on System 1: its list has three tables, so position 2 is chosen again.
    Click("LstDBLive", 1);
    // A click on a database refills its table list with nothing selected, but the window still
    // remembers the position picked before. RestoreSelections applies that position when the list
    // is long enough.
    EXPECT_TRUE(W<QListWidget>("LstLiveTables")->selectedItems().isEmpty());
    FWindow->RestoreSelections();
    EXPECT_EQ(W<QListWidget>("LstLiveTables")->currentRow(), 2);
    // DevDB has two tables only: position 2 does not exist there.
    Click("LstDBLive", 0);
    // DevDB's tables take positions 0 and 1, so nothing can be chosen on System 1. The command
    // then finds a table on System 2 only and refuses.
    EXPECT_EQ(Command("BtnFieldDiff"), QStringLiteral("You must select the two tables to check for a mis-match in the fields"));
}

TEST_F(MainWindow, CancelledLoginEndsTheProgram)
{
    bool asked = false;
    // ShowWindow would answer the login with Connect, so this test sets its own watch. The
    // dialog's name is read before the click, which may close it.
    WhenModal([&](QWidget* login) {
        asked = login->objectName() == QStringLiteral("FrmLogin");
        Child<QPushButton>(login, QStringLiteral("BtnAbort"))->click();
    });
    // Showing the window runs the login dialog once the event loop turns.
    FWindow->show();
    // The loop ends as soon as the window is hidden. Its limit of 200 passes, each of at most 10
    // ms, lets a window that stays open fail the checks below instead of hanging the test.
    for (int i = 0; i < 200 && FWindow->isVisible(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(FWindow->isVisible());
}

// Stands in for the desktop's browser: keeps the addresses it is asked to
// open.
class TBrowser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public Q_SLOTS:
    // setUrlHandler finds this slot by the name "Open" at run time, so renaming it would break the
    // call without a compile error. The class is declared in a source file with Q_OBJECT, which is
    // why the .moc file is included at the end.
    void Open(const QUrl& url) { Opened << url; }
};

TEST_F(MainWindow, CommandsHaveShortcutKeysShownInTheMenuAndHints)
{
    // Each row ties a menu action and a button to one key, so the shortcut and the hint that
    // advertises it are checked against the same text and cannot drift apart.
    const struct { const char* Action; const char* Button; const char* Key; } commands[] = {
        {"DifferenceCheck1", "BtnSPDiff", "Ctrl+1"},
        {"DifferenceCheck2", "BtnTableDiff", "Ctrl+2"},
        {"DifferenceCheck3", "BtnFieldDiff", "Ctrl+3"},
        {"DifferenceCheck4", "BtnRowDiff", "Ctrl+4"},
        {"DifferenceCheck5", "BtnSchemaDiff", "Ctrl+5"},
        {"CompareDatabases1", "BtnDatabaseDiff", "Ctrl+6"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.Action);
        EXPECT_EQ(W<QAction>(c.Action)->shortcut(), QKeySequence(QString::fromLatin1(c.Key)));
        // The Rows button has no hint; the others name their key.
        const QString hint = W<QToolButton>(c.Button)->toolTip();
        if (!hint.isEmpty()) {
            EXPECT_TRUE(hint.endsWith(QStringLiteral(" (%1)").arg(QString::fromLatin1(c.Key)))) << hint.toStdString();
        }
    }
    EXPECT_EQ(W<QToolButton>("BtnTableDiff")->toolTip(), QStringLiteral("Check for difference in Tables (Ctrl+2)"));
    // Pressed in the window, a key runs its comparison.
    ShowWindow();
    // A window's shortcuts work only while it is active, so the key presses must wait for the
    // activation.
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow));
    Click("LstDBLive", 1);
    Click("LstDBDev", 0);
    QTest::keyClick(FWindow, Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(FHost.Shown.size(), 1);
    EXPECT_EQ(FHost.Shown[0].first(), QStringLiteral("System 2 Missing : Audit"));
    QString said;
    // Set before the key press, as in Command, because the box must be closed before keyClick can
    // return. A modal window of another kind leaves said empty and fails the check.
    WhenModal([&](QWidget* box) {
        said = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text() : QString();
        qobject_cast<QDialog*>(box)->accept();
    });
    QTest::keyClick(FWindow, Qt::Key_3, Qt::ControlModifier);   // no tables picked
    EXPECT_EQ(said, QStringLiteral("You must select the two tables to check for a mis-match in the fields"));
}

TEST_F(MainWindow, HelpContentsOpensTheInstalledManual)
{
    TBrowser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
    TErrorCatcher errors;
    // The test program sits beside the build's documentation folder, as
    // the installed program does.
    W<QAction>("Contents1")->trigger();
    // Unset before the first ASSERT, which can leave the test early, so the handler does not stay
    // registered beyond the step that needs it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(browser.Opened.size(), 1) << errors.Messages.join('\n').toStdString();
    EXPECT_EQ(browser.Opened[0].toLocalFile(), ManualFile(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(browser.Opened[0].toLocalFile().endsWith(QStringLiteral("/share/doc/quorvane/quorvane.html")))
        << browser.Opened[0].toString().toStdString();
    EXPECT_TRUE(errors.Messages.isEmpty());
}

TEST(ManualFile, TheManualPageElseTheReadmeBesideTheProgram)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("share/doc/quorvane")));
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString doc = root.filePath(QStringLiteral("share/doc/quorvane/"));
    const auto write = [&](const char* name) {
        // Opening for writing is enough to create the file. It stays empty, because the choice
        // made by ManualFile depends on which files exist and not on what they hold.
        QFile file(doc + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // The order of these steps carries the test: with neither file the result is empty, with the
    // readme alone it is the readme, and once the page exists it wins although the readme is still
    // there.
    EXPECT_EQ(ManualFile(bin), QString());
    write("README.md");
    EXPECT_EQ(ManualFile(bin), doc + QStringLiteral("README.md"));
    write("quorvane.html");
    EXPECT_EQ(ManualFile(bin), doc + QStringLiteral("quorvane.html"));
}

TEST_F(MainWindow, LongDatabaseAndTableNamesTellTheirWholeTextAsATooltip)
{
    const QString prefix = QStringLiteral("Warehouse of the Northern European Region ");
    const QString longTable = QStringLiteral("customer_orders_of_the_northern_european_region_archive");
    // Both databases must be configured before the new manager is made below, as it reads the
    // configuration when it starts.
    FConfig.AddSqlite(prefix + QStringLiteral("Dev"), {QStringLiteral("CREATE TABLE %1 (k INTEGER)").arg(longTable)});
    FConfig.AddSqlite(prefix + QStringLiteral("Live"), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
    // The old window goes before the manager it was using is replaced, and the global must point
    // at the new manager before a window is built on it.
    FRun->Window.reset();
    FRun->Manager = std::make_unique<TDMStandardHarrowfen>();
    DMStandardHarrowfen = FRun->Manager.get();
    // All configured databases are connected this time, Unchosen included. The rows no longer
    // match the positions in SetUp, so lines are looked up by text from here on.
    for (int i = 0; i < FRun->Manager->DatabaseCount(); ++i)
        FRun->Manager->SetToConnect(true, quint8(i));
    FRun->Manager->ConnectDatabases(nullptr);
    FRun->Window = std::make_unique<TFrmQuorvane>();
    FWindow = FRun->Window.get();
    ShowWindow();
    auto* list = W<QListWidget>("LstDBLive");
    const auto tipOn = [](QListWidget* in, const QString& text) {
        QListWidgetItem* item = in->findItems(text, Qt::MatchExactly).value(0);
        // A missing line must not return an empty string, because that is the expected answer for
        // DevDB, whose name fits and has no tooltip. The placeholder makes the comparison fail and
        // names the line.
        if (!item)
            return QStringLiteral("<no line %1>").arg(text);
        // The line may lie outside the visible part of the list; scrolling first puts its
        // rectangle inside the viewport, where the tooltip is asked for.
        in->scrollToItem(item);
        return ToolTipAt(in->viewport(), in->visualItemRect(item).topLeft() + QPoint(3, 3));
    };
    // The two long names look alike where they are cut; each tells its own.
    for (const char* side : {"Dev", "Live"})
        EXPECT_EQ(tipOn(list, prefix + QString::fromLatin1(side)), prefix + QString::fromLatin1(side));
    EXPECT_EQ(tipOn(list, QStringLiteral("DevDB")), QString());   // shown in full
    Click("LstDBLive", int(Lines("LstDBLive").indexOf(prefix + QStringLiteral("Dev"))));
    EXPECT_EQ(tipOn(W<QListWidget>("LstLiveTables"), longTable), longTable);
}

TEST_F(MainWindow, NothingIsCutAtTheWindowsSmallestSize)
{
    ShowWindow();
    // A size below what the window allows is raised by Qt to the minimum, so this brings it to its
    // smallest size whatever the fonts and style require.
    FWindow->resize(1, 1);
    QApplication::processEvents();
    EXPECT_EQ(FWindow->size(), FWindow->minimumSize());
    EXPECT_GE(FWindow->minimumWidth(), FWindow->minimumSizeHint().width());
    for (QAbstractButton* button : FWindow->findChildren<QAbstractButton*>()) {
        // Hidden buttons and those without a caption have no text that could be cut. isVisibleTo
        // asks about the button itself and does not depend on the window being on screen.
        if (!button->isVisibleTo(FWindow) || button->text().isEmpty())
            continue;
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->objectName().toStdString();
    }
    for (QGroupBox* group : FWindow->findChildren<QGroupBox*>())
        if (!group->title().isEmpty()) {
            EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->title()) + 8)
                << group->objectName().toStdString();
        }
}

TEST_F(MainWindow, WhatWasPickedAndTheWindowsPlaceSurviveARestart)
{
    ShowWindow();
    Click("LstDBLive", 1);
    Click("LstLiveTables", 1);   // LiveDB.Orders
    Click("LstDBDev", 0);
    Click("LstDevTables", 1);    // DevDB.orders
    // ChkLive is left ticked on purpose for the checks below: a restart that gave both boxes the
    // same state would fail one of them.
    W<QCheckBox>("ChkDev")->setChecked(false);
    W<QCheckBox>("ChkGenerate")->setChecked(true);
    // Takes the larger of each dimension, so the size is never below the minimum and setGeometry
    // cannot be forced to change it. Otherwise the comparison after the restart would fail for the
    // wrong reason.
    const QRect place(QPoint(30, 40), FWindow->minimumSizeHint().expandedTo(QSize(640, 420)));
    // The place must lie fully on the screen, because one outside it is not expected to be
    // restored.
    ASSERT_TRUE(FWindow->screen()->availableGeometry().contains(place));
    FWindow->setGeometry(place);
    QApplication::processEvents();
    FWindow->close();

    // The next run: a new manager reads the settings file, a new window.
    FRun->Window.reset();
    // No database is set to connect by hand here, unlike in the tooltip test: that choice has to
    // come back from the settings file as well.
    FRun->Manager = std::make_unique<TDMStandardHarrowfen>();
    DMStandardHarrowfen = FRun->Manager.get();
    FRun->Window = std::make_unique<TFrmQuorvane>();
    FWindow = FRun->Window.get();
    TErrorCatcher errors;
    ShowWindow();
    EXPECT_EQ(FWindow->geometry(), place);
    EXPECT_EQ(Selected("LstDBLive"), QStringLiteral("LiveDB"));
    EXPECT_EQ(Selected("LstLiveTables"), QStringLiteral("Orders"));
    EXPECT_EQ(Selected("LstDBDev"), QStringLiteral("DevDB"));
    EXPECT_EQ(Selected("LstDevTables"), QStringLiteral("orders"));
    // Picked as by a click: the tables are open in the grids.
    EXPECT_EQ(FWindow->TabLive().TableName(), QStringLiteral("Orders"));
    ASSERT_NE(W<QTableView>("DBGLive")->model(), nullptr);
    EXPECT_EQ(W<QTableView>("DBGLive")->model()->rowCount(), 2);
    EXPECT_FALSE(W<QCheckBox>("ChkDev")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("ChkLive")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("ChkGenerate")->isChecked());
    // The picks are ready for a command straight away.
    EXPECT_EQ(Command("BtnFieldDiff"), QString());
    EXPECT_EQ(FHost.Shown.size(), 1);
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join('\n').toStdString();
}

// A settings file of before (no key of the window's), or one whose window
// key was edited by hand into nonsense, starts the window as on a first run.
TEST_F(MainWindow, AnOlderOrHandEditedSettingsFileStartsTheWindowAsNew)
{
    // Numbers in the second case are hexadecimal: Left is 0x2710, or 10000, while Width 0x2bc and
    // Height 0x1c2 are an ordinary 700 by 450. "Check 1" holds text, "Generate SQL" bytes and
    // "System 1 Table" a number, so each must fall back to its first-run value, and the database
    // Gone is not configured.
    const struct { const char* Name; const char* Key; } cases[] = {
        {"written before the window was remembered", ""},
        {"a place off every screen, values of the wrong type, a database gone",
         "\n[\\Software\\Harrowfen\\Quorvane Desktop]\n\"Left\"=dword:00002710\n\"Top\"=dword:00000010\n"
         "\"Width\"=dword:000002bc\n\"Height\"=dword:000001c2\n\"Check 1\"=\"no\"\n\"Generate SQL\"=hex:01\n"
         "\"System 1 Database\"=\"Gone\"\n\"System 1 Table\"=dword:00000001\n"},
    };
    const QString file = FRun->Manager->SettingsFile();
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // Each case starts from this text. Closing the window at the end of a round writes the
    // window's key, and without the rewrite the second round would begin with what the first one
    // saved.
    const QByteArray before = read.readAll();
    read.close();
    // Makes sure the fixture's own file has no key of the window's yet, or the first case would
    // not be a file from before.
    ASSERT_FALSE(before.contains("Quorvane Desktop"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile write(file);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(before + c.Key);
        write.close();
        FRun->Window.reset();
        FRun->Manager = std::make_unique<TDMStandardHarrowfen>();
        DMStandardHarrowfen = FRun->Manager.get();
        FRun->Window = std::make_unique<TFrmQuorvane>();
        FWindow = FRun->Window.get();
        // The size before showing is the reference: after the login it must be unchanged, so the
        // unusable place has not resized the window on the way.
        const QSize fresh = FWindow->size();
        TErrorCatcher errors;
        ShowWindow();
        EXPECT_EQ(FWindow->size(), fresh);
        EXPECT_TRUE(FWindow->screen()->availableGeometry().contains(FWindow->geometry()));
        EXPECT_TRUE(W<QCheckBox>("ChkDev")->isChecked());
        EXPECT_TRUE(W<QCheckBox>("ChkLive")->isChecked());
        EXPECT_FALSE(W<QCheckBox>("ChkGenerate")->isChecked());
        // Gone cannot be selected, and no other database may be picked in its place. It must not
        // raise an error either, as the check on errors below shows.
        EXPECT_EQ(Selected("LstDBLive"), QString());
        EXPECT_EQ(Lines("LstDBLive").size(), 3);   // the databases connected as the file says
        EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join('\n').toStdString();
        FWindow->close();
    }
    // Closing wrote the window's key beside the databases' keys.
    const TDesktopSettings kept = LoadDesktopSettings(file);
    // The last case held the text "no" for "Check 1"; after the close it loads as true, the state
    // the window really had.
    EXPECT_FALSE(kept.Place.isEmpty());
    EXPECT_TRUE(kept.Check1);
}

} // namespace

#include "MainWindowTest.moc"
