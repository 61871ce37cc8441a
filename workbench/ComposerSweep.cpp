// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/ComposerSweep.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "melody_data/IntegerText.h"
#include "melody_data/Processors.h"
#include "synthesis/CompositionObserver.h"

namespace {

struct MelodyHash {
    std::size_t operator()(const TMelod& melody) const {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (int p = 1; p <= MelodyLength; ++p) {
            hash ^= static_cast<std::uint32_t>(melody[p]);
            hash *= 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        return static_cast<std::size_t>(hash);
    }
};

// The melodies one thread has found, each with its runs of settings.
using Found = std::unordered_map<TMelod, SweptMelody, MelodyHash>;

// A melody's figures are worked out by the thread that first finds it, not
// after the threads have ended, where they were a fifth of a sweep's time on
// 15 processors.
void Note(Found& found, const TMelod& melody, const MelodyState& sources, std::uint64_t block,
          std::uint32_t first, std::uint32_t last) {
    SweptMelody& swept = found[melody];
    if (swept.runs.empty()) {
        swept.melody = melody;
        swept.figures = FiguresOf(melody, sources);
    }
    swept.combinations += last - first + 1;
    if (!swept.runs.empty()) {
        SettingsRun& previous = swept.runs.back();
        if (previous.block == block && previous.lastMinStat + 1 == first) {
            previous.lastMinStat = last;
            return;
        }
    }
    swept.runs.push_back({block, first, last});
}

// The MinStat values a composition stands for. MinStat enters a composition
// only where a choice of two or three positions compares its winning score
// with it: a score below MinStat falls back, any other stands. Every MinStat
// that every comparison decides the same way gives the same melody: above
// each score that fell back and up to each score that stood. Steps whose
// rank is 0 or less take note value 1 whatever the comparison says, so they
// bound nothing (and their score is one left over from before).
class MinStatBounds final : public CompositionObserver {
  public:
    explicit MinStatBounds(const MelodyState& state) : state_(state) {}

    void Chose(int step, int order, std::int32_t, std::int32_t winningScore) override {
        if (pendingOrder_ != 0) {
            const bool fellBack = step == pendingStep_ && order == pendingOrder_ - 1;
            Decided(fellBack);
        }
        pendingOrder_ = 0;
        if (order >= 2 && state_.NomerMax[step] >= 1) {
            pendingStep_ = step;
            pendingOrder_ = order;
            pendingScore_ = winningScore;
        }
    }
    void Shifted(std::int32_t) override {
        if (pendingOrder_ != 0)
            Decided(false);
        pendingOrder_ = 0;
    }

    // The least and the greatest MinStat that give the melody composed.
    std::int64_t Lowest() const { return lowest_; }
    std::int64_t Highest() const { return highest_; }
    void Reset() {
        lowest_ = std::numeric_limits<std::int64_t>::min();
        highest_ = std::numeric_limits<std::int64_t>::max();
        pendingOrder_ = 0;
    }

  private:
    void Decided(bool fellBack) {
        if (fellBack)
            lowest_ = std::max<std::int64_t>(lowest_, std::int64_t{pendingScore_} + 1);
        else
            highest_ = std::min<std::int64_t>(highest_, pendingScore_);
    }

    const MelodyState& state_;
    int pendingStep_ = 0;
    int pendingOrder_ = 0;
    std::int32_t pendingScore_ = 0;
    std::int64_t lowest_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t highest_ = std::numeric_limits<std::int64_t>::max();
};

// One thread's part: blocks taken one after another from the shared counter.
struct Worker {
    const SweepPlan& plan;
    std::atomic<std::uint64_t>& nextBlock;
    std::atomic<std::uint64_t>& done;
    const std::atomic<bool>& stop;
    std::unique_ptr<MelodyState> state;
    Found found;
    // What it found, cut by the melodies' hashes into one share for each
    // thread that merges (Share).
    std::vector<std::vector<SweptMelody>> shares;

    void ComposeBlock(std::uint64_t block) {
        const SweepGrid& grid = plan.grid;
        const std::int32_t order = grid.OrderOf(block);
        state->Posled = plan.posled[order];
        state->NomerPosled = order;
        const StepRanks ranks = grid.RanksOf(block);
        MinStatBounds bounds(*state);
        const auto count = static_cast<std::uint32_t>(grid.minStats.size());
        for (std::uint32_t i = 0; i < count;) {
            state->MinStat = grid.minStats[i];
            bounds.Reset();
            ComposeWithRanks(*state, ranks, bounds);
            // The values after this one that the same comparisons decide alike.
            std::uint32_t last = i;
            while (last + 1 < count && grid.minStats[last + 1] <= bounds.Highest())
                ++last;
            Note(found, state->MelodNew, *state, block, i, last);
            done.fetch_add(last - i + 1, std::memory_order_relaxed);
            i = last + 1;
        }
    }

    // Cut while the thread still runs: the merge that follows takes the
    // shares on several threads at once, each melody in one of them.
    void Share(std::size_t count) {
        shares.assign(count, {});
        const MelodyHash hash;
        for (auto& [melody, swept] : found)
            shares[hash(melody) % count].push_back(std::move(swept));
        found = Found();
    }

    void Run() {
        const std::uint64_t blocks = plan.grid.Blocks();
        while (!stop.load(std::memory_order_relaxed)) {
            const std::uint64_t block = nextBlock.fetch_add(1, std::memory_order_relaxed);
            if (block >= blocks)
                break;
            ComposeBlock(block);
        }
    }
};

// The runs in the grid's order, those that touch joined: a block was
// composed by one thread, so only runs of one block can touch.
void Tidy(std::vector<SettingsRun>& runs) {
    std::sort(runs.begin(), runs.end(), [](const SettingsRun& a, const SettingsRun& b) {
        return a.block != b.block ? a.block < b.block : a.firstMinStat < b.firstMinStat;
    });
    std::vector<SettingsRun> joined;
    for (const SettingsRun& run : runs) {
        if (!joined.empty() && joined.back().block == run.block &&
            joined.back().lastMinStat + 1 == run.firstMinStat)
            joined.back().lastMinStat = run.lastMinStat;
        else
            joined.push_back(run);
    }
    runs = std::move(joined);
}

// The order of the result: the most novel first, then by the first
// combination that gave each (no two melodies share one).
struct MoreNovel {
    const SweepGrid& grid;
    bool operator()(const SweptMelody& a, const SweptMelody& b) const {
        if (a.figures.longestRun.length != b.figures.longestRun.length)
            return a.figures.longestRun.length < b.figures.longestRun.length;
        return a.FirstCombination(grid) < b.FirstCombination(grid);
    }
};

// Share `share` of every worker's melodies merged, each melody's runs in
// the grid's order, in the order of the result.
std::vector<SweptMelody> MergeShare(std::vector<Worker>& workers, std::size_t share,
                                    const SweepGrid& grid) {
    Found merged;
    for (Worker& worker : workers) {
        for (SweptMelody& swept : worker.shares[share]) {
            SweptMelody& target = merged[swept.melody];
            if (target.runs.empty()) {
                target.melody = swept.melody;
                target.figures = swept.figures;
            }
            target.combinations += swept.combinations;
            target.runs.insert(target.runs.end(), swept.runs.begin(), swept.runs.end());
        }
        worker.shares[share] = {};
    }
    std::vector<SweptMelody> melodies;
    melodies.reserve(merged.size());
    for (auto& [melody, swept] : merged) {
        Tidy(swept.runs);
        melodies.push_back(std::move(swept));
    }
    std::sort(melodies.begin(), melodies.end(), MoreNovel{grid});
    return melodies;
}

// Every worker's melodies in the order of the result: the shares merged on
// the threads at once, then taken from the fronts of the merged shares.
std::vector<SweptMelody> MergeShares(std::vector<Worker>& workers, const SweepGrid& grid) {
    const std::size_t shares = workers.size();
    std::vector<std::vector<SweptMelody>> merged(shares);
    std::vector<std::thread> mergers;
    std::mutex mutex;
    std::exception_ptr mergeFailure;
    for (std::size_t share = 1; share < shares; ++share)
        mergers.emplace_back([&, share] {
            try {
                merged[share] = MergeShare(workers, share, grid);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!mergeFailure)
                    mergeFailure = std::current_exception();
            }
        });
    try {
        merged[0] = MergeShare(workers, 0, grid);
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!mergeFailure)
            mergeFailure = std::current_exception();
    }
    for (std::thread& merger : mergers)
        merger.join();
    if (mergeFailure)
        std::rethrow_exception(mergeFailure);
    std::size_t total = 0;
    for (const std::vector<SweptMelody>& share : merged)
        total += share.size();
    std::vector<SweptMelody> melodies;
    melodies.reserve(total);
    std::vector<std::size_t> next(shares, 0);
    const MoreNovel moreNovel{grid};
    for (std::size_t taken = 0; taken < total; ++taken) {
        std::size_t best = shares;
        for (std::size_t share = 0; share < shares; ++share)
            if (next[share] < merged[share].size() &&
                (best == shares || moreNovel(merged[share][next[share]], merged[best][next[best]])))
                best = share;
        melodies.push_back(std::move(merged[best][next[best]++]));
    }
    return melodies;
}

} // namespace

std::uint64_t SweptMelody::FirstCombination(const SweepGrid& grid) const {
    return runs.front().block * grid.minStats.size() + runs.front().firstMinStat;
}

SweepResult ComposeSweep(const MelodyState& sources, const SweepPlan& plan,
                         const SweepControl& control) {
    SweepResult result;
    result.combinations = plan.grid.Count();
    const std::uint64_t blocks = plan.grid.Blocks();
    int threads = control.threads > 0 ? control.threads : ProcessorsToRunOn();
    threads = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(threads),
                                                       std::max<std::uint64_t>(blocks, 1)));

    std::atomic<std::uint64_t> nextBlock{0};
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> stop{false};
    std::vector<Worker> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t)
        workers.push_back(Worker{plan, nextBlock, done, stop, CopyWithoutFiles(sources), {}, {}});

    std::mutex mutex;
    std::condition_variable finished;
    int running = threads;
    std::exception_ptr failure;
    std::vector<std::thread> pool;
    for (Worker& worker : workers)
        pool.emplace_back([&worker, &mutex, &finished, &running, &failure, &stop, threads] {
            try {
                worker.Run();
                worker.Share(static_cast<std::size_t>(threads));
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
            }
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            finished.notify_all();
        });
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, control.progressInterval);
            if (running == 0)
                break;
            lock.unlock();
            if (control.stopRequested && control.stopRequested())
                stop = true;
            if (control.progress)
                control.progress(done.load(), result.combinations);
            lock.lock();
        }
    }
    for (std::thread& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    // A stop asked for as the last blocks ended still counts.
    if (control.stopRequested && control.stopRequested())
        stop = true;

    result.composed = done.load();
    result.stopped = result.composed < result.combinations;
    result.melodies = MergeShares(workers, plan.grid);
    return result;
}

RunSettings SettingsOf(const SweepGrid& grid, const SettingsRun& run) {
    RunSettings settings;
    settings.order = grid.OrderOf(run.block);
    settings.ranks = grid.RanksOf(run.block);
    settings.minStats.assign(grid.minStats.begin() + run.firstMinStat,
                             grid.minStats.begin() + run.lastMinStat + 1);
    return settings;
}

std::string SettingsText(const SweepGrid& grid, const SweptMelody& melody) {
    std::string text;
    for (const SettingsRun& run : melody.runs) {
        if (!text.empty())
            text += "; ";
        text += "order " + IntToStr(grid.OrderOf(run.block)) + ", MinStat " +
                ValuesText(grid.minStats, run.firstMinStat, run.lastMinStat) + ", ranks";
        for (const std::int32_t rank : grid.RanksOf(run.block))
            text += ' ' + IntToStr(rank);
    }
    return text;
}
