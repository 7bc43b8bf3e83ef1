#include "ui/fmQuorvane.h"

#include "ui/fmAbout.h"
#include "compare/ComparisonHost.h"
#include "compare/fields/FieldDef.h"
#include "compare/rows/RowDif.h"
#include "compare/procs/Storedprocs.h"
#include "compare/database/DatabaseDif.h"
#include "compare/schema/SchemaDif.h"
#include "compare/tables/TableDif.h"
#include "access/DMGlobal.h"
#include "base/ErrorHandler.h"
#include "base/Exception.h"
#include "ui/DBGrid.h"
#include "ui/ErrorBox.h"
#include "ui/ListLines.h"
#include "ui/fmLogin.h"
#include "ui_fmQuorvane.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

namespace {

const QString SelectDatabasesForProcs = QStringLiteral("You must select the two databases to check for a mis-match in the Stored Procedures");
const QString SelectDatabasesForTables = QStringLiteral("You must select the two databases to check for a mis-match in the tables");
const QString SelectTablesForFields = QStringLiteral("You must select the two tables to check for a mis-match in the fields");
const QString SelectDatabasesForSchema = QStringLiteral("You must select the two databases to check for a mis-match in the schema");
const QString SelectDatabasesForDatabases = QStringLiteral("You must select the two databases to compare them");
const QString SelectTablesForSchema = QStringLiteral("You must select the two tables, or no table on either side, to check for a mis-match in the schema");

} // namespace

TFrmQuorvane* FrmQuorvane = nullptr;

struct TFrmQuorvane::TSide
{
    QListWidget* Databases;
    QListWidget* Tables;
    TDBGrid* Grid;
    TTable* Table;
    qint32* DatabaseIndex;
    qint32* TableIndex;
    QString* PickedDatabase;
    QString* PickedTable;
};

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/quorvane.png").arg(size), QSize(size, size));
    return icon;
}

QString ManualFile(const QString& programFolder)
{
    const QDir folder(programFolder + QStringLiteral("/../share/doc/quorvane"));
    for (const QString& name : {QStringLiteral("quorvane.html"), QStringLiteral("README.md")})
        if (QFileInfo(folder.filePath(name)).isFile())
            return QDir::cleanPath(folder.filePath(name));
    return QString();
}

TFrmQuorvane::TFrmQuorvane(QWidget* owner) : QMainWindow(owner), ui(std::make_unique<Ui::TFrmQuorvane>())
{
    ui->setupUi(this);
    setWindowIcon(ProgramIcon());
    // A design width is a floor, never a ceiling on what the captions need:
    // a widget given a minimum size is held to it by its layout, even where
    // its contents (a check box's text, a group's title) need more.
    for (QWidget* designed : {static_cast<QWidget*>(ui->GrpSystem1), static_cast<QWidget*>(ui->GrpControl),
                              static_cast<QWidget*>(ui->grpSystem2)})
        designed->setMinimumSize(designed->minimumSize().expandedTo(designed->minimumSizeHint()));
    // The design's size where the screen holds it; it grows from there.
    QSize start(751, 418);
    start = start.expandedTo(minimumSizeHint());
    if (QScreen* screen = QApplication::primaryScreen()) {
        // Room for the window manager's frame around it.
        start = start.boundedTo(screen->availableGeometry().size() - QSize(8, 32)).expandedTo(minimumSizeHint());
        resize(start);
        move(screen->availableGeometry().center() - rect().center());
    } else {
        resize(start);
    }
    for (QListWidget* list : {ui->LstDBLive, ui->LstLiveTables, ui->LstDBDev, ui->LstDevTables}) {
        UseListLines(list);
        list->setUniformItemSizes(true);
    }
    // The comparisons' keys, in the order they came to the window; the menu
    // shows them beside its items and the buttons' hints name them.
    const std::pair<QAction*, QToolButton*> commands[] = {
        {ui->DifferenceCheck1, ui->BtnSPDiff}, {ui->DifferenceCheck2, ui->BtnTableDiff},
        {ui->DifferenceCheck3, ui->BtnFieldDiff}, {ui->DifferenceCheck4, ui->BtnRowDiff},
        {ui->DifferenceCheck5, ui->BtnSchemaDiff}, {ui->CompareDatabases1, ui->BtnDatabaseDiff}};
    int number = 0;
    for (const auto& [action, button] : commands) {
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + number++)));
        // The Rows button has no hint of its own to add it to.
        if (!button->toolTip().isEmpty())
            button->setToolTip(button->toolTip() + QStringLiteral(" (")
                               + action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
    // A click, or a keyboard move, in a list runs its handler; filling a
    // list or restoring its selection does not.
    const auto bindList = [this](QListWidget* list, void (TFrmQuorvane::*handler)()) {
        connect(list, &QListWidget::itemClicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
        connect(list, &QListWidget::currentRowChanged, this, [this, list, handler](int row) {
            if (row >= 0 && list->hasFocus() && QApplication::mouseButtons() == Qt::NoButton
                && !list->selectedItems().isEmpty())
                Guarded([&] { (this->*handler)(); });
        });
    };
    bindList(ui->LstDBLive, &TFrmQuorvane::LstDBLiveClick);
    bindList(ui->LstDBDev, &TFrmQuorvane::LstDBDevClick);
    bindList(ui->LstLiveTables, &TFrmQuorvane::LstLiveTablesClick);
    bindList(ui->LstDevTables, &TFrmQuorvane::LstDevTablesClick);
    Connect(ui->BtnSPDiff, &TFrmQuorvane::SPDiffCheck);
    Connect(ui->DifferenceCheck1, &TFrmQuorvane::SPDiffCheck);
    Connect(ui->BtnTableDiff, &TFrmQuorvane::TableDiffCheck);
    Connect(ui->DifferenceCheck2, &TFrmQuorvane::TableDiffCheck);
    Connect(ui->BtnFieldDiff, &TFrmQuorvane::FieldsDefCheck);
    Connect(ui->DifferenceCheck3, &TFrmQuorvane::FieldsDefCheck);
    Connect(ui->BtnRowDiff, &TFrmQuorvane::RowDiffCheck);
    Connect(ui->DifferenceCheck4, &TFrmQuorvane::RowDiffCheck);
    Connect(ui->BtnSchemaDiff, &TFrmQuorvane::SchemaDiffCheck);
    Connect(ui->DifferenceCheck5, &TFrmQuorvane::SchemaDiffCheck);
    Connect(ui->BtnDatabaseDiff, &TFrmQuorvane::DatabaseDiffCheck);
    Connect(ui->CompareDatabases1, &TFrmQuorvane::DatabaseDiffCheck);
    Connect(ui->About1, &TFrmQuorvane::About1Click);
    Connect(ui->Contents1, &TFrmQuorvane::Contents1Click);
    Connect(ui->BtnClose, &TFrmQuorvane::BtnCloseClick);
    Connect(ui->Exit1, &TFrmQuorvane::BtnCloseClick);
}

TFrmQuorvane::~TFrmQuorvane()
{
    ui->DBGLive->setModel(nullptr);
    ui->DBGDev->setModel(nullptr);
}

// The grids' tables close with the window, while their databases are still
// connected, so a change not yet written is written now or reported.
void TFrmQuorvane::closeEvent(QCloseEvent* event)
{
    for (QTableView* grid : {ui->DBGLive, ui->DBGDev})
        if (grid->model())
            grid->setCurrentIndex(QModelIndex());  // ends an edit in progress
    ui->DBGLive->setModel(nullptr);
    ui->DBGDev->setModel(nullptr);
    if (FLoggedIn)
        Guarded([this] { SaveRemembered(); });
    Guarded([this] { FTabLive.Close(); });
    Guarded([this] { FTabDev.Close(); });
    QMainWindow::closeEvent(event);
}

// Every command and click goes through the one error handler; work the
// user cancelled is no error, and the window's status line says so instead.
void TFrmQuorvane::Connect(QObject* sender, void (TFrmQuorvane::*handler)())
{
    const auto run = [this, handler] {
        Guarded([&] {
            if (QStatusBar* status = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
                status->clearMessage();
            try {
                (this->*handler)();
            } catch (const Exception& error) {
                if (error.Kind() != TErrorKind::Cancelled)
                    throw;
                statusBar()->showMessage(error.Message());
            }
        });
    };
    if (auto* button = qobject_cast<QAbstractButton*>(sender))
        connect(button, &QAbstractButton::clicked, this, run);
    else if (auto* action = qobject_cast<QAction*>(sender))
        connect(action, &QAction::triggered, this, run);
}

void TFrmQuorvane::showEvent(QShowEvent* event)
{
    // Before the window reaches the screen, so it shows once, where it was.
    if (!FShown)
        Guarded([this] { RestoreWindowPlace(); });
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        // Once the window is up and the event loop runs.
        QTimer::singleShot(0, this, [this] { Guarded([this] { FormShow(); }); });
    }
}

// The lists are rebuilt when the window becomes active again after one of
// the program's own windows (the login, a results viewer, a message box),
// not when the user comes back from another application, which would drop
// the databases just chosen.
void TFrmQuorvane::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        if (FOwnWindowActive)
            Guarded([this] { FormActivate(); });
        FOwnWindowActive = false;
    } else {
        QWidget* active = QApplication::activeModalWidget();
        if (!active)
            active = QApplication::activeWindow();
        FOwnWindowActive = active && active != this;
    }
}

void TFrmQuorvane::FormShow()
{
    int result;
    {
        TFrmLogin login(this);
        result = login.exec();
    }
    if (result != QDialog::Accepted) {
        close();
        QCoreApplication::quit();
        return;
    }
    FLoggedIn = true;
    // The lists are filled now, not only when a window manager says the
    // window is active again, so the last picks can be found in them.
    FormActivate();
    RestorePicks();
}

void TFrmQuorvane::FormActivate()
{
    QStringList connected;
    DMStandardHarrowfen->GetDatabaseList(connected, true);
    // The databases of the last command stay picked, so the user sees what
    // was compared.
    const std::pair<QListWidget*, qint32> lists[] = {{ui->LstDBLive, FLiveDBIndex}, {ui->LstDBDev, FDevDBIndex}};
    for (const auto& [list, remembered] : lists) {
        const QSignalBlocker blocker(list);
        list->clear();
        list->addItems(connected);
        SelectRemembered(list, remembered);
    }
    static const QIcon pictures[3] = {QIcon(QStringLiteral(":/pictures/compare.png")),
                                      QIcon(QStringLiteral(":/pictures/databases.png")),
                                      QIcon(QStringLiteral(":/pictures/table.png"))};
    ui->BtnTableDiff->setIcon(pictures[0]);
    ui->BtnFieldDiff->setIcon(pictures[2]);
    ui->BtnRowDiff->setIcon(pictures[0]);
    ui->BtnSPDiff->setIcon(pictures[0]);
    ui->BtnSchemaDiff->setIcon(pictures[1]);
    ui->BtnDatabaseDiff->setIcon(pictures[1]);
    for (QToolButton* button :
         {ui->BtnTableDiff, ui->BtnFieldDiff, ui->BtnRowDiff, ui->BtnSPDiff, ui->BtnSchemaDiff, ui->BtnDatabaseDiff})
        button->setIconSize(QSize(16, 16));
}

QString TFrmQuorvane::SelectedText(QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TFrmQuorvane::DatabaseClick(const TSide& side)
{
    side.Grid->setModel(nullptr);
    side.Table->Close();
    QStringList known;
    Session.GetDatabaseNames(known);
    const QString name = TableListDatabase(SelectedText(side.Databases), known);
    {
        const QSignalBlocker blocker(side.Tables);
        side.Tables->clear();
    }
    QStringList tables;
    Session.GetTableNames(name, QString(), tables);
    {
        const QSignalBlocker blocker(side.Tables);
        side.Tables->addItems(tables);
    }
    side.Table->SetDatabaseName(name);
    *side.DatabaseIndex = side.Databases->currentRow();
    *side.PickedDatabase = SelectedText(side.Databases);
}

void TFrmQuorvane::TableClick(const TSide& side)
{
    side.Grid->setModel(nullptr);
    side.Table->Close();
    side.Table->SetTableName(SelectedText(side.Tables));
    side.Table->Open();
    side.Grid->setModel(side.Table->Model());
    // The field types tell the grid how to show the values.
    QStringList fields;
    side.Table->GetFieldNames(fields);
    side.Grid->SetFieldDefs(side.Table->FieldDefs());
    *side.TableIndex = side.Tables->currentRow();
    *side.PickedTable = SelectedText(side.Tables);
}

void TFrmQuorvane::LstDBLiveClick()
{
    DatabaseClick({ui->LstDBLive, ui->LstLiveTables, ui->DBGLive, &FTabLive, &FLiveDBIndex, &FLiveTableIndex,
                   &FRemembered.Database1, &FRemembered.Table1});
}

void TFrmQuorvane::LstDBDevClick()
{
    DatabaseClick({ui->LstDBDev, ui->LstDevTables, ui->DBGDev, &FTabDev, &FDevDBIndex, &FDevTableIndex,
                   &FRemembered.Database2, &FRemembered.Table2});
}

void TFrmQuorvane::LstLiveTablesClick()
{
    TableClick({ui->LstDBLive, ui->LstLiveTables, ui->DBGLive, &FTabLive, &FLiveDBIndex, &FLiveTableIndex,
                   &FRemembered.Database1, &FRemembered.Table1});
}

void TFrmQuorvane::LstDevTablesClick()
{
    TableClick({ui->LstDBDev, ui->LstDevTables, ui->DBGDev, &FTabDev, &FDevDBIndex, &FDevTableIndex,
                   &FRemembered.Database2, &FRemembered.Table2});
}

void TFrmQuorvane::RestoreSelections()
{
    const std::pair<QListWidget*, qint32> lists[] = {
        {ui->LstDBLive, FLiveDBIndex}, {ui->LstDBDev, FDevDBIndex},
        {ui->LstLiveTables, FLiveTableIndex}, {ui->LstDevTables, FDevTableIndex}};
    for (const auto& [list, remembered] : lists)
        if (list->selectedItems().isEmpty())
            SelectRemembered(list, remembered);
}

void TFrmQuorvane::SelectRemembered(QListWidget* list, qint32 remembered)
{
    if (remembered < 0 || remembered >= list->count())
        return;
    const QSignalBlocker blocker(list);
    list->setCurrentRow(remembered);
    list->scrollToItem(list->currentItem());
}

bool TFrmQuorvane::BothSelected(QListWidget* live, QListWidget* dev, const QString& message)
{
    if (!live->selectedItems().isEmpty() && !dev->selectedItems().isEmpty())
        return true;
    ShowErrorBox(this, message);
    return false;
}

void TFrmQuorvane::SPDiffCheck()
{
    RestoreSelections();
    if (!BothSelected(ui->LstDBLive, ui->LstDBDev, SelectDatabasesForProcs))
        return;
    CompareStoredProcs(SelectedText(ui->LstDBLive), SelectedText(ui->LstDBDev));
}

void TFrmQuorvane::TableDiffCheck()
{
    RestoreSelections();
    if (!BothSelected(ui->LstDBLive, ui->LstDBDev, SelectDatabasesForTables))
        return;
    QStringList live, dev;
    for (int i = 0; i < ui->LstLiveTables->count(); ++i)
        live << ui->LstLiveTables->item(i)->text();
    for (int i = 0; i < ui->LstDevTables->count(); ++i)
        dev << ui->LstDevTables->item(i)->text();
    ShowResults(CompareTableNames(live, dev, ui->ChkLive->isChecked(), ui->ChkDev->isChecked()));
}

void TFrmQuorvane::FieldsDefCheck()
{
    RestoreSelections();
    if (!BothSelected(ui->LstLiveTables, ui->LstDevTables, SelectTablesForFields))
        return;
    CompareFieldDefs(SelectedText(ui->LstDBLive), SelectedText(ui->LstLiveTables),
                     SelectedText(ui->LstDBDev), SelectedText(ui->LstDevTables),
                     ui->ChkLive->isChecked(), ui->ChkDev->isChecked());
}

void TFrmQuorvane::RowDiffCheck()
{
    RestoreSelections();
    if (!BothSelected(ui->LstLiveTables, ui->LstDevTables, SelectTablesForFields))
        return;
    CompareRows(SelectedText(ui->LstDBLive), SelectedText(ui->LstLiveTables),
                SelectedText(ui->LstDBDev), SelectedText(ui->LstDevTables),
                ui->ChkLive->isChecked(), ui->ChkDev->isChecked(), ui->ChkGenerate->isChecked());
}

void TFrmQuorvane::SchemaDiffCheck()
{
    // The databases as the other commands take them; the tables as the
    // lists show them now, since an empty table list is how the user asks
    // for the whole databases, and a table position remembered from
    // another database would quietly narrow the comparison to one table.
    const std::pair<QListWidget*, qint32> databases[] = {{ui->LstDBLive, FLiveDBIndex}, {ui->LstDBDev, FDevDBIndex}};
    for (const auto& [list, remembered] : databases)
        if (list->selectedItems().isEmpty())
            SelectRemembered(list, remembered);
    if (!BothSelected(ui->LstDBLive, ui->LstDBDev, SelectDatabasesForSchema))
        return;
    const QString table1 = SelectedText(ui->LstLiveTables);
    const QString table2 = SelectedText(ui->LstDevTables);
    if (table1.isEmpty() != table2.isEmpty()) {
        ShowErrorBox(this, SelectTablesForSchema);
        return;
    }
    CompareSchema(SelectedText(ui->LstDBLive), table1, SelectedText(ui->LstDBDev), table2,
                  ui->ChkLive->isChecked(), ui->ChkDev->isChecked(), ui->ChkGenerate->isChecked());
}

void TFrmQuorvane::DatabaseDiffCheck()
{
    RestoreSelections();
    if (!BothSelected(ui->LstDBLive, ui->LstDBDev, SelectDatabasesForDatabases))
        return;
    TDatabaseCompareContext context;
    context.FDatabase1 = SelectedText(ui->LstDBLive);
    context.FDatabase2 = SelectedText(ui->LstDBDev);
    context.FOptions.CheckInSystem2 = ui->ChkLive->isChecked();
    context.FOptions.CheckInSystem1 = ui->ChkDev->isChecked();
    // One table pair at a time, on the window's own connections: a
    // password typed at the login serves its connection only, so no other
    // thread could log in as it did.
    context.FOptions.Jobs = 1;
    CompareDatabases(context);
}

void TFrmQuorvane::About1Click()
{
    TFrmAbout about(this);
    about.exec();
}

void TFrmQuorvane::Contents1Click()
{
    const QString manual = ManualFile(QCoreApplication::applicationDirPath());
    if (manual.isEmpty())
        throw Exception(QStringLiteral("The manual is not installed: %1 holds neither quorvane.html nor README.md")
                            .arg(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/quorvane"))));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        throw Exception(QStringLiteral("No browser could be started to show the manual %1").arg(manual));
}

void TFrmQuorvane::RestoreWindowPlace()
{
    if (!DMStandardHarrowfen)
        return;
    FRemembered = LoadDesktopSettings(DMStandardHarrowfen->SettingsFile());
    ui->ChkDev->setChecked(FRemembered.Check1);
    ui->ChkLive->setChecked(FRemembered.Check2);
    ui->ChkGenerate->setChecked(FRemembered.GenerateSQL);
    // Only where it fits on a screen of today: the screen it was on may be
    // gone, or smaller.
    const QRect& place = FRemembered.Place;
    if (!place.isEmpty() && place.width() >= minimumSizeHint().width() && place.height() >= minimumSizeHint().height())
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().contains(place)) {
                setGeometry(place);
                break;
            }
    // Maximised fits any screen; the place kept is where it returns to.
    if (FRemembered.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFrmQuorvane::RestorePicks()
{
    const struct {
        QListWidget* Databases;
        QListWidget* Tables;
        QString Database, Table;
        void (TFrmQuorvane::*DatabaseClicked)();
        void (TFrmQuorvane::*TableClicked)();
    } sides[] = {
        {ui->LstDBLive, ui->LstLiveTables, FRemembered.Database1, FRemembered.Table1,
         &TFrmQuorvane::LstDBLiveClick, &TFrmQuorvane::LstLiveTablesClick},
        {ui->LstDBDev, ui->LstDevTables, FRemembered.Database2, FRemembered.Table2,
         &TFrmQuorvane::LstDBDevClick, &TFrmQuorvane::LstDevTablesClick},
    };
    // As if the user clicked them again; a database or table gone since is
    // passed over.
    const auto pick = [this](QListWidget* list, const QString& text, void (TFrmQuorvane::*clicked)()) {
        const QList<QListWidgetItem*> found = text.isEmpty() ? QList<QListWidgetItem*>()
                                                              : list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found.isEmpty())
            return false;
        {
            const QSignalBlocker blocker(list);
            list->setCurrentItem(found.first());
        }
        list->scrollToItem(found.first());
        (this->*clicked)();
        return true;
    };
    for (const auto& side : sides)
        Guarded([&] {
            if (pick(side.Databases, side.Database, side.DatabaseClicked))
                pick(side.Tables, side.Table, side.TableClicked);
        });
}

void TFrmQuorvane::SaveRemembered()
{
    if (!DMStandardHarrowfen)
        return;
    FRemembered.Maximized = isMaximized();
    FRemembered.Place = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    FRemembered.Check1 = ui->ChkDev->isChecked();
    FRemembered.Check2 = ui->ChkLive->isChecked();
    FRemembered.GenerateSQL = ui->ChkGenerate->isChecked();
    SaveDesktopSettings(DMStandardHarrowfen->SettingsFile(), FRemembered);
}

void TFrmQuorvane::BtnCloseClick()
{
    close();
}
