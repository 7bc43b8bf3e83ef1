#include "app/cli/CliDatabase.h"

#include "app/cli/CliOutput.h"
#include "base/Exception.h"
#include "compare/ComparisonHost.h"
#include "compare/ResultsFile.h"
#include "compare/database/DatabaseDif.h"
#include "compare/database/DatabaseSummary.h"

#include <QJsonDocument>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The run's progress as one line on standard error, redrawn in place and
// wiped when the run ends.
class TProgressLine
{
public:
    ~TProgressLine()
    {
        if (FShown)
            Write(QStringLiteral("\r\x1b[K"));
    }

    void Draw(const TDatabaseProgress& progress)
    {
        QString line = QStringLiteral("%1 of %2 tables done, %3 rows")
                           .arg(progress.TablesDone)
                           .arg(progress.Tables)
                           .arg(progress.Rows);
        if (!progress.Table.isEmpty()) {
            line += QStringLiteral(" | ") + progress.Table;
            if (progress.SecondsLeft >= 0)
                line += QStringLiteral(": about %1 s left").arg(progress.SecondsLeft);
        }
        winsize size{};
        const int width = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col - 1 : 79;
        Write(QStringLiteral("\r") + line.left(width) + QStringLiteral("\x1b[K"));
        FShown = true;
    }

private:
    static void Write(const QString& text)
    {
        std::fputs(text.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    bool FShown = false;
};

// Keeps what the comparison shows: its lines and records.
class TKeepingHost : public TComparisonHost
{
public:
    void ShowResults(const QStringList& lines) override { Lines = lines; }
    void KeepRecords(const QList<TResultRecord>& records) override { Records = records; }
    std::unique_ptr<TProgress> CreateProgress() override
    {
        throw Exception(QStringLiteral("The database comparison shows no progress window of its own"), TErrorKind::Misuse);
    }
    bool ChooseKeyPairs(const QStringList&, const QStringList&, QStringList&) override { return false; }

    QStringList Lines;
    QList<TResultRecord> Records;
};

} // namespace

void CheckDatabaseOptions(const TCliCommand& command)
{
    const auto refuse = [](const QString& option) {
        throw Exception(QStringLiteral("%1 does not go with database in this version: compare one table pair with "
                                       "rows").arg(option));
    };
    if (!command.Where.isEmpty())
        refuse(QStringLiteral("--where"));
    if (!command.Columns.isEmpty())
        refuse(QStringLiteral("--columns"));
    if (!command.IgnoreColumns.isEmpty())
        refuse(QStringLiteral("--ignore-columns"));
    if (command.Checksum)
        refuse(QStringLiteral("--checksum"));
    if (!command.SqlFile.isEmpty())
        throw Exception(QStringLiteral("--sql does not go with database in this version: write the scripts with "
                                       "schema and rows"));
}

namespace {

QByteArray JsonLines(const TDatabaseCompareContext& context, const QList<TResultRecord>& records)
{
    QByteArray bytes;
    for (const TResultRecord& record : records)
        bytes += QJsonDocument(ResultRecordJson(record)).toJson(QJsonDocument::Compact) + '\n';
    bytes += QJsonDocument(DatabaseSummaryJson(context)).toJson(QJsonDocument::Compact) + '\n';
    return bytes;
}

} // namespace

int RunDatabaseCommand(const TCliCommand& command, const QString& database1, const QString& database2)
{
    TDatabaseCompareContext context;
    context.FDatabase1 = database1;
    context.FDatabase2 = database2;
    TDatabaseCompareOptions& options = context.FOptions;
    options.TableGlobs = command.TableGlobs;
    options.ExcludeGlobs = command.ExcludeGlobs;
    options.TableKeyPairs = command.TableKeyPairs;
    options.CheckInSystem2 = command.CheckInSystem2;
    options.CheckInSystem1 = command.CheckInSystem1;
    options.Jobs = command.Jobs;
    // Each further thread logs in as this one did, the password it was
    // given or asked for included.
    options.Logins = CurrentSessionLogins();
    std::optional<TProgressLine> progressLine;
    if (isatty(STDERR_FILENO)) {
        progressLine.emplace();
        options.Progress = [&progressLine](const TDatabaseProgress& progress) { progressLine->Draw(progress); };
    }

    TKeepingHost host;
    {
        const TComparisonHostScope installed(host);
        CompareDatabases(context);
    }
    progressLine.reset();

    if (!command.OutputFile.isEmpty())
        WriteWholeFile(command.OutputFile, QStringLiteral("output file"), ResultsFileText(host.Lines));
    if (command.Format == TCliFormat::Json) {
        WriteStandardOutput(JsonLines(context, host.Records));
    } else {
        QByteArray bytes;
        for (const QString& line : std::as_const(host.Lines))
            bytes += line.toLocal8Bit() + '\n';
        WriteStandardOutput(bytes);
    }
    if (DatabaseRunFailed(context))
        return 2;
    return DatabasesDiffer(context) ? 1 : 0;
}
