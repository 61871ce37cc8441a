// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "scores/ScoreLayout.h"

// The score as the text of a file in each format, in UTF-8. Each names the
// title, the settings and the program as the other exports do, sets 4/4, a
// quarter at 150 a minute and the score's key and clef, and writes every
// pitch as it sounds (note n is MIDI key n + 56, note 13 the A of 440 Hz),
// named in the key; an octave sign only moves where a note is drawn. Each
// names the square lead as its MIDI instrument.

// MusicXML 3.1, partwise: one part of a square lead (General MIDI program
// 81), four divisions a quarter. The title is the work's title, the settings
// a subtitle and a miscellaneous field, the program the encoding software.
std::string MusicXmlText(const Score& score);

// ABC 2.1, one tune (X:1): T: the title, N: the settings, Z: the program,
// L:1/8, the square lead's "%%MIDI program" for abc2midi. Every accidental
// that could be read otherwise is written; the octave signs are the
// decorations !8va(!y ... !8va)! and !15ma(!y ... !15ma)!, each opened on a
// spacer before the passage's first note (AbcWriter.cpp says why).
std::string AbcText(const Score& score);

// LilyPond 2.24: the title and the settings in the header, the program as
// the tagline; pitches absolute, octave signs as \ottava, and a \midi block
// so that lilypond writes the score's MIDI too.
std::string LilyPondText(const Score& score);
