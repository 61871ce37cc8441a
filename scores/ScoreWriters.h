// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "scores/ScoreLayout.h"

// The score as the text of a file in each format, in UTF-8. Each names the
// title, the settings and the program as the other exports do, sets 4/4 and
// a quarter at 150 a minute, and writes every pitch as it sounds (note n is
// MIDI key n + 56, note 13 the A of 440 Hz), sharps for the black keys.

// MusicXML 3.1, partwise: one part of a square lead (General MIDI program
// 81), four divisions a quarter. The title is the work's title, the settings
// a subtitle and a miscellaneous field, the program the encoding software.
std::string MusicXmlText(const Score& score);

// ABC 2.1, one tune (X:1): T: the title, N: the settings, Z: the program,
// L:1/8. Every accidental that could be read otherwise is written.
std::string AbcText(const Score& score);

// LilyPond 2.24: the title and the settings in the header, the program as
// the tagline; pitches absolute.
std::string LilyPondText(const Score& score);
