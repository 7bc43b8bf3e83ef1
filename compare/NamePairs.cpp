/*
 * Pairs names in two passes: a hash of names2 settles exact matches, then a binary search over the
 * sorted leftovers settles those that ignoringCase holds equal. Both partner lists start at -1 and
 * are written together, so each mirrors the other, and the second pass relies on -1 to see what
 * the first left open.
 */
#include "compare/NamePairs.h"

#include <QHash>
#include <QList>
#include <algorithm>

TNamePairs PairNames(const QStringList& names1, const QStringList& names2, const TNameOrder& ignoringCase)
{
    TNamePairs pairs{std::vector<int>(names1.size(), -1), std::vector<int>(names2.size(), -1)};

    // Exactly equal names, in list order on both sides.
    QHash<QString, QList<int>> unpaired2;
    for (int j = 0; j < names2.size(); ++j)
        unpaired2[names2[j]].append(j);
    for (int i = 0; i < names1.size(); ++i) {
        const auto found = unpaired2.find(names1[i]);
        if (found == unpaired2.end() || found->isEmpty())
            continue;
        // Taking the position out of the list stops a repeated name in names1 from claiming the
        // same partner twice.
        const int j = found->takeFirst();
        pairs.Partners1[i] = j;
        pairs.Partners2[j] = i;
    }

    // What is left of System 2 in case-blind order, equal names in list
    // order; each run of equal names hands out its members one by one.
    std::vector<int> left2;
    for (int j = 0; j < names2.size(); ++j)
        if (pairs.Partners2[j] < 0)
            left2.push_back(j);
    std::stable_sort(left2.begin(), left2.end(),
                     [&](int a, int b) { return ignoringCase(names2[a], names2[b]) < 0; });
    std::vector<int> handedOut(left2.size(), 0);
    for (int i = 0; i < names1.size(); ++i) {
        if (pairs.Partners1[i] >= 0)
            continue;
        const auto run = std::lower_bound(left2.begin(), left2.end(), names1[i], [&](int item, const QString& name) {
            return ignoringCase(names2[item], name) < 0;
        });
        const std::size_t start = std::size_t(run - left2.begin());
        // Only the slot at a run's start counts what the run has given out. With "ab" and "Ab"
        // left, "aB" gets position 0 and "AB" position 1; a third such name lands past the run and
        // stays at -1.
        const std::size_t next = start + std::size_t(start < handedOut.size() ? handedOut[start] : 0);
        if (next >= left2.size() || ignoringCase(names2[left2[next]], names1[i]) != 0)
            continue;
        ++handedOut[start];
        pairs.Partners1[i] = left2[next];
        pairs.Partners2[left2[next]] = i;
    }
    return pairs;
}

int CompareIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}
