/*
 * Records what a comparison would show: result lines are stored, key pairing is answered from a
 * preset, and progress calls become text for an optional callback. Progress objects report back to
 * the host that created them, which counts those still open.
 */
#include "tests/HeadlessHost.h"

namespace {
class THeadlessProgress : public TProgress
{
public:
    explicit THeadlessProgress(THeadlessHost& host) : FHost(host) { ++FHost.OpenProgressWindows; }
    ~THeadlessProgress() override
    {
        // Counted down first, so a callback receiving "free" already sees the lower count.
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
        // A max below min is raised to min: 0 to -1 is logged as 0 0.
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
    void SetStatus(const QString& text) override { Log(QStringLiteral("status ") + text); }

private:
    void Log(const QString& line) const
    {
        if (FHost.ProgressLog)
            FHost.ProgressLog(line);
    }
    // Must outlive this object, whose destructor still uses it.
    THeadlessHost& FHost;
};
} // namespace

void THeadlessHost::ShowResults(const QStringList& lines)
{
    Shown.append(lines.isEmpty() ? QStringList{QStringLiteral("No Differences Found")} : lines);
}

std::unique_ptr<TProgress> THeadlessHost::CreateProgress()
{
    return std::make_unique<THeadlessProgress>(*this);
}

// A refusal still records the offered fields but leaves pairs untouched; a preset empty list
// counts as OK.
bool THeadlessHost::ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs)
{
    OfferedFields1 = fields1;
    OfferedFields2 = fields2;
    if (!KeyPairs)
        return false;
    pairs = *KeyPairs;
    return true;
}
