// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "melody_data/MelodySizes.h"
#include "sound/ExportFile.h"
#include "sound/ExportLabels.h"
#include "sound/ToneOutput.h"

// Writes the performance as a standard MIDI file: type 0, one track, a
// square lead. The players hand over frequencies; the writer finds the note
// back in the note-frequency table (every note has its own frequency), so
// note n is key n + 56 and note 13 (440 Hz) is A, key 69.
//
// The table's frequencies are not equal-tempered (232 Hz, not 233.08), so a
// plain key would sound up to 8 cents away from the program's own note. In
// tuned form (the default) the track first sets the pitch-bend range to
// BendRangeSemitones (RPN 0), and every note is preceded by the pitch bend
// that moves its key to the requested frequency: at 200 cents over 8192 steps
// a step is 0.025 cents. MidiPitch::Tempered writes plain keys only.
//
// The time is the scores': 4/4 at 150 quarters a minute, so that a 400 ms
// note is a quarter, as notation programs then show it. With 400 ticks a
// quarter one tick is still one millisecond, and every duration is exact. A
// pause (below 37 Hz, like the separator) and a rest are time without a
// note. Requests return at once. The track sets the time signature and each
// key signature it is given at its time (meta events 0x58 and 0x59).
// The labels open the track: the title as its name (meta event 3), the
// comment and the software in one text event (meta event 1), all in UTF-8.
//
// The file is written as an ExportFile: the target changes only when Close
// succeeds, and a writer destroyed without Close leaves it as it was.
enum class MidiPitch { Tuned, Tempered };

// A key signature and the time from which it holds, as the scores have it.
struct MidiKeySignature {
    std::uint64_t startMs = 0;
    int fifths = 0; // sharps above 0, flats below
    bool minor = false;
};

class MidiWriter : public ToneOutput {
  public:
    // The note-frequency table as the melody state holds it.
    using NoteFrequencies = ::NoteFrequencies;
    static constexpr std::uint16_t TicksPerQuarter = 400;
    static constexpr std::uint32_t MicrosecondsPerQuarter = 400000; // 150 a minute
    static constexpr std::uint8_t SquareLeadProgram = 80; // "Lead 1 (square)", counted from 0
    static constexpr std::uint8_t Velocity = 96;
    static constexpr int KeyOffset = 56;
    static constexpr int BendRangeSemitones = 2;
    static constexpr int BendCentre = 8192;

    // Creates the temporary file at once, so that a bad path fails before
    // playing.
    MidiWriter(const std::string& path, const NoteFrequencies& notaFreq,
               const ExportLabels& labels = {}, MidiPitch pitch = MidiPitch::Tuned,
               PlaybackStop stop = PlaybackStop(), std::vector<MidiKeySignature> keys = {});
    ~MidiWriter() override; // without Close, discards the file
    MidiWriter(const MidiWriter&) = delete;
    MidiWriter& operator=(const MidiWriter&) = delete;

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;

    // Writes the file, closes it and puts it in the target's place; a
    // failure throws EInOutError naming the target.
    void Close();
    // Writes the file and returns it, to be committed with the other
    // exports of the command (CommitTogether); null once closed.
    ExportFile* Complete();

    // The key for a frequency: the table's note if it has one, otherwise the
    // nearest equal-tempered key.
    int KeyFor(std::uint32_t frequencyHz) const;
    // The 14-bit pitch bend (0..16383, 8192 none) that moves key to
    // frequencyHz within the bend range.
    static int BendFor(int key, std::uint32_t frequencyHz);

    // The bytes of the file as they stand, without writing it.
    std::vector<std::uint8_t> FileBytes() const;

  private:
    // The track as far as the events up to ticks, key signatures included.
    struct Track {
        std::vector<std::uint8_t> bytes;
        std::uint64_t lastEventTicks = 0;
        std::size_t keysWritten = 0;
    };
    void PutAt(Track& track, std::uint64_t ticks, std::initializer_list<std::uint8_t> bytes) const;

    NoteFrequencies notaFreq_;
    MidiPitch pitch_;
    std::vector<MidiKeySignature> keys_; // in the order of their times
    Track track_;
    std::uint64_t clockTicks_ = 0;     // the time requested so far
    std::unique_ptr<ExportFile> file_; // null once closed
    bool written_ = false;
};
