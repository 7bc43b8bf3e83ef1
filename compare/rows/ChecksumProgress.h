// The bars of a checksum walk, which the merge moves over only the rows it
// reads: each position goes to its place among all the table's rows, so
// the bars move as the merge over the whole tables would move them.
#pragma once

#include "compare/ComparisonHost.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The bars of the whole walk, moved by the merge over the rows read: a
// position among the rows read goes to its place among all rows, and the
// rows of the equal ranges before it are passed, one by one, as the merge
// over the whole tables would pass them.
class TPlacedProgress : public TProgress
{
public:
    TPlacedProgress(TProgress& bars, const std::vector<std::pair<qint64, qint64>>* pieces, qint64* at)
        : FBars(bars), FPieces(pieces), FAt(at)
    {
    }
    void SetLabelCaption(int tag, const QString& caption) override { FBars.SetLabelCaption(tag, caption); }
    // The bars span the whole tables, set once from the checksummed counts:
    // a piece's merge, which sees its own rows only, would bring them down
    // to its rows when it ends on fewer than the table holds.
    void SetBarRange(int, int, int, int) override {}
    void Show() override { FBars.Show(); }
    void SetStatus(const QString& text) override { FBars.SetStatus(text); }
    void SetBarPosition(int tag, int position) override
    {
        const auto& pieces = FPieces[tag - 1];
        auto piece = std::upper_bound(pieces.begin(), pieces.end(), std::pair<qint64, qint64>(position, INT64_MAX));
        const qint64 placed = piece == pieces.begin() ? position : (piece - 1)->second + (position - (piece - 1)->first);
        PassTo(tag, placed);
    }
    // Moves the bar row by row to just before position, then to it.
    void PassTo(int tag, qint64 position)
    {
        qint64& at = FAt[tag - 1];
        while (at + 1 < position)
            FBars.SetBarPosition(tag, int(++at));
        if (position > at) {
            at = position;
            FBars.SetBarPosition(tag, int(at));
        }
    }

private:
    TProgress& FBars;
    const std::vector<std::pair<qint64, qint64>>* FPieces;
    // How far each bar has come, kept from one piece to the next.
    qint64* FAt;
};

// An amount of data as the progress line tells it: bytes below a
// kilobyte, else kB, MB or GB (of 1000) to one decimal.
inline QString DataAmountText(qint64 bytes)
{
    static const char* const units[] = {"kB", "MB", "GB", "TB"};
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    double amount = double(bytes) / 1000.0;
    int unit = 0;
    while (amount >= 999.95 && unit < 3) {
        amount /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(amount, 0, 'f', 1).arg(QLatin1String(units[unit]));
}
