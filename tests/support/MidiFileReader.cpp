// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/MidiFileReader.h"

#include "tests/support/FixtureFiles.h"

namespace {

// Decodes a single-track MIDI file in one forward pass, with pos_ as the shared cursor and ok_ as
// a flag that, once false, stays false. Reads past the end yield zeros and clear ok_, so the
// parsing code needs no bounds checks of its own. Malformed input does not throw: the result keeps
// what was read so far, and complete stays false. Reader holds a reference to the bytes, which
// must outlive it.
class Reader {
  public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : b_(bytes) {}

    MidiFile Read() {
        MidiFile file;
        // A wrong tag or header length returns the defaults, with format, tracks and division
        // still -1.
        if (!Tag("MThd") || Big(4) != 6)
            return file;
        file.format = static_cast<int>(Big(2));
        file.tracks = static_cast<int>(Big(2));
        file.division = static_cast<int>(Big(2));
        if (!Tag("MTrk"))
            return file;
        const std::uint32_t length = Big(4);
        const std::size_t end = pos_ + length;
        // The track must reach exactly to the last byte: a cut file, trailing bytes or a second
        // track all stop here, before any event is read.
        if (end != b_.size())
            return file;
        file.track.assign(b_.begin() + static_cast<std::ptrdiff_t>(pos_), b_.end());
        std::uint64_t tick = 0;
        while (pos_ < end && ok_) {
            // Events store absolute ticks, summed from the deltas: deltas of 0, 480 and 480 give
            // 0, 480 and 960.
            tick += VariableLength();
            MidiEvent event{tick, Byte(), {}};
            if (event.status == 0xFF) {
                event.data.push_back(Byte());
                const std::uint32_t size = VariableLength();
                for (std::uint32_t i = 0; i < size; ++i)
                    event.data.push_back(Byte());
            } else if ((event.status & 0xF0) == 0xC0) {
                event.data.push_back(Byte());
            } else if ((event.status & 0xE0) == 0x80 || (event.status & 0xF0) == 0xB0 ||
                       (event.status & 0xF0) == 0xE0) {
                event.data.push_back(Byte());
                event.data.push_back(Byte());
            } else {
                // The length of any other event is unknown here, so reading cannot go on. The
                // event is still listed, which shows the offending status.
                ok_ = false;
            }
            file.events.push_back(event);
            // Meta type 0x2F ends the track. Bytes left after it, or an earlier read past the end,
            // leave complete false.
            if (event.status == 0xFF && event.data[0] == 0x2F) {
                file.complete = ok_ && pos_ == end;
                break;
            }
        }
        return file;
    }

  private:
    std::uint8_t Byte() {
        if (pos_ >= b_.size()) {
            ok_ = false;
            return 0;
        }
        return b_[pos_++];
    }
    std::uint32_t Big(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | Byte();
        return v;
    }
    bool Tag(const char* tag) {
        for (int i = 0; i < 4; ++i)
            if (Byte() != static_cast<std::uint8_t>(tag[i]))
                return false;
        return true;
    }
    // Seven bits a byte, highest group first, with the top bit set on all but the last: 0x83 0x60
    // is 3 * 128 + 96 = 480. A fourth byte that still asks for more is an error.
    std::uint32_t VariableLength() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = Byte();
            v = (v << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return v;
        }
        ok_ = false;
        return v;
    }

    const std::vector<std::uint8_t>& b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace

MidiFile ReadMidi(const std::vector<std::uint8_t>& bytes) {
    return Reader(bytes).Read();
}

// An event of another type and a matching one with no content both give "".
std::string MetaText(const MidiEvent& event, std::uint8_t type) {
    if (event.status != 0xFF || event.data.empty() || event.data[0] != type)
        return "";
    return std::string(event.data.begin() + 1, event.data.end());
}

// A file that cannot be read arrives as no bytes, fails the first tag and comes back incomplete.
MidiFile ReadMidiFile(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    return ReadMidi(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void PrintTo(const MidiEvent& event, std::ostream* os) {
    *os << "{tick " << event.tick << ", status " << int(event.status) << ",";
    // The cast prints a byte as a number; a std::uint8_t would be streamed as a character.
    for (std::uint8_t byte : event.data)
        *os << ' ' << int(byte);
    *os << '}';
}
