/*
 * Drives the modal login dialog and the database password prompt with scripted clicks, then checks
 * the texts shown, the dialog result and what the manager holds. The fixture writes a temporary
 * configuration, builds a manager from it and publishes that manager through the global
 * DMStandardHarrowfen, since the dialog is given none. A modal dialog blocks its caller, so a test
 * hands its steps to Run, which performs them inside the dialog's event loop. What outlasts the
 * dialog is checked after Run returns.
 */
#include "access/DMGlobal.h"
#include "ui/fmLogin.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class LoginDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog lists the names sorted, so the indexes used below are DevDB 0, Gone 1 and
        // LiveDB 2, not the order of these calls.
        FConfig.AddSqlite(QStringLiteral("LiveDB"), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
        FConfig.AddSqlite(QStringLiteral("DevDB"), {QStringLiteral("CREATE TABLE t (k INTEGER)")});
        // Its database file does not exist, which gives the tests one alias that fails to connect.
        FConfig.AddAlias(QStringLiteral("Gone"), {QStringLiteral("DRIVER=SQLITE"), QStringLiteral("DATABASE NAME=/no/such.db")});
        FManager = std::make_unique<TDMStandardHarrowfen>();
        DMStandardHarrowfen = FManager.get();
    }
    // The global only borrows the manager. TearDown runs before the fixture's members are
    // destroyed, so the pointer is cleared while the manager still exists.
    void TearDown() override { DMStandardHarrowfen = nullptr; }

    // Runs the dialog modally, doing the steps inside it; returns its result.
    int Run(std::function<void(TFrmLogin*)> steps)
    {
        TFrmLogin login;
        // Registered before exec, which returns only once the dialog is closed; the steps
        // therefore have to end the dialog. FormActivate is called by hand so that they do not
        // depend on the platform activating the window.
        WhenModal([&](QWidget*) {
            login.FormActivate();
            steps(&login);
        });
        return login.exec();
    }

    static QListWidget* List(QWidget* login) { return Child<QListWidget>(login, QStringLiteral("ChkDBList")); }
    static QString Memo(QWidget* login) { return Child<QPlainTextEdit>(login, QStringLiteral("MmoDBEvents"))->toPlainText(); }

    // Declared before FManager and so destroyed after it: the configuration outlives the manager
    // that uses it.
    TTempConfig FConfig;
    std::unique_ptr<TDMStandardHarrowfen> FManager;
};

TEST_F(LoginDialog, ListsDatabasesTicksAndConnects)
{
    FManager->SetToConnect(true, 2);  // LiveDB chosen, as a saved setting would make it
    FManager->SetToConnect(false, 0);
    FManager->SetToConnect(false, 1);
    const int result = Run([](TFrmLogin* login) {
        EXPECT_EQ(login->windowTitle(), QStringLiteral("Login"));
        QListWidget* list = List(login);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("DevDB"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Gone"));
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("LiveDB"));
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
        EXPECT_TRUE(Child<QCheckBox>(login, QStringLiteral("ChkLoginPrompt"))->isChecked());
        // A changed check state reaches the manager at once, before Connect is pressed.
        list->item(0)->setCheckState(Qt::Checked);  // the user ticks DevDB
        EXPECT_TRUE(DMStandardHarrowfen->IsToConnect(0));
        Child<QPushButton>(login, QStringLiteral("BtnConnect"))->click();
        // The numbers are list positions. Gone is not ticked, so the log goes from DataBase0
        // straight to DataBase2.
        EXPECT_EQ(Memo(login), QStringLiteral("Starting Conenction Tasks\nDataBase0:\nConnecting\nConnected\n"
                                              "DataBase2:\nConnecting\nConnected"));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    QStringList connected;
    // The dialog is already destroyed here, so this shows that the connections belong to the
    // manager.
    FManager->GetDatabaseList(connected, true);
    EXPECT_EQ(connected, (QStringList{QStringLiteral("DevDB"), QStringLiteral("LiveDB")}));
}

TEST_F(LoginDialog, AFailureStaysOpenAndASecondConnectSkipsTheConnected)
{
    TErrorCatcher errors;
    const int result = Run([&](TFrmLogin* login) {
        for (int i = 0; i < 3; ++i)
            List(login)->item(i)->setCheckState(Qt::Checked);
        // Databases are tried in list order: DevDB connects, Gone fails and ends the attempt, so
        // LiveDB is not reached until the second click.
        Child<QPushButton>(login, QStringLiteral("BtnConnect"))->click();
        EXPECT_TRUE(login->isVisible());
        ASSERT_EQ(errors.Messages.size(), 1);
        EXPECT_TRUE(errors.Messages[0].startsWith(QStringLiteral("Cannot connect to database 'Gone'"))) << errors.Messages[0];
        EXPECT_TRUE(Memo(login).endsWith(QStringLiteral("DataBase1:\nConnecting\nError in Connecting")));
        // Unticking the failed one and connecting again adds no lines for DevDB.
        login->FormActivate();
        List(login)->item(1)->setCheckState(Qt::Unchecked);
        List(login)->item(0)->setCheckState(Qt::Unchecked);  // already connected: stays connected
        Child<QPushButton>(login, QStringLiteral("BtnConnect"))->click();
        // The new attempt's lines follow the old error directly, so the log is kept across
        // FormActivate.
        EXPECT_TRUE(Memo(login).endsWith(QStringLiteral("Error in Connecting\nStarting Conenction Tasks\nDataBase2:\nConnecting\nConnected")));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(FManager->Database(0)->Connected());
}

TEST_F(LoginDialog, AbortAndTheTitleBarCloseGiveCancel)
{
    EXPECT_EQ(Run([](TFrmLogin* login) { Child<QPushButton>(login, QStringLiteral("BtnAbort"))->click(); }), QDialog::Rejected);
    EXPECT_EQ(Run([](TFrmLogin* login) { login->close(); }), QDialog::Rejected);
    // DevDB's parameters are still empty, so neither way out began a connection.
    EXPECT_TRUE(FManager->Database(0)->Params().isEmpty());
}

TEST_F(LoginDialog, EscapeLeavesTheDialogOpen)
{
    bool stayed = false;
    EXPECT_EQ(Run([&](TFrmLogin* login) {
        QTest::keyClick(login, Qt::Key_Escape);
        QTest::keyClick(List(login), Qt::Key_Escape);
        // QDialog::Rejected is 0 too, so the result alone could not tell a rejected dialog from an
        // open one; the visibility decides.
        stayed = login->isVisible() && login->result() == 0;
        Child<QPushButton>(login, QStringLiteral("BtnAbort"))->click();
    }), QDialog::Rejected);
    EXPECT_TRUE(stayed);
}

TEST_F(LoginDialog, ItsControlsShowTheirTextsInFull)
{
    TFrmLogin login;
    login.FormActivate();
    login.show();
    EXPECT_EQ(login.font().pointSize(), 8);
    EXPECT_GE(login.width(), 290);
    EXPECT_GE(login.height(), 270);
    for (const char* name : {"BtnConnect", "ChkLoginPrompt", "BtnAbort"}) {
        auto* control = Child<QAbstractButton>(&login, QString::fromLatin1(name));
        // A button's minimum size hint is worked out from its caption and font, so a narrower
        // control would cut the text.
        EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name;
    }
}

TEST_F(LoginDialog, NothingTickedConnectsNothingAndSaves)
{
    const int result = Run([](TFrmLogin* login) {
        auto* prompt = Child<QCheckBox>(login, QStringLiteral("ChkLoginPrompt"));
        prompt->click();
        EXPECT_FALSE(DMStandardHarrowfen->FLoginPrompt);
        Child<QPushButton>(login, QStringLiteral("BtnConnect"))->click();
        // No database is ticked in a new configuration, so the log has its starting line and no
        // DataBase line.
        EXPECT_EQ(Memo(login), QStringLiteral("Starting Conenction Tasks"));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(FManager->SettingsFile()));
}

TEST(DatabaseLogin, PromptPrefillsTheUserAndHidesThePassword)
{
    // Both strings go in and out: user fills the name field beforehand, and accepting the prompt
    // replaces both values.
    QString user = QStringLiteral("scott"), password;
    WhenModal([](QWidget* dialog) {
        auto* name = Child<QLineEdit>(dialog, QStringLiteral("EdtUserName"));
        auto* secret = Child<QLineEdit>(dialog, QStringLiteral("EdtPassword"));
        EXPECT_EQ(name->text(), QStringLiteral("scott"));
        // Password mode masks the display only; text() still gives what was typed.
        EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
        name->setText(QStringLiteral("tiger"));
        secret->setText(QStringLiteral("s3cret"));
        qobject_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_TRUE(AskDatabaseLogin(QStringLiteral("LiveDB"), user, password));
    EXPECT_EQ(user, QStringLiteral("tiger"));
    EXPECT_EQ(password, QStringLiteral("s3cret"));
    WhenModal([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    EXPECT_FALSE(AskDatabaseLogin(QStringLiteral("LiveDB"), user, password));
}

} // namespace
