// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how pure each note of a WAV recording is: the strongest spectral
// component that is not a harmonic of the note, relative to the note's
// fundamental. A band-limited square has only odd harmonics below half the
// sample rate; whatever else shows up is an alias of a partial above it (or
// noise), and sounds as a foreign tone.
//
// usage: alias_check WAV NOTE_MS F1 F2 ...
// WAV is 16-bit PCM mono; the notes are NOTE_MS each, back to back from the
// first sample, at F1, F2, ... Hz. Each note is analysed in its middle,
// away from the fades at its ends, through a Kaiser window whose side lobes
// lie far below what is measured. Exit status 0 when every note's worst
// component is at or below the limit (-80 dB unless --limit DB is given).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t FftSize = 16384; // 371 ms at 44.1 kHz: inside a 400 ms note
constexpr double KaiserBeta = 14.0;    // side lobes below -130 dB, main lobe +-4.6 bins
constexpr int HarmonicGuardBins = 8;   // what lies this near a harmonic belongs to it
constexpr double Pi = 3.14159265358979323846;

struct Wav {
    int rate = 0;
    std::vector<double> samples;
};

std::uint32_t Le32(const char* p) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[3])) << 24;
}

std::uint16_t Le16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) |
                                      static_cast<std::uint8_t>(p[1]) << 8);
}

// The RIFF chunks in order; only "fmt " and "data" matter here.
bool ReadWav(const char* path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool format = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = Le32(&bytes[at + 4]);
        const char* body = &bytes[at + 8];
        if (at + 8 + size > bytes.size())
            return false;
        if (id == "fmt ") {
            if (size < 16 || Le16(body) != 1 || Le16(body + 2) != 1 || Le16(body + 14) != 16)
                return false; // only 16-bit PCM mono
            wav.rate = static_cast<int>(Le32(body + 4));
            format = true;
        } else if (id == "data" && format) {
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<std::int16_t>(Le16(body + 2 * i)) / 32768.0;
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * Pi / static_cast<double>(len);
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 60; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

std::vector<double> KaiserWindow(std::size_t n) {
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double r = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        w[i] = BesselI0(KaiserBeta * std::sqrt(1.0 - r * r)) / BesselI0(KaiserBeta);
    }
    return w;
}

struct Purity {
    double fundamental = 0.0; // magnitude
    double worstDb = -400.0;  // strongest other component, relative
    double worstHz = 0.0;
};

Purity Analyse(const std::vector<double>& s, std::size_t first, double rate, double hz,
               const std::vector<double>& window) {
    std::vector<std::complex<double>> a(FftSize);
    for (std::size_t i = 0; i < FftSize; ++i)
        a[i] = s[first + i] * window[i];
    Fft(a);
    const double binHz = rate / FftSize;
    std::vector<double> magnitude(FftSize / 2 + 1);
    for (std::size_t b = 0; b < magnitude.size(); ++b)
        magnitude[b] = std::abs(a[b]);

    Purity p;
    const long f0 = std::lround(hz / binHz);
    for (long b = f0 - 3; b <= f0 + 3; ++b)
        p.fundamental = std::max(p.fundamental, magnitude[static_cast<std::size_t>(b)]);
    for (std::size_t b = 0; b < magnitude.size(); ++b) {
        // The nearest multiple of the fundamental (DC counts as the 0th).
        const double harmonic = std::round(b * binHz / hz) * hz;
        if (std::fabs(b * binHz - harmonic) <= HarmonicGuardBins * binHz)
            continue;
        const double db = 20.0 * std::log10(std::max(magnitude[b], 1e-300) / p.fundamental);
        if (db > p.worstDb) {
            p.worstDb = db;
            p.worstHz = b * binHz;
        }
    }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    double limitDb = -80.0;
    std::vector<char*> args(argv + 1, argv + argc);
    if (args.size() >= 2 && std::strcmp(args[0], "--limit") == 0) {
        limitDb = std::atof(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: alias_check [--limit DB] WAV NOTE_MS F1 F2 ...\n");
        return 2;
    }
    Wav wav;
    if (!ReadWav(args[0], wav)) {
        std::fprintf(stderr, "cannot read %s as 16-bit PCM mono WAV\n", args[0]);
        return 2;
    }
    const double noteMs = std::atof(args[1]);
    std::vector<double> freqs;
    for (std::size_t i = 2; i < args.size(); ++i)
        freqs.push_back(std::atof(args[i]));

    // Each note starts at the sample nearest to its start in ms, as the
    // synthesizer places it.
    auto startOf = [&](std::size_t k) {
        return static_cast<std::size_t>(std::llround(k * noteMs * wav.rate / 1000.0));
    };
    if (startOf(freqs.size()) > wav.samples.size()) {
        std::fprintf(stderr, "the recording holds %zu samples, %zu notes need %zu\n",
                     wav.samples.size(), freqs.size(), startOf(freqs.size()));
        return 2;
    }
    if (startOf(1) < FftSize) {
        std::fprintf(stderr, "notes of %g ms are shorter than the analysis\n", noteMs);
        return 2;
    }

    const std::vector<double> window = KaiserWindow(FftSize);
    std::size_t worstNote = 0;
    double worstDb = -400.0;
    for (std::size_t k = 0; k < freqs.size(); ++k) {
        const std::size_t first = startOf(k) + (startOf(k + 1) - startOf(k) - FftSize) / 2;
        const Purity p = Analyse(wav.samples, first, wav.rate, freqs[k], window);
        std::printf("note %2zu (%5.0f Hz): worst non-harmonic %7.1f dB at %7.1f Hz%s\n", k + 1,
                    freqs[k], p.worstDb, p.worstHz, p.worstDb > limitDb ? "  <- over" : "");
        if (k == 0 || p.worstDb > worstDb) {
            worstDb = p.worstDb;
            worstNote = k;
        }
    }
    const bool ok = worstDb <= limitDb;
    std::printf("worst note %zu (%.0f Hz): %.1f dB, limit %.1f dB\n%s\n", worstNote + 1,
                freqs[worstNote], worstDb, limitDb, ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
