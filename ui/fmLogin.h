// The login dialog: the first thing the user sees. It shows the connection
// manager's databases with their check marks, the login prompt choice, and
// the events of the connect task; OK lets the program go on.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui { class TFrmLogin; }

class TFrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget* owner = nullptr);
    ~TFrmLogin() override;

    void FormActivate();
    void ChkDBListClickCheck(int index, bool checked);
    void ChkLoginPromptClick();
    void BtnConnectClick();
    void BtnAbortClick();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::TFrmLogin> ui;
    bool FFilling = false;
};

// The prompt the data-access layer calls for a login: database name shown,
// user name prefilled, password typed without echo.
bool AskDatabaseLogin(const QString& databaseName, QString& userName, QString& password);
