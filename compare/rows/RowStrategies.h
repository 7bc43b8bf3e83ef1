// The ways the row comparison walks its two tables, all giving the same
// lines: a merge of both tables read whole in key order, where the client
// decides the order and equality of the keys exactly; lookups of many keys
// per statement, where only the databases can; one lookup per row where
// neither works.
#pragma once

#include "compare/rows/RowDif.h"

#include <QString>
#include <QStringList>

class TProgress;

enum class TRowStrategy { Automatic, Merge, Batch, PerRow };

// Makes every run take this strategy (Automatic: the best one the two
// databases allow). For tests and benchmarks, which show that all of them
// give the same lines.
void SetRowStrategyForTesting(TRowStrategy strategy);
TRowStrategy RowStrategyForTesting();
// The strategy the last run took, and its name.
TRowStrategy LastRowStrategy();
QString RowStrategyName(TRowStrategy strategy);

// What one run's walk shares between its steps.
struct TRowWalk
{
    TRowCompareContext& Context;
    TProgress& Progress;
    const QStringList& Names1;
    const QStringList& Names2;
    // Pass 1's lines and pass 2's, shown one after the other.
    QStringList Lines1;
    QStringList Lines2;
};

// The strategy for the key pairs of a run, and the ORDER BY terms each side
// reads its keys in.
TRowStrategy ChooseRowStrategy(TRowCompareContext& context, const QStringList& names1, const QStringList& names2,
                               QStringList& order1, QStringList& order2);

// Both passes in one read of each table, through the context's key
// queries, opened on every field after the keys in key order.
void MergeRows(TRowWalk& walk);
// Each pass walks its key query and looks its keys up a block at a time.
void BatchRows(TRowWalk& walk);

// The two points where a pass reports: a walked row the other side lacks,
// and a field of a walked row that differs. Key gives the walked key's
// values as its parameters, in the order of the walked side's key names.
void ReportMissingRow(TRowWalk& walk, int pass, TQuery& key);
void ReportDifferentField(TRowWalk& walk, int pass, const QString& fieldName, TQuery& key);
