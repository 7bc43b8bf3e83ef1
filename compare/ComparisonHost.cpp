#include "compare/ComparisonHost.h"

#include "compare/ResultRecord.h"

#include "base/Exception.h"

namespace {
// Each thread's own: a worker thread of the database comparison runs its
// table pair's comparisons through a host that keeps that pair's lines.
thread_local TComparisonHost* InstalledHost = nullptr;

// Stands in until a front end installs its host: a comparison run without
// one is a program error, told as such rather than lost silently.
class TMissingHost : public TComparisonHost
{
public:
    void ShowResults(const QStringList&) override { Fail(); }
    std::unique_ptr<TProgress> CreateProgress() override { Fail(); }
    bool ChooseKeyPairs(const QStringList&, const QStringList&, QStringList&) override { Fail(); }

private:
    [[noreturn]] static void Fail()
    {
        throw Exception(QStringLiteral("No comparison host is installed: the front end must install one before a comparison runs"));
    }
};
} // namespace

TComparisonHost& ComparisonHost()
{
    static TMissingHost missing;
    return InstalledHost ? *InstalledHost : missing;
}

void SetComparisonHost(TComparisonHost* host)
{
    InstalledHost = host;
}

TComparisonHostScope::TComparisonHostScope(TComparisonHost& host) : FOuter(InstalledHost)
{
    InstalledHost = &host;
}

TComparisonHostScope::~TComparisonHostScope()
{
    InstalledHost = FOuter;
}

void ShowResults(const QStringList& lines)
{
    ComparisonHost().ShowResults(lines);
}

bool WantRecords()
{
    return ComparisonHost().WantsRecords();
}

void ShowResults(const QStringList& lines, const QList<TResultRecord>& records)
{
    ComparisonHost().KeepRecords(records);
    ComparisonHost().ShowResults(lines);
}

void CheckLabelCaption(int tag, const QString& caption)
{
    if (caption.isEmpty())
        throw Exception(QStringLiteral("Please give the label a caption"));
    if (tag > 2)
        throw Exception(QStringLiteral("No label has this tag number"));
}

void CheckBarTag(int tag)
{
    if (tag > 2)
        throw Exception(QStringLiteral("No bar has this tag number"));
}

