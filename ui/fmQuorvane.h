// The main compare window: a database and a table chosen on each side, the
// chosen tables browsed in grids, and the four comparisons started from its
// buttons and menu.
#pragma once

#include "connections/DataAccess.h"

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
    void About1Click();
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
};

extern TFrmQuorvane* FrmQuorvane;

// The program's icon, in every size it is drawn at.
QIcon ProgramIcon();
