#include "ui/GuiHost.h"

#include "compare/HeadlessHost.h"
#include "ui/fmViewResults.h"

void TGuiHost::ShowResults(const QStringList& lines)
{
    TFrmViewResults::ShowResults(lines);
}

std::unique_ptr<TProgress> TGuiHost::CreateProgress()
{
    static THeadlessHost quiet;
    return quiet.CreateProgress();
}

bool TGuiHost::ChooseKeyPairs(const QStringList& fields1, const QStringList& fields2, QStringList& pairs)
{
    return false;
}
