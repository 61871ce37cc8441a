// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What the tests read back from a standard MIDI file of one track: the
// subset that MidiWriter writes (notes, controllers, program changes, pitch
// bends and meta events; no running status, no sysex).
struct MidiEvent {
    std::uint64_t tick = 0;
    std::uint8_t status = 0;
    std::vector<std::uint8_t> data; // for a meta event: its type, then its content
    bool operator==(const MidiEvent&) const = default;
};

// Shown by GoogleTest as "{tick T, status S, data...}".
void PrintTo(const MidiEvent& event, std::ostream* os);

struct MidiFile {
    int format = -1;
    int tracks = -1;
    int division = -1;
    std::vector<MidiEvent> events;
    std::vector<std::uint8_t> track; // the track's bytes, after its length
    bool complete = false;           // the track ended with its end event, at its length
};

MidiFile ReadMidi(const std::vector<std::uint8_t>& bytes);
// The same, from a file's bytes.
MidiFile ReadMidiFile(const std::string& path);

// The content of a meta event of this type as text; "" when it has none.
std::string MetaText(const MidiEvent& event, std::uint8_t type);
