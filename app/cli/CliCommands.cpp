#include "app/cli/CliCommands.h"

#include "app/cli/CliDatabases.h"
#include "app/cli/CliHost.h"
#include "compare/ComparisonHost.h"
#include "compare/FieldDef.h"
#include "compare/ResultsFile.h"
#include "compare/RowDif.h"
#include "compare/Storedprocs.h"
#include "compare/TableDif.h"
#include "connections/Exception.h"

#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {

// The host is the comparisons' for exactly the length of one command.
class TInstalledHost
{
public:
    explicit TInstalledHost(TComparisonHost& host) { SetComparisonHost(&host); }
    ~TInstalledHost() { SetComparisonHost(nullptr); }
};

void PrintLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QStringList TableNames(TCliDatabases& databases, const QString& line)
{
    QStringList known;
    Session.GetDatabaseNames(known);
    const QString name = databases.Connect(TableListDatabase(line, known));
    QStringList tables;
    Session.GetTableNames(name, QString(), true, false, tables);
    return tables;
}

} // namespace

int RunCliCommand(const TCliCommand& command)
{
    if (!command.ConfigFolder.isEmpty()) {
        if (!QFileInfo(command.ConfigFolder).isDir())
            throw Exception(QStringLiteral("The configuration folder %1 does not exist").arg(command.ConfigFolder));
        Session.SetConfigFolder(command.ConfigFolder);
    }
    const QString password = command.PasswordFile.isEmpty() ? QString() : ReadPasswordFile(command.PasswordFile);
    TCliDatabases databases(command.UserName, password,
                            isatty(STDIN_FILENO) ? TAskPassword(AskPasswordOnTerminal) : TAskPassword());
    TCliHost host(command.KeyPairs, isatty(STDERR_FILENO));
    const TInstalledHost installed(host);
    const QStringList& a = command.Arguments;

    switch (command.Verb) {
    case TCliVerb::Help:
    case TCliVerb::Version:
        return 0;
    case TCliVerb::Databases: {
        QStringList names;
        Session.GetDatabaseNames(names);
        PrintLines(names);
        return 0;
    }
    case TCliVerb::TablesOf:
        PrintLines(TableNames(databases, a[0]));
        return 0;
    case TCliVerb::Tables: {
        const QStringList live = TableNames(databases, a[0]);
        const QStringList dev = TableNames(databases, a[1]);
        ShowResults(CompareTableNames(live, dev, command.CheckInSystem2, command.CheckInSystem1));
        break;
    }
    case TCliVerb::Fields: {
        const QString database1 = databases.Connect(a[0]);
        const QString database2 = databases.Connect(a[2]);
        CompareFieldDefs(database1, a[1], database2, a[3], command.CheckInSystem2, command.CheckInSystem1);
        break;
    }
    case TCliVerb::Rows: {
        const QString database1 = databases.Connect(a[0]);
        const QString database2 = databases.Connect(a[2]);
        CompareRows(database1, a[1], database2, a[3], command.CheckInSystem2, command.CheckInSystem1,
                    command.GenerateSQL);
        break;
    }
    case TCliVerb::Procs: {
        const QString database1 = databases.Connect(a[0]);
        const QString database2 = databases.Connect(a[1]);
        CompareStoredProcs(database1, database2);
        break;
    }
    }

    if (!host.Results())
        throw Exception(QStringLiteral("The comparison ended without results"));
    const QStringList shown = ShownResultLines(*host.Results());
    // The file first: when it cannot be written, nothing reaches standard
    // output that could be taken for a result.
    if (!command.OutputFile.isEmpty())
        SaveResultsFile(shown, command.OutputFile);
    PrintLines(shown);
    return host.Results()->isEmpty() ? 0 : 1;
}
