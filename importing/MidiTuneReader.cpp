// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <deque>
#include <map>

#include "importing/TuneReaders.h"
#include "texts/Language.h"

namespace {

// Counted from 1, as ReadMidiTune numbers channels after adding 1 to the status byte's low four
// bits.
constexpr int PercussionChannel = 10;

class Bytes {
  public:
    Bytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to)
        : b_(bytes), pos_(from), end_(to) {}
    bool AtEnd() const { return pos_ >= end_; }
    std::size_t Pos() const { return pos_; }
    std::uint8_t Byte() {
        if (pos_ >= end_)
            Broken();
        return b_[pos_++];
    }
    std::uint8_t Peek() const {
        if (pos_ >= end_)
            Broken();
        return b_[pos_];
    }
    std::uint32_t Big(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | Byte();
        return value;
    }
    std::uint32_t VariableLength() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = Byte();
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        Broken();
    }
    std::string Text(std::size_t count) {
        if (count > end_ - pos_)
            Broken();
        const auto first = b_.begin() + static_cast<std::ptrdiff_t>(pos_);
        pos_ += count;
        return ShownName(std::string(first, first + static_cast<std::ptrdiff_t>(count)));
    }
    void Skip(std::size_t count) {
        if (count > end_ - pos_)
            Broken();
        pos_ += count;
    }
    [[noreturn]] static void Broken() {
        throw ImportRefused(Tr("файл MIDI повреждён: он кончается посреди события"));
    }

  private:
    const std::vector<std::uint8_t>& b_;
    std::size_t pos_;
    std::size_t end_;
};

struct RawNote {
    std::uint64_t onTick = 0;
    std::uint64_t offTick = 0;
    int key = 0;
};

// Each line's notes as they start, by (track, channel).
using RawLines = std::map<std::pair<int, int>, std::vector<RawNote>>;

// Each track's name and its instrument's (meta events 3 and 4), the first given.
struct TrackNames {
    std::string name;
    std::string instrument;
    std::uint64_t endTick = 0; // where the track ends: a silence may come last
};
using NamesOfTracks = std::map<int, TrackNames>;

struct Header {
    int trackCount = 0;
    double ticksPerQuarter = 0;
    std::size_t end = 0; // where the chunks begin
};

Header ReadHeader(const std::vector<std::uint8_t>& bytes) {
    Bytes header(bytes, 0, bytes.size());
    if (bytes.size() < 14 || header.Big(4) != 0x4D546864) // "MThd"
        throw ImportRefused(Tr("это не файл MIDI: он не начинается с MThd"));
    const std::uint32_t headerLength = header.Big(4);
    const int format = static_cast<int>(header.Big(2));
    Header result;
    result.trackCount = static_cast<int>(header.Big(2));
    const std::uint32_t division = header.Big(2);
    header.Skip(headerLength - 6);
    if (format != 0 && format != 1)
        throw ImportRefused(TrFormat("файл MIDI типа %1 не читается: только типов 0 и 1",
                                     {std::to_string(format)}));
    // SMPTE: frames a second (24, 25, 29 for 29.97, 30) times ticks a frame;
    // time is then taken as at 120 quarters a minute, the files' default.
    const bool smpte = (division & 0x8000) != 0;
    if (smpte) {
        const int frames = -static_cast<std::int8_t>(division >> 8);
        const double framesPerSecond = frames == 29 ? 29.97 : frames;
        result.ticksPerQuarter = framesPerSecond * (division & 0xFF) / 2;
    } else {
        result.ticksPerQuarter = division;
    }
    if (result.ticksPerQuarter <= 0)
        throw ImportRefused(Tr("файл MIDI повреждён: в заголовке нет деления времени"));
    result.end = header.Pos();
    return result;
}

// The notes of one track's events. The notes sounding of each channel and
// key wait in the order they began, the first to end at the front: however
// many overlap, each note-on and note-off takes the same few steps.
void ReadTrack(Bytes events, int track, RawLines& lines, NamesOfTracks& names, TuneBudget& budget) {
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    std::map<std::pair<int, int>, std::deque<std::size_t>> sounding; // (channel, key)
    while (!events.AtEnd()) {
        tick += events.VariableLength();
        std::uint8_t status = events.Peek();
        if (status & 0x80) {
            events.Byte();
        } else if (running != 0) {
            status = running; // running status: the data byte is the event's first
        } else {
            Bytes::Broken();
        }
        if (status == 0xFF) {
            const std::uint8_t type = events.Byte();
            const std::uint32_t size = events.VariableLength();
            if (type == 0x03 || type == 0x04) {
                std::string& text = type == 0x03 ? names[track].name : names[track].instrument;
                if (text.empty())
                    text = events.Text(size);
                else
                    events.Skip(size);
                continue;
            }
            // A tempo change (type 0x51) moves the notes in seconds, not in
            // quarters, which is what a melody's positions are counted by.
            events.Skip(size);
            if (type == 0x2F)
                break;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            events.Skip(events.VariableLength());
            continue;
        }
        if (status >= 0xF0) // a system message that has no place in a file
            Bytes::Broken();
        running = status;
        const int kind = status & 0xF0;
        const int channel = (status & 0x0F) + 1;
        const int first = events.Byte();
        const int second = kind == 0xC0 || kind == 0xD0 ? 0 : events.Byte();
        const auto [at, made] = lines.try_emplace({track, channel});
        if (made)
            budget.Lines();
        auto& notes = at->second;
        const bool on = kind == 0x90 && second > 0;
        const bool off = kind == 0x80 || (kind == 0x90 && second == 0);
        if (on) {
            budget.Notes();
            sounding[{channel, first}].push_back(notes.size());
            notes.push_back({tick, tick, first});
        } else if (off) {
            auto& open = sounding[{channel, first}];
            if (!open.empty()) {
                notes[open.front()].offTick = tick;
                open.pop_front();
            }
        }
    }
    names[track].endTick = tick;
    // A note the track never ends lasts to the track's end.
    for (auto& [where, open] : sounding)
        for (std::size_t index : open)
            lines[{track, where.first}][index].offTick = tick;
}

// A line's notes in quarters; a silence of a sixteenth or more between them
// (or, when rests are kept as notes, before the first or after the last up
// to the track's end) is a rest.
SourceLine LineOf(std::pair<int, int> where, std::vector<RawNote>& raw, double ticksPerQuarter,
                  bool keepRests, std::uint64_t endTick) {
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawNote& a, const RawNote& b) { return a.onTick < b.onTick; });
    SourceLine line;
    line.track = where.first;
    line.channel = where.second;
    line.percussion = where.second == PercussionChannel;
    line.notes.reserve(raw.size());
    double soundingUntil = 0;
    for (const RawNote& note : raw) {
        const double onset = note.onTick / ticksPerQuarter;
        const double length = (note.offTick - note.onTick) / ticksPerQuarter;
        const bool silence = onset - soundingUntil >= 0.25 - 1e-9;
        if (silence && !line.notes.empty())
            ++line.rests;
        if (silence && keepRests) {
            line.notes.push_back(SourceNote::Rest(soundingUntil, onset - soundingUntil));
        }
        line.notes.push_back({onset, note.key, length});
        soundingUntil = std::max(soundingUntil, onset + length);
    }
    const double end = endTick / ticksPerQuarter;
    if (keepRests && end - soundingUntil >= 0.25 - 1e-9) {
        line.notes.push_back(SourceNote::Rest(soundingUntil, end - soundingUntil));
    }
    return line;
}

} // namespace

SourceTune ReadMidiTune(const std::vector<std::uint8_t>& bytes, const TuneReading& reading) {
    const Header header = ReadHeader(bytes);
    RawLines lines;
    NamesOfTracks names;
    TuneBudget budget;
    std::size_t pos = header.end;
    for (int track = 1; track <= header.trackCount && pos + 8 <= bytes.size(); ++track) {
        Bytes chunk(bytes, pos, bytes.size());
        const std::uint32_t id = chunk.Big(4);
        const std::uint32_t length = chunk.Big(4);
        const std::size_t start = chunk.Pos();
        const std::size_t end = std::min<std::size_t>(bytes.size(), start + length);
        pos = start + length;
        if (id != 0x4D54726B) { // not "MTrk": a chunk of another kind, passed over
            --track;
            continue;
        }
        ReadTrack(Bytes(bytes, start, end), track, lines, names, budget);
    }

    SourceTune tune;
    tune.format = "MIDI";
    for (auto& [where, raw] : lines) {
        if (raw.empty())
            continue;
        tune.lines.push_back(
            LineOf(where, raw, header.ticksPerQuarter, reading.rests, names[where.first].endTick));
        tune.lines.back().name = names[where.first].name;
        tune.lines.back().instrument = names[where.first].instrument;
        // What is taken is let go at once: a file of a million notes holds
        // them twice only one line at a time.
        std::vector<RawNote>().swap(raw);
    }
    return tune;
}
