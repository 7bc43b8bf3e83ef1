// The main compare window: a database and a table chosen on each side, the
// chosen tables browsed in grids, and the four comparisons started from its
// buttons and menu.
#pragma once

#include "access/DataAccess.h"
#include "grid/Table.h"
#include "config/DesktopSettings.h"

#include <QIcon>
#include <QMainWindow>
#include <memory>

class QListWidget;
namespace Ui { class TFrmQuorvane; }

class TFrmQuorvane : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmQuorvane(QWidget* owner = nullptr);
    ~TFrmQuorvane() override;

    void FormShow();
    void FormActivate();
    void LstDBLiveClick();
    void LstDBDevClick();
    void LstLiveTablesClick();
    void LstDevTablesClick();
    void SPDiffCheck();
    void TableDiffCheck();
    void FieldsDefCheck();
    void RowDiffCheck();
    // The schema comparison of the two tables picked, or with no table
    // picked on either side, of the two whole databases.
    void SchemaDiffCheck();
    // The two databases picked, whole: their tables, every table pair's
    // fields, schema and rows, their stored procedures, and a summary.
    void DatabaseDiffCheck();
    void About1Click();
    // Help > Contents: the installed manual in the desktop's browser.
    void Contents1Click();
    // Selects each list's remembered position again when it has no
    // selection, without running its click handler.
    void RestoreSelections();
    void BtnCloseClick();

    TTable& TabLive() { return FTabLive; }
    TTable& TabDev() { return FTabDev; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TSide;
    void DatabaseClick(const TSide& side);
    void TableClick(const TSide& side);
    // The command's message box when a list has no selection; true when
    // both have one.
    bool BothSelected(QListWidget* live, QListWidget* dev, const QString& message);
    static QString SelectedText(QListWidget* list);
    static void SelectRemembered(QListWidget* list, qint32 remembered);
    // What the user had last time: the window's place and check boxes as
    // the window first shows, the databases and tables once connected.
    void RestoreWindowPlace();
    void RestorePicks();
    void SaveRemembered();
    void Connect(QObject* sender, void (TFrmQuorvane::*handler)());

    std::unique_ptr<Ui::TFrmQuorvane> ui;
    TTable FTabLive;
    TTable FTabDev;
    qint32 FLiveDBIndex = -1;
    qint32 FDevDBIndex = -1;
    qint32 FLiveTableIndex = -1;
    qint32 FDevTableIndex = -1;
    bool FShown = false;
    // The window is first active with the login's end, one of its own.
    bool FOwnWindowActive = true;
    // Kept for the next run once the login has connected; the picks follow
    // the user's clicks.
    TDesktopSettings FRemembered;
    bool FLoggedIn = false;
};

extern TFrmQuorvane* FrmQuorvane;

// The program's icon, in every size it is drawn at.
QIcon ProgramIcon();

// The manual Help > Contents opens for a program in programFolder: the
// manual page as a web page in the documentation folder beside it
// (../share/doc/quorvane), else the README there; "" when there is neither.
QString ManualFile(const QString& programFolder);
