/*
 * Passes the comparison's requests on to the program's windows; the one state kept is the script's
 * line count, told before the results and used up by them.
 */
#include "ui/GuiHost.h"

#include "ui/fmKeyFinder.h"
#include "ui/FmProgress.h"
#include "ui/fmViewResults.h"

void TGuiHost::ShowResults(const QStringList& lines)
{
    const int scriptLines = FScriptLines;
    // Cleared before the viewer opens, so a later result without a script starts from zero.
    FScriptLines = 0;
    TFrmViewResults::ShowResults(lines, scriptLines);
}

void TGuiHost::KeepSyncScript(const QStringList& script)
{
    FScriptLines = int(script.size());
}

std::unique_ptr<TProgress> TGuiHost::CreateProgress()
{
    return std::make_unique<TFrmProgress>();
}

bool TGuiHost::ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs)
{
    return RunKeyFinder(fields1, fields2, pairs);
}
