#include "ui/ErrorBox.h"

#include "connections/ErrorHandler.h"

#include <QApplication>
#include <QMessageBox>

void InstallErrorBox()
{
    SetApplicationErrorHandler([](const QString& message) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message, QMessageBox::Ok);
    });
}
