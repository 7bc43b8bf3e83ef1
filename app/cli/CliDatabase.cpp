#include "app/cli/CliDatabase.h"

#include "app/cli/CliHost.h"
#include "app/cli/CliJson.h"
#include "app/cli/CliOutput.h"
#include "base/Exception.h"
#include "compare/ResultsFile.h"
#include "compare/database/DatabaseDif.h"
#include "compare/database/DatabaseSummary.h"
#include "compare/rows/ChooseWalk.h"

void CheckDatabaseOptions(const TCliCommand& command)
{
    if (!command.SqlFile.isEmpty() && !command.CheckInSystem2 && !command.CheckInSystem1)
        throw Exception(QStringLiteral("--sql with database writes the script of one direction: leave \"Check 2\" "
                                       "(System 2's script) or \"Check 1\" (System 1's) on"));
}

int RunDatabaseCommand(const TCliCommand& command, TCliHost& host, const QString& database1, const QString& database2)
{
    TDatabaseCompareContext context;
    context.FDatabase1 = database1;
    context.FDatabase2 = database2;
    TDatabaseCompareOptions& options = context.FOptions;
    options.TableGlobs = command.TableGlobs;
    options.ExcludeGlobs = command.ExcludeGlobs;
    options.TableKeyPairs = command.TableKeyPairs;
    options.RowFilters = TRowFilters{command.Where, command.Columns, command.IgnoreColumns};
    options.CheckInSystem2 = command.CheckInSystem2;
    options.CheckInSystem1 = command.CheckInSystem1;
    options.Jobs = command.Jobs;
    // Set before the workers start, which read it for every pair.
    SetChecksumWalk(command.Checksum);
    // The script of "Check 2" (System 2 made to match System 1), else of
    // "Check 1".
    if (!command.SqlFile.isEmpty())
        options.ScriptTarget = command.CheckInSystem2 ? 2 : 1;
    // Each further thread logs in as this one did, the password it was
    // given or asked for included.
    options.Logins = CurrentSessionLogins();
    CompareDatabases(context);
    if (!host.Results())
        throw Exception(QStringLiteral("The comparison ended without results"));
    const QStringList& lines = *host.Results();

    const int status = DatabaseRunFailed(context) ? 2 : DatabasesDiffer(context) ? 1 : 0;
    // The files first: when one cannot be written, nothing reaches standard
    // output that could be taken for a result. --output holds what standard
    // output gets, as for the other comparisons.
    if (!command.SqlFile.isEmpty())
        WriteWholeFile(command.SqlFile, QStringLiteral("SQL file"), ScriptFileText(host.Script()));
    if (command.Format == TCliFormat::Json) {
        QJsonObject summary = DatabaseSummaryJson(context);
        summary.insert(QStringLiteral("exit_status"), status);
        AddRunNotes(summary, host.Notices(), std::nullopt);
        const QByteArray text = JsonLinesText(DatabaseRecords(context), summary);
        if (!command.OutputFile.isEmpty())
            WriteWholeFile(command.OutputFile, QStringLiteral("output file"), text);
        WriteStandardOutput(text);
    } else {
        if (!command.OutputFile.isEmpty())
            WriteWholeFile(command.OutputFile, QStringLiteral("output file"), ResultsFileText(lines));
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += line.toLocal8Bit() + '\n';
        WriteStandardOutput(bytes);
    }
    return status;
}
