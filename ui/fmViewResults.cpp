/*
 * Shows result lines in a list widget and runs the dialog modally. The widget then holds the only
 * copy that saving uses: the lines are read back from it, so a file gets what was shown, not the
 * caller's list. One save dialog, built with the viewer, serves each save.
 */
#include "ui/fmViewResults.h"

#include "compare/ResultCounts.h"
#include "compare/ResultsFile.h"
#include "base/ErrorHandler.h"
#include "ui_fmViewResults.h"

#include <QFileDialog>
#include <QScreen>

TFrmViewResults::TFrmViewResults(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFrmViewResults>())
{
    ui->setupUi(this);
    // Owned by this dialog as its Qt parent, so the raw pointer needs no delete.
    FSDResults = new QFileDialog(this);
    FSDResults->setObjectName(QStringLiteral("SDResults"));
    FSDResults->setAcceptMode(QFileDialog::AcceptSave);
    FSDResults->setNameFilter(QStringLiteral("Text File (*.txt)"));
    FSDResults->setDefaultSuffix(QStringLiteral("txt"));
    // Saving over a file replaces it without a question; the widget dialog
    // behaves the same on every desktop.
    FSDResults->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { Guarded([this] { BtnSaveClick(); }); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Centres by half sizes: on a 1920x1040 area at the origin, a 600x400 viewer moves to (660,
    // 320).
    if (QWidget* screen = window(); screen && screen->screen())
        move(screen->screen()->availableGeometry().center() - rect().center());
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TFrmViewResults::~TFrmViewResults() = default;

void TFrmViewResults::ShowResults(const QStringList& lines, int scriptLines)
{
    TFrmViewResults viewer;
    viewer.ui->LstResults->addItems(ShownResultLines(lines));
    // Counts the caller's lines, not the shown ones, which may differ.
    viewer.ui->LabCount->setText(ResultCountsText(CountResultLines(lines, scriptLines)));
    viewer.exec();
}

void TFrmViewResults::BtnSaveClick()
{
    if (FSDResults->exec() != QDialog::Accepted)
        return;
    const QStringList files = FSDResults->selectedFiles();
    if (!files.isEmpty())
        SaveToFile(files.first());
}

void TFrmViewResults::SaveToFile(const QString& fileName) const
{
    QStringList lines;
    for (int i = 0; i < ui->LstResults->count(); ++i)
        lines << ui->LstResults->item(i)->text();
    SaveResultsFile(lines, fileName);
}
