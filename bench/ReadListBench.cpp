// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back the last melody of a long list the way "varnel read" does it
// (a fresh state, start-up, the read step), against reading the same file
// the way cat does (page-aligned blocks of 128 KiB). The routine scans the
// list from its start on every call, so it should run close to the speed of
// reading the bytes at all.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/RatioReporter.h"
#include "melody_data/MelodyFiles.h"
#include "workbench/ListMelodySteps.h"

namespace {

constexpr int SmallList = 100000;
constexpr int LargeList = 1000000;

// A working folder per list length, with the sample source melodies and
// orders and a list whose last melody is 1, 2, ..., 64.
struct ListFolder {
    std::filesystem::path dir;
    explicit ListFolder(int length) {
        char pattern[] = "/tmp/varnel-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        for (const char* name : {InputFileName, PosledFileName})
            std::filesystem::copy_file(std::filesystem::path(VARNEL_DATA_DIR_IN_SOURCE) / name,
                                       dir / name);
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(length) * 194);
        char field[16];
        for (int k = 1; k <= length; ++k) {
            bytes += "\r\n";
            for (int p = 1; p <= MelodyLength; ++p) {
                std::snprintf(field, sizeof field, "%3d",
                              k == length ? p : 1 + (k * 7 + p * 5) % 40);
                bytes += field;
            }
        }
        std::ofstream(dir / OutputFileName, std::ios::binary) << bytes;
    }
    ~ListFolder() { std::filesystem::remove_all(dir); }
};

void ReadLastAsVarnelDoes(benchmark::State& bench, int length) {
    ListFolder folder(length);
    std::filesystem::current_path(folder.dir);
    for (auto _ : bench) {
        MelodyState state;
        StartUp(state);
        ReadListMelody(state, length, [](const std::string&) {});
        benchmark::DoNotOptimize(state.OutputMelod);
        if (state.OutputMelod[64] != 64 || state.NomerMelOutput != length) {
            bench.SkipWithError("wrong melody read");
            break;
        }
    }
    std::filesystem::current_path("/");
}

void ReadAsCatDoes(benchmark::State& bench, int length) {
    ListFolder folder(length);
    const std::string name = (folder.dir / OutputFileName).string();
    constexpr std::size_t Block = 128 * 1024;
    std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char*>(std::aligned_alloc(4096, Block)), &std::free);
    for (auto _ : bench) {
        int fd = ::open(name.c_str(), O_RDONLY);
        std::size_t total = 0;
        ssize_t n;
        while ((n = ::read(fd, buffer.get(), Block)) > 0)
            total += static_cast<std::size_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK_CAPTURE(ReadLastAsVarnelDoes, 100k, SmallList)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAsCatDoes, 100k, SmallList)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadLastAsVarnelDoes, 1M, LargeList)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAsCatDoes, 1M, LargeList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("100,000 melodies: read as varnel / read as cat (target at most 1.5)",
                        "ReadLastAsVarnelDoes/100k", "ReadAsCatDoes/100k");
    reporter.PrintRatio("1,000,000 melodies: read as varnel / read as cat (target at most 1.5)",
                        "ReadLastAsVarnelDoes/1M", "ReadAsCatDoes/1M");
    benchmark::Shutdown();
}
