// Quorvane: compares two relational databases and lists their differences.
#include "ui/fmQuorvane.h"
#include "compare/ComparisonHost.h"
#include "access/DMGlobal.h"
#include "ui/fmLogin.h"
#include "ui/ErrorBox.h"
#include "ui/GuiHost.h"
#include "resources/GuiResources.h"
#include "version/VersionInfo.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered without a display.
    for (int i = 1; i < argc; ++i) {
        // The words are taken in order, so whichever of --version and --help comes first is
        // answered.
        if (std::strcmp(argv[i], "--version") == 0) {
            QCoreApplication core(argc, argv);
            std::printf("Quorvane %s\n", TVersionInfo().GetVersionText().trimmed().toLocal8Bit().constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: quorvane [--version] [Qt options]\n"
                        "Compares two relational databases; see quorvane-cli(1) for the command line.\n");
            return 0;
        }
    }
    // Without a display Qt would abort; say what is wrong instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Setting QT_QPA_PLATFORM, for example to offscreen, gets past this test without a
        // display.
        std::fprintf(stderr, "Quorvane needs a display: set DISPLAY (or run it under xvfb-run).\n");
        return 1;
    }
    // Qt needs the application object before any icon or window is made.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));
    InitGuiResources();
    QApplication::setWindowIcon(ProgramIcon());
    InstallErrorBox();
    Session.SetLoginPrompt(AskDatabaseLogin);
    // Declared outside the window's block so that it outlives the window, which may use it until
    // it is destroyed.
    TGuiHost host;
    SetComparisonHost(&host);

    int result;
    {
        // The manager is made after the window and so destroyed before it.
        TFrmQuorvane mainWindow;
        FrmQuorvane = &mainWindow;
        TDMStandardHarrowfen manager;
        DMStandardHarrowfen = &manager;
        mainWindow.show();
        result = app.exec();
        // Both globals are cleared while their objects still exist, so code run by the destructors
        // finds null and not a half-destroyed object.
        DMStandardHarrowfen = nullptr;
        FrmQuorvane = nullptr;
    }
    // Withdrawn before host goes out of scope at the return.
    SetComparisonHost(nullptr);
    return result;
}
