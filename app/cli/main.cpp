// quorvane-cli: Quorvane's comparisons without windows, for scripts and CI
// pipelines. It runs the very same comparison code as the program through
// the headless side of the seam, and answers like diff(1): 0 no
// differences, 1 differences found, 2 an error.
#include "app/cli/CliCommands.h"
#include "app/cli/CliOutput.h"
#include "app/cli/CommandLine.h"
#include "access/DataAccess.h"
#include "base/ErrorHandler.h"
#include "version/VersionInfo.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-cli"));
    // Errors go to standard error as the program's error box would word them.
    SetApplicationErrorHandler([](const QString& message) {
        // Written whole: a NUL inside the message would end it as C text.
        QByteArray text = message.toLocal8Bit();
        text.replace('\0', "\\0");
        text += '\n';
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    });

    int status = 2;
    Guarded([&] {
        const TCliCommand command = ParseCommandLine(QCoreApplication::arguments().mid(1));
        if (command.Verb == TCliVerb::Help) {
            WriteStandardOutput(CliHelpText(Session.ConfigFolder()).toLocal8Bit());
            status = 0;
            return;
        }
        if (command.Verb == TCliVerb::Version) {
            WriteStandardOutput("quorvane-cli " + TVersionInfo().GetVersionText().trimmed().toLocal8Bit() + '\n');
            status = 0;
            return;
        }
        status = RunCliCommand(command);
    });
    return status;
}
