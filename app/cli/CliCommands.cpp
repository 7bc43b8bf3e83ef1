#include "app/cli/CliCommands.h"

#include "app/cli/CliDatabases.h"
#include "app/cli/CliHost.h"
#include "app/cli/CliOutput.h"
#include "compare/ComparisonHost.h"
#include "compare/fields/FieldDef.h"
#include "compare/ResultCounts.h"
#include "compare/ResultsFile.h"
#include "compare/rows/ChooseWalk.h"
#include "compare/rows/RowDif.h"
#include "compare/procs/Storedprocs.h"
#include "compare/schema/SchemaDif.h"
#include "compare/tables/TableDif.h"
#include "base/Cancellation.h"
#include "base/Exception.h"

#include <QFileInfo>
#include <csignal>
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

volatile std::sig_atomic_t Interrupted = 0;

void OnInterrupt(int)
{
    Interrupted = 1;
}

// Ctrl-C during a comparison (once its databases are connected) stops it
// as the program's Cancel does: at its next step, a statement in flight
// cancelled on the server, and the run ends with the message of a cancelled
// comparison, as an error. The handler lasts for one press; a
// second ends the program at once.
class TInterruptStops
{
public:
    TInterruptStops() : FScope([] { return Interrupted != 0; })
    {
        Interrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &FOld);
    }
    ~TInterruptStops() { sigaction(SIGINT, &FOld, nullptr); }
    TInterruptStops(const TInterruptStops&) = delete;
    TInterruptStops& operator=(const TInterruptStops&) = delete;

private:
    TCancelScope FScope;
    struct sigaction FOld {};
};

void PrintLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLocal8Bit() + '\n';
    WriteStandardOutput(bytes);
}

QStringList TableNames(TCliDatabases& databases, const QString& line)
{
    QStringList known;
    Session.GetDatabaseNames(known);
    const QString name = databases.Connect(TableListDatabase(line, known));
    QStringList tables;
    Session.GetTableNames(name, QString(), tables);
    return tables;
}

// The two tables' primary key fields paired in key order, for a rows
// command without --key.
QStringList PrimaryKeyPairs(const QString& database1, const QString& table1, const QString& database2,
                            const QString& table2)
{
    const QStringList keys1 = Session.PrimaryKeyFields(database1, table1);
    const QStringList keys2 = Session.PrimaryKeyFields(database2, table2);
    const auto noKey = [](const QString& table, const QString& database) {
        return Exception(QStringLiteral("Table '%1' of database '%2' has no primary key: give --key NAME1<->NAME2 "
                                        "to pair its key fields").arg(table, database));
    };
    if (keys1.isEmpty())
        throw noKey(table1, database1);
    if (keys2.isEmpty())
        throw noKey(table2, database2);
    if (keys1.size() != keys2.size())
        throw Exception(QStringLiteral("The primary keys of table '%1' of database '%2' (%3) and table '%4' of "
                                       "database '%5' (%6) differ in length: give --key NAME1<->NAME2 to pair "
                                       "key fields")
                            .arg(table1, database1, keys1.join(QStringLiteral(", ")), table2, database2,
                                 keys2.join(QStringLiteral(", "))));
    QStringList pairs;
    for (qsizetype i = 0; i < keys1.size(); ++i)
        pairs << keys1[i] + QStringLiteral("<->") + keys2[i];
    return pairs;
}

// The scripts as a file for the database's own client: UTF-8, a line feed
// after each line.
QByteArray ScriptFileText(const QStringList& script)
{
    QByteArray bytes;
    for (const QString& line : script)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

} // namespace

int RunCliCommand(const TCliCommand& command)
{
    if (!command.ConfigFolder.isEmpty()) {
        if (!QFileInfo(command.ConfigFolder).isDir())
            throw Exception(QStringLiteral("The configuration folder %1 does not exist").arg(command.ConfigFolder));
        Session.SetConfigFolder(command.ConfigFolder);
    }
    // The one bound of the run, over every alias's own TIMEOUT.
    if (command.Timeout)
        Session.SetTimeoutOverride(command.Timeout);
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
        const TInterruptStops interrupts;
        CompareFieldDefs(database1, a[1], database2, a[3], command.CheckInSystem2, command.CheckInSystem1);
        break;
    }
    case TCliVerb::Rows: {
        const QString database1 = databases.Connect(a[0]);
        const QString database2 = databases.Connect(a[2]);
        const TInterruptStops interrupts;
        if (command.KeyPairs.isEmpty())
            host.SetKeyPairs(PrimaryKeyPairs(database1, a[1], database2, a[3]));
        SetChecksumWalk(command.Checksum);
        CompareRows(database1, a[1], database2, a[3], command.CheckInSystem2, command.CheckInSystem1,
                    command.GenerateSQL || !command.SqlFile.isEmpty());
        break;
    }
    case TCliVerb::Procs: {
        const QString database1 = databases.Connect(a[0]);
        const QString database2 = databases.Connect(a[1]);
        const TInterruptStops interrupts;
        CompareStoredProcs(database1, database2);
        break;
    }
    case TCliVerb::Schema: {
        const QString database1 = databases.Connect(a[0]);
        const QString database2 = databases.Connect(a[1]);
        const TInterruptStops interrupts;
        const bool tablePair = a.size() == 4;
        CompareSchema(database1, tablePair ? a[2] : QString(), database2, tablePair ? a[3] : QString(),
                      command.CheckInSystem2, command.CheckInSystem1, command.GenerateSQL || !command.SqlFile.isEmpty());
        // The catalog reads take no steps a progress window would see: a
        // Ctrl-C between two of them is honoured here rather than passed
        // over with the results.
        CheckCancelled();
        break;
    }
    case TCliVerb::Database:
        throw Exception(QStringLiteral("The database command is not built yet"));
    }

    if (!host.Results())
        throw Exception(QStringLiteral("The comparison ended without results"));
    QStringList results = *host.Results();
    // --sql alone moves the scripts into their file: what the command
    // prints, saves and returns stays as without it.
    if (!command.SqlFile.isEmpty() && !command.GenerateSQL)
        results.resize(results.size() - host.Script().size());
    const QStringList shown = ShownResultLines(results);
    // The files first: when one cannot be written, nothing reaches standard
    // output that could be taken for a result.
    if (!command.SqlFile.isEmpty())
        WriteWholeFile(command.SqlFile, QStringLiteral("SQL file"), ScriptFileText(host.Script()));
    if (!command.OutputFile.isEmpty())
        WriteWholeFile(command.OutputFile, QStringLiteral("output file"), ResultsFileText(shown));
    PrintLines(shown);
    // The script holds no difference, nor does a note of what could not be
    // compared.
    const int scriptLines = command.GenerateSQL ? int(host.Script().size()) : 0;
    return CountResultLines(results, scriptLines).Lines == 0 ? 0 : 1;
}
