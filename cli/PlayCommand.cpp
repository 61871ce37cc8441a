// "varnel tones TARGET" and "varnel play TARGET [--wav FILE] [--midi FILE]".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Commands.h"
#include "ExportTargets.h"
#include "IntegerText.h"
#include "ListMelodySteps.h"
#include "MidiWriter.h"
#include "NewMelodySteps.h"
#include "Players.h"
#include "SoundDevice.h"
#include "SourceMelodySteps.h"
#include "ToneRecorder.h"
#include "WavWriter.h"

namespace {

const char* const TargetsHint = "source N | list K | new [compose options] | besm4";

enum class TargetKind { Source, List, New, BESM4 };

struct Target {
    TargetKind kind = TargetKind::BESM4;
    std::string number; // N of "source N", K of "list K"
    ComposeOptions compose;
};

// Checks the shape of the target's words; the numbers are converted later,
// after start-up, as the windows do.
Target ParseTarget(const Args& args, const std::string& usage) {
    if (args.empty())
        throw UsageError(usage);
    Target target;
    const std::string& word = args[0];
    if (word == "source" || word == "list") {
        if (args.size() != 2)
            throw UsageError(word + " takes one number; " + usage);
        target.kind = word == "source" ? TargetKind::Source : TargetKind::List;
        target.number = args[1];
    } else if (word == "new") {
        target.kind = TargetKind::New;
        target.compose = ParseComposeOptions(args, 1, usage);
    } else if (word == "besm4") {
        if (args.size() != 1)
            throw UsageError("besm4 takes no arguments; " + usage);
        target.kind = TargetKind::BESM4;
    } else {
        throw UsageError("unknown target '" + word + "'; " + usage);
    }
    return target;
}

// Start-up, then what the target needs before it plays: the clamped source
// number, the melody read back from the list, or the new composition (not
// yet appended: that comes last, see ComposeFromOptions).
void PrepareTarget(MelodyState& state, const Target& target) {
    StartUpOrReport(state);
    switch (target.kind) {
    case TargetKind::Source:
        ChooseSourceMelody(state, StrToInt(target.number), PrintMessage);
        break;
    case TargetKind::List:
        ReadListMelody(state, StrToInt(target.number), PrintMessage);
        break;
    case TargetKind::New:
        ComposeFromOptions(state, target.compose);
        break;
    case TargetKind::BESM4:
        break;
    }
}

// What the play buttons of the windows do.
void PlayTarget(MelodyState& state, const Target& target, ToneOutput& output) {
    switch (target.kind) {
    case TargetKind::Source:
        PlaySourceMelody(state, output);
        break;
    case TargetKind::List:
        PlayListMelody(state, output);
        break;
    case TargetKind::New:
        PlayNewMelody(state, output);
        break;
    case TargetKind::BESM4:
        PlayBESM4Sequence(state, output);
        break;
    }
}

// Hands every request to each of several outputs.
class ToneFanOut : public ToneOutput {
  public:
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
};

} // namespace

int RunTones(const Args& args) {
    const Target target = ParseTarget(args, std::string("usage: varnel tones ") + TargetsHint);
    MelodyState state;
    PrepareTarget(state, target);
    ToneRecorder recorder;
    PlayTarget(state, target, recorder);
    std::string text;
    for (const ToneRecorder::Request& request : recorder.requests)
        text += std::to_string(request.rest ? 0 : request.frequencyHz) + ' ' +
                std::to_string(request.durationMs) + '\n';
    WriteOutput(text);
    if (target.kind == TargetKind::New && target.compose.append)
        AppendNewMelody(state, PrintMessage);
    return ExitOk;
}

namespace {

// Plays the prepared target on the sound device, or writes it to the files
// asked for. Each file takes its target's place only once it is complete.
void PerformTarget(MelodyState& state, const Target& target,
                   const std::optional<std::string>& wavPath,
                   const std::optional<std::string>& midiPath) {
    if (!wavPath && !midiPath) {
        SoundDevice device;
        PlayTarget(state, target, device);
        return;
    }
    ToneFanOut outputs;
    std::unique_ptr<WavWriter> wav;
    std::unique_ptr<MidiWriter> midi;
    if (wavPath) {
        wav = std::make_unique<WavWriter>(*wavPath);
        outputs.Add(*wav);
    }
    if (midiPath) {
        midi = std::make_unique<MidiWriter>(*midiPath, state.NotaFreq);
        outputs.Add(*midi);
    }
    PlayTarget(state, target, outputs);
    if (wav)
        wav->Close();
    if (midi)
        midi->Close();
}

} // namespace

int RunPlay(const Args& args) {
    const std::string usage =
        std::string("usage: varnel play ") + TargetsHint + " [--wav FILE] [--midi FILE]";
    // The file options may stand anywhere after the target's name; what is
    // left belongs to the target.
    Args targetArgs;
    std::optional<std::string> wavPath;
    std::optional<std::string> midiPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (i > 0 && (word == "--wav" || word == "--midi")) {
            std::optional<std::string>& path = word == "--wav" ? wavPath : midiPath;
            if (i + 1 >= args.size())
                throw UsageError(word + " needs a file name; " + usage);
            if (path)
                throw UsageError(word + " given twice; " + usage);
            path = args[++i];
        } else {
            targetArgs.push_back(word);
        }
    }
    const Target target = ParseTarget(targetArgs, usage);
    CheckExportTargets(wavPath, midiPath);

    MelodyState state;
    PrepareTarget(state, target);
    PerformTarget(state, target, wavPath, midiPath);
    if (target.kind == TargetKind::New && target.compose.append)
        AppendNewMelody(state, PrintMessage);
    return ExitOk;
}
