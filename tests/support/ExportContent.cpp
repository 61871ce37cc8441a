// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ExportContent.h"

#include <vector>

#include "tests/support/MidiFileReader.h"

namespace {

// Tells export formats apart by their bytes and counts the pitch bends of a MIDI export.
// NotAFileOf picks the check by format: text and image formats are matched on their opening bytes
// and on marks searched for anywhere after, while MIDI is also parsed by ReadMidi. An empty string
// means the check passed.
bool StartsWith(const std::string& bytes, const std::string& start) {
    return bytes.compare(0, start.size(), start) == 0;
}

bool Holds(const std::string& bytes, const std::string& part) {
    return bytes.find(part) != std::string::npos;
}

std::string NotAMidiFile(const std::string& bytes) {
    if (!StartsWith(bytes, "MThd"))
        return "no MThd header";
    const MidiFile file = ReadMidi(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // A header alone does not pass: the track must have ended properly and hold an event.
    if (!file.complete || file.events.empty())
        return "no complete track";
    return "";
}

} // namespace

std::string NotAFileOf(ExportFormat format, const std::string& bytes) {
    switch (format) {
    case ExportFormat::Wav:
        // Bytes 4..7 hold the chunk's size, which varies from file to file, so they are skipped.
        return StartsWith(bytes, "RIFF") && bytes.compare(8, 4, "WAVE") == 0 ? "" : "no RIFF WAVE";
    case ExportFormat::Midi:
        return NotAMidiFile(bytes);
    case ExportFormat::MusicXml:
        // SVG files open with the same XML declaration, so the root element decides; its closing
        // tag refuses a file cut short.
        return StartsWith(bytes, "<?xml") && Holds(bytes, "<score-partwise") &&
                       Holds(bytes, "</score-partwise>")
                   ? ""
                   : "no MusicXML partwise score";
    // The line break before "K:" keeps the same letters inside a line from passing as the field.
    case ExportFormat::Abc:
        // A tune begins with its reference number, and its header ends with
        // the key.
        return StartsWith(bytes, "X:") && Holds(bytes, "\nK:") ? "" : "no ABC tune";
    case ExportFormat::LilyPond:
        return StartsWith(bytes, "\\version \"") && Holds(bytes, "\\score {") ? ""
                                                                              : "no LilyPond score";
    case ExportFormat::Svg:
        return StartsWith(bytes, "<?xml") &&
                       Holds(bytes, "<svg xmlns=\"http://www.w3.org/2000/svg\"") &&
                       Holds(bytes, "</svg>")
                   ? ""
                   : "no SVG picture";
    case ExportFormat::Png:
        return StartsWith(bytes, std::string("\x89PNG\r\n\x1a\n", 8)) && Holds(bytes, "IEND")
                   ? ""
                   : "no PNG image";
    }
    return "a format of no check";
}

int PitchBendsOf(const std::string& midiBytes) {
    const MidiFile file = ReadMidi(std::vector<std::uint8_t>(midiBytes.begin(), midiBytes.end()));
    int bends = 0;
    // The low four bits of a status are the channel, so bends on every channel count: 0xE3 & 0xF0
    // is 0xE0.
    for (const MidiEvent& event : file.events)
        if ((event.status & 0xF0) == 0xE0)
            ++bends;
    return bends;
}
