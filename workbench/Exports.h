// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "pianoroll/TimedMelody.h"
#include "sound/ExportLabels.h"
#include "sound/MidiWriter.h"
#include "sound/ToneOutput.h"
#include "workbench/MelodyTargets.h"

// The exports of a melody, as varnel and the melody view both make them: the
// rule of which targets are refused, and the writing of every file asked for
// all or nothing.

// Each format has its row in the table of export formats (ExportFormats.h).
enum class ExportFormat { Wav, Midi, MusicXml, Abc, LilyPond, Svg, Png };

// One file to write. name is how the user asked for it ("--wav" for varnel),
// quoted in the refusals.
struct ExportRequest {
    std::string name;
    ExportFormat format = ExportFormat::Wav;
    std::string path;
};

// Why the requests cannot be written: one of them is a melody file of the
// working folder (under any name or link), or two of them are one file.
// Files are the same when both exist and share device and inode (a hard or
// symbolic link, another spelling of the path), or when neither exists and
// their paths resolve to the same place.
struct ExportRefusal {
    enum class Kind { MelodyFile, SameFile };
    Kind kind = Kind::MelodyFile;
    std::size_t first = 0;  // the request refused
    std::size_t second = 0; // SameFile: the later request naming the same file
    std::string melodyFile; // MelodyFile: the melody file it is
};
// The requests are checked in their order; the first refusal found, if any.
std::optional<ExportRefusal> RefusalOf(const std::vector<ExportRequest>& requests);
// The one-line report of a refusal of requests, in the language of the run:
// "PATH — файл мелодий NAME; ..." or "NAME PATH и NAME PATH указывают на один
// файл; ...".
std::string RefusalReport(const std::vector<ExportRequest>& requests, const ExportRefusal& refusal);

// What is exported: the melodies as they are shown, how they sound, and what
// the files say about them.
struct ExportSubject {
    std::vector<TimedMelody> melodies;
    std::uint32_t pauseAfterEachMs = 0; // the separator after each BESM-4 melody
    ExportLabels labels;
    std::function<void(ToneOutput&)> play;
};

// The target prepared in state, played by its own play step.
// The program and its version, as every export names its maker:
// "VarnelKompozitor 1.0.1".
std::string ProgramSoftware();

ExportSubject TargetSubject(MelodyState& state, MelodyTarget target, const std::string& software);
// A melody as the melody view shows it, played as its notes are timed.
ExportSubject ShownSubject(const TimedMelody& melody, const std::string& software);

// Requests the notes of a timed melody: each note for its duration, the time
// between them, and after the last up to the melody's length, as rests.
void PlayTimedMelody(const TimedMelody& melody, ToneOutput& output);

struct ExportSettings {
    // The formats whose flag was given (ExportFormatRow::flag): a MIDI file
    // flagged by --tempered plays plain keys, without pitch bends.
    std::vector<ExportFormat> flagged;
    bool Flagged(ExportFormat format) const;
    double pngScale = 2; // the PNG is drawn at twice the SVG's size
    // A stop asked for (a signal, Escape) ends the export with nothing
    // written: before and after the sound is made, while a FIFO's open waits
    // and before each write (ExportStopped, ExportFile.h).
    PlaybackStop stop;
};

// Creates every file first, so that a bad path fails with nothing written;
// then plays the subject into the sound files, writes the scores and
// pictures, and puts each file in its target's place. A failure throws
// (EInOutError naming the file, std::bad_alloc) and leaves every target as
// it was. Every file is complete before any target changes, and then all
// change together (CommitTogether). Returns false, with nothing written, when
// settings.stop was asked for before the files were complete.
// The requests must have passed RefusalOf.
bool WriteExports(const ExportSubject& subject, const std::vector<ExportRequest>& requests,
                  const MidiWriter::NoteFrequencies& notaFreq, const ExportSettings& settings = {});
