// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of rendering one 64-note melody to samples, as the sound device
// and the WAV writer do, against the 25.6 s that it plays. Prints the ratio
// of render time to played time; it must be a small fraction of 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "sound/Players.h"
#include "sound/SampleSink.h"
#include "sound/ToneSynthesizer.h"
#include "sound/WavWriter.h"

namespace {

// Takes the samples and lets the compiler not drop them.
class DiscardingSink : public SampleSink {
  public:
    void Write(const float* samples, std::size_t count) override {
        benchmark::DoNotOptimize(samples);
        written += count;
    }
    std::size_t written = 0;
};

// A melody over the whole table, as a composed one may reach.
void PrepareState(MelodyState& state, TMelod& melody) {
    BuildNotaFreq(state);
    for (int p = 1; p <= MelodyLength; ++p)
        melody[p] = (p * 37) % NoteCount + 1;
    ToneReset(state);
}

constexpr double PlayedSeconds = 64 * 0.4;

void SetRatio(benchmark::State& run, double renderSeconds) {
    run.counters["render/played"] =
        renderSeconds / (PlayedSeconds * static_cast<double>(run.iterations()));
}

void BM_RenderMelodyToSamples(benchmark::State& run) {
    MelodyState state;
    TMelod melody{};
    PrepareState(state, melody);
    double seconds = 0.0;
    for (auto _ : run) {
        const auto start = std::chrono::steady_clock::now();
        DiscardingSink sink;
        ToneSynthesizer synthesizer(sink);
        PlayMelod(state, melody, synthesizer);
        synthesizer.Finish();
        benchmark::DoNotOptimize(sink.written);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    SetRatio(run, seconds);
}
BENCHMARK(BM_RenderMelodyToSamples)->Unit(benchmark::kMillisecond);

void BM_WriteMelodyAsWav(benchmark::State& run) {
    MelodyState state;
    TMelod melody{};
    PrepareState(state, melody);
    const std::string path = "/tmp/varnel-bench-melody.wav";
    double seconds = 0.0;
    for (auto _ : run) {
        const auto start = std::chrono::steady_clock::now();
        WavWriter writer(path);
        PlayMelod(state, melody, writer);
        writer.Close();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::remove(path.c_str());
    SetRatio(run, seconds);
}
BENCHMARK(BM_WriteMelodyAsWav)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
