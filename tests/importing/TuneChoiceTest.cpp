// SPDX-License-Identifier: GPL-3.0-or-later
// Which line is the tune, which of its notes are positions, and the order in
// which a score's bars are played: on small files made here, and on a tune
// with its accompaniment as abc2midi makes it.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "importing/TuneChoice.h"
#include "importing/TuneMelody.h"
#include "importing/TuneReaders.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/FixtureMelodyFiles.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/SourceLineFacts.h"
#include "tests/support/TempWorkDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- MIDI files of notes that may overlap

struct Event {
    int tick;
    bool on;
    int channel;
    int key;
};

void Big(Bytes& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void VariableLength(Bytes& out, std::uint32_t value) {
    Bytes groups = {static_cast<std::uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0)
        groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    out.insert(out.end(), groups.begin(), groups.end());
}

// A track of the notes (key, start, length in ticks) on a channel, named
// when name is not empty.
struct TrackNotes {
    std::string name;
    int channel = 1;
    std::vector<std::tuple<int, int, int>> notes;
};

Bytes MidiOf(const std::vector<TrackNotes>& tracks, int division = 96) {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    Big(file, static_cast<std::uint32_t>(tracks.size()), 2);
    Big(file, static_cast<std::uint32_t>(division), 2);
    for (const TrackNotes& track : tracks) {
        Bytes events;
        if (!track.name.empty()) {
            events.insert(events.end(), {0x00, 0xFF, 0x03});
            VariableLength(events, static_cast<std::uint32_t>(track.name.size()));
            events.insert(events.end(), track.name.begin(), track.name.end());
        }
        std::vector<Event> all;
        for (const auto& [key, start, length] : track.notes) {
            all.push_back({start, true, track.channel, key});
            all.push_back({start + length, false, track.channel, key});
        }
        // Offs before ons at one tick, as sequencers write them.
        std::stable_sort(all.begin(), all.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
        });
        int at = 0;
        for (const Event& e : all) {
            VariableLength(events, static_cast<std::uint32_t>(e.tick - at));
            at = e.tick;
            events.insert(events.end(),
                          {static_cast<std::uint8_t>((e.on ? 0x90 : 0x80) + e.channel - 1),
                           static_cast<std::uint8_t>(e.key), static_cast<std::uint8_t>(64)});
        }
        events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        Big(file, static_cast<std::uint32_t>(events.size()), 4);
        file.insert(file.end(), events.begin(), events.end());
    }
    return file;
}

// A tune of 64 keys in a narrow-ish band, each `ticks` long.
std::vector<int> TuneKeys(int from) {
    static const int Steps[] = {0, 2, 4, 5, 7, 5, 4, 2, 0, 4, 7, 12, 7, 4, 2, 0};
    std::vector<int> keys;
    for (int i = 0; i < 64; ++i)
        keys.push_back(from + Steps[i % 16]);
    return keys;
}

std::vector<int> MelodyKeys(const ImportedMelody& m) {
    std::vector<int> keys;
    for (int p = 1; p <= MelodyLength; ++p)
        keys.push_back(m.melody[p] - m.transposition + 56);
    return keys;
}

// ---- MusicXML scores

Bytes BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string Score(const std::string& parts, const std::string& list) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise "
           "version=\"3.1\"><part-list>" +
           list + "</part-list>" + parts + "</score-partwise>";
}

std::string XmlNote(int key, int duration, const std::string& voice = "1",
                    const std::string& extra = "") {
    static const char* const Steps[] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    const int step = key % 12;
    const bool sharp = step == 1 || step == 3 || step == 6 || step == 8 || step == 10;
    return "<note>" + extra + "<pitch><step>" + Steps[key % 12] + "</step>" +
           (sharp ? "<alter>1</alter>" : "") + "<octave>" + std::to_string(key / 12 - 1) +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration><voice>" + voice +
           "</voice></note>";
}

TEST(TuneChoice, NamesSayTuneOrAccompaniment) {
    const std::pair<const char*, int> cases[] = {
        {"Melody", 1},         {"Lead Vocal", 1},     {"Soprano", 1},     {"Flute", 1},
        {"Violin I", 1},       {"Violin II", 0},      {"Right Hand", 1},  {"Piano", 0},
        {"Left hand", -1},     {"Accompaniment", -1}, {"Chords", -1},     {"Bass", -1},
        {"Rhythm guitar", -1}, {"Мелодия", 1},        {"ПРАВАЯ РУКА", 1}, {"Скрипка I", 1},
        {"Аккомпанемент", -1}, {"Бас", -1},           {"Фортепиано", 0},  {"", 0},
    };
    for (const auto& [name, says] : cases)
        EXPECT_EQ(NameSays(name), says) << name;
}

// The tune of an ABC file with chord names, as abc2midi plays it: the tune
// in track 2, the bass and the chords it makes of the names in track 3.
TEST(TuneChoice, Abc2midiTuneOverItsAccompaniment) {
    TempWorkDir dir;
    const std::string abc = "X:1\nT:Song\nM:4/4\nL:1/8\nQ:1/4=120\nK:G\n"
                            "\"G\"GABc dBGB|\"D\"A2FA DFAc|\"G\"BGdB \"C\"cAec|\"G\"B2G2 G4|\n"
                            "\"G\"GABc dBGB|\"D\"A2FA DFAc|\"G\"BGdB \"D\"AFDF|\"G\"G2B2 G4|\n";
    WriteBytes("song.abc", abc);
    ASSERT_EQ(std::system("abc2midi song.abc -o song.mid >/dev/null 2>&1"), 0);
    const std::string midi = ReadBytes("song.mid");
    const SourceTune tune = ReadMidiTune(BytesOf(midi));
    ASSERT_GE(tune.lines.size(), 3U);

    ImportSettings settings;
    settings.repeat = true;
    const ImportedMelody taken = TakeMelody(tune, settings);
    EXPECT_EQ(taken.line.track, 2);
    EXPECT_EQ(taken.line.channel, 1);
    // The same notes as the ABC's own tune.
    const ImportedMelody own = TakeMelody(ReadAbcTune(abc, 0), settings);
    EXPECT_EQ(MelodyKeys(taken), MelodyKeys(own));
    // Every line is listed; the chords are all chords, and score lowest.
    ASSERT_GE(taken.candidates.size(), 3U);
    EXPECT_EQ(taken.taken, 0U);
    const auto chords = std::max_element(
        taken.candidates.begin(), taken.candidates.end(),
        [](const LineCandidate& a, const LineCandidate& b) { return a.chordShare < b.chordShare; });
    EXPECT_GT(chords->chordShare, 0.9);
    for (const LineCandidate& line : taken.candidates)
        EXPECT_GE(taken.candidates[taken.taken].score, line.score);

    // The report says so, and an explicit choice still wins.
    const VarnelResult run = RunVarnel("import song.mid --repeat");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Линия: дорожка 2, канал 1,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("* 1. дорожка 2, канал 1 «Song»: нот "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Взята линия 1: наибольшая оценка напева"), std::string::npos)
        << run.out;
    const VarnelResult named = RunVarnel("import song.mid --track 3 --channel " +
                                         std::to_string(chords->line.channel) + " --repeat --json");
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(
        named.out.find("\"line\":{\"track\":3,\"channel\":" + std::to_string(chords->line.channel)),
        std::string::npos)
        << named.out;
    EXPECT_NE(named.out.find("\"why\":\"её называют параметры"), std::string::npos) << named.out;
}

// A piano part: the right hand's tune in voice 1, the left hand's
// accompaniment in voice 5 with a few notes more.
TEST(TuneChoice, PianoRightHandOverALeftHandOfMoreNotes) {
    std::string measures;
    const std::vector<int> tune = TuneKeys(72);
    for (int bar = 0; bar < 16; ++bar) {
        measures += "<measure number=\"" + std::to_string(bar + 1) + "\">" +
                    (bar == 0 ? "<attributes><divisions>2</divisions></attributes>" : "");
        for (int q = 0; q < 4; ++q)
            measures += XmlNote(tune[static_cast<std::size_t>(bar * 4 + q)], 2);
        measures += "<backup><duration>8</duration></backup>";
        // Left hand: eighths of broken chords in the first bars, quarters after.
        const int bass[] = {48, 55, 52, 55};
        for (int q = 0; q < 4; ++q) {
            if (bar < 4)
                measures += XmlNote(bass[q], 1, "5") + XmlNote(bass[q] + 12, 1, "5");
            else
                measures += XmlNote(bass[q], 2, "5");
        }
        measures += "</measure>";
    }
    const std::string score = Score("<part id=\"P1\">" + measures + "</part>",
                                    "<score-part id=\"P1\"><part-name>Piano</part-name>"
                                    "</score-part>");
    const SourceTune read = ReadMusicXmlTune(BytesOf(score));
    ASSERT_EQ(read.lines.size(), 2U);
    ASSERT_GT(read.lines[1].notes.size(), read.lines[0].notes.size());
    const ImportedMelody taken = TakeMelody(read, {});
    EXPECT_EQ(taken.line.voice, "1");
    EXPECT_EQ(MelodyKeys(taken), tune);
    EXPECT_EQ(taken.candidates.size(), 2U);
    EXPECT_EQ(taken.candidates[0].line.name, "Piano");
}

// Two hands on two tracks; the right hand holds each note of the tune for
// a half note while an inner voice below it moves in quarters, beginning on
// the held note's second beat. And a tune played legato, each note
// overlapping the next a little, keeps every note.
TEST(TuneChoice, AnInnerVoiceUnderAHeldNoteIsNoPosition) {
    const std::vector<int> tune = TuneKeys(76);
    TrackNotes right{"Piano RH", 1, {}};
    TrackNotes left{"Piano LH", 2, {}};
    for (int i = 0; i < 64; ++i) {
        const int at = i * 192;
        right.notes.emplace_back(tune[static_cast<std::size_t>(i)], at, 192);
        right.notes.emplace_back(64 + i % 5, at + 96, 96);  // inner voice, under the tune
        left.notes.emplace_back(40 + (i % 3) * 2, at, 192); // more notes than the tune
        left.notes.emplace_back(47, at + 96, 96);
        left.notes.emplace_back(45, at + 144, 48);
    }
    const SourceTune read = ReadMidiTune(MidiOf({right, left}));
    const ImportedMelody taken = TakeMelody(read, {});
    EXPECT_EQ(taken.line.track, 1);
    EXPECT_EQ(MelodyKeys(taken), tune);
    EXPECT_EQ(taken.onsets, 64);
    EXPECT_EQ(taken.dropped, 64);

    TrackNotes legato{"", 1, {}};
    for (int i = 0; i < 64; ++i)
        legato.notes.emplace_back(tune[static_cast<std::size_t>(63 - i)], i * 96, 96 + 8);
    const ImportedMelody smooth = TakeMelody(ReadMidiTune(MidiOf({legato})), {});
    EXPECT_EQ(smooth.onsets, 64);
    EXPECT_EQ(smooth.dropped, 0);
    // A note held for ever above the tune (a drone, a note whose end was
    // lost) hides none of it.
    TrackNotes drone{"", 1, {}};
    for (int i = 0; i < 64; ++i)
        drone.notes.emplace_back(tune[static_cast<std::size_t>(i)], i * 96, 96);
    drone.notes.emplace_back(100, 48, 64 * 96);
    const SourceTune droned = ReadMidiTune(MidiOf({drone}));
    ASSERT_EQ(droned.lines.size(), 1U);
    std::vector<int> expected = tune;
    expected.insert(expected.begin() + 1, 100);
    EXPECT_EQ(PositionsOf(droned.lines.front(), false).keys, expected);
}

// MIDI key 0 is a note like any other, never a silence: without rests a
// line of keys 0..70 is too wide for the program's notes and refused, and
// with them key 0 sounds.
TEST(TuneChoice, KeyZeroIsANoteNotASilence) {
    TrackNotes wide{"", 1, {}};
    for (int i = 0; i < 64; ++i)
        wide.notes.emplace_back(i % 2 == 0 ? 0 : 70, i * 96, 96);
    const SourceTune read = ReadMidiTune(MidiOf({wide}));
    ASSERT_EQ(read.lines.size(), 1U);
    EXPECT_EQ(PositionsOf(read.lines.front(), false).keys.front(), 0);
    EXPECT_THROW(TakeMelody(read, {}), ImportRefused);

    TrackNotes low{"", 1, {}};
    for (int i = 0; i < 64; ++i)
        low.notes.emplace_back(i % 3, i * 96, 96);
    for (bool rests : {false, true}) {
        ImportSettings settings;
        settings.reading.rests = rests;
        const ImportedMelody taken = TakeMelody(ReadMidiTune(MidiOf({low})), settings);
        for (int p = 1; p <= MelodyLength; ++p)
            EXPECT_EQ(taken.melody[p], taken.melody[1] + (p - 1) % 3) << "position " << p;
    }
}

// A broken file can make a length, and so the onsets after it, infinite:
// each note is still a position, and the count of positions ends.
TEST(TuneChoice, OnsetsThatCompareWithNothingStillEnd) {
    const double far = std::numeric_limits<double>::infinity();
    SourceLine line;
    line.notes = {{0, 60, 1}, {far, 62, 1}, {far, 64, 1}};
    const LinePositions positions = PositionsOf(line, false);
    EXPECT_EQ(positions.keys, (std::vector<int>{60, 62, 64}));
}

// Percussion is never the tune, however it scores, unless named; a name
// that says tune outweighs a few notes more.
TEST(TuneChoice, NamesAndPercussion) {
    const std::vector<int> tune = TuneKeys(67);
    TrackNotes flute{"Flute", 1, {}};
    TrackNotes strings{"Accompaniment", 2, {}};
    TrackNotes drums{"Melody", 10, {}};
    for (int i = 0; i < 64; ++i) {
        flute.notes.emplace_back(tune[static_cast<std::size_t>(i)], i * 96, 96);
        strings.notes.emplace_back(tune[static_cast<std::size_t>((i + 3) % 64)] + 2, i * 96, 48);
        strings.notes.emplace_back(tune[static_cast<std::size_t>((i + 5) % 64)] + 3, i * 96 + 48,
                                   48);
        drums.notes.emplace_back(80 + i % 3, i * 96, 24);
        drums.notes.emplace_back(82, i * 96 + 48, 24);
    }
    const SourceTune read = ReadMidiTune(MidiOf({flute, strings, drums}));
    const ImportedMelody taken = TakeMelody(read, {});
    EXPECT_EQ(taken.line.track, 1);
    EXPECT_EQ(MelodyKeys(taken), tune);
    EXPECT_EQ(taken.candidates.size(), 2U); // no percussion listed
    ImportSettings drumsNamed;
    drumsNamed.line.channel = 10;
    EXPECT_EQ(TakeMelody(read, drumsNamed).line.track, 3);
}

// An ABC voice's name: a bass of more notes, named so, and a tune below
// it in the file, named by nm=.
TEST(TuneChoice, AbcVoiceNames) {
    std::string bass, tune;
    for (int bar = 0; bar < 16; ++bar) {
        bass += "C,E,G,E, C,E,G,E, |";
        tune += "c d e f |";
    }
    const std::string abc = "X:1\nL:1/8\nM:4/4\nK:C\nV:1 name=\"Bass\" clef=bass\n" + bass +
                            "\nV:2 nm=\"Melody\"\n" + tune + "\n";
    const SourceTune read = ReadAbcTune(abc, 0);
    ASSERT_EQ(read.lines.size(), 2U);
    EXPECT_EQ(read.lines[0].name, "Bass");
    EXPECT_EQ(read.lines[1].name, "Melody");
    ImportSettings settings;
    settings.repeat = true;
    EXPECT_EQ(TakeMelody(read, settings).line.voice, "2");
}

// ---- The order in which bars are played

// A part of one note a bar, each bar's key and the marks of its barlines
// and directions.
struct Bar {
    int key;
    std::string before; // in the measure before its note: a left barline, a direction
    std::string after;  // after it: a right barline, a direction
};

std::vector<int> PlayedKeys(const std::vector<Bar>& bars, bool asWritten = false) {
    std::string measures;
    for (std::size_t i = 0; i < bars.size(); ++i)
        measures += "<measure number=\"" + std::to_string(i + 1) + "\">" +
                    (i == 0 ? "<attributes><divisions>1</divisions></attributes>" : "") +
                    bars[i].before + XmlNote(bars[i].key, 4) + bars[i].after + "</measure>";
    TuneReading reading;
    reading.asWritten = asWritten;
    const SourceTune tune = ReadMusicXmlTune(
        BytesOf(Score("<part id=\"P1\">" + measures + "</part>",
                      "<score-part id=\"P1\"><part-name>A</part-name></score-part>")),
        reading);
    return tune.lines.empty() ? std::vector<int>{} : KeysOf(tune.lines.front());
}

std::string Left(const std::string& inside) {
    return "<barline location=\"left\">" + inside + "</barline>";
}
std::string Right(const std::string& inside) {
    return "<barline location=\"right\">" + inside + "</barline>";
}
std::string Ending(const std::string& number, const std::string& type) {
    return "<ending number=\"" + number + "\" type=\"" + type + "\"/>";
}
std::string Sound(const std::string& attributes) {
    return "<direction><direction-type><words>x</words></direction-type><sound " + attributes +
           "/></direction>";
}
std::string Words(const std::string& words) {
    return "<direction><direction-type><words>" + words + "</words></direction-type></direction>";
}
const std::string Forward = "<repeat direction=\"forward\"/>";
const std::string Backward = "<repeat direction=\"backward\"/>";

TEST(TuneChoice, EndingsAndJumpsArePlayedInOrder) {
    const int A = 60, B = 62, C = 64, D = 65, E = 67, F = 69, G = 71;
    const struct {
        const char* name;
        std::vector<Bar> bars;
        std::vector<int> played;
    } cases[] = {
        {"EndingsOfTwoBars",
         {{A, Left(Forward), ""},
          {B, "", ""},
          {C, Left(Ending("1", "start")), ""},
          {D, "", Right(Ending("1", "stop") + Backward)},
          {E, Left(Ending("2", "start")), ""},
          {F, "", Right(Ending("2", "stop"))},
          {G, "", ""}},
         {A, B, C, D, A, B, E, F, G}},
        {"ADiscontinuedEndingKeepsItsBar",
         {{A, "", ""},
          {B, Left(Ending("1", "start")), Right(Ending("1", "stop") + Backward)},
          {C, Left(Ending("2", "start")), ""},
          {D, "", Right(Ending("2", "discontinue"))},
          {E, "", ""}},
         {A, B, A, C, D, E}},
        {"RepeatTimesAndEndingNumbers",
         {{A, Left(Forward), ""},
          {B, Left(Ending("1, 2", "start")),
           Right(Ending("1, 2", "stop") + "<repeat direction=\"backward\" times=\"3\"/>")},
          {C, Left(Ending("3", "start")), Right(Ending("3", "discontinue"))},
          {D, "", ""}},
         {A, B, A, B, A, C, D}},
        {"EndingNumbersWithoutTimesPlayEachPass",
         {{A, Left(Forward), ""},
          {B, Left(Ending("1, 2", "start")), Right(Ending("1, 2", "stop") + Backward)},
          {C, Left(Ending("3", "start")), Right(Ending("3", "discontinue"))}},
         {A, B, A, B, A, C}},
        {"DaCapoAlFine",
         {{A, "", ""},
          {B, "", Sound("fine=\"yes\"")},
          {C, "", ""},
          {D, "", Sound("dacapo=\"yes\"")}},
         {A, B, C, D, A, B}},
        {"DalSegnoAlCoda",
         {{A, "", ""},
          {B, Sound("segno=\"s\""), ""},
          {C, "", Sound("tocoda=\"c\"")},
          {D, "", Sound("dalsegno=\"s\"")},
          {E, Sound("coda=\"c\""), ""},
          {F, "", ""}},
         {A, B, C, D, B, C, E, F}},
        {"WordsAndASegnoSignAlone",
         {{A, "", ""},
          {B, "<direction><direction-type><segno/></direction-type></direction>", ""},
          {C, "", Words("Fine")},
          {D, "", Words("D.S. al Fine")}},
         {A, B, C, D, B, C}},
        {"WordsAlone",
         {{A, "", ""}, {B, "", Words("Fine")}, {C, "", ""}, {D, "", Words("D.C. al Fine")}},
         {A, B, C, D, A, B}},
        {"AJumpBackPlaysNoRepeatsAndTheLastEnding",
         {{A, Left(Forward), ""},
          {B, Left(Ending("1", "start")), Right(Ending("1", "stop") + Backward)},
          {C, Left(Ending("2", "start")), Right(Ending("2", "discontinue"))},
          {D, "", Sound("dacapo=\"yes\"")}},
         {A, B, A, C, D, A, C, D}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayedKeys(c.bars), c.played) << c.name;
    // As written: every bar once, in its order.
    for (const auto& c : cases) {
        std::vector<int> written;
        for (const Bar& bar : c.bars)
            written.push_back(bar.key);
        EXPECT_EQ(PlayedKeys(c.bars, true), written) << c.name;
    }
}

// varnel import's --as-written and --rests follow their FILE, and change
// what is taken; the list of lines is in English too.
TEST(TuneChoice, TheCommandsOptions) {
    TempWorkDir dir;
    std::string bars;
    for (int i = 0; i < 32; ++i)
        bars += std::string(i % 2 == 0 ? "C" : "E") + (i % 8 == 3 ? " z " : " ");
    // 32 notes and 4 rests, repeated: 64 notes as played, 32 as written.
    WriteBytes("t.abc", "X:1\nL:1/4\nM:4/4\nK:C\n|:" + bars + ":|\n");
    const VarnelResult played = RunVarnel("import t.abc --json");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.out.find("\"onsets\":64,"), std::string::npos) << played.out;
    const VarnelResult written = RunVarnel("import t.abc --as-written --repeat --json");
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.out.find("\"onsets\":32,"), std::string::npos) << written.out;
    const VarnelResult rests = RunVarnel("import t.abc --as-written --rests --repeat --json");
    ASSERT_EQ(rests.exitCode, 0) << rests.err;
    EXPECT_NE(rests.out.find("\"onsets\":36,"), std::string::npos) << rests.out;
    EXPECT_NE(rests.out.find(",61,"), std::string::npos) << rests.out;
    for (const char* misplaced : {"import --rests t.abc", "import --as-written t.abc"}) {
        const VarnelResult run = RunVarnel(misplaced);
        EXPECT_EQ(run.exitCode, 2) << misplaced;
        EXPECT_NE(run.err.find("ставится после ФАЙЛА"), std::string::npos) << run.err;
    }

    TrackNotes tune{"Melody", 1, {}};
    TrackNotes chords{"Chords", 2, {}};
    for (int i = 0; i < 64; ++i) {
        tune.notes.emplace_back(72 + i % 5, i * 96, 96);
        for (int k : {0, 4, 7})
            chords.notes.emplace_back(48 + k, i * 48, 48);
    }
    const Bytes midi = MidiOf({chords, tune});
    WriteBytes("two.mid", std::string(midi.begin(), midi.end()));
    const VarnelResult english = RunVarnel("import two.mid", {.setUp = "export LANGUAGE=en"});
    ASSERT_EQ(english.exitCode, 0) << english.err;
    EXPECT_NE(english.out.find("Line: track 2, channel 1, of 2 lines with notes\n"
                               "Lines the melody could be taken from:\n"
                               "  1. track 1, channel 2 «Chords»: 192 notes, MIDI keys 55..55, "
                               "chords 100%, score -65.3\n"),
              std::string::npos)
        << english.out;
    // Chords: -30 name, -40 chords, (55 - 60) / 12 * 8 pitch, twice as dense as
    // the tune (12), as many positions (6), narrow (-10). The tune: +30 name,
    // (74 - 60) / 12 * 8 pitch, half as dense (6), 6, narrow (-10).
    EXPECT_NE(english.out.find("* 2. track 2, channel 1 «Melody»: 64 notes, MIDI keys 72..76, "
                               "chords 0%, score 41.3\n"
                               "Line 2 taken: the highest score as the tune, 41.3: name +30.0, "
                               "chords 0.0, pitch +9.3, density +6.0, notes +6.0, narrow -10.0\n"),
              std::string::npos)
        << english.out;
}

// An ABC tune's repeats and endings are played as abc2midi plays them
// (abc2midi passes over D.C., D.S., Fine and the codas, and so does the
// reader: it plays no jumps of ABC).
TEST(TuneChoice, AbcRepeatsAsAbc2midiPlaysThem) {
    TempWorkDir dir;
    const char* const bodies[] = {
        "|: A B c d :| e f g a |",
        "|: A B c d |1 e f g a :|2 g f e d |",
        "|: A B c d :: e f g a :| b c' d' e' |",
        "A B c d |: e f g a |1 b a g f :|2 c' b a g |]",
        "|: A B c d |1,2 e f g a :|3 g f e d |",
        "|: A B c d |[1 e f g a :|[2 g f e d |",
        "A B c d :| e f g a |",
        "|: A B c d | e f g a |1 b a g f | B c d e :|2 c' b a g | d e f g |",
        "|: A B c d |1 e f g a :|2 g f e d :|3 c d e f |",
        "A B !fine! c d | e f g a !D.C.! |",
    };
    for (const char* body : bodies) {
        const std::string abc = std::string("X:1\nL:1/4\nM:4/4\nK:C\n") + body + "\n";
        WriteBytes("r.abc", abc);
        ASSERT_EQ(std::system("abc2midi r.abc -o r.mid >/dev/null 2>&1"), 0) << body;
        const SourceTune midi = ReadMidiTune(BytesOf(ReadBytes("r.mid")));
        const SourceTune read = ReadAbcTune(abc, 0);
        ASSERT_EQ(read.lines.size(), 1U) << body;
        ASSERT_EQ(midi.lines.size(), 1U) << body; // no chord names, no accompaniment
        EXPECT_EQ(KeysOf(read.lines.front()), KeysOf(midi.lines.front())) << body;
    }
}

// A melody with silent notes (any number above 60), single and side by
// side, first and last, exported as each score and as MIDI and imported back
// with --rests, keeps its 64 positions, each silent one as note 61; without
// --rests the silences take no position.
TEST(TuneChoice, RestsKeepTheSilentPositionsOfAnExport) {
    TempWorkDir dir;
    const auto note = [](int m, int p) {
        if (m == 1 && (p == 1 || p == 10 || p == 11 || p == 30 || p == 64))
            return 61 + p % 7;
        return 10 + (m + p * 5) % 20;
    };
    WriteMelodyFiles(note);
    const VarnelResult exported =
        RunVarnel("play source 1 --midi t.mid --musicxml t.musicxml --abc t.abc");
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::string expected;
    for (int p = 1; p <= 64; ++p)
        expected.append(p > 1 ? "," : "").append(std::to_string(note(1, p) > 60 ? 61 : note(1, p)));
    for (const char* file : {"t.mid", "t.musicxml", "t.abc"}) {
        const VarnelResult run = RunVarnel(std::string("import ") + file + " --rests --json");
        ASSERT_EQ(run.exitCode, 0) << file << run.err;
        EXPECT_NE(run.out.find("\"melody\":[" + expected + "]"), std::string::npos) << file << "\n"
                                                                                    << run.out;
        const VarnelResult without = RunVarnel(std::string("import ") + file + " --json");
        EXPECT_NE(without.exitCode, 0) << file << without.out; // 59 positions: too short
    }
}

} // namespace
