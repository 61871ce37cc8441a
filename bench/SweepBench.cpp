// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep of varnel sweep, in process on the sample files:
//   - 10,000 combinations (orders 1 and 2, MinStat 1..10, ranks 1..5 at
//     steps 2 to 4 and 1..4 at step 5) on one thread: at most 1 s;
//   - the same on every processor the program may run on, against one
//     thread: the speed-up for each thread count, and its share of the
//     threads (aim: at least 0.7 of linear);
//   - the most memory live during sweeps of 1,000 to 1,000,000 combinations
//     that give few distinct melodies (MinStat over a long range), and of
//     the 10,000 above: flat in the combinations, growing with the distinct
//     melodies kept (aim: the largest sweep of few melodies within 2 times
//     the smallest's).
// Each figure is the quickest of a few runs, taken side by side in one run of
// this program. The exit code is 1 when an aim is missed.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/MelodyFiles.h"
#include "melody_data/Processors.h"
#include "workbench/ComposerSweep.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void Allocated(void* p) {
    const long long now = liveBytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    Allocated(p);
    return p;
}

void Release(void* p) {
    if (p != nullptr)
        liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

// Every form of new and delete through the two below: a delete that called
// another operator delete would pair, in GCC's eyes, with the wrong new
// (-Wmismatched-new-delete).
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}

namespace {

const std::string DataDir = VARNEL_DATA_DIR_IN_SOURCE;
constexpr double SecondsForTenThousand = 1.0;
constexpr double LinearShareAim = 0.7;
constexpr double MemoryGrowthAim = 2.0;

std::unique_ptr<MelodyState> SampleState() {
    auto state = std::make_unique<MelodyState>();
    state->FileIn.Assign(DataDir + "/" + InputFileName);
    LoadInputMelod(*state);
    state->FilePosled.Assign(DataDir + "/" + PosledFileName);
    return state;
}

SweepPlan Plan(MelodyState& state, const std::string& minStats, const RankTexts& ranks) {
    SweepTexts texts;
    texts.order = "1,2";
    texts.minStat = minStats;
    texts.ranks = ranks;
    return PlanSweep(state, texts, [](const std::string&) {});
}

struct Measured {
    double seconds = 0;
    std::size_t distinct = 0;
    long long peakBytes = 0;
};

// The quickest of `runs` sweeps, and the most memory live in any of them
// beyond what was live before.
Measured Measure(const MelodyState& sources, const SweepPlan& plan, int threads, int runs) {
    Measured best;
    best.seconds = 1e9;
    for (int r = 0; r < runs; ++r) {
        const long long before = liveBytes.load();
        peakBytes = before;
        SweepControl control;
        control.threads = threads;
        const auto start = std::chrono::steady_clock::now();
        const SweepResult result = ComposeSweep(sources, plan, control);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best.seconds = std::min(best.seconds, seconds);
        best.distinct = result.melodies.size();
        best.peakBytes = std::max(best.peakBytes, peakBytes.load() - before);
    }
    return best;
}

} // namespace

int main() {
    std::unique_ptr<MelodyState> sources;
    SweepPlan tenThousand;
    try {
        sources = SampleState();
        tenThousand = Plan(*sources, "1..10", {"1..5", "1..5", "1..5", "1..4", "1", "1", "1"});
    } catch (const EInOutError& error) {
        std::printf("cannot read the sample files: %s\n", error.what());
        return 1;
    }
    bool ok = true;
    // Other work on the machine slows every figure; the load says how much
    // of it there was.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average before the runs: %.2f (the program may run on %d processors)\n",
                    load[0], ProcessorsToRunOn());

    const Measured one = Measure(*sources, tenThousand, 1, 3);
    std::printf("%llu combinations on 1 thread: %.3f s, %zu distinct melodies (aim: at most "
                "%.1f s)%s\n",
                static_cast<unsigned long long>(tenThousand.grid.Count()), one.seconds,
                one.distinct, SecondsForTenThousand,
                one.seconds > SecondsForTenThousand ? "  too slow" : "");
    ok = ok && one.seconds <= SecondsForTenThousand;

    const int processors = ProcessorsToRunOn();
    std::printf("\nthreads  seconds  speed-up  share of linear (aim: at least %.1f)\n",
                LinearShareAim);
    std::vector<int> counts = {1, 2, 4, 8, processors};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    for (const int threads : counts) {
        if (threads > processors)
            continue;
        const Measured m = threads == 1 ? one : Measure(*sources, tenThousand, threads, 3);
        const double speedUp = one.seconds / m.seconds;
        const double share = speedUp / threads;
        // Only the processors the program may run on count for the aim.
        const bool missed = threads == processors && share < LinearShareAim;
        std::printf("%7d  %7.3f  %8.2f  %5.2f%s\n", threads, m.seconds, speedUp, share,
                    missed ? "  too far from linear" : "");
        ok = ok && !missed;
    }

    std::printf("\ncombinations  distinct  most memory live (aim: the last within %.0f times "
                "the first)\n",
                MemoryGrowthAim);
    long long first = 0, last = 0;
    for (const char* minStats : {"1..500", "1..5000", "1..50000", "1..500000"}) {
        const SweepPlan plan = Plan(*sources, minStats, {"1", "1", "1", "1", "1", "1", "1"});
        const Measured m = Measure(*sources, plan, processors, 1);
        std::printf("%12llu  %8zu  %10lld bytes\n",
                    static_cast<unsigned long long>(plan.grid.Count()), m.distinct, m.peakBytes);
        first = first == 0 ? m.peakBytes : first;
        last = m.peakBytes;
    }
    const Measured realistic = Measure(*sources, tenThousand, processors, 1);
    std::printf("%12llu  %8zu  %10lld bytes (the sweep above: %lld bytes a distinct melody)\n",
                static_cast<unsigned long long>(tenThousand.grid.Count()), realistic.distinct,
                realistic.peakBytes,
                realistic.peakBytes /
                    static_cast<long long>(std::max<std::size_t>(realistic.distinct, 1)));
    const double growth = static_cast<double>(last) / static_cast<double>(first);
    std::printf("growth from the first to the last: %.2f%s\n", growth,
                growth > MemoryGrowthAim ? "  not flat" : "");
    ok = ok && growth <= MemoryGrowthAim;
    return ok ? 0 : 1;
}
