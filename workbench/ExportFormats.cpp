// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/ExportFormats.h"

#include <algorithm>
#include <sstream>

#include "pianoroll/RollLayout.h"
#include "pianoroll/RollPng.h"
#include "pianoroll/RollSvg.h"
#include "scores/ScoreKey.h"
#include "scores/ScoreWriters.h"
#include "sound/WavWriter.h"

namespace {

// The sound of the subject as a WAV or a MIDI file: a writer that takes the
// tones and completes its file.
template <typename Writer> class SoundExport : public ExportWriter {
  public:
    // The writer is owned here, while Sound and Complete hand out raw pointers to it or its file,
    // so those pointers hold only as long as this object lives.
    explicit SoundExport(std::unique_ptr<Writer> writer) : writer_(std::move(writer)) {}
    // A pointer that is not null is how WriteExports tells a sound file from the rest: it joins
    // the fan-out that receives the tones and is completed ahead of scores and pictures. Write
    // keeps its empty default, since the content arrives as tones.
    ToneOutput* Sound() override { return writer_.get(); }
    ExportFile* Complete() override { return writer_->Complete(); }

  private:
    std::unique_ptr<Writer> writer_;
};

std::unique_ptr<ExportWriter> OpenWav(const std::string& path, const ExportContext& context) {
    return std::make_unique<SoundExport<WavWriter>>(
        std::make_unique<WavWriter>(path, context.subject.labels, context.settings.stop));
}

// The key signatures of the MIDI file, as the scores write them.
std::vector<MidiKeySignature> MidiKeys(const ExportSubject& subject) {
    std::vector<MidiKeySignature> keys;
    // KeysOfMelodies gets the same melodies and pause as ScoreOf gives to LayOutScore, so both
    // start from the same timing.
    for (const KeyChange& change : KeysOfMelodies(subject.melodies, subject.pauseAfterEachMs))
        keys.push_back({change.startMs, change.key.fifths, change.key.minor});
    return keys;
}

std::unique_ptr<ExportWriter> OpenMidi(const std::string& path, const ExportContext& context) {
    // The flag is looked up by format: with Midi in settings.flagged the file gets
    // MidiPitch::Tempered, with an empty list MidiPitch::Tuned. The key signatures are worked out
    // here, before the subject plays.
    return std::make_unique<SoundExport<MidiWriter>>(std::make_unique<MidiWriter>(
        path, context.notaFreq, context.subject.labels,
        context.settings.Flagged(ExportFormat::Midi) ? MidiPitch::Tempered : MidiPitch::Tuned,
        context.settings.stop, MidiKeys(context.subject)));
}

// A file written whole from the subject: a score or a picture.
class FileExport : public ExportWriter {
  public:
    using WriteFn = void (*)(const ExportContext& context, ExportFile& file);
    // Constructing file_ here makes a bad path fail while the writers are being opened. The
    // content is produced later, when Write calls the stored function.
    FileExport(const std::string& path, const ExportContext& context, WriteFn write)
        : file_(path, context.settings.stop), context_(context), write_(write) {}
    void Write() override { write_(context_, file_); }
    // The pointer leads to a member, so the writer must stay alive until CommitTogether is done
    // with the file.
    ExportFile* Complete() override { return &file_; }

  private:
    ExportFile file_;
    // Copying the context copies only its references. The subject, the note frequencies and the
    // settings must therefore outlive this writer, as they do within one WriteExports call.
    ExportContext context_;
    WriteFn write_;
};

void WriteText(ExportFile& file, const std::string& text) {
    file.Write(text.data(), text.size());
}

// The three score formats share this layout and differ only in how they turn the Score into text.
Score ScoreOf(const ExportSubject& subject) {
    return LayOutScore(subject.melodies, subject.pauseAfterEachMs, subject.labels);
}

// The write function is a template argument because a row's open is a plain function pointer with
// no room for extra data. Each instantiation, such as OpenFile<WriteAbc>, has exactly the
// signature that the table needs.
template <FileExport::WriteFn write>
std::unique_ptr<ExportWriter> OpenFile(const std::string& path, const ExportContext& context) {
    return std::make_unique<FileExport>(path, context, write);
}

void WriteMusicXml(const ExportContext& context, ExportFile& file) {
    WriteText(file, MusicXmlText(ScoreOf(context.subject)));
}

void WriteAbc(const ExportContext& context, ExportFile& file) {
    WriteText(file, AbcText(ScoreOf(context.subject)));
}

void WriteLilyPond(const ExportContext& context, ExportFile& file) {
    WriteText(file, LilyPondText(ScoreOf(context.subject)));
}

void WriteSvg(const ExportContext& context, ExportFile& file) {
    // No scale is passed here: pngScale applies to the PNG alone.
    WriteText(file, RollSvg(LayOutRolls(context.subject.melodies)));
}

void WritePng(const ExportContext& context, ExportFile& file) {
    // The scale goes into the layout, not into the drawing call, and the picture is written
    // straight to the file without passing through WriteText.
    WriteRollPng(LayOutRolls(context.subject.melodies, context.settings.pngScale), file);
}

// clang-format off
const ExportFormatRow Formats[] = {
    {ExportFormat::Wav, ExportKind::Sound, "WAV", "wav", "--wav",
     "записать её в файл WAV (44,1 кГц, 16 бит, моно)", nullptr, nullptr, OpenWav},
    {ExportFormat::Midi, ExportKind::Sound, "MIDI", "mid midi", "--midi",
     "записать её в стандартный файл MIDI, настроенный на ноты\n"
     "программы изгибами высоты",
     "--tempered", "в MIDI простые клавиши, без изгибов", OpenMidi},
    {ExportFormat::MusicXml, ExportKind::Score, "MusicXML", "musicxml xml", "--musicxml",
     "записать её партитурой MusicXML", nullptr, nullptr, OpenFile<WriteMusicXml>},
    {ExportFormat::Abc, ExportKind::Score, "ABC", "abc", "--abc",
     "записать её партитурой ABC", nullptr, nullptr, OpenFile<WriteAbc>},
    {ExportFormat::LilyPond, ExportKind::Score, "LilyPond", "ly", "--ly",
     "записать её партитурой LilyPond", nullptr, nullptr, OpenFile<WriteLilyPond>},
    {ExportFormat::Svg, ExportKind::Picture, "SVG", "svg", "--svg",
     "записать картинку SVG", nullptr, nullptr, OpenFile<WriteSvg>},
    {ExportFormat::Png, ExportKind::Picture, "PNG", "png", "--png",
     "записать картинку PNG", nullptr, nullptr, OpenFile<WritePng>},
};
// clang-format on

std::vector<std::string> Endings(const ExportFormatRow& row) {
    std::vector<std::string> endings;
    std::istringstream words(row.endings);
    // Extraction skips blanks and fails at the end of the text, which ends the loop: "mid midi"
    // gives "mid", then "midi". The order of the row is kept, and UsualEnding relies on it.
    for (std::string ending; words >> ending;)
        endings.push_back(ending);
    return endings;
}

} // namespace

// The span views a static table, so it stays valid for the whole run. The order of the rows
// matters beyond menus: WriteExports completes its sound files in it.
std::span<const ExportFormatRow> ExportFormats() {
    return Formats;
}

// The row is searched for by its format, not indexed by the enum's value, so rows can be reordered
// without touching ExportFormat.
const ExportFormatRow& RowOf(ExportFormat format) {
    const auto row =
        std::find_if(std::begin(Formats), std::end(Formats),
                     [format](const ExportFormatRow& r) { return r.format == format; });
    // Every format has its row; a test holds the table to that.
    return *row;
}

std::string DialogFilter(const ExportFormatRow& row) {
    std::string filter = std::string(row.name) + " (";
    // The last character is "(" only before the first ending, so the blank goes between endings
    // and not in front: "MIDI (" becomes "MIDI (*.mid", then "MIDI (*.mid *.midi".
    for (const std::string& ending : Endings(row))
        filter.append(filter.back() == '(' ? "" : " ").append("*.").append(ending);
    return filter + ")";
}

std::string MenuCaption(const ExportFormatRow& row) {
    return std::string(row.name) + " ...";
}

std::string UsualEnding(const ExportFormatRow& row) {
    // Taking the front needs at least one ending in the row. The table stores endings without the
    // dot, so it is added here.
    return "." + Endings(row).front();
}
