#include "app/cli/CliDatabase.h"

#include "app/cli/CliHost.h"
#include "app/cli/CliJson.h"
#include "app/cli/CliOutput.h"
#include "base/Exception.h"
#include "compare/ResultsFile.h"
#include "compare/database/DatabaseDif.h"
#include "compare/database/DatabaseSummary.h"


void CheckDatabaseOptions(const TCliCommand& command)
{
    if (command.Checksum)
        throw Exception(QStringLiteral("--checksum does not go with database in this version: compare one table "
                                       "pair with rows"));
    if (!command.SqlFile.isEmpty())
        throw Exception(QStringLiteral("--sql does not go with database in this version: write the scripts with "
                                       "schema and rows"));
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
    // Each further thread logs in as this one did, the password it was
    // given or asked for included.
    options.Logins = CurrentSessionLogins();
    CompareDatabases(context);
    if (!host.Results())
        throw Exception(QStringLiteral("The comparison ended without results"));
    const QStringList& lines = *host.Results();

    const int status = DatabaseRunFailed(context) ? 2 : DatabasesDiffer(context) ? 1 : 0;
    // As the other comparisons do: --output holds what standard output
    // gets, written first, so a file that cannot be written leaves nothing
    // on standard output to be taken for a result.
    if (command.Format == TCliFormat::Json) {
        QJsonObject summary = DatabaseSummaryJson(context);
        summary.insert(QStringLiteral("exit_status"), status);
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
