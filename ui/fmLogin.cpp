/*
 * Shows the connection manager's databases as a check list and lets the user connect them before
 * the main window goes on. Each activation of the window reloads the list and the prompt choice
 * from DMStandardHarrowfen, and each click writes straight back to it, so the dialog holds no copy
 * of its own to apply later. Connecting closes the dialog as accepted only when ConnectDatabases
 * returns 0. The separate AskDatabaseLogin builds its small prompt in code and hands back what was
 * typed.
 */
#include "ui/fmLogin.h"

#include "access/DMGlobal.h"
#include "base/ErrorHandler.h"
#include "ui_fmLogin.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

TFrmLogin::TFrmLogin(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFrmLogin>())
{
    ui->setupUi(this);
    // Single fixed border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The design's size, or what the controls need where that is more.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connect(ui->ChkDBList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Filling the list fires itemChanged too; without the flag, each item being built would be
        // written back as if the user had clicked it.
        if (!FFilling)
            Guarded([&] { ChkDBListClickCheck(ui->ChkDBList->row(item), item->checkState() == Qt::Checked); });
    });
    // Uses clicked, which setChecked does not emit, so loading the box in FormActivate writes
    // nothing back.
    connect(ui->ChkLoginPrompt, &QCheckBox::clicked, this, [this] { Guarded([this] { ChkLoginPromptClick(); }); });
    connect(ui->BtnConnect, &QPushButton::clicked, this, [this] { Guarded([this] { BtnConnectClick(); }); });
    connect(ui->BtnAbort, &QPushButton::clicked, this, [this] { Guarded([this] { BtnAbortClick(); }); });
}

// Defined here because unique_ptr needs the complete Ui::TFrmLogin to delete it, and the header
// only declares that type.
TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::keyPressEvent(QKeyEvent* event)
{
    // Cancel comes from Abort or the close box only: a stray Escape must
    // not end the program.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmLogin::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Guarded([this] { FormActivate(); });
}

void TFrmLogin::FormActivate()
{
    ui->ChkLoginPrompt->setChecked(DMStandardHarrowfen->FLoginPrompt);
    QStringList names;
    // Fetched before the list is cleared, so an exception here leaves the old lines standing and
    // FFilling false.
    DMStandardHarrowfen->GetDatabaseList(names, false);
    FFilling = true;
    ui->ChkDBList->clear();
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], ui->ChkDBList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The row number doubles as the database's index in the manager, so the lines must keep
        // the order of names.
        item->setCheckState(DMStandardHarrowfen->IsToConnect(quint8(i)) ? Qt::Checked : Qt::Unchecked);
    }
    FFilling = false;
}

void TFrmLogin::ChkDBListClickCheck(int index, bool checked)
{
    ui->ChkDBList->setCurrentRow(index);
    DMStandardHarrowfen->SetToConnect(checked, quint8(index));
}

void TFrmLogin::ChkLoginPromptClick()
{
    DMStandardHarrowfen->FLoginPrompt = ui->ChkLoginPrompt->isChecked();
}

void TFrmLogin::BtnConnectClick()
{
    QPlainTextEdit* memo = ui->MmoDBEvents;
    // Any other result leaves the dialog open, with the reported lines in the memo, for another
    // try.
    if (DMStandardHarrowfen->ConnectDatabases([memo](const QString& line) { memo->appendPlainText(line); }) == 0)
        accept();
}

void TFrmLogin::BtnAbortClick()
{
    reject();
}

// Returns true on OK; on Cancel both arguments keep their old values.
bool AskDatabaseLogin(const QString& databaseName, QString& userName, QString& password)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("FrmDatabaseLogin"));
    dialog.setWindowTitle(QStringLiteral("Database Login"));
    auto* layout = new QFormLayout(&dialog);
    layout->addRow(new QLabel(QStringLiteral("Database: %1").arg(databaseName)));
    auto* user = new QLineEdit(userName);
    user->setObjectName(QStringLiteral("EdtUserName"));
    auto* secret = new QLineEdit;
    secret->setObjectName(QStringLiteral("EdtPassword"));
    secret->setEchoMode(QLineEdit::Password);
    layout->addRow(QStringLiteral("&User Name:"), user);
    layout->addRow(QStringLiteral("&Password:"), secret);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    (userName.isEmpty() ? user : secret)->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    userName = user->text();
    password = secret->text();
    return true;
}
