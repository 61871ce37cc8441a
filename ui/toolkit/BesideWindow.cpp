// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/BesideWindow.h"

#include <algorithm>
#include <optional>
#include <tuple>

QRect BesideWindow(const QRect& other, QSize preferred, QSize minimum, const QRect& screen) {
    const int height = std::min(preferred.height(), std::max(minimum.height(), screen.height()));
    const int top =
        std::max(screen.top(), std::min(other.top(), screen.top() + screen.height() - height));
    const int roomRight = screen.left() + screen.width() - (other.left() + other.width());
    const int roomLeft = other.left() - screen.left();
    if (roomRight >= minimum.width())
        return QRect(other.left() + other.width(), top, std::min(preferred.width(), roomRight),
                     height);
    if (roomLeft >= minimum.width()) {
        const int width = std::min(preferred.width(), roomLeft);
        return QRect(other.left() - width, top, width, height);
    }
    const int width = std::min(preferred.width(), std::max(minimum.width(), screen.width()));
    const int left = std::max(screen.left(), screen.left() + screen.width() - width);
    return QRect(left, top, width, height);
}

namespace {

bool CoversAny(const QRect& frame, const std::vector<QRect>& windows) {
    return std::any_of(windows.begin(), windows.end(),
                       [&frame](const QRect& window) { return frame.intersects(window); });
}

// Where a span of the given length goes inside [low, high): against the
// side that faces the other window's span [otherLow, otherHigh), else level
// with its start, moved in to fit.
int PlaceInSpan(int low, int high, int length, int otherLow, int otherHigh) {
    if (low >= otherHigh)
        return low;
    if (high <= otherLow)
        return high - length;
    return std::clamp(otherLow, low, high - length);
}

// The edges that can bound a free part of the screen: the screen's own and
// the windows' on it, in order.
std::vector<int> Edges(const QRect& screen, const std::vector<QRect>& windows, bool across) {
    const int low = across ? screen.left() : screen.top();
    const int high = low + (across ? screen.width() : screen.height());
    std::vector<int> edges{low, high};
    for (const QRect& window : windows) {
        const int start = across ? window.left() : window.top();
        const int end = start + (across ? window.width() : window.height());
        for (const int edge : {start, end})
            if (edge > low && edge < high)
                edges.push_back(edge);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

} // namespace

QRect BesideWindowClearOf(const QRect& other, const std::vector<QRect>& windows, QSize preferred,
                          QSize minimum, QSize least, const QRect& screen) {
    const QRect beside = BesideWindow(other, preferred, minimum, screen);
    if (!CoversAny(beside, windows))
        return beside;
    // A handful of windows give a handful of edges: every free rectangle
    // between them is tried.
    const std::vector<int> xs = Edges(screen, windows, true);
    const std::vector<int> ys = Edges(screen, windows, false);
    std::optional<QRect> best;
    std::tuple<int, int, long long> bestScore;
    for (std::size_t l = 0; l < xs.size(); ++l)
        for (std::size_t r = l + 1; r < xs.size(); ++r)
            for (std::size_t t = 0; t < ys.size(); ++t)
                for (std::size_t b = t + 1; b < ys.size(); ++b) {
                    const QRect free(xs[l], ys[t], xs[r] - xs[l], ys[b] - ys[t]);
                    if (free.width() < least.width() || free.height() < least.height() ||
                        CoversAny(free, windows))
                        continue;
                    const int width = std::min(preferred.width(), free.width());
                    const int height = std::min(preferred.height(), free.height());
                    // Height first (what such a window shows scrolls
                    // sideways), then width; of parts that leave it as much,
                    // the larger, which leaves the most room round it.
                    const long long room = static_cast<long long>(free.width()) * free.height();
                    const auto score = std::make_tuple(height, width, room);
                    if (best && score <= bestScore)
                        continue;
                    const int left = PlaceInSpan(free.left(), free.left() + free.width(), width,
                                                 other.left(), other.left() + other.width());
                    const int top = PlaceInSpan(free.top(), free.top() + free.height(), height,
                                                other.top(), other.top() + other.height());
                    best = QRect(left, top, width, height);
                    bestScore = score;
                }
    return best.value_or(beside);
}
