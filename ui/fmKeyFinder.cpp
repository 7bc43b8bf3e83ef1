#include "ui/fmKeyFinder.h"

#include "base/ErrorHandler.h"
#include "base/Exception.h"
#include "ui_fmKeyFinder.h"

#include "ui/ListLines.h"

#include <QAction>
#include <QKeyEvent>

namespace {

int SelectedIndex(const QListWidget* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The selected line; reading a list without a selection is an index error.
QString SelectedLine(const QListWidget* list)
{
    const int index = SelectedIndex(list);
    if (index < 0 || index >= list->count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return list->item(index)->text();
}

void ReplaceLines(QListWidget* list, const QStringList& lines)
{
    list->clear();
    list->addItems(lines);
}

} // namespace

TFrmKeyFinder::TFrmKeyFinder(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFrmKeyFinder>())
{
    ui->setupUi(this);
    // The lists scroll sideways for a long name and tell it whole as a
    // tooltip; the dialog keeps its size whatever the names.
    for (QListWidget* list : {ui->LstLive, ui->LstKeys, ui->LstDev})
        UseListLines(list);
    // The first control in tab order has the focus when the dialog shows.
    ui->LstKeys->setFocus();

    connect(ui->LstLive, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FSelecting)
            Guarded([this] { LstLiveClick(); });
    });
    connect(ui->LstDev, &QListWidget::itemSelectionChanged, this, [this] {
        if (!FSelecting)
            Guarded([this] { LstDevClick(); });
    });
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { Guarded([this] { SpeedButton1Click(); }); });
    // SpeedButton2 has no handler.
    connect(ui->BtnRemoveKey, &QToolButton::clicked, this, [this] { Guarded([this] { BtnRemoveKeyClick(); }); });
    auto* removeKey = new QAction(ui->LstKeys);
    removeKey->setShortcut(QKeySequence::Delete);
    removeKey->setShortcutContext(Qt::WidgetShortcut);
    ui->LstKeys->addAction(removeKey);
    connect(removeKey, &QAction::triggered, this, [this] { Guarded([this] { BtnRemoveKeyClick(); }); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            FModalResult = mrOk;
            BitBtn1Click();
            EndOnModalResult();
        });
    });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this] {
        FModalResult = mrAbort;
        EndOnModalResult();
    });
}

TFrmKeyFinder::~TFrmKeyFinder() = default;

void TFrmKeyFinder::SetLiveFieldNames(const QStringList& names)
{
    ReplaceLines(ui->LstLive, names);
}

void TFrmKeyFinder::SetDevFieldNames(const QStringList& names)
{
    ReplaceLines(ui->LstDev, names);
}

QStringList TFrmKeyFinder::KeyPairs() const
{
    QStringList pairs;
    for (int i = 0; i < ui->LstKeys->count(); ++i)
        pairs << ui->LstKeys->item(i)->text();
    return pairs;
}

QListWidget* TFrmKeyFinder::LstLive() const { return ui->LstLive; }
QListWidget* TFrmKeyFinder::LstKeys() const { return ui->LstKeys; }
QListWidget* TFrmKeyFinder::LstDev() const { return ui->LstDev; }

TModalResult TFrmKeyFinder::ShowModal()
{
    FModalResult = mrNone;
    exec();
    return FModalResult;
}

void TFrmKeyFinder::SelectSameName(QListWidget* from, QListWidget* to, bool clearWhenAbsent)
{
    const int index = SelectedIndex(from);
    if (index < 0)
        return;
    const QString name = from->item(index)->text();
    FSelecting = true;
    int match = -1;
    for (int i = 0; i < to->count() && match < 0; ++i)
        if (to->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            match = i;
    if (match >= 0) {
        to->setCurrentRow(match, QItemSelectionModel::ClearAndSelect);
        to->scrollToItem(to->item(match));
    } else if (clearWhenAbsent) {
        // The user picks the other side's field by hand.
        to->clearSelection();
        to->setCurrentIndex(QModelIndex());
    }
    FSelecting = false;
}

void TFrmKeyFinder::LstLiveClick()
{
    SelectSameName(ui->LstLive, ui->LstDev, true);
}

void TFrmKeyFinder::LstDevClick()
{
    // A System 2 field picked by hand after a System 1 field without a
    // namesake keeps that System 1 selection: clearing it too would make a
    // pair of two different names impossible to add.
    SelectSameName(ui->LstDev, ui->LstLive, false);
}

void TFrmKeyFinder::SpeedButton1Click()
{
    const QString live = SelectedLine(ui->LstLive);
    const QString dev = SelectedLine(ui->LstDev);
    ui->LstKeys->addItem(live + QStringLiteral("<->") + dev);
}

void TFrmKeyFinder::BtnRemoveKeyClick()
{
    const int index = SelectedIndex(ui->LstKeys);
    if (index < 0)
        return;
    delete ui->LstKeys->takeItem(index);
    // The pair that took its place is next in line for another Delete.
    if (ui->LstKeys->count() > 0)
        ui->LstKeys->setCurrentRow(qMin(index, ui->LstKeys->count() - 1), QItemSelectionModel::ClearAndSelect);
}

void TFrmKeyFinder::BitBtn1Click()
{
    // No pair, no comparison: the dialog stays open without a word.
    if (ui->LstKeys->count() == 0)
        FModalResult = mrNone;
}

void TFrmKeyFinder::EndOnModalResult()
{
    if (FModalResult != mrNone)
        done(FModalResult);
}

void TFrmKeyFinder::reject()
{
    FModalResult = mrCancel;
    done(FModalResult);
}

void TFrmKeyFinder::keyPressEvent(QKeyEvent* event)
{
    // Without a Cancel button Escape has nothing to press.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RunKeyFinder(const QStringList& fields1, const QStringList& fields2, QStringList& pairs)
{
    // No parent window: the dialog belongs to the application and is freed
    // here as soon as it closes, also when filling it fails.
    const auto dialog = std::make_unique<TFrmKeyFinder>();
    dialog->SetLiveFieldNames(fields1);
    dialog->SetDevFieldNames(fields2);
    if (dialog->ShowModal() != mrOk)
        return false;
    pairs = dialog->KeyPairs();
    return true;
}
