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

// Where the sound stands: `loud` samples are well away from zero (a square
// wave only passes zero for a sample or two at each edge), `audible` ones
// include the fades at the ends.
struct Extent {
    float loud = 0.0f;
    std::size_t firstLoud = 0, lastLoud = 0;
    std::size_t first = 0, last = 0; // the first and last audible sample
};

Extent ExtentOf(const std::vector<float>& s, float peak) {
    Extent x;
    x.loud = 0.3f * peak;
    while (std::fabs(s[x.firstLoud]) < x.loud)
        ++x.firstLoud;
    x.lastLoud = s.size() - 1;
    while (std::fabs(s[x.lastLoud]) < x.loud)
        --x.lastLoud;
    const float audible = 0.01f * peak;
    while (std::fabs(s[x.first]) < audible)
        ++x.first;
    x.last = s.size() - 1;
    while (std::fabs(s[x.last]) < audible)
        --x.last;
    return x;
}

// Quiet stretches inside the sound, between its first and last loud sample.
std::vector<Stretch> QuietStretches(const std::vector<float>& s, const Extent& x) {
    std::vector<Stretch> quiet;
    for (std::size_t i = x.firstLoud; i <= x.lastLoud;) {
        if (std::fabs(s[i]) >= x.loud) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j <= x.lastLoud && std::fabs(s[j]) < x.loud)
            ++j;
        quiet.push_back({i, j});
        i = j;
    }
    return quiet;
}

// Zero crossings, placed between samples by linear interpolation, framed by
// the first audible sample and one past the last. Those inside a dip are
// left out: there the wave is near silence, and its rounding to 16 bits may
// cross zero where the tone does not.
std::vector<double> ZeroCrossings(const std::vector<float>& s, const Extent& x,
                                  const std::vector<Stretch>& dips) {
    std::vector<double> edges = {static_cast<double>(x.first)};
    std::size_t d = 0;
    for (std::size_t i = x.first; i < x.last; ++i) {
        while (d < dips.size() && dips[d].to <= i)
            ++d;
        if (d < dips.size() && dips[d].from <= i + 1 && i < dips[d].to)
            continue;
        if ((s[i] >= 0.0f) != (s[i + 1] >= 0.0f))
            edges.push_back(i + s[i] / (s[i] - s[i + 1]));
    }
    edges.push_back(static_cast<double>(x.last + 1));
    return edges;
}

// Where each note starts, and one past the last note's end; `articulation`
// marks the quiet stretches taken as the dip between two equal notes.
struct Notes {
    std::vector<double> starts;
    std::vector<bool> articulation;
};

// A note that follows an equal one starts in the middle of the next dip.
// Otherwise each half period belongs to the current note until two in a
// row are nearer the next note's pitch; the note changes where they start.
Notes NoteStarts(const std::vector<double>& edges, const std::vector<Stretch>& quiet,
                 const std::vector<double>& freqs, double rate) {
    auto msOf = [&](const Stretch& q) { return (q.to - q.from) * 1000.0 / rate; };
    Notes notes{{edges.front()}, std::vector<bool>(quiet.size(), false)};
    std::vector<double>& starts = notes.starts;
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
            notes.articulation[q] = msOf(quiet[q]) <= ArticulationMaxMs;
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
    return notes;
}

// What the quiet stretches inside the sound came to.
struct Quiet {
    double longestGapMs = 0.0;
    std::size_t articulations = 0;
    double shortestDipMs = 0.0, longestDipMs = 0.0;
};

// Prints every quiet stretch that is not an articulation and is longer than
// the limit, each a gap; returns whether there was none, and sets the
// longest gap and the range of the articulations' dips.
bool ReportGaps(const std::vector<Stretch>& quiet, const Notes& notes, const Extent& x, double rate,
                Quiet& seen) {
    int gapsOverLimit = 0;
    for (std::size_t k = 0; k < quiet.size(); ++k) {
        const double ms = (quiet[k].to - quiet[k].from) * 1000.0 / rate;
        if (notes.articulation[k]) {
            seen.shortestDipMs = seen.articulations == 0 ? ms : std::min(seen.shortestDipMs, ms);
            seen.longestDipMs = std::max(seen.longestDipMs, ms);
            ++seen.articulations;
            continue;
        }
        seen.longestGapMs = std::max(seen.longestGapMs, ms);
        if (ms > GapLimitMs) {
            ++gapsOverLimit;
            std::printf("gap of %.2f ms at %.1f ms\n", ms,
                        (quiet[k].from - x.first) * 1000.0 / rate);
        }
    }
    return gapsOverLimit == 0;
}

// Prints the count of notes found where it is not the count played, and
// every note's length; returns whether both are as they should be, and the
// total length heard.
bool ReportNotes(const Notes& notes, const std::vector<double>& freqs, double rate, double noteMs,
                 double& totalMs) {
    bool ok = true;
    const std::size_t found = notes.starts.size() - 1;
    if (found != freqs.size()) {
        std::printf("found %zu notes, expected %zu\n", found, freqs.size());
        ok = false;
    }
    totalMs = 0.0;
    for (std::size_t k = 0; k < found; ++k) {
        const double ms = (notes.starts[k + 1] - notes.starts[k]) * 1000.0 / rate;
        totalMs += ms;
        const bool within = std::fabs(ms - noteMs) <= NoteToleranceMs;
        ok = ok && within;
        std::printf("note %2zu (%6.0f Hz): %7.2f ms%s\n", k + 1,
                    freqs[std::min(k, freqs.size() - 1)], ms, within ? "" : "  <- off");
    }
    return ok;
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
    const Extent extent = ExtentOf(s, peak);
    // The longer quiet stretches may be articulations.
    const std::vector<Stretch> quiet = QuietStretches(s, extent);
    std::vector<Stretch> dips;
    for (const Stretch& q : quiet)
        if ((q.to - q.from) * 1000.0 / rate >= ArticulationMinMs)
            dips.push_back(q);
    const std::vector<double> edges = ZeroCrossings(s, extent, dips);
    const Notes notes = NoteStarts(edges, quiet, freqs, rate);

    Quiet seen;
    const bool noGaps = ReportGaps(quiet, notes, extent, rate, seen);
    double totalMs = 0.0;
    const bool notesRight = ReportNotes(notes, freqs, rate, noteMs, totalMs);
    const bool ok = noGaps && notesRight;
    std::printf("heard %.2f ms of %.2f ms requested; longest quiet stretch %.2f ms\n", totalMs,
                noteMs * static_cast<double>(freqs.size()), seen.longestGapMs);
    if (seen.articulations > 0)
        std::printf("%zu equal notes struck anew, after dips of %.2f to %.2f ms\n",
                    seen.articulations, seen.shortestDipMs, seen.longestDipMs);
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
