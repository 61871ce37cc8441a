// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pianoroll/TimedMelody.h"

// The key a score is written in, and the names its notes take in it.
//
// The key is the one of the 24 major and minor keys that fits the tune best:
// the correlation of how long each pitch class sounds with the key's
// Krumhansl-Kessler profile (the ratings of how well each step from the
// tonic belongs to the key), less five times the share of the tune's time
// that lies outside the key's scale, the major scale or the natural minor
// with its leading note (A minor holds G sharp as well as G). The profiles
// alone take a tune that dwells on A for A minor though its B flats say F
// major; the scale alone takes a major tune with a raised fourth for the
// minor key whose leading note that is. Keys are counted by their signature,
// from five flats to six sharps, so that each of the twelve tonics of a mode
// has one name: D flat major rather than C sharp, F sharp major rather than G
// flat, D sharp minor rather than E flat. Where two keys fit equally well the
// one with fewer sharps or flats is taken, then major before minor, then
// sharps before flats. So a score without notes is in C major, and one whose
// twelve pitch classes all sound equally long in A minor.
struct ScoreKey {
    int fifths = 0; // the signature: sharps above 0, flats below, -5..6
    bool minor = false;
    bool operator==(const ScoreKey&) const = default;

    // The tonic's pitch class, C = 0 ... B = 11.
    int Tonic() const;
};

// How long each pitch class (C = 0) sounds, in any unit.
using PitchClassTimes = std::array<std::uint64_t, 12>;
ScoreKey KeyOfTimes(const PitchClassTimes& times);
// The key of a melody (note n is MIDI key n + 56), each note weighted by
// its duration.
ScoreKey KeyOfMelody(const TimedMelody& melody);

// The alteration the signature gives a letter: -1, 0 or 1.
int SignatureAlter(const ScoreKey& key, char letter);

// The keys of melodies played one after another, each followed by
// pauseAfterEachMs of silence: each melody is in its own key (the BESM-4
// melodies are in four), which holds from its start, in ms from the first
// melody's; a melody in the key of the one before changes nothing.
struct KeyChange {
    std::uint64_t startMs = 0;
    ScoreKey key;
    bool operator==(const KeyChange&) const = default;
};
std::vector<KeyChange> KeysOfMelodies(const std::vector<TimedMelody>& melodies,
                                      std::uint32_t pauseAfterEachMs);

// The key's name as musicians write it: "F major", "D minor", "F# major",
// "Bb minor".
std::string KeyName(const ScoreKey& key);

// A note's name in a key: its letter, its alteration (-1 flat, 0 natural, 1
// sharp) and its octave as pianists count it (key 60 is C4, B#3 is key 60
// too). The notes of the key's scale (the natural minor's for a minor key)
// take the key's names; the others are named by their step from the tonic:
// a raised first, fourth, and, in minor, raised third, sixth and seventh
// (the leading note), a lowered second in minor and a lowered third, sixth
// and seventh in major. A name that would need a double sharp or flat takes
// the next letter instead (G, not F double sharp).
struct ScorePitch {
    char letter = 'C';
    int alter = 0;
    int octave = 4;
    bool operator==(const ScorePitch&) const = default;

    // Steps of the staff from C0: C4 is 28, D4 29, C5 35.
    int Step() const;
};
ScorePitch PitchOfKey(int key, const ScoreKey& in = {});
