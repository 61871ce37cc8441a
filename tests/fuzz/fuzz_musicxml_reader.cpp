// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an arbitrary MusicXML file from memory and as the program streams it
// from a file: both give the same lines, or both refuse it. A file with
// several faults may be refused for another of them: libxml2 finds a fault
// of the XML sooner or later after the element before it, as the text comes
// to it whole or in pieces, and a number out of bounds in that element is
// refused first when the element comes first.
#include <cstdint>
#include <string>
#include <vector>

#include "importing/TuneReaders.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/ImporterFuzzing.h"

namespace {

// The tune read, or its refusal.
template <class Read> std::string Outcome(Read read, SourceTune& tune) {
    try {
        tune = read();
    } catch (const ImportRefused& refused) {
        return refused.what();
    }
    return "";
}

bool SameLines(const SourceTune& a, const SourceTune& b) {
    if (a.lines.size() != b.lines.size())
        return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const SourceLine& x = a.lines[i];
        const SourceLine& y = b.lines[i];
        if (x.part != y.part || x.voice != y.voice || x.percussion != y.percussion ||
            x.rests != y.rests || x.leftOut != y.leftOut || x.notes.size() != y.notes.size())
            return false;
        for (std::size_t n = 0; n < x.notes.size(); ++n)
            if (x.notes[n].key != y.notes[n].key)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SourceTune fromMemory, fromFile;
    const std::string memory = Outcome(
        [&] { return ReadMusicXmlTune(std::vector<std::uint8_t>(data, data + size)); }, fromMemory);
    WriteFuzzFile("score.musicxml", data, size);
    const std::string file = Outcome(
        [&] {
            TuneFile tuneFile("score.musicxml");
            return ReadMusicXmlTune(tuneFile);
        },
        fromFile);
    if (memory.empty() != file.empty() || (memory.empty() && !SameLines(fromMemory, fromFile)))
        std::abort();
    if (memory.empty())
        CheckTune(fromMemory);
    return 0;
}
