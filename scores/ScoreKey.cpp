// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/ScoreKey.h"

#include <cmath>

#include "sound/MidiWriter.h"

namespace {

constexpr int KeyOffset = MidiWriter::KeyOffset; // note n is key n + 56

// Krumhansl and Kessler's ratings of how well each step from the tonic fits
// a major and a minor key (Cognitive Foundations of Musical Pitch, 1990), in
// hundredths, so that keys are compared in whole numbers and two keys that
// fit equally well are equal, whatever the order of the sums.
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

// How well the times match a key: the correlation of the times with the
// profile turned to the tonic, less the factor that the times' own spread
// gives every key alike. The covariance is exact; only between a major and
// a minor key does the profiles' spread, a square root, come in.
struct Fit {
    Wide covariance = 0; // twelve times the covariance
    bool minor = false;

    long double Correlation() const {
        const Profile& profile = minor ? MinorProfile : MajorProfile;
        Wide sum = 0, squares = 0;
        for (std::int64_t rating : profile) {
            sum += rating;
            squares += rating * rating;
        }
        return static_cast<long double>(covariance) /
               std::sqrt(static_cast<long double>(12 * squares - sum * sum));
    }
    bool operator>(const Fit& other) const {
        // Keys of one mode share the profile's spread: their covariances
        // compare as they are.
        if (minor == other.minor)
            return covariance > other.covariance;
        const int sign = (covariance > 0) - (covariance < 0);
        const int otherSign = (other.covariance > 0) - (other.covariance < 0);
        if (sign != otherSign || sign == 0)
            return sign > otherSign;
        return Correlation() > other.Correlation();
    }
    bool operator==(const Fit& other) const { return !(*this > other) && !(other > *this); }
};

Fit FitOf(const PitchClassTimes& times, const ScoreKey& key) {
    const Profile& profile = key.minor ? MinorProfile : MajorProfile;
    Wide timeSum = 0, ratingSum = 0, products = 0;
    for (int pc = 0; pc < 12; ++pc) {
        const Wide time = times[static_cast<std::size_t>(pc)];
        const Wide rating = profile[static_cast<std::size_t>(Modulo12(pc - key.Tonic()))];
        timeSum += time;
        ratingSum += rating;
        products += time * rating;
    }
    return {12 * products - timeSum * ratingSum, key.minor};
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
    ScoreKey best;
    Wide bestOutside = 0;
    Fit bestFit;
    bool found = false;
    for (int fifths = -5; fifths <= 6; ++fifths) {
        for (bool minor : {false, true}) {
            const ScoreKey key{fifths, minor};
            Wide outside = 0;
            for (int pc = 0; pc < 12; ++pc)
                if (!InScale(key, pc))
                    outside += times[static_cast<std::size_t>(pc)];
            const Fit fit = FitOf(times, key);
            const bool better = !found || outside < bestOutside ||
                                (outside == bestOutside &&
                                 (fit > bestFit || (fit == bestFit && Preferred(key, best))));
            if (better) {
                best = key;
                bestOutside = outside;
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
