// Quorvane: compares two relational databases and lists their differences.
#include "ui/fmQuorvane.h"
#include "compare/ComparisonHost.h"
#include "connections/DMGlobal.h"
#include "ui/fmLogin.h"
#include "ui/ErrorBox.h"
#include "ui/GuiHost.h"
#include "resources/GuiResources.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Without a display Qt would abort; say what is wrong instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Quorvane needs a display: set DISPLAY (or run it under xvfb-run).\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    InitGuiResources();
    InstallErrorBox();
    Session.SetLoginPrompt(AskDatabaseLogin);
    TGuiHost host;
    SetComparisonHost(&host);

    int result;
    {
        TFrmQuorvane mainWindow;
        FrmQuorvane = &mainWindow;
        TDMStandardHarrowfen manager;
        DMStandardHarrowfen = &manager;
        mainWindow.show();
        result = app.exec();
        DMStandardHarrowfen = nullptr;
        FrmQuorvane = nullptr;
    }
    SetComparisonHost(nullptr);
    return result;
}
