// quorvane-cli: Quorvane's comparisons without windows, for scripts and CI
// pipelines. It runs the very same comparison code as the program through
// the headless side of the seam, and answers like diff(1): 0 no
// differences, 1 differences found, 2 an error.
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "connections/DataAccess.h"
#include "connections/ErrorHandler.h"
#include "version/VersionInfo.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-cli"));
    // Errors go to standard error as the program's error box would word them.
    SetApplicationErrorHandler([](const QString& message) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
    });

    int status = 2;
    Guarded([&] {
        const TCliCommand command = ParseCommandLine(QCoreApplication::arguments().mid(1));
        if (command.Verb == TCliVerb::Help) {
            std::fputs(CliHelpText(Session.ConfigFolder()).toLocal8Bit().constData(), stdout);
            status = 0;
            return;
        }
        if (command.Verb == TCliVerb::Version) {
            std::printf("quorvane-cli %s\n", TVersionInfo().GetVersionText().trimmed().toLocal8Bit().constData());
            status = 0;
            return;
        }
        status = RunCliCommand(command);
    });
    return status;
}
