// The comparisons' host under the program: the real results viewer,
// progress window and key pairing dialog.
#pragma once

#include "compare/ComparisonHost.h"

class TGuiHost : public TComparisonHost
{
public:
    void ShowResults(const QStringList& lines) override;
    std::unique_ptr<TProgress> CreateProgress() override;
    bool ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs) override;
    void KeepSyncScript(const QStringList& script) override;

private:
    // The script told before the lines that end with it, so the viewer
    // does not count it among the differences.
    int FScriptLines = 0;
};
