// Which name of one list stands for which name of another, as the table
// and stored procedure comparisons pair them: "a" and "A" may be two tables
// or two routines of one database, so a name spelt exactly alike on the
// other side is its partner before one that differs in letter case only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Three-way order of two names that holds names equal when they differ in
// letter case only (negative, zero, positive).
using TNameOrder = std::function<int(const QString&, const QString&)>;

// For each name of one list, the position of its partner in the other list,
// or -1 when it has none.
struct TNamePairs
{
    std::vector<int> Partners1;  // of names1, into names2
    std::vector<int> Partners2;  // of names2, into names1
};

// Each name pairs with one name at most: first with the other side's first
// unpaired name equal to it exactly, then, among the names left on both
// sides, in list order, with the first left that ignoringCase holds equal.
// Proportional to n log n, for lists of thousands of routines.
TNamePairs PairNames(const QStringList& names1, const QStringList& names2, const TNameOrder& ignoringCase);

// QString's own comparison without regard to letter case.
int CompareIgnoringCase(const QString& a, const QString& b);
