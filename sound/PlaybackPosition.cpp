// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/PlaybackPosition.h"

#include <algorithm>

void RequestTimeline::Add(std::int64_t start, std::int64_t end) {
    starts_.push_back(start);
    ends_.push_back(end);
}

void RequestTimeline::EndLatestAt(std::int64_t position) {
    // The end only ever moves earlier, and not before the request's own start.
    if (!ends_.empty())
        ends_.back() = std::min(ends_.back(), std::max(position, starts_.back()));
}

// Takes the latest request started by position, end excluded. With 0-100, 100-100 and 100-250,
// position 100 gives index 2.
std::optional<std::size_t> RequestTimeline::At(std::int64_t position) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    if (after == starts_.begin())
        return std::nullopt;
    const std::size_t index = static_cast<std::size_t>(after - starts_.begin()) - 1;
    if (position >= ends_[index])
        return std::nullopt;
    return index;
}
