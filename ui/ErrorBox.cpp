/*
 * Shows an error in a modal box and makes that box the application's error handler, owned by
 * whichever window is active when the error arrives.
 */
#include "ui/ErrorBox.h"

#include "base/ErrorHandler.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(QWidget* owner, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok, owner);
    box.exec();
}

void InstallErrorBox()
{
    SetApplicationErrorHandler([](const QString& message) { ShowErrorBox(QApplication::activeWindow(), message); });
}
