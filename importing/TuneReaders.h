// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "importing/SourceLines.h"
#include "importing/TuneFile.h"

// Each reader returns every line the file holds that has notes (with its
// name and instrument where the file gives them), read as `reading` asks
// (SourceLines.h); a file it
// cannot read throws ImportRefused saying why, and so does a number of the
// file beyond MaxTuneNumber (SourceLines.h).

// A standard MIDI file of type 0 or 1: one line per track and channel. Any
// division, metrical or SMPTE (time then counted as at 120 quarters a
// minute), running status, tempo changes, note-on with velocity 0 as
// note-off. A silence of a sixteenth or more between notes is a rest.
SourceTune ReadMidiTune(const std::vector<std::uint8_t>& bytes, const TuneReading& reading = {});

// MusicXML, partwise, plain or compressed (.mxl, a zip whose
// META-INF/container.xml names the score): one line per part and voice.
// Chords share their first note's onset; a note tied from the one before
// continues it; grace notes are left out; repeats, endings and
// jumps (D.C., D.S., Fine, To Coda, from <sound> or its words) are played out.
// libxml2 and libzip are loaded when a MusicXML file is first read. The
// score is read as a stream (XmlStream.h): its memory does not grow with
// the score's size beyond that of its notes. A file or entry beyond
// MaxStreamedTuneBytes (TuneFile.h), an entry of an .mxl that inflates
// beyond its bounds (MxlArchive.h), and a document that meets a limit of
// libxml2 are refused, naming what they met.
SourceTune ReadMusicXmlTune(const std::vector<std::uint8_t>& bytes,
                            const TuneReading& reading = {});
SourceTune ReadMusicXmlTune(TuneFile& file, const TuneReading& reading = {});
SourceTune ReadMxlTune(const std::string& path, const TuneReading& reading = {});

// ABC: tune `number` (its X: field) of a file of many, or the first when
// number is 0. One line per voice (V:); the subset the tunes of abcmidi use:
// header and inline fields, keys with modes and explicit accidentals, notes,
// rests, lengths, broken rhythm, tuplets, chords, ties, grace notes (left
// out), chord symbols, annotations and decorations (passed over), repeats
// and endings (played out as abc2midi plays them; like abc2midi, no jumps).
// A voice for "%%MIDI channel 10" is percussion; a voice's name= (or nm=)
// names its line.
SourceTune ReadAbcTune(const std::string& text, int number, const TuneReading& reading = {});
