// Installs the application's default error display: a modal error box with
// the message, after which the program goes on.
#pragma once

void InstallErrorBox();
