// SPDX-License-Identifier: GPL-3.0-or-later
// One composition on the sample data with the shipped composer and with the
// literal composer of the tests, for both orders, all ranks 1 and MinStat 1,
// 3 and 12. After the runs it prints how many times faster the shipped
// composer is for each setting; the aim is at least 50. It also counts the
// allocations that a composition makes, which must be none. The shipped
// composer also runs in turns with and without the recorder that "varnel
// explain" uses; the quickest recorded composition may take at most 10% more
// than the quickest plain one. The exit code is 1 when an aim is missed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/MelodyFiles.h"
#include "synthesis/Composer.h"
#include "tests/synthesis/CountingAllocator.h"
#include "tests/synthesis/LiteralComposer.h"
#include "workbench/CompositionReport.h"

namespace {

constexpr double TargetRatio = 50;
constexpr double RecordedTargetRatio = 1.10;
const std::string DataDir = VARNEL_DATA_DIR_IN_SOURCE;

// The sample melodies and the given order, read as the program reads them.
std::unique_ptr<MelodyState> SampleState(int order, int minStat) {
    auto st = std::make_unique<MelodyState>();
    st->FileIn.Assign(DataDir + "/" + InputFileName);
    LoadInputMelod(*st);
    st->FilePosled.Assign(DataDir + "/" + PosledFileName);
    st->NomerPosled = order;
    ReadPosled(*st);
    st->NomerMax.fill(1);
    st->MinStat = minStat;
    return st;
}

template <void (*Compose)(MelodyState&)> void Composition(benchmark::State& bench) {
    std::unique_ptr<MelodyState> st;
    try {
        st = SampleState(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
    } catch (const EInOutError& error) {
        bench.SkipWithError(error.what());
        return;
    }
    const long before = AllocationCount();
    for (auto _ : bench) {
        Compose(*st);
        benchmark::DoNotOptimize(st->MelodNew);
    }
    bench.counters["allocations"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(bench.iterations());
}

// A composition as "varnel explain" makes it: recorded, then reported.
void RecordedComposition(MelodyState& state) {
    CompositionRecorder recorder(state);
    ComposeMelodNewObserved(state, recorder);
    benchmark::DoNotOptimize(recorder.Report());
}

// Plain and recorded compositions in turns, so that both meet the same load
// on the machine; the quickest of each is kept, as the least disturbed.
void RecordedAgainstPlain(benchmark::State& bench) {
    std::unique_ptr<MelodyState> st;
    try {
        st = SampleState(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)));
    } catch (const EInOutError& error) {
        bench.SkipWithError(error.what());
        return;
    }
    using Clock = std::chrono::steady_clock;
    double plainBest = std::numeric_limits<double>::infinity();
    double recordedBest = plainBest;
    for (auto _ : bench) {
        const Clock::time_point start = Clock::now();
        ComposeMelodNew(*st);
        benchmark::DoNotOptimize(st->MelodNew);
        const Clock::time_point plainEnd = Clock::now();
        RecordedComposition(*st);
        const Clock::time_point recordedEnd = Clock::now();
        plainBest = std::min(plainBest, std::chrono::duration<double>(plainEnd - start).count());
        recordedBest =
            std::min(recordedBest, std::chrono::duration<double>(recordedEnd - plainEnd).count());
    }
    bench.counters["recorded/plain"] = recordedBest / plainBest;
}

void Settings(benchmark::internal::Benchmark* b) {
    b->ArgNames({"order", "minstat"});
    for (int order : {1, 2})
        for (int minStat : {1, 3, 12})
            b->Args({order, minStat});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Composition<ComposeMelodNew>)->Name("Composer/Shipped")->Apply(Settings);
BENCHMARK(Composition<literal::ComposeMelodNew>)->Name("Composer/Literal")->Apply(Settings);
BENCHMARK(RecordedAgainstPlain)->Name("Composer/RecordedAgainstPlain")->Apply(Settings);

// Shows the runs as usual and keeps their times for the comparison.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            const std::string setting = name.substr(name.find('/', name.find('/') + 1));
            const double seconds = run.GetAdjustedRealTime();
            if (name.rfind("Composer/Shipped", 0) == 0) {
                shipped.emplace_back(setting, seconds);
                auto found = run.counters.find("allocations");
                if (found != run.counters.end() && found->second.value != 0)
                    allocating = true;
            } else if (name.rfind("Composer/RecordedAgainstPlain", 0) == 0) {
                auto found = run.counters.find("recorded/plain");
                if (found != run.counters.end())
                    recorded.emplace_back(setting, found->second.value);
            } else {
                literal[setting] = seconds;
            }
        }
    }

    std::vector<std::pair<std::string, double>> shipped; // in the order run
    std::map<std::string, double> literal;
    std::vector<std::pair<std::string, double>> recorded; // the ratio per setting
    bool allocating = false;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool ok = !reporter.allocating;
    if (reporter.allocating)
        std::printf("\nthe shipped composer allocates during a composition\n");
    std::printf("\nliteral time / shipped time (aim: at least %.0f)\n", TargetRatio);
    for (const auto& [setting, shippedTime] : reporter.shipped) {
        auto found = reporter.literal.find(setting);
        if (found == reporter.literal.end())
            continue;
        const double ratio = found->second / shippedTime;
        std::printf("  %-22s %8.1f%s\n", setting.c_str() + 1, ratio,
                    ratio < TargetRatio ? "  too slow" : "");
        ok = ok && ratio >= TargetRatio;
    }
    std::printf("\nrecorded time / plain time, quickest of each (aim: at most %.2f)\n",
                RecordedTargetRatio);
    for (const auto& [setting, ratio] : reporter.recorded) {
        std::printf("  %-22s %8.3f%s\n", setting.c_str() + 1, ratio,
                    ratio > RecordedTargetRatio ? "  too slow" : "");
        ok = ok && ratio <= RecordedTargetRatio;
    }
    return ok ? 0 : 1;
}
