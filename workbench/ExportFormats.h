// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <span>
#include <string>

#include "sound/ExportFile.h"
#include "sound/ToneOutput.h"
#include "workbench/Exports.h"

// The export formats, one row each: how both front ends name a format (the
// option of varnel, the name that the file dialog's filter and the menus
// show, the file endings) and the writer that makes its file. A format is
// added here, with its writer and its words; varnel's options and help, the
// file dialog and the gallery's menu read this table.

// What a file is made of, which decides where it is offered: varnel play
// writes sounds and scores, varnel show pictures and scores.
enum class ExportKind { Sound, Score, Picture };

// What a writer needs besides its file.
struct ExportContext {
    const ExportSubject& subject;
    const MidiWriter::NoteFrequencies& notaFreq;
    const ExportSettings& settings;
};

// One file being written. A sound file takes the tones while the subject
// plays (Sound), the others are written from the subject at once (Write);
// Complete finishes the file for CommitTogether.
class ExportWriter {
  public:
    virtual ~ExportWriter() = default;
    virtual ToneOutput* Sound() { return nullptr; }
    virtual void Write() {}
    virtual ExportFile* Complete() = 0;
};

struct ExportFormatRow {
    ExportFormat format;
    ExportKind kind;
    const char* name;    // "MIDI": "MIDI (*.mid *.midi)" in the dialog, "MIDI ..." in the menu
    const char* endings; // "mid midi": the usual one first, separated by blanks
    const char* option;  // varnel's "--midi", which takes the file's name
    const char* help;    // what varnel's help says of the option, through Tr
    // An option of varnel play that changes how this format is written
    // (--tempered, ExportSettings), and what the help says of it.
    const char* flag;
    const char* flagHelp;
    // Creates the file at once, so that a bad path fails before anything is
    // written (ExportFile's errors).
    std::unique_ptr<ExportWriter> (*open)(const std::string& path, const ExportContext& context);
};

// Every format, in the order the dialog and the menus offer them.
std::span<const ExportFormatRow> ExportFormats();
const ExportFormatRow& RowOf(ExportFormat format);

// "MIDI (*.mid *.midi)", the filter of the file dialog.
std::string DialogFilter(const ExportFormatRow& row);
// "MIDI ...", the format's entry in a menu.
std::string MenuCaption(const ExportFormatRow& row);
// ".mid", the ending a file of the format is given.
std::string UsualEnding(const ExportFormatRow& row);
