// The one place that chooses how a run walks its two tables, from what the
// open databases tell of their rows (their capabilities): a merge of both tables
// read whole in key order, where the client decides the order and equality
// of the keys exactly (values/KeyOrder); lookups of many keys per
// statement, where only the databases can; one lookup per row where
// neither works. All of them give the same lines.
#pragma once

#include "compare/rows/RowDif.h"

#include <QString>
#include <QStringList>

enum class TRowStrategy { Automatic, Merge, Batch, PerRow, Checksum };

// Makes every run take this strategy (Automatic: the best one the two
// databases allow). For tests and benchmarks, which show that all of them
// give the same lines.
void SetRowStrategyForTesting(TRowStrategy strategy);
TRowStrategy RowStrategyForTesting();
// Whether runs checksum key ranges on each server where their tables allow
// it (the command line's --checksum), rather than reading both tables whole.
void SetChecksumWalk(bool wanted);
// The strategy the last run took, and its name.
TRowStrategy LastRowStrategy();
QString RowStrategyName(TRowStrategy strategy);

// The strategy for the key pairs of a run, and the ORDER BY terms each side
// reads its keys in. Keeps in the context how each key pair compares on the
// client, the order a merge walks in. Every walk feeds the "Generate SQL"
// scripts, so the option does not change the strategy.
TRowStrategy ChooseWalk(TRowCompareContext& context, const QStringList& names1, const QStringList& names2,
                        QStringList& order1, QStringList& order2);
