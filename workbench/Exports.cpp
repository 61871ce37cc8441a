// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/Exports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "sound/ExportFile.h"
#include "sound/PlaybackStop.h"
#include "sound/Players.h"
#include "texts/Language.h"
#include "workbench/ExportFormats.h"

namespace {

// Decides whether a set of export requests may be written, describes what is to be exported, and
// writes the files together. RefusalOf compares the identities of the requested paths with the
// melody files and with each other, and has to pass before WriteExports runs. TargetSubject and
// ShownSubject build a subject whose play function sends tones and rests to an output.
// WriteExports opens a writer for each request, plays the subject once into all sound writers
// through a fan-out, lets the others write from the subject, and commits the completed files in
// one step.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved; // the absolute path, links and dot-dots taken out
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    // Standard output is the file it was opened on, which may be a melody
    // file or another export's.
    if (path == ExportFile::StandardStream) {
        identity.resolved = path;
        // Only a regular file counts as existing here. With a terminal or a pipe, exists stays
        // false and the stream's own name in resolved is what gets compared.
        if (::fstat(STDOUT_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
            identity.exists = true;
            identity.device = info.st_dev;
            identity.inode = info.st_ino;
        }
        return identity;
    }
    // stat follows symbolic links, so a link takes the identity of the file it leads to, and a
    // hard link shares the inode anyway.
    if (::stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
    }
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(ExportDestination(path), error);
    // The file need not exist: the part of the path that does is resolved through its links and
    // the rest is normalized, so "x/../out.mid" and "out.mid" match when neither x nor out.mid
    // exists.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    // If resolving fails, the path is tidied by its text alone, without looking at links.
    identity.resolved = (error ? absolute.lexically_normal() : resolved).string();
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    // When one file exists and the other does not, they differ whatever their paths say. The
    // resolved paths count only when both are missing.
    if (a.exists || b.exists)
        return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}

// Hands every request to each of several outputs. The file writers return at
// once, so a stop is noticed here, between two requests.
class ToneFanOut : public ToneOutput {
  public:
    bool Stopped() const override { return stop_.Requested(); }
    void Add(ToneOutput& output) { outputs_.push_back(&output); }
    bool Empty() const { return outputs_.empty(); }
    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override {
        for (ToneOutput* output : outputs_)
            output->Tone(frequencyHz, durationMs);
    }
    void Rest(std::uint32_t durationMs) override {
        for (ToneOutput* output : outputs_)
            output->Rest(durationMs);
    }

  private:
    // Borrowed pointers: the writers that own these outputs must outlive the fan-out.
    std::vector<ToneOutput*> outputs_;
    PlaybackStop stop_;
};

} // namespace

std::optional<ExportRefusal> RefusalOf(const std::vector<ExportRequest>& requests) {
    // All requests are checked against the melody files before any two are compared. A third
    // request naming a melody file is thus reported ahead of the first two sharing a file.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const FileIdentity identity = IdentityOf(requests[i].path);
        for (const char* melodyFile : {InputFileName, PosledFileName, OutputFileName})
            if (SameFile(identity, IdentityOf(melodyFile)))
                return ExportRefusal{ExportRefusal::Kind::MelodyFile, i, i, melodyFile};
    }
    // Each pair is compared once, with i below j, so three requests give (0,1), (0,2), (1,2) and
    // second is the later one. Equal spellings are settled without asking the file system.
    for (std::size_t i = 0; i < requests.size(); ++i)
        for (std::size_t j = i + 1; j < requests.size(); ++j)
            if (requests[i].path == requests[j].path ||
                SameFile(IdentityOf(requests[i].path), IdentityOf(requests[j].path)))
                return ExportRefusal{ExportRefusal::Kind::SameFile, i, j, ""};
    return std::nullopt;
}

std::string RefusalReport(const std::vector<ExportRequest>& requests,
                          const ExportRefusal& refusal) {
    // The refusal holds indices, so requests must be the same list that RefusalOf was given.
    const ExportRequest& first = requests[refusal.first];
    if (refusal.kind == ExportRefusal::Kind::MelodyFile)
        return TrFormat("%1 — файл мелодий %2; выберите для экспорта другое имя",
                        {first.path, refusal.melodyFile});
    const ExportRequest& second = requests[refusal.second];
    return TrFormat("%1 %2 и %3 %4 указывают на один файл; дайте каждому экспорту своё имя",
                    {first.name, first.path, second.name, second.path});
}

std::string ProgramSoftware() {
    return std::string("VarnelKompozitor ") + VARNEL_VERSION;
}

ExportSubject TargetSubject(MelodyState& state, MelodyTarget target, const std::string& software) {
    ExportSubject subject;
    subject.melodies = TimedTarget(state, target);
    subject.pauseAfterEachMs = target == MelodyTarget::BESM4 ? SeparatorDurationMs : 0;
    subject.labels = TargetLabels(state, target, software);
    // The state is captured by reference: it must outlive the subject, and playing uses what it
    // holds at that moment.
    subject.play = [&state, target](ToneOutput& output) { PlayTarget(state, target, output); };
    return subject;
}

ExportSubject ShownSubject(const TimedMelody& melody, const std::string& software) {
    ExportSubject subject;
    subject.melodies = {melody};
    subject.labels = {melody.title, melody.settings, software};
    // The melody is captured by value, so the subject does not depend on the caller's object.
    subject.play = [melody](ToneOutput& output) { PlayTimedMelody(melody, output); };
    return subject;
}

void PlayTimedMelody(const TimedMelody& melody, ToneOutput& output) {
    std::uint64_t at = 0;
    // Sends a rest only for a real gap: with at = 400, a target of 500 gives a rest of 100 ms, and
    // a target of 400 or less gives none and leaves at where it is.
    const auto restUntil = [&](std::uint64_t until) {
        if (until > at)
            output.Rest(static_cast<std::uint32_t>(until - at));
        at = std::max(at, until);
    };
    for (const TimedNote& note : melody.notes) {
        // A stop is noticed between notes and also skips the closing rest.
        if (output.Stopped())
            return;
        restUntil(note.startMs);
        output.Tone(note.frequencyHz, note.durationMs);
        at = note.startMs + note.durationMs;
    }
    // If the last note ends at 900 and the melody lasts 1000 ms, this adds the final 100 ms of
    // silence.
    restUntil(melody.lengthMs);
}

bool ExportSettings::Flagged(ExportFormat format) const {
    return std::find(flagged.begin(), flagged.end(), format) != flagged.end();
}

bool WriteExports(const ExportSubject& subject, const std::vector<ExportRequest>& requests,
                  const MidiWriter::NoteFrequencies& notaFreq, const ExportSettings& settings) {
    // Every file is made before anything is written.
    const ExportContext context{subject, notaFreq, settings};
    std::vector<std::unique_ptr<ExportWriter>> writers;
    ToneFanOut sound;
    for (const ExportRequest& request : requests) {
        // Writers are added in the order of the requests, so writers[i] belongs to requests[i];
        // the ordering of the sound files below depends on that.
        writers.push_back(RowOf(request.format).open(request.path, context));
        if (ToneOutput* output = writers.back()->Sound())
            sound.Add(*output);
    }
    // Without a sound file the subject is not played at all.
    if (!sound.Empty()) {
        if (settings.stop.Requested())
            return false;
        subject.play(sound);
        // play may have returned early because of the stop, leaving the sound cut short, so such
        // files must not be committed.
        if (settings.stop.Requested())
            return false;
    }
    // Sound writers are called too, but their Write does nothing.
    for (auto& writer : writers)
        writer->Write();
    if (settings.stop.Requested())
        return false;
    // The sound files complete first, format by format in the table's order,
    // then the others in the requests' order.
    std::vector<ExportWriter*> completing;
    // Requests for SVG, MIDI and WAV complete as WAV, MIDI, SVG. Two requests of one format keep
    // their own order.
    for (const ExportFormatRow& row : ExportFormats())
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (requests[i].format == row.format && writers[i]->Sound() != nullptr)
                completing.push_back(writers[i].get());
    for (auto& writer : writers)
        if (writer->Sound() == nullptr)
            completing.push_back(writer.get());
    // Every Complete runs before the commit, so a failure in any of them throws while the targets
    // are still untouched.
    std::vector<ExportFile*> complete;
    for (ExportWriter* writer : completing)
        complete.push_back(writer->Complete());
    CommitTogether(complete);
    return true;
}
