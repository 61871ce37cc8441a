// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/Exports.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "pianoroll/RollLayout.h"
#include "pianoroll/RollPng.h"
#include "pianoroll/RollSvg.h"
#include "scores/ScoreKey.h"
#include "scores/ScoreWriters.h"
#include "sound/ExportFile.h"
#include "sound/PlaybackStop.h"
#include "sound/Players.h"
#include "sound/WavWriter.h"

namespace {

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved; // the absolute path, links and dot-dots taken out
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
    }
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(ExportDestination(path), error);
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    identity.resolved = (error ? absolute.lexically_normal() : resolved).string();
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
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
    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override {
        for (ToneOutput* output : outputs_)
            output->Tone(frequencyHz, durationMs);
    }
    void Rest(std::uint32_t durationMs) override {
        for (ToneOutput* output : outputs_)
            output->Rest(durationMs);
    }

  private:
    std::vector<ToneOutput*> outputs_;
    PlaybackStop stop_;
};

// The text of a score or an SVG picture, for the formats that have one.
std::string TextOf(ExportFormat format, const ExportSubject& subject) {
    switch (format) {
    case ExportFormat::MusicXml:
        return MusicXmlText(
            LayOutScore(subject.melodies, subject.pauseAfterEachMs, subject.labels));
    case ExportFormat::Abc:
        return AbcText(LayOutScore(subject.melodies, subject.pauseAfterEachMs, subject.labels));
    case ExportFormat::LilyPond:
        return LilyPondText(
            LayOutScore(subject.melodies, subject.pauseAfterEachMs, subject.labels));
    case ExportFormat::Svg:
        return RollSvg(LayOutRolls(subject.melodies));
    default:
        return "";
    }
}

// The key signatures of the MIDI file, as the scores write them.
std::vector<MidiKeySignature> MidiKeys(const ExportSubject& subject) {
    std::vector<MidiKeySignature> keys;
    for (const KeyChange& change : KeysOfMelodies(subject.melodies, subject.pauseAfterEachMs))
        keys.push_back({change.startMs, change.key.fifths, change.key.minor});
    return keys;
}

} // namespace

std::optional<ExportRefusal> RefusalOf(const std::vector<ExportRequest>& requests) {
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const FileIdentity identity = IdentityOf(requests[i].path);
        for (const char* melodyFile : {InputFileName, PosledFileName, OutputFileName})
            if (SameFile(identity, IdentityOf(melodyFile)))
                return ExportRefusal{ExportRefusal::Kind::MelodyFile, i, i, melodyFile};
    }
    for (std::size_t i = 0; i < requests.size(); ++i)
        for (std::size_t j = i + 1; j < requests.size(); ++j)
            if (requests[i].path == requests[j].path ||
                SameFile(IdentityOf(requests[i].path), IdentityOf(requests[j].path)))
                return ExportRefusal{ExportRefusal::Kind::SameFile, i, j, ""};
    return std::nullopt;
}

std::string ProgramSoftware() {
    return std::string("VarnelKompozitor ") + VARNEL_VERSION;
}

ExportSubject TargetSubject(MelodyState& state, MelodyTarget target, const std::string& software) {
    ExportSubject subject;
    subject.melodies = TimedTarget(state, target);
    subject.pauseAfterEachMs = target == MelodyTarget::BESM4 ? SeparatorDurationMs : 0;
    subject.labels = TargetLabels(state, target, software);
    subject.play = [&state, target](ToneOutput& output) { PlayTarget(state, target, output); };
    return subject;
}

ExportSubject ShownSubject(const TimedMelody& melody, const std::string& software) {
    ExportSubject subject;
    subject.melodies = {melody};
    subject.labels = {melody.title, melody.settings, software};
    subject.play = [melody](ToneOutput& output) { PlayTimedMelody(melody, output); };
    return subject;
}

void PlayTimedMelody(const TimedMelody& melody, ToneOutput& output) {
    std::uint64_t at = 0;
    const auto restUntil = [&](std::uint64_t until) {
        if (until > at)
            output.Rest(static_cast<std::uint32_t>(until - at));
        at = std::max(at, until);
    };
    for (const TimedNote& note : melody.notes) {
        if (output.Stopped())
            return;
        restUntil(note.startMs);
        output.Tone(note.frequencyHz, note.durationMs);
        at = note.startMs + note.durationMs;
    }
    restUntil(melody.lengthMs);
}

bool WriteExports(const ExportSubject& subject, const std::vector<ExportRequest>& requests,
                  const MidiWriter::NoteFrequencies& notaFreq, const ExportSettings& settings) {
    // Every file is made before anything is written.
    ToneFanOut sound;
    std::vector<std::unique_ptr<WavWriter>> wavs;
    std::vector<std::unique_ptr<MidiWriter>> midis;
    std::vector<std::pair<ExportFormat, std::unique_ptr<ExportFile>>> files;
    for (const ExportRequest& request : requests) {
        switch (request.format) {
        case ExportFormat::Wav:
            wavs.push_back(
                std::make_unique<WavWriter>(request.path, subject.labels, settings.stop));
            sound.Add(*wavs.back());
            break;
        case ExportFormat::Midi:
            midis.push_back(std::make_unique<MidiWriter>(request.path, notaFreq, subject.labels,
                                                         settings.midiPitch, settings.stop,
                                                         MidiKeys(subject)));
            sound.Add(*midis.back());
            break;
        default:
            files.emplace_back(request.format,
                               std::make_unique<ExportFile>(request.path, settings.stop));
        }
    }
    if (!wavs.empty() || !midis.empty()) {
        if (settings.stop.Requested())
            return false;
        subject.play(sound);
        if (settings.stop.Requested())
            return false;
    }
    for (auto& [format, file] : files) {
        if (format == ExportFormat::Png) {
            WriteRollPng(LayOutRolls(subject.melodies, settings.pngScale), *file);
        } else {
            const std::string text = TextOf(format, subject);
            file->Write(text.data(), text.size());
        }
    }
    if (settings.stop.Requested())
        return false;
    std::vector<ExportFile*> complete;
    for (auto& wav : wavs)
        complete.push_back(wav->Complete());
    for (auto& midi : midis)
        complete.push_back(midi->Complete());
    for (auto& entry : files)
        complete.push_back(entry.second.get());
    CommitTogether(complete);
    return true;
}
