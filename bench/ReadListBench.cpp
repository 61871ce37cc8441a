// Reading back the last melody of a long list against a plain buffered read of
// the same file. The routine scans the list from its start on every call, so
// it should run close to the speed of reading the bytes at all.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "MelodyFiles.h"
#include "RatioReporter.h"

namespace {

constexpr int ListLength = 100000;

struct ListFile {
    std::filesystem::path dir;
    ListFile() {
        char pattern[] = "/tmp/varnel-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::filesystem::current_path(dir);
        // Start with an empty list and append the melodies as the program does;
        // most are written in one go, the last through the routine itself.
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(ListLength) * 194);
        char field[16];
        for (int k = 1; k < ListLength; ++k) {
            bytes += "\r\n";
            for (int p = 1; p <= MelodyLength; ++p) {
                std::snprintf(field, sizeof field, "%3d", 1 + (k * 7 + p * 5) % 40);
                bytes += field;
            }
        }
        std::ofstream(OutputFileName, std::ios::binary) << bytes;
        MelodyState state;
        state.FileOut.Assign(OutputFileName);
        for (int p = 1; p <= MelodyLength; ++p)
            state.MelodNew[p] = p;
        AppendMelodNew(state);
    }
    ~ListFile() { std::filesystem::remove_all(dir); }
};

ListFile* list = nullptr;

void BM_ReadOutputMelodLast(benchmark::State& bench) {
    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    for (auto _ : bench) {
        state.NomerMelOutput = ListLength;
        ReadOutputMelod(state, [](const std::string&) {});
        benchmark::DoNotOptimize(state.OutputMelod);
    }
    if (state.OutputMelod[64] != 64 || state.NomerMelOutput != ListLength)
        bench.SkipWithError("wrong melody read");
}
BENCHMARK(BM_ReadOutputMelodLast)->Unit(benchmark::kMillisecond);

void BM_PlainBufferedRead(benchmark::State& bench) {
    static char buffer[1 << 16];
    for (auto _ : bench) {
        std::FILE* f = std::fopen(OutputFileName, "rb");
        std::size_t total = 0, n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_PlainBufferedRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ListFile file;
    list = &file;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("ReadOutputMelod / plain read (target at most 4)", "BM_ReadOutputMelodLast",
                        "BM_PlainBufferedRead");
    benchmark::Shutdown();
}
