#include "compare/ComparisonHost.h"

#include "compare/HeadlessHost.h"
#include "connections/Exception.h"

namespace {
TComparisonHost* InstalledHost = nullptr;

THeadlessHost& DefaultHost()
{
    static THeadlessHost host;
    return host;
}

class THeadlessProgress : public TProgress
{
public:
    explicit THeadlessProgress(THeadlessHost& host) : FHost(host) { ++FHost.OpenProgressWindows; }
    ~THeadlessProgress() override
    {
        --FHost.OpenProgressWindows;
        Log(QStringLiteral("free"));
    }

    void SetLabelCaption(int tag, const QString& caption) override
    {
        CheckLabelCaption(tag, caption);
        Log(QStringLiteral("caption %1 %2").arg(tag).arg(caption));
    }
    void SetBarRange(int tag, int min, int max, int position) override
    {
        CheckBarTag(tag);
        Log(QStringLiteral("range %1 %2 %3 %4").arg(tag).arg(min).arg(qMax(min, max)).arg(position));
    }
    void SetBarPosition(int tag, int position) override
    {
        CheckBarTag(tag);
        // Called once per walked row: the line is made only when kept.
        if (FHost.ProgressLog)
            Log(QStringLiteral("position %1 %2").arg(tag).arg(position));
    }
    void Show() override { Log(QStringLiteral("show")); }

private:
    void Log(const QString& line) const
    {
        if (FHost.ProgressLog)
            FHost.ProgressLog(line);
    }
    THeadlessHost& FHost;
};
} // namespace

TComparisonHost& ComparisonHost()
{
    return InstalledHost ? *InstalledHost : DefaultHost();
}

void SetComparisonHost(TComparisonHost* host)
{
    InstalledHost = host;
}

void ShowResults(const QStringList& lines)
{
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

void THeadlessHost::ShowResults(const QStringList& lines)
{
    Shown.append(lines.isEmpty() ? QStringList{QStringLiteral("No Differences Found")} : lines);
}

std::unique_ptr<TProgress> THeadlessHost::CreateProgress()
{
    return std::make_unique<THeadlessProgress>(*this);
}

bool THeadlessHost::ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs)
{
    OfferedFields1 = fields1;
    OfferedFields2 = fields2;
    if (!KeyPairs)
        return false;
    pairs = *KeyPairs;
    return true;
}
