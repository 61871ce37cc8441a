// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what was heard in a recording of played notes: the length of each
// note and of every quiet stretch between the first sound and the last.
//
// usage: sound_heard_length RECORDING RATE NOTE_MS F1 F2 ...
// RECORDING is raw signed 16-bit little-endian mono at RATE Hz; F1, F2, ...
// are the frequencies of the notes in playing order. A note that follows a
// different one starts where the pitch changes; one that follows an equal
// one is struck anew, and starts in the middle of the short dip that tells
// the two apart (an articulation, not a gap). The sound starts at its first
// sample above 1 % of the peak and ends after its last, so that the fades at
// the ends count as heard. Exit status 0 when every note is within 1 ms of
// NOTE_MS, no other quiet stretch inside the sound exceeds 2 ms and the last
// note is whole.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double NoteToleranceMs = 1.0;
constexpr double GapLimitMs = 2.0;
// A quiet stretch this long is taken as the dip between equal notes, where
// one is expected; the synthesizer's is about 2.2 ms at 30 % of the peak.
constexpr double ArticulationMinMs = 1.0;
constexpr double ArticulationMaxMs = 5.0;

struct Stretch {
    std::size_t from = 0; // first quiet sample
    std::size_t to = 0;   // one past the last
    double Middle() const { return (static_cast<double>(from) + static_cast<double>(to)) / 2.0; }
};

std::vector<float> ReadRaw(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        samples[i] = static_cast<float>(static_cast<std::int16_t>(lo | (hi << 8))) / 32768.0f;
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: sound_heard_length RECORDING RATE NOTE_MS F1 F2 ...\n");
        return 2;
    }
    const std::vector<float> s = ReadRaw(argv[1]);
    const double rate = std::atof(argv[2]);
    const double noteMs = std::atof(argv[3]);
    std::vector<double> freqs;
    for (int i = 4; i < argc; ++i)
        freqs.push_back(std::atof(argv[i]));

    float peak = 0.0f;
    for (float x : s)
        peak = std::max(peak, std::fabs(x));
    if (peak < 0.01f) {
        std::printf("nothing was heard (peak %.4f)\n", peak);
        return 1;
    }
    // Sound is where the wave stands well away from zero; a square wave only
    // passes zero for a sample or two at each edge.
    const float loud = 0.3f * peak;
    std::size_t firstLoud = 0;
    while (std::fabs(s[firstLoud]) < loud)
        ++firstLoud;
    std::size_t lastLoud = s.size() - 1;
    while (std::fabs(s[lastLoud]) < loud)
        --lastLoud;
    // Where the fades at the ends begin and end.
    const float audible = 0.01f * peak;
    std::size_t first = 0;
    while (std::fabs(s[first]) < audible)
        ++first;
    std::size_t last = s.size() - 1;
    while (std::fabs(s[last]) < audible)
        --last;

    // Quiet stretches inside the sound; the longer ones may be articulations.
    std::vector<Stretch> quiet;
    double longestGapMs = 0.0;
    for (std::size_t i = firstLoud; i <= lastLoud;) {
        if (std::fabs(s[i]) >= loud) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j <= lastLoud && std::fabs(s[j]) < loud)
            ++j;
        quiet.push_back({i, j});
        i = j;
    }
    auto msOf = [&](const Stretch& q) { return (q.to - q.from) * 1000.0 / rate; };
    std::vector<Stretch> dips;
    for (const Stretch& q : quiet)
        if (msOf(q) >= ArticulationMinMs)
            dips.push_back(q);

    // Zero crossings, placed between samples by linear interpolation. Those
    // inside a dip are left out: there the wave is near silence, and its
    // rounding to 16 bits may cross zero where the tone does not.
    std::vector<double> edges = {static_cast<double>(first)};
    std::size_t d = 0;
    for (std::size_t i = first; i < last; ++i) {
        while (d < dips.size() && dips[d].to <= i)
            ++d;
        if (d < dips.size() && dips[d].from <= i + 1 && i < dips[d].to)
            continue;
        if ((s[i] >= 0.0f) != (s[i + 1] >= 0.0f))
            edges.push_back(i + s[i] / (s[i] - s[i + 1]));
    }
    edges.push_back(static_cast<double>(last + 1));

    // A note that follows an equal one starts in the middle of the next dip.
    // Otherwise each half period belongs to the current note until two in a
    // row are nearer the next note's pitch; the note changes where they
    // start.
    std::vector<double> starts = {edges.front()};
    std::vector<bool> articulation(quiet.size(), false);
    std::size_t note = 0;
    std::size_t e = 0;
    std::size_t q = 0;
    while (note + 1 < freqs.size()) {
        if (freqs[note + 1] == freqs[note]) {
            while (q < quiet.size() &&
                   (msOf(quiet[q]) < ArticulationMinMs || quiet[q].Middle() <= starts.back()))
                ++q;
            if (q == quiet.size())
                break;
            articulation[q] = msOf(quiet[q]) <= ArticulationMaxMs;
            starts.push_back(quiet[q].Middle());
            ++note;
            while (e < edges.size() && edges[e] < starts.back())
                ++e;
            continue;
        }
        auto nearerNext = [&](std::size_t k) {
            const double f = rate / (2.0 * (edges[k + 1] - edges[k]));
            return std::fabs(std::log(f / freqs[note + 1])) < std::fabs(std::log(f / freqs[note]));
        };
        while (e + 2 < edges.size() && !(nearerNext(e) && nearerNext(e + 1)))
            ++e;
        if (e + 2 >= edges.size())
            break;
        starts.push_back(edges[e]);
        ++note;
    }
    starts.push_back(edges.back());

    // Every quiet stretch that is not an articulation is a gap.
    int gapsOverLimit = 0;
    std::size_t articulations = 0;
    double shortestDipMs = 0.0, longestDipMs = 0.0;
    for (std::size_t k = 0; k < quiet.size(); ++k) {
        const double ms = msOf(quiet[k]);
        if (articulation[k]) {
            shortestDipMs = articulations == 0 ? ms : std::min(shortestDipMs, ms);
            longestDipMs = std::max(longestDipMs, ms);
            ++articulations;
            continue;
        }
        longestGapMs = std::max(longestGapMs, ms);
        if (ms > GapLimitMs) {
            ++gapsOverLimit;
            std::printf("gap of %.2f ms at %.1f ms\n", ms, (quiet[k].from - first) * 1000.0 / rate);
        }
    }

    bool ok = gapsOverLimit == 0;
    const std::size_t found = starts.size() - 1;
    if (found != freqs.size()) {
        std::printf("found %zu notes, expected %zu\n", found, freqs.size());
        ok = false;
    }
    double totalMs = 0.0;
    for (std::size_t k = 0; k < found; ++k) {
        const double ms = (starts[k + 1] - starts[k]) * 1000.0 / rate;
        totalMs += ms;
        const bool within = std::fabs(ms - noteMs) <= NoteToleranceMs;
        ok = ok && within;
        std::printf("note %2zu (%6.0f Hz): %7.2f ms%s\n", k + 1,
                    freqs[std::min(k, freqs.size() - 1)], ms, within ? "" : "  <- off");
    }
    std::printf("heard %.2f ms of %.2f ms requested; longest quiet stretch %.2f ms\n", totalMs,
                noteMs * static_cast<double>(freqs.size()), longestGapMs);
    if (articulations > 0)
        std::printf("%zu equal notes struck anew, after dips of %.2f to %.2f ms\n", articulations,
                    shortestDipMs, longestDipMs);
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
