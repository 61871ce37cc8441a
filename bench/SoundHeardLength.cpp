// Measures what was heard in a recording of played notes: the length of each
// note and of every quiet stretch between the first sound and the last.
//
// usage: sound_heard_length RECORDING RATE NOTE_MS F1 F2 ...
// RECORDING is raw signed 16-bit little-endian mono at RATE Hz; F1, F2, ...
// are the frequencies of the notes in playing order, each different from the
// one before. Exit status 0 when every note is within 5 ms of NOTE_MS, no
// quiet stretch inside the sound exceeds 2 ms and the last note is whole.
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

constexpr double NoteToleranceMs = 5.0;
constexpr double GapLimitMs = 2.0;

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
    std::size_t first = 0;
    while (std::fabs(s[first]) < loud)
        ++first;
    std::size_t last = s.size() - 1;
    while (std::fabs(s[last]) < loud)
        --last;

    // Quiet stretches inside the sound.
    double longestGapMs = 0.0;
    int gapsOverLimit = 0;
    for (std::size_t i = first; i <= last;) {
        if (std::fabs(s[i]) >= loud) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j <= last && std::fabs(s[j]) < loud)
            ++j;
        const double ms = (j - i) * 1000.0 / rate;
        longestGapMs = std::max(longestGapMs, ms);
        if (ms > GapLimitMs) {
            ++gapsOverLimit;
            std::printf("gap of %.2f ms at %.1f ms\n", ms, (i - first) * 1000.0 / rate);
        }
        i = j;
    }

    // Zero crossings, placed between samples by linear interpolation.
    std::vector<double> edges = {static_cast<double>(first)};
    for (std::size_t i = first; i < last; ++i)
        if ((s[i] >= 0.0f) != (s[i + 1] >= 0.0f))
            edges.push_back(i + s[i] / (s[i] - s[i + 1]));
    edges.push_back(static_cast<double>(last + 1));

    // Each half period belongs to the current note until two in a row are
    // nearer the next note's pitch; the note changes where they start.
    std::vector<double> starts = {edges.front()};
    std::size_t note = 0;
    for (std::size_t e = 0; e + 2 < edges.size() && note + 1 < freqs.size(); ++e) {
        auto nearerNext = [&](std::size_t k) {
            const double f = rate / (2.0 * (edges[k + 1] - edges[k]));
            return std::fabs(std::log(f / freqs[note + 1])) < std::fabs(std::log(f / freqs[note]));
        };
        if (nearerNext(e) && nearerNext(e + 1)) {
            starts.push_back(edges[e]);
            ++note;
        }
    }
    starts.push_back(edges.back());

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
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
