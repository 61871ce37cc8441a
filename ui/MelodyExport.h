#pragma once

#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "pianoroll/TimedMelody.h"

// A melody of 64 positions written to a file, as the windows export it: the
// one entry point for every format they offer, so that another format is one
// more case here. Every export follows varnel's rules (ExportFile.h): the
// target changes only once the file is complete, and a melody file of the
// working folder is never a target.
enum class ExportFormat { Wav, Midi, Svg, Png };

// The usual ending of a file of the format: ".wav", ".mid", ".svg", ".png".
const char* FileEnding(ExportFormat format);

// Writes `melody`, shown as `shown` (its title and notes as they play), to
// path. The WAV and MIDI files carry the title and this program; the SVG and
// the PNG (twice the size, drawn by the windows' own painter) are its piano
// roll. Throws EInOutError for a file error, and std::runtime_error with
// the window's text for a target that is a melody file.
void ExportMelody(MelodyState& state, const TMelod& melody, const TimedMelody& shown,
                  ExportFormat format, const std::string& path);
