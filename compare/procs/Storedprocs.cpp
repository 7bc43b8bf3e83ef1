#include "compare/procs/Storedprocs.h"

#include "compare/ComparisonHost.h"
#include "compare/NamePairs.h"

#include <QCollator>
#include <QLocale>

namespace {

// Names that differ in letter case only, under the user's locale, pair when
// neither has a partner spelt exactly alike.
const QCollator& NameCollator()
{
    // A collator is no thing to share between threads.
    thread_local QCollator collator;
    if (collator.locale() != QLocale() || collator.caseSensitivity() != Qt::CaseInsensitive) {
        collator.setLocale(QLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator;
}

int CompareNames(const QString& a, const QString& b)
{
    return NameCollator().compare(a, b);
}

// The part of an entry before its first ";": the first semicolonPos - 1
// characters, empty when there are none.
QString BaseName(const QString& entry, qint32 semicolonPos)
{
    const qint32 length = semicolonPos - 1;
    return length < 1 ? QString() : entry.left(length);
}

// A procedure, or a parameter of one, missing from a System: the line just
// added, as a record.
void KeepMissing(TSPCompareContext& context, int system, const char* objectKind, const QString& name,
                 const QString& procedure = QString())
{
    if (!context.FKeepRecords)
        return;
    TResultRecord record = ResultRecordOf("procs", "missing", system, context.FResults.last());
    record.ObjectKind = QLatin1String(objectKind);
    record.Object = name;
    record.Procedure = procedure;
    context.FRecords << record;
}

// What tells the two walks apart.
struct TWalkSide
{
    const QStringList& Names;
    const QStringList& OtherNames;
    // Of each entry of Names, its partner's position in OtherNames, or -1.
    const std::vector<int>& Partners;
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
    for (int i = 0; i < count; ++i) {
        const QString entry = side.Names[i];
        const int otherIndex = side.Partners[std::size_t(i)];
        if (otherIndex == -1) {
            context.FResults << QStringLiteral("SP ") + entry + side.MissingLine;
            KeepMissing(context, 3 - side.Tag, "procedure", entry);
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
    context.FKeepRecords = WantRecords();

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

    ShowResults(context.FResults, context.FRecords);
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
    const TNamePairs pairs = PairNames(context.FProcNames1, context.FProcNames2, CompareNames);
    CheckProcs(context, progress,
               {context.FProcNames1, context.FProcNames2, pairs.Partners1, *context.FProc1, *context.FProc2,
                context.FDatabase1, context.FDatabase2, QStringLiteral(" not in system 2"), 1});
}

void CheckProcsInSystem1(TSPCompareContext& context, TProgress& progress)
{
    // Paired as System 1's walk pairs them, so both walks agree.
    const TNamePairs pairs = PairNames(context.FProcNames1, context.FProcNames2, CompareNames);
    CheckProcs(context, progress,
               {context.FProcNames2, context.FProcNames1, pairs.Partners2, *context.FProc2, *context.FProc1,
                context.FDatabase2, context.FDatabase1, QStringLiteral(" not in system 1"), 2});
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
        // Parameters "a" and "A" of one routine are two parameters too.
        const std::vector<int> partners = PairNames(thisList, otherList, CompareNames).Partners1;
        for (int i = 0; i < thisList.size(); ++i)
            if (partners[std::size_t(i)] == -1) {
                const QString procedure = ThisDatabase + QLatin1Char('.') + ThisProc.StoredProcName();
                context.FResults << QStringLiteral("SP Param : ") + thisList[i] + QStringLiteral(" not in system ")
                                        + procedure;
                // System 1's walk looks with System 1's component.
                KeepMissing(context, &ThisProc == context.FProc1.get() ? 2 : 1,
                            "parameter", thisList[i], procedure);
            }
    }
    ThisProc.UnPrepare();
}

void GetParamNames(const TParams& params, QStringList& list)
{
    for (int i = 0; i < params.Count(); ++i)
        list << params[i].Name();
}
