#include "app/cli/CliCommands.h"

#include "app/cli/CliDatabase.h"
#include "app/cli/CliDatabases.h"
#include "app/cli/CliHost.h"
#include "app/cli/CliJson.h"
#include "app/cli/CliOutput.h"
#include "compare/ComparisonHost.h"
#include "compare/FiguresJson.h"
#include "compare/fields/FieldDef.h"
#include "compare/KeyPairs.h"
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
    const TPrimaryKeyPairing pairing =
        PairPrimaryKeys(database1, table1, database2, table2, QStringLiteral("--key NAME1<->NAME2"));
    if (!pairing.Problem.isEmpty())
        throw Exception(pairing.Problem);
    return pairing.Pairs;
}

// The comparison's name in the JSON objects.
QString ComparisonName(TCliVerb verb)
{
    switch (verb) {
    case TCliVerb::Tables:
        return QStringLiteral("tables");
    case TCliVerb::Fields:
        return QStringLiteral("fields");
    case TCliVerb::Rows:
        return QStringLiteral("rows");
    case TCliVerb::Procs:
        return QStringLiteral("procs");
    case TCliVerb::Schema:
        return QStringLiteral("schema");
    default:
        return QStringLiteral("database");
    }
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
    const bool json = command.Format == TCliFormat::Json;
    TCliHost host(command.KeyPairs, isatty(STDERR_FILENO), json);
    // The host is the comparisons' for exactly the length of one command.
    const TComparisonHostScope installed(host);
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
        QList<TResultRecord> records;
        const QStringList lines =
            CompareTableNames(live, dev, command.CheckInSystem2, command.CheckInSystem1, json ? &records : nullptr);
        ShowResults(lines, records);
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
                    command.GenerateSQL || !command.SqlFile.isEmpty(),
                    TRowFilters{command.Where, command.Columns, command.IgnoreColumns});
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
    case TCliVerb::Database: {
        CheckDatabaseOptions(command);
        const QString database1 = databases.Connect(a[0]);
        const QString database2 = databases.Connect(a[1]);
        const TInterruptStops interrupts;
        return RunDatabaseCommand(command, host, database1, database2);
    }
    }

    if (!host.Results())
        throw Exception(QStringLiteral("The comparison ended without results"));
    QStringList results = *host.Results();
    // --sql alone moves the scripts into their file: what the command
    // prints, saves and returns stays as without it.
    if (!command.SqlFile.isEmpty() && !command.GenerateSQL)
        results.resize(results.size() - host.Script().size());
    // The script holds no difference, nor does a note of what could not be
    // compared.
    const int scriptLines = command.GenerateSQL ? int(host.Script().size()) : 0;
    // The files first: when one cannot be written, nothing reaches standard
    // output that could be taken for a result.
    if (!command.SqlFile.isEmpty())
        WriteWholeFile(command.SqlFile, QStringLiteral("SQL file"), ScriptFileText(host.Script()));
    if (json) {
        // Standard output and --output alike, the "Generate SQL" script
        // inside the summary, so the stream stays one object a line.
        const TResultCounts counts = CountResultLines(results, scriptLines);
        const int status = counts.Lines == 0 ? 0 : 1;
        const std::optional<QStringList> script =
            command.GenerateSQL ? std::optional<QStringList>(host.Script()) : std::nullopt;
        QJsonObject summary = SummaryJson(ComparisonName(command.Verb), host.Records(), counts, status, script);
        AddRunNotes(summary, host.Notices(), host.Checksum());
        if (host.BytesTold())
            summary.insert(QStringLiteral("bytes_received"), BytesReceivedJson(host.BytesReceived()));
        const QByteArray text = JsonLinesText(host.Records(), summary);
        if (!command.OutputFile.isEmpty())
            WriteWholeFile(command.OutputFile, QStringLiteral("output file"), text);
        WriteStandardOutput(text);
        return status;
    }
    const QStringList shown = ShownResultLines(results);
    if (!command.OutputFile.isEmpty())
        WriteWholeFile(command.OutputFile, QStringLiteral("output file"), ResultsFileText(shown));
    PrintLines(shown);
    return CountResultLines(results, scriptLines).Lines == 0 ? 0 : 1;
}
