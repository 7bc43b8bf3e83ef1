#include "ui/fmViewResults.h"

#include "connections/ErrorHandler.h"
#include "connections/Exception.h"
#include "ui_fmViewResults.h"

#include <QFile>
#include <QFileDialog>
#include <QScreen>

TFrmViewResults::TFrmViewResults(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFrmViewResults>())
{
    ui->setupUi(this);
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
    if (QWidget* screen = window(); screen && screen->screen())
        move(screen->screen()->availableGeometry().center() - rect().center());
}

TFrmViewResults::~TFrmViewResults() = default;

void TFrmViewResults::ShowResults(const QStringList& lines)
{
    TFrmViewResults viewer;
    if (lines.isEmpty())
        viewer.ui->LstResults->addItem(QStringLiteral("No Differences Found"));
    else
        viewer.ui->LstResults->addItems(lines);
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
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file %1").arg(fileName));
    for (int i = 0; i < ui->LstResults->count(); ++i) {
        const QByteArray bytes = ui->LstResults->item(i)->text().toLocal8Bit() + "\r\n";
        if (file.write(bytes) != bytes.size())
            throw Exception(QStringLiteral("Stream write error"));
    }
    if (!file.flush())
        throw Exception(QStringLiteral("Stream write error"));
}
