// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/ScoreKey.h"

#include <cmath>

#include "sound/MidiWriter.h"

namespace {

constexpr int KeyOffset = MidiWriter::KeyOffset; // note n is key n + 56

// Krumhansl and Kessler's ratings of how well each step from the tonic fits
// a major and a minor key (Cognitive Foundations of Musical Pitch, 1990), in
// hundredths, so that the covariance is a whole number.
using Profile = std::array<std::int64_t, 12>;
constexpr Profile MajorProfile = {635, 223, 348, 233, 438, 409, 252, 519, 239, 366, 229, 288};
constexpr Profile MinorProfile = {633, 268, 352, 538, 260, 353, 254, 475, 398, 269, 334, 317};

using Wide = __int128; // a sum of times by ratings never overflows it

constexpr int NaturalPitchClass(char letter) {
    constexpr int Semitones[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    return Semitones[letter - 'A'];
}

int Modulo12(int value) {
    return ((value % 12) + 12) % 12;
}

// How much the share of a tune's time outside a key's scale counts against
// the key: a tenth of the time outside costs as much as half the range of the
// correlation. Tried on the source melodies, the BESM-4 melodies and tunes of
// each key and mode, anything from 4 to 7 gives the same keys; below, a
// melody that dwells on A reads in A minor though its B flats say F major;
// above, a major tune with a raised fourth goes to the minor key whose
// leading note that is.
constexpr long double OutsideWeight = 5;

// The correlation of the times with the profile turned to the key's tonic.
// The covariance is summed exactly, so that keys of one mode that fit
// equally well come out equal whatever the order of the sums.
long double Correlation(const PitchClassTimes& times, const ScoreKey& key) {
    const Profile& profile = key.minor ? MinorProfile : MajorProfile;
    Wide timeSum = 0, ratingSum = 0, products = 0, ratingSquares = 0;
    long double timeSquares = 0;
    for (int pc = 0; pc < 12; ++pc) {
        const Wide time = times[static_cast<std::size_t>(pc)];
        const Wide rating = profile[static_cast<std::size_t>(Modulo12(pc - key.Tonic()))];
        timeSum += time;
        ratingSum += rating;
        products += time * rating;
        ratingSquares += rating * rating;
        timeSquares += static_cast<long double>(time) * static_cast<long double>(time);
    }
    const long double timeSpread =
        12 * timeSquares - static_cast<long double>(timeSum) * static_cast<long double>(timeSum);
    if (timeSpread <= 0)
        return 0; // every pitch class as long as every other
    const Wide covariance = 12 * products - timeSum * ratingSum;
    return static_cast<long double>(covariance) /
           std::sqrt(static_cast<long double>(12 * ratingSquares - ratingSum * ratingSum) *
                     timeSpread);
}

// Whether the pitch class belongs to the key's scale: the major scale, or
// the natural minor and its leading note. A minor tune raises its seventh
// more often than not (A minor's G sharp), so without it most minor tunes
// would fit their relative major or the minor a fifth above better; a
// major tune with a raised fifth goes to its relative minor instead.
bool InScale(const ScoreKey& key, int pitchClass) {
    static constexpr bool Major[12] = {true,  false, true,  false, true,  true,
                                       false, true,  false, true,  false, true};
    static constexpr bool Minor[12] = {true,  false, true, true,  false, true,
                                       false, true,  true, false, true,  true};
    const auto above = static_cast<std::size_t>(Modulo12(pitchClass - key.Tonic()));
    return key.minor ? Minor[above] : Major[above];
}

// The tonic's letter of each signature, -5..6, major and minor.
char TonicLetter(const ScoreKey& key) {
    static constexpr char Major[12] = {'D', 'A', 'E', 'B', 'F', 'C', 'G', 'D', 'A', 'E', 'B', 'F'};
    static constexpr char Minor[12] = {'B', 'F', 'C', 'G', 'D', 'A', 'E', 'B', 'F', 'C', 'G', 'D'};
    const auto index = static_cast<std::size_t>(key.fifths + 5);
    return key.minor ? Minor[index] : Major[index];
}

// Which of two keys that match equally well is taken: the one with fewer
// sharps or flats, then major, then sharps. No notes at all match every
// key equally, so they give C major.
bool Preferred(const ScoreKey& a, const ScoreKey& b) {
    if (std::abs(a.fifths) != std::abs(b.fifths))
        return std::abs(a.fifths) < std::abs(b.fifths);
    if (a.minor != b.minor)
        return !a.minor;
    return a.fifths > b.fifths;
}

} // namespace

int ScoreKey::Tonic() const {
    const int major = Modulo12(fifths * 7);
    return minor ? Modulo12(major + 9) : major;
}

ScoreKey KeyOfTimes(const PitchClassTimes& times) {
    Wide total = 0;
    for (std::uint64_t time : times)
        total += time;
    ScoreKey best;
    long double bestFit = 0;
    bool found = false;
    for (int fifths = -5; fifths <= 6; ++fifths) {
        for (bool minor : {false, true}) {
            const ScoreKey key{fifths, minor};
            Wide outside = 0;
            for (int pc = 0; pc < 12; ++pc)
                if (!InScale(key, pc))
                    outside += times[static_cast<std::size_t>(pc)];
            const long double share =
                total == 0 ? 0
                           : static_cast<long double>(outside) / static_cast<long double>(total);
            const long double fit = Correlation(times, key) - OutsideWeight * share;
            if (!found || fit > bestFit || (fit == bestFit && Preferred(key, best))) {
                best = key;
                bestFit = fit;
                found = true;
            }
        }
    }
    return best;
}

ScoreKey KeyOfMelody(const TimedMelody& melody) {
    PitchClassTimes times{};
    for (const TimedNote& note : melody.notes)
        times[static_cast<std::size_t>(Modulo12(note.note + KeyOffset))] += note.durationMs;
    return KeyOfTimes(times);
}

std::vector<KeyChange> KeysOfMelodies(const std::vector<TimedMelody>& melodies,
                                      std::uint32_t pauseAfterEachMs) {
    std::vector<KeyChange> keys;
    std::uint64_t startMs = 0;
    for (const TimedMelody& melody : melodies) {
        const ScoreKey key = KeyOfMelody(melody);
        if (keys.empty() || keys.back().key != key)
            keys.push_back({startMs, key});
        startMs += melody.lengthMs + pauseAfterEachMs;
    }
    if (keys.empty())
        keys.push_back({0, ScoreKey{}});
    return keys;
}

int SignatureAlter(const ScoreKey& key, char letter) {
    static constexpr char Sharps[] = "FCGDAEB";
    static constexpr char Flats[] = "BEADGCF";
    for (int i = 0; i < std::abs(key.fifths); ++i)
        if ((key.fifths > 0 ? Sharps : Flats)[i] == letter)
            return key.fifths > 0 ? 1 : -1;
    return 0;
}

std::string KeyName(const ScoreKey& key) {
    std::string name(1, TonicLetter(key));
    const int alter = Modulo12(key.Tonic() - NaturalPitchClass(name[0]) + 6) - 6;
    if (alter != 0)
        name += alter > 0 ? '#' : 'b';
    return name + (key.minor ? " minor" : " major");
}

int ScorePitch::Step() const {
    return octave * 7 + (letter - 'A' + 5) % 7;
}

ScorePitch PitchOfKey(int key, const ScoreKey& in) {
    // The scale step from the tonic that names each semitone above it.
    static constexpr int MajorSteps[12] = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
    static constexpr int MinorSteps[12] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
    const int pitchClass = Modulo12(key);
    const int above = Modulo12(pitchClass - in.Tonic());
    const int step = (in.minor ? MinorSteps : MajorSteps)[above];
    const int tonicLetter = TonicLetter(in) - 'A';
    char letter = static_cast<char>('A' + (tonicLetter + step) % 7);
    int alter = Modulo12(pitchClass - NaturalPitchClass(letter) + 6) - 6;
    if (alter > 1 || alter < -1) {
        letter = static_cast<char>('A' + (letter - 'A' + (alter > 0 ? 1 : 6)) % 7);
        alter = Modulo12(pitchClass - NaturalPitchClass(letter) + 6) - 6;
    }
    const int natural = key - alter;
    const int octaves = natural >= 0 ? natural / 12 : (natural - 11) / 12;
    return {letter, alter, octaves - 1};
}
