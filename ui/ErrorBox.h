// The one error box of the program: every error a window shows, an
// expected user error or a failure that escaped a command, goes through
// ShowErrorBox, titled with the application's name, with only an OK button;
// the program goes on after it.
#pragma once

class QString;
class QWidget;

void ShowErrorBox(QWidget* owner, const QString& message);

// Makes the error box the application's default error display.
void InstallErrorBox();
