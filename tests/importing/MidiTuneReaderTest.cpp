// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importing/TuneMelody.h"
#include "importing/TuneReaders.h"
#include "tests/support/SourceLineFacts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low count bytes of value, highest byte first, the order MIDI files use: 96 in two
// bytes becomes 00 60. The cast drops the bits above each byte, so a value too large for count
// loses its top part.
void Big(Bytes& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A standard MIDI file of the given format, division and tracks (each the
// bytes of its events, without the end of track, which is added).
Bytes MidiFile(int format, std::uint16_t division, const std::vector<Bytes>& tracks) {
    // The 6 is the length of what follows in the header chunk: format, number of tracks and
    // division, two bytes each.
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    Big(file, static_cast<std::uint32_t>(format), 2);
    Big(file, static_cast<std::uint32_t>(tracks.size()), 2);
    Big(file, division, 2);
    // The track is taken by value because the end of track is appended to it, which must not
    // change the caller's bytes.
    for (Bytes track : tracks) {
        track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        // Written after the end of track has been added, since the chunk length has to count those
        // four bytes as well.
        Big(file, static_cast<std::uint32_t>(track.size()), 4);
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

// Notes one after another on a channel (1..16), `gap` ticks each, written
// with full status bytes and note-off events.
Bytes Notes(const std::vector<int>& keys, int channel, int ticks) {
    Bytes track;
    for (int key : keys) {
        // The delta time of 0 starts each note on the tick where the one before ended, so the line
        // has no rests.
        track.insert(track.end(), {0x00, static_cast<std::uint8_t>(0x90 + channel - 1),
                                   static_cast<std::uint8_t>(key), 100});
        // A delta time below 128 fits in one byte. From 128 on the top bit would be set, and a
        // reader would take the next byte as part of the number.
        track.push_back(static_cast<std::uint8_t>(ticks)); // ticks < 128
        track.insert(track.end(), {static_cast<std::uint8_t>(0x80 + channel - 1),
                                   static_cast<std::uint8_t>(key), 64});
    }
    return track;
}

// Climbs eleven semitones and starts again, so the keys stay within from to from + 11 however long
// the line is: Scale(60, 64) runs 60..71 five times and ends on 60, 61, 62, 63.
std::vector<int> Scale(int from, int count) {
    std::vector<int> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(from + i % 12);
    return keys;
}

TEST(MidiTuneReader, RunningStatusAndVelocityZeroAsNoteOff) {
    // 90 3C 64, then running status: 3C 00 (off), 3E 64, 3E 00.
    const Bytes track = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00,
                         0x00, 0x3E, 0x64, 0x60, 0x3E, 0x00};
    const SourceTune tune = ReadMidiTune(MidiFile(0, 96, {track}));
    ASSERT_EQ(tune.lines.size(), 1u);
    EXPECT_EQ(KeysOf(tune.lines[0]), (std::vector<int>{60, 62}));
    // The delta 0x60 is 96 ticks, one quarter at division 96.
    EXPECT_DOUBLE_EQ(tune.lines[0].notes[1].onset, 1.0);
    EXPECT_DOUBLE_EQ(tune.lines[0].notes[0].length, 1.0); // ended by velocity 0
    // The second note starts on the tick where velocity 0 ended the first, which leaves no silence
    // to count.
    EXPECT_EQ(tune.lines[0].rests, 0);
}

// Notes of one key that overlap end in the order they began, each at the
// first note-off after it: however many overlap.
TEST(MidiTuneReader, OverlappingNotesOfOneKeyEndFirstInFirstOut) {
    constexpr int Count = 3000;
    Bytes track;
    track.insert(track.end(), {0x00, 0x90, 0x3C, 0x64});
    for (int i = 1; i < Count; ++i)
        track.insert(track.end(), {0x01, 0x3C, 0x64});
    for (int i = 0; i < Count; ++i) // off at Count + 9, Count + 10, ...: each 10 + Count - 1
        track.insert(track.end(), {static_cast<std::uint8_t>(i == 0 ? 10 : 1), 0x3C, 0x00});
    const SourceTune tune = ReadMidiTune(MidiFile(0, 96, {track}));
    ASSERT_EQ(tune.lines.size(), 1u);
    ASSERT_EQ(tune.lines[0].notes.size(), static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i)
        ASSERT_DOUBLE_EQ(tune.lines[0].notes[i].length, (Count + 9) / 96.0) << i;
}

TEST(MidiTuneReader, SmpteDivisionCountsTimeAt120AMinute) {
    // 25 frames of 40 ticks: 1000 ticks a second, half a second a quarter.
    const std::uint16_t smpte = static_cast<std::uint16_t>((0x100 - 25) << 8 | 40);
    // The delta 83 74 is a two-byte number of seven bits each: 3 * 128 + 116 = 500 ticks, which is
    // half a second and so one quarter.
    const Bytes track = {0x00, 0x90, 0x45, 0x50, 0x83, 0x74, 0x80, 0x45, 0x40, // 500 ticks
                         0x00, 0x90, 0x47, 0x50, 0x83, 0x74, 0x80, 0x47, 0x40};
    const SourceTune tune = ReadMidiTune(MidiFile(0, smpte, {track}));
    ASSERT_EQ(tune.lines.size(), 1u);
    ASSERT_EQ(tune.lines[0].notes.size(), 2u);
    EXPECT_DOUBLE_EQ(tune.lines[0].notes[1].onset, 1.0);
}

TEST(MidiTuneReader, TempoChangesAndOtherMetaEventsLeaveTheNotesInPlace) {
    Bytes tempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // 120 a minute
                        0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // 60 a minute
                        0x00, 0xFF, 0x03, 0x02, 'H',  'i'};
    const SourceTune tune =
        ReadMidiTune(MidiFile(1, 96, {tempoTrack, Notes({60, 64, 67, 72}, 1, 96)}));
    ASSERT_EQ(tune.lines.size(), 1u);
    // Tracks are numbered from 1, and the tempo track keeps its number although it yields no line.
    EXPECT_EQ(tune.lines[0].track, 2);
    EXPECT_EQ(KeysOf(tune.lines[0]), (std::vector<int>{60, 64, 67, 72}));
    // Onsets are in quarters, not seconds: three notes of 96 ticks come to 3.0 even though the
    // tempo halves after the first of them.
    EXPECT_DOUBLE_EQ(tune.lines[0].notes[3].onset, 3.0);
}

TEST(MidiTuneReader, BrokenAndForeignFilesAreRefused) {
    // The sample is 14 bytes long, the size of a complete MIDI header chunk, so it is not refused
    // merely for being shorter than one.
    EXPECT_THROW(ReadMidiTune({'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), ImportRefused);
    // Format 2 is refused even though its only track is well formed.
    EXPECT_THROW(ReadMidiTune(MidiFile(2, 96, {Notes({60}, 1, 10)})), ImportRefused);
    Bytes cut = MidiFile(0, 96, {Notes({60, 62}, 1, 10)});
    // Byte 21 is the lowest byte of the track length, after 14 header bytes, MTrk and the three
    // higher bytes. The track really has 20 bytes (two notes of 8 and the end of track), and 0x20
    // claims 32.
    cut[21] = 0x20; // the track claims more bytes than the file has left
    cut.resize(cut.size() - 6);
    EXPECT_THROW(ReadMidiTune(cut), ImportRefused);
    // A data byte with no status before it.
    EXPECT_THROW(ReadMidiTune(MidiFile(0, 96, {{0x00, 0x3C, 0x40}})), ImportRefused);
}

// The line taken, the chords reduced, the length and the range: each case a
// file and what becomes of it.
struct TakeCase {
    std::string name;
    std::vector<Bytes> tracks;
    ImportSettings settings;
    std::string refusal; // a part of the report, or "" when taken
    int track = 0, channel = 0, dropped = 0, transposition = 0;
    int firstNote = 0; // melody[1]
    friend void PrintTo(const TakeCase& c, std::ostream* out) { *out << c.name; }
};

ImportSettings From(int from, bool repeat = false) {
    ImportSettings settings;
    // A position counted from 1: From(10) on Scale(60, 80) starts at key 69.
    settings.from = from;
    settings.repeat = repeat;
    return settings;
}

ImportSettings OnChannel(int channel) {
    ImportSettings settings;
    settings.line.channel = channel;
    return settings;
}

// Chords: three notes at each onset, the highest taken.
Bytes Chords(int count) {
    Bytes track;
    for (int i = 0; i < count; ++i) {
        // All three notes start at delta 0 and so share one onset. The shift by i % 5 moves the
        // whole chord, which keeps the note built on 67 the highest.
        for (int key : {60, 64, 67})
            track.insert(track.end(), {0x00, 0x90, static_cast<std::uint8_t>(key + i % 5), 90});
        // Only the first note-off carries the delta of 0x30, 48 ticks. The other two follow at 0,
        // so the three notes end together and the next chord starts at once.
        track.insert(track.end(), {0x30, 0x80, static_cast<std::uint8_t>(60 + i % 5), 0});
        for (int key : {64, 67})
            track.insert(track.end(), {0x00, 0x80, static_cast<std::uint8_t>(key + i % 5), 0});
    }
    return track;
}

// 64 notes going between two keys.
std::vector<int> Between(int low, int high) {
    std::vector<int> keys;
    for (int i = 0; i < 64; ++i)
        keys.push_back(i % 2 == 0 ? low : high);
    return keys;
}

std::vector<int> Wide() {
    // 63 notes and the one added make 64, so the wide note falls on the last position of the
    // melody and still counts towards its range.
    std::vector<int> keys = Scale(60, 63);
    keys.push_back(60 + 61); // 61 semitones above the lowest
    return keys;
}

const TakeCase TakeCases[] = {
    {"MostNotesWins",
     {Notes(Scale(60, 64), 1, 10), Notes(Scale(62, 70), 2, 10)},
     {},
     "",
     2,
     2,
     0,
     0,
     6},
    {"PercussionIsPassedOver",
     {Notes(Scale(60, 64), 1, 10), Notes(Scale(35, 100), 10, 10)},
     {},
     "",
     1,
     1,
     0,
     0,
     4},
    {"PercussionWhenItsChannelIsAsked",
     {Notes(Scale(60, 64), 1, 10), Notes(Scale(35, 100), 10, 10)},
     OnChannel(10),
     "",
     2,
     10,
     0,
     24,
     3},
    // Without a choice, a file of percussion alone says what it is; with
    // one, the choice is what fits no line.
    {"OnlyPercussionSaysSo",
     {Notes(Scale(35, 100), 10, 10)},
     {},
     "только ударные: дорожка 1, канал 10, ударные (100)",
     0,
     0,
     0,
     0,
     0},
    {"OnlyPercussionWithAChannelAskedIsTheChoice",
     {Notes(Scale(35, 100), 10, 10)},
     OnChannel(5),
     "не подходит к выбору",
     0,
     0,
     0,
     0,
     0},
    {"AChannelWithoutNotesFitsNoLine",
     {Notes(Scale(60, 64), 1, 10)},
     OnChannel(3),
     "не подходит к выбору",
     0,
     0,
     0,
     0,
     0},
    {"ChordsGiveTheirHighestNote", {Chords(64)}, {}, "", 1, 1, 128, 0, 11},
    {"TooShortIsRefused", {Notes(Scale(60, 40), 1, 10)}, {}, "40", 0, 0, 0, 0, 0},
    {"TooShortRepeatsWhenAsked", {Notes(Scale(60, 40), 1, 10)}, From(1, true), "", 1, 1, 0, 0, 4},
    {"FromTheTenthNote", {Notes(Scale(60, 80), 1, 10)}, From(10), "", 1, 1, 0, 0, 13},
    {"FromBeyondTheEnd", {Notes(Scale(60, 80), 1, 10)}, From(81), "81", 0, 0, 0, 0, 0},
    {"LowTuneMovesUpOctaves", {Notes(Scale(24, 64), 1, 10)}, {}, "", 1, 1, 0, 36, 4},
    {"HighTuneMovesDown", {Notes(Scale(110, 64), 1, 10)}, {}, "", 1, 1, 0, -12, 42},
    // Notes 5..63 (keys 61..119): 58 wide, yet no whole octave fits them.
    {"NoOctaveFits", {Notes(Between(61, 119), 1, 10)}, {}, "5..63", 0, 0, 0, 0, 0},
    {"WiderThan60IsRefused", {Notes(Wide(), 1, 10)}, {}, "61", 0, 0, 0, 0, 0},
};

class TakeMelodyFromMidi : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeMelodyFromMidi, Case) {
    const TakeCase& c = GetParam();
    // Read outside the try below, so a refusal by the reader fails the case and cannot pass for
    // one by TakeMelody.
    const SourceTune tune = ReadMidiTune(MidiFile(1, 96, c.tracks));
    if (!c.refusal.empty()) {
        try {
            TakeMelody(tune, c.settings);
            FAIL() << "taken";
        } catch (const ImportRefused& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos)
                << refused.what();
        }
        return;
    }
    const ImportedMelody taken = TakeMelody(tune, c.settings);
    EXPECT_EQ(taken.line.track, c.track);
    EXPECT_EQ(taken.line.channel, c.channel);
    EXPECT_EQ(taken.dropped, c.dropped);
    EXPECT_EQ(taken.transposition, c.transposition);
    EXPECT_EQ(taken.melody[1], c.firstNote);
    // Melodies are indexed from 1. Every position has to hold a real note, also where a short tune
    // was repeated to fill it.
    for (int p = 1; p <= MelodyLength; ++p) {
        EXPECT_GE(taken.melody[p], 1);
        EXPECT_LE(taken.melody[p], NoteCount);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TakeMelodyFromMidi, ::testing::ValuesIn(TakeCases),
                         [](const auto& info) { return info.param.name; });

TEST(TakeMelody, ARepeatedShortTuneStartsAgainFromItsFirstNoteTaken) {
    const SourceTune tune = ReadMidiTune(MidiFile(0, 96, {Notes({69, 71, 72}, 1, 10)}));
    ImportSettings settings = From(2, true);
    const ImportedMelody taken = TakeMelody(tune, settings);
    EXPECT_TRUE(taken.repeated);
    // From position 2 the tune gives keys 71 and 72, notes 15 and 16. They alternate, so odd
    // positions hold 15 and even ones 16, and key 69 (note 13) never comes back.
    EXPECT_EQ(taken.melody[1], 15);
    EXPECT_EQ(taken.melody[2], 16);
    EXPECT_EQ(taken.melody[3], 15);
    EXPECT_EQ(taken.melody[64], 16);
}

TEST(TakeMelody, RestsAreCountedAndTakeNoPosition) {
    // Two notes, a quarter of silence, two more.
    Bytes track = {0x00, 0x90, 69, 90, 0x60, 0x80, 69, 0,  0x00, 0x90, 71, 90,
                   0x60, 0x80, 71, 0,  0x60, 0x90, 72, 90, 0x60, 0x80, 72, 0};
    const SourceTune tune = ReadMidiTune(MidiFile(0, 96, {track}));
    // Three onsets are far fewer than the 64 a melody needs, so without the repeat this tune would
    // be refused.
    const ImportedMelody taken = TakeMelody(tune, From(1, true));
    EXPECT_EQ(taken.rests, 1);
    EXPECT_EQ(taken.onsets, 3);
    // Key 72 is the third onset and lands on position 3: the silence before it took no place.
    EXPECT_EQ(taken.melody[3], 16);
}

} // namespace
