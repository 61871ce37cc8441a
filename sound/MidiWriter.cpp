// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/MidiWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sound/ToneSynthesizer.h"

namespace {

// The largest delta a variable-length quantity holds (four bytes).
constexpr std::uint64_t MaxDelta = 0x0FFFFFFF;

// Splits value into groups of seven bits, lowest first, then emits them in reverse, with the top
// bit set on every byte but the last: 400 becomes 0x83 0x10. The four-byte buffer requires value
// to be at most MaxDelta. Zero still yields one byte, 0x00.
void PutVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(static_cast<std::uint8_t>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

// An event delta ticks after the one before. A gap longer than one delta
// can say is bridged by empty text events.
void PutEvent(std::vector<std::uint8_t>& track, std::uint64_t delta,
              std::initializer_list<std::uint8_t> bytes) {
    // A delta of exactly MaxDelta needs no bridge; 0x10000000 takes one bridge and leaves a delta
    // of 1.
    while (delta > MaxDelta) {
        PutVariableLength(track, static_cast<std::uint32_t>(MaxDelta));
        track.insert(track.end(), {0xFF, 0x01, 0x00});
        delta -= MaxDelta;
    }
    PutVariableLength(track, static_cast<std::uint32_t>(delta));
    track.insert(track.end(), bytes);
}

// A meta event of text at the start of the track; an empty text is left out.
void PutMetaText(std::vector<std::uint8_t>& track, std::uint8_t type, const std::string& text) {
    if (text.empty())
        return;
    // The length is itself a variable-length quantity, so it and the text follow the event's head
    // separately. It counts bytes, not characters.
    PutEvent(track, 0, {0xFF, type});
    PutVariableLength(track, static_cast<std::uint32_t>(text.size()));
    track.insert(track.end(), text.begin(), text.end());
}

// Only the lowest bytes of value are kept: 400 in two bytes is 0x01 0x90.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

MidiWriter::MidiWriter(const std::string& path, const NoteFrequencies& notaFreq,
                       const ExportLabels& labels, MidiPitch pitch, PlaybackStop stop,
                       std::vector<MidiKeySignature> keys)
    : notaFreq_(notaFreq), pitch_(pitch), keys_(std::move(keys)),
      file_(std::make_unique<ExportFile>(path, stop)) {
    // PutAt walks the keys with an index that only moves forward, so they must be in ascending
    // time. Stable, so that of several keys at one time the last one given is also written last.
    std::stable_sort(
        keys_.begin(), keys_.end(),
        [](const MidiKeySignature& a, const MidiKeySignature& b) { return a.startMs < b.startMs; });
    std::vector<std::uint8_t>& track = track_.bytes;
    PutMetaText(track, 0x03, labels.title);
    const std::string separator = labels.comment.empty() || labels.software.empty() ? "" : "; ";
    PutMetaText(track, 0x01, labels.comment + separator + labels.software);
    const std::uint32_t tempo = MicrosecondsPerQuarter;
    PutEvent(track, 0,
             {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16),
              static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)});
    // 4/4, a metronome click every quarter (24 MIDI clocks), eight 32nds a
    // quarter.
    PutEvent(track, 0, {0xFF, 0x58, 0x04, 4, 2, 24, 8});
    PutAt(track_, 0, {}); // the key signatures of the start
    PutEvent(track, 0, {0xC0, SquareLeadProgram});
    if (pitch_ == MidiPitch::Tuned) {
        // RPN 0 (pitch-bend sensitivity) to the range, then the null RPN, so
        // that a later data entry changes nothing by accident.
        for (const auto& [controller, value] : {std::pair<std::uint8_t, std::uint8_t>{101, 0},
                                                {100, 0},
                                                {6, static_cast<std::uint8_t>(BendRangeSemitones)},
                                                {38, 0},
                                                {101, 127},
                                                {100, 127}})
            PutEvent(track, 0, {0xB0, controller, value});
    }
}

// Turns an absolute time into the delta from the track's last event, after writing the key
// signatures due by then. Calls must come in order of time, since the subtraction is unsigned. The
// track is a parameter so that FileBytes can finish a copy.
void MidiWriter::PutAt(Track& track, std::uint64_t ticks,
                       std::initializer_list<std::uint8_t> bytes) const {
    // One tick is one millisecond.
    for (; track.keysWritten < keys_.size() && keys_[track.keysWritten].startMs <= ticks;
         ++track.keysWritten) {
        const MidiKeySignature& key = keys_[track.keysWritten];
        const std::uint64_t at = std::max(key.startMs, track.lastEventTicks);
        // Flats go out in two's complement: -3 is 0xFD.
        PutEvent(track.bytes, at - track.lastEventTicks,
                 {0xFF, 0x59, 0x02, static_cast<std::uint8_t>(static_cast<std::int8_t>(key.fifths)),
                  static_cast<std::uint8_t>(key.minor ? 1 : 0)});
        track.lastEventTicks = at;
    }
    if (bytes.size() == 0)
        return;
    PutEvent(track.bytes, ticks - track.lastEventTicks, bytes);
    track.lastEventTicks = ticks;
}

// The distance from the key's equal-tempered pitch, scaled to bend steps. For key 58 (233.08 Hz)
// and 232 Hz it is about -8.05 cents, or -330 steps, giving 7862. Two semitones up would be 16384,
// one beyond 14 bits, hence the clamp.
int MidiWriter::BendFor(int key, std::uint32_t frequencyHz) {
    const double keyHz = 440.0 * std::exp2((key - 69) / 12.0);
    const double cents = 1200.0 * std::log2(static_cast<double>(frequencyHz) / keyHz);
    const long bend = BendCentre + std::lround(cents * BendCentre / (BendRangeSemitones * 100.0));
    return bend < 0 ? 0 : bend > 2 * BendCentre - 1 ? 2 * BendCentre - 1 : static_cast<int>(bend);
}

// The table goes first, so that its notes keep their numbering whatever their tuning. Other
// frequencies, which must be above 0, are rounded: 1000 Hz gives 83.2, key 83.
int MidiWriter::KeyFor(std::uint32_t frequencyHz) const {
    for (int n = 1; n <= NoteCount; ++n)
        if (notaFreq_[n] == frequencyHz)
            return n + KeyOffset;
    const double key = 69.0 + 12.0 * std::log2(static_cast<double>(frequencyHz) / 440.0);
    const long rounded = std::lround(key);
    return rounded < 0 ? 0 : rounded > 127 ? 127 : static_cast<int>(rounded);
}

void MidiWriter::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    if (frequencyHz < ToneSynthesizer::LowestAudibleHz) {
        Rest(durationMs);
        return;
    }
    if (durationMs == 0)
        return;
    const auto key = static_cast<std::uint8_t>(KeyFor(frequencyHz));
    if (pitch_ == MidiPitch::Tuned) {
        const int bend = BendFor(key, frequencyHz);
        // The bend precedes the note-on at the same tick, so the note starts at its pitch. The low
        // seven bits go first: 7862 is sent as 54, 61.
        PutAt(track_, clockTicks_,
              {0xE0, static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)});
    }
    PutAt(track_, clockTicks_, {0x90, key, Velocity});
    clockTicks_ += durationMs;
    // Written now rather than with the next request, so a repeated key is released before it is
    // struck again at the same tick. Key signatures falling within the note are written just
    // before this.
    PutAt(track_, clockTicks_, {0x80, key, 0x40});
}

// Writes no event; the time shows up in the delta of whichever event comes next.
void MidiWriter::Rest(std::uint32_t durationMs) {
    clockTicks_ += durationMs;
}

std::vector<std::uint8_t> MidiWriter::FileBytes() const {
    // Works on a copy, so the end mark never enters track_ and the performance can go on after a
    // call.
    Track complete = track_;
    // The end of the track comes after the last rest, so trailing time stays.
    PutAt(complete, clockTicks_, {0xFF, 0x2F, 0x00});
    const std::vector<std::uint8_t>& track = complete.bytes;

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, 0, 2); // one multi-channel track
    PutBigEndian(file, 1, 2);
    PutBigEndian(file, TicksPerQuarter, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

MidiWriter::~MidiWriter() = default;

void MidiWriter::Close() {
    if (ExportFile* file = Complete())
        file->Commit();
    file_.reset();
}

// Writes the bytes only once; later calls return the same file, so Close after Complete just
// commits. Requests made after the first call don't reach the file. The writer keeps ownership,
// and Close ends the pointer's validity.
ExportFile* MidiWriter::Complete() {
    if (file_ && !written_) {
        const std::vector<std::uint8_t> bytes = FileBytes();
        try {
            file_->Write(bytes.data(), bytes.size());
        } catch (...) {
            file_.reset(); // nothing of it is kept
            throw;
        }
        written_ = true;
    }
    return file_.get();
}
