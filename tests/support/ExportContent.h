// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "workbench/Exports.h"

// Whether the bytes of a file are a file of the format, by what each format
// itself says its files begin with and hold: a RIFF WAVE, a standard MIDI
// file, a MusicXML partwise score, an ABC tune, a LilyPond score, an SVG
// picture, a PNG image. "" when they are; otherwise what they lack. Each
// check refuses the files of every other format.
std::string NotAFileOf(ExportFormat format, const std::string& bytes);

// The pitch bends of a standard MIDI file's track: a tuned export bends its
// notes to the program's pitches, a tempered one plays plain keys.
int PitchBendsOf(const std::string& midiBytes);
