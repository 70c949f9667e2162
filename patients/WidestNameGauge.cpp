/*
 * Finds the pixel width of the widest name without measuring every name whole. add ranks each name
 * by a cached sum of its per-character advances and keeps only the KeptNames largest sums in a
 * heap. width then measures just those kept names with the font metrics. Names pushed out of the
 * heap, or never let in, leave only their sum behind in widestLeftOut, which is the lowest value
 * width can return.
 */
#include "patients/WidestNameGauge.h"

#include <algorithm>

namespace {

// Names measured whole: the widest sums of a list, with room for ties.
constexpr std::size_t KeptNames = 16;

using Gauged = std::pair<int, QString>;

// A greater-than comparator makes the std heap functions build a min-heap, so front() holds the
// narrowest kept sum.
bool WiderSum(const Gauged& a, const Gauged& b)
{
    return a.first > b.first;
}

}  // namespace

WidestNameGauge::WidestNameGauge(const QFont& font)
    : metrics(font)
    , basicAdvances(0x10000, -1)
{
}

void WidestNameGauge::add(const QString& name)
{
    const int sum = advanceSum(name);
    if (widest.size() == KeptNames) {
        // A sum that only ties the narrowest kept one is left out too; only the sum counts for it.
        if (sum <= widest.front().first) {
            widestLeftOut = std::max(widestLeftOut, sum);
            return;
        }
        // pop_heap moves the narrowest entry to the back, so its sum can be recorded before it is
        // dropped.
        std::pop_heap(widest.begin(), widest.end(), WiderSum);
        widestLeftOut = std::max(widestLeftOut, widest.back().first);
        widest.pop_back();
    }
    widest.emplace_back(sum, name);
    std::push_heap(widest.begin(), widest.end(), WiderSum);
}

int WidestNameGauge::width() const
{
    int measured = 0;
    for (const Gauged& kept : widest)
        measured = std::max(measured, metrics.horizontalAdvance(kept.second));
    return std::max(measured, widestLeftOut);
}

int WidestNameGauge::advanceSum(const QString& name)
{
    int total = 0;
    for (int i = 0; i < name.size(); ++i) {
        const QChar unit = name.at(i);
        // A lone surrogate, with no low half after it, falls through to the per-unit table below.
        if (unit.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(unit, name.at(i + 1));
            auto known = supplementaryAdvances.constFind(code);
            if (known == supplementaryAdvances.constEnd())
                known = supplementaryAdvances.insert(code, metrics.horizontalAdvance(name.mid(i, 2)));
            total += *known;
            ++i;
            continue;
        }
        int& known = basicAdvances[unit.unicode()];
        if (known < 0)
            known = metrics.horizontalAdvance(unit);
        total += known;
    }
    return total;
}
