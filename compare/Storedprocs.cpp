#include "compare/Storedprocs.h"

#include "compare/ComparisonHost.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Names are matched without regard to letter case under the user's locale.
const QCollator& NameCollator()
{
    static QCollator collator;
    if (collator.locale() != QLocale() || collator.caseSensitivity() != Qt::CaseInsensitive) {
        collator.setLocale(QLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

// The position of the first item equal to text, or -1.
int IndexOfText(const QStringList& list, const QString& text)
{
    const QCollator& collator = NameCollator();
    for (int i = 0; i < list.size(); ++i)
        if (collator.compare(list[i], text) == 0)
            return i;
    return -1;
}

// Answers IndexOfText for a list of thousands of entries that is searched
// for each entry of another: the positions are kept in collation order, ties
// in list order, so a binary search lands on the first equal item.
class TEntryIndex
{
public:
    explicit TEntryIndex(const QStringList& list) : FList(list), FCollator(NameCollator()), FOrder(list.size())
    {
        std::iota(FOrder.begin(), FOrder.end(), 0);
        std::stable_sort(FOrder.begin(), FOrder.end(),
                         [this](int a, int b) { return FCollator.compare(FList[a], FList[b]) < 0; });
    }

    int IndexOf(const QString& text) const
    {
        const auto found = std::lower_bound(FOrder.begin(), FOrder.end(), text, [this](int item, const QString& sought) {
            return FCollator.compare(FList[item], sought) < 0;
        });
        if (found == FOrder.end() || FCollator.compare(FList[*found], text) != 0)
            return -1;
        return *found;
    }

private:
    const QStringList& FList;
    const QCollator& FCollator;
    std::vector<int> FOrder;
};

// The part of an entry before its first ";": the first semicolonPos - 1
// characters, empty when there are none.
QString BaseName(const QString& entry, qint32 semicolonPos)
{
    const qint32 length = semicolonPos - 1;
    return length < 1 ? QString() : entry.left(length);
}

// What tells the two walks apart.
struct TWalkSide
{
    const QStringList& Names;
    const QStringList& OtherNames;
    TStoredProc& Proc;
    TStoredProc& OtherProc;
    const QString& Database;
    const QString& OtherDatabase;
    QString MissingLine;  // "not in system N"
    int Tag;
};

void CheckProcs(TSPCompareContext& context, TProgress& progress, const TWalkSide& side)
{
    const int count = int(side.Names.size());
    const TEntryIndex other(side.OtherNames);
    for (int i = 0; i < count; ++i) {
        const QString entry = side.Names[i];
        const int otherIndex = other.IndexOf(entry);
        if (otherIndex == -1) {
            context.FResults << QStringLiteral("SP ") + entry + side.MissingLine;
        } else {
            context.FSemicolonPos = qint32(entry.indexOf(QLatin1Char(';')) + 1);
            side.Proc.SetDatabaseName(side.Database);
            side.Proc.SetStoredProcName(BaseName(entry, context.FSemicolonPos));
            if (side.Proc.DescriptionsAvailable())
                CompareProcParams(context, side.Proc, side.OtherProc, side.OtherNames, otherIndex, side.Database,
                                  side.OtherDatabase);
        }
        progress.SetBarPosition(side.Tag, i);
    }
}

} // namespace

void CompareStoredProcs(const QString& Database1, const QString& Database2)
{
    // The context frees its components and lists when this returns or
    // raises; each phase's progress window goes with its phase.
    TSPCompareContext context;
    context.FDatabase1 = Database1;
    context.FDatabase2 = Database2;

    FetchProcNames(context, Database1, Database2);

    {
        const std::unique_ptr<TProgress> progress = ComparisonHost().CreateProgress();
        progress->SetLabelCaption(1, QStringLiteral("Checking Stored procedures from System 1 : ") + context.FDatabase1);
        progress->SetLabelCaption(2, QStringLiteral("Checking Stored procedures from System 2 : ") + context.FDatabase2);
        // The walks count from 0 on bars that start at 1, so a bar of this
        // phase stops one short of its end.
        progress->SetBarRange(1, 1, int(context.FProcNames1.size()), 0);
        progress->SetBarRange(2, 1, int(context.FProcNames2.size()), 0);
        progress->Show();
        CheckProcsInSystem2(context, *progress);
        CheckProcsInSystem1(context, *progress);
    }

    ShowResults(context.FResults);
}

void FetchProcNames(TSPCompareContext& context, const QString& Database1, const QString& Database2)
{
    const std::unique_ptr<TProgress> progress = ComparisonHost().CreateProgress();
    progress->SetLabelCaption(1, QStringLiteral("Getting Stored procedures from ") + Database1);
    progress->SetLabelCaption(2, QStringLiteral("Getting Stored procedures from ") + Database2);
    progress->SetBarRange(1, 0, 1, 0);
    progress->SetBarRange(2, 0, 1, 0);
    progress->Show();
    Session.GetStoredProcNames(Database1, context.FProcNames1);
    progress->SetBarPosition(1, 1);
    Session.GetStoredProcNames(Database2, context.FProcNames2);
    progress->SetBarPosition(2, 1);
}

void CheckProcsInSystem2(TSPCompareContext& context, TProgress& progress)
{
    CheckProcs(context, progress,
               {context.FProcNames1, context.FProcNames2, *context.FProc1, *context.FProc2, context.FDatabase1,
                context.FDatabase2, QStringLiteral(" not in system 2"), 1});
}

void CheckProcsInSystem1(TSPCompareContext& context, TProgress& progress)
{
    CheckProcs(context, progress,
               {context.FProcNames2, context.FProcNames1, *context.FProc2, *context.FProc1, context.FDatabase2,
                context.FDatabase1, QStringLiteral(" not in system 1"), 2});
}

void CompareProcParams(TSPCompareContext& context, TStoredProc& ThisProc, TStoredProc& OtherProc,
                       const QStringList& OtherNames, int OtherIndex, const QString& ThisDatabase,
                       const QString& OtherDatabase)
{
    ThisProc.Prepare();
    // Without parameters here there is nothing to look for on the other
    // side; its parameters get their turn in the other walk.
    if (ThisProc.Params().Count() >= 1) {
        OtherProc.SetDatabaseName(OtherDatabase);
        OtherProc.SetStoredProcName(BaseName(OtherNames[OtherIndex], context.FSemicolonPos));
        OtherProc.Prepare();
        struct TUnPrepare
        {
            TStoredProc& Proc;
            ~TUnPrepare() { Proc.UnPrepare(); }
        } unPrepareOther{OtherProc};
        QStringList thisList;
        QStringList otherList;
        GetParamNames(ThisProc.Params(), thisList);
        GetParamNames(OtherProc.Params(), otherList);
        for (const QString& name : std::as_const(thisList))
            if (IndexOfText(otherList, name) == -1)
                context.FResults << QStringLiteral("SP Param : ") + name + QStringLiteral(" not in system ")
                                        + ThisDatabase + QLatin1Char('.') + ThisProc.StoredProcName();
    }
    ThisProc.UnPrepare();
}

void GetParamNames(const TParams& params, QStringList& list)
{
    for (int i = 0; i < params.Count(); ++i)
        list << params[i].Name();
}
