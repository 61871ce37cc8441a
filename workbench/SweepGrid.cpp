// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/SweepGrid.h"

#include "texts/Language.h"

#include <algorithm>

#include "melody_data/IntegerText.h"

namespace {

// A text "N" or "A..B", converted: its first and last value.
struct Range {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::uint64_t Size() const {
        return static_cast<std::uint64_t>(std::int64_t{last} - first) + 1;
    }
};

Range ConvertRange(const std::string& text) {
    const std::size_t dots = text.find("..");
    if (dots == std::string::npos) {
        const std::int32_t value = StrToInt(text);
        return {value, value};
    }
    const Range range{StrToInt(text.substr(0, dots)), StrToInt(text.substr(dots + 2))};
    if (range.first > range.last)
        throw SweepTextError(
            TrFormat("диапазон %1 идёт назад; напишите сначала меньший конец", {text}));
    return range;
}

// The items of a list separated by commas, each converted; an empty item
// is a text that does not convert, as an emptied box is.
std::vector<Range> ConvertRanges(const std::string& list) {
    std::vector<Range> ranges;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        ranges.push_back(ConvertRange(list.substr(start, comma - start)));
        if (comma == std::string::npos)
            return ranges;
        start = comma + 1;
    }
}

std::uint64_t SizeBound(const std::vector<Range>& ranges) {
    std::uint64_t size = 0;
    for (const Range& range : ranges)
        size += range.Size();
    return size;
}

// Every value of the ranges, ascending, each once; map turns a value into
// the one in effect.
template <class Map> std::vector<std::int32_t> Values(const std::vector<Range>& ranges, Map map) {
    std::vector<std::int32_t> values;
    for (const Range& range : ranges)
        for (std::int64_t v = range.first; v <= range.last; ++v)
            values.push_back(map(static_cast<std::int32_t>(v)));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The product of the sizes, or more than the limit where it would be.
std::uint64_t BoundedProduct(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > (MaxSweepCombinations + 1) / a)
        return MaxSweepCombinations + 1;
    return a * b;
}

} // namespace

std::uint64_t SweepGrid::Blocks() const {
    std::uint64_t blocks = orders.size();
    for (const std::vector<std::int32_t>& step : ranks)
        blocks *= step.size();
    return blocks;
}

std::int32_t SweepGrid::OrderOf(std::uint64_t block) const {
    for (int i = RankedStepCount - 1; i >= 0; --i)
        block /= ranks[i].size();
    return orders[block];
}

StepRanks SweepGrid::RanksOf(std::uint64_t block) const {
    StepRanks result{};
    for (int i = RankedStepCount - 1; i >= 0; --i) {
        result[i] = ranks[i][block % ranks[i].size()];
        block /= ranks[i].size();
    }
    return result;
}

SweepPlan PlanSweep(MelodyState& state, const SweepTexts& texts, const ShowMessageFn& showMessage) {
    SweepPlan plan;
    // The orders first: only whether 1 and another number are among them
    // matters, so a range is not spelt out.
    bool first = false, second = false;
    for (const Range& range : ConvertRanges(texts.order)) {
        first = first || (range.first <= 1 && range.last >= 1);
        second = second || range.first != 1 || range.last != 1;
    }
    if (first)
        plan.grid.orders.push_back(1);
    if (second)
        plan.grid.orders.push_back(2);
    for (const std::int32_t order : plan.grid.orders) {
        ApplyOrder(state, order);
        plan.posled[order] = state.Posled;
    }

    const std::vector<Range> minStats = ConvertRanges(texts.minStat);
    bool corrected = false;
    for (const Range& range : minStats)
        corrected = corrected || range.first < 1;
    // One message for the sweep, as one MinStat box would give it.
    if (corrected)
        CorrectMinStat(state, 0, showMessage);

    std::array<std::vector<Range>, RankedStepCount> ranks;
    std::uint64_t bound = BoundedProduct(plan.grid.orders.size(), SizeBound(minStats));
    for (int i = 0; i < RankedStepCount; ++i) {
        ranks[i] = {ConvertRange(texts.ranks[i])};
        bound = BoundedProduct(bound, SizeBound(ranks[i]));
    }
    if (bound > MaxSweepCombinations)
        throw SweepTextError(TrFormat("в переборе больше %1 комбинаций; дайте меньше значений",
                                      {std::to_string(MaxSweepCombinations)}));

    plan.grid.minStats = Values(minStats, [](std::int32_t v) { return std::max(v, 1); });
    for (int i = 0; i < RankedStepCount; ++i)
        plan.grid.ranks[i] = Values(ranks[i], [](std::int32_t v) { return v; });
    return plan;
}

std::string ValuesText(const std::vector<std::int32_t>& values, std::size_t first,
                       std::size_t last) {
    std::string text;
    for (std::size_t i = first; i <= last;) {
        std::size_t end = i;
        while (end < last && std::int64_t{values[end + 1]} == std::int64_t{values[end]} + 1)
            ++end;
        if (!text.empty())
            text += ',';
        text += IntToStr(values[i]);
        // Two neighbours read better listed than as a range.
        if (end == i + 1)
            text += ',' + IntToStr(values[end]);
        else if (end > i + 1)
            text += ".." + IntToStr(values[end]);
        i = end + 1;
    }
    return text;
}
