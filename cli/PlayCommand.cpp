// "varnel tones TARGET" and "varnel play TARGET [--wav FILE] [--midi FILE]".
#include <csignal>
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
#include "PlaybackStop.h"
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

// The signal that asked varnel play to stop (Ctrl+C is SIGINT), or 0. The
// handler does no more than note it and ask for the stop, which the tone
// outputs notice within a few milliseconds.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void StopOnSignal(int signal) {
    stopSignal = signal;
    RequestPlaybackStop();
}

void StopOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The exit code of a play that a signal stopped, as a shell reports a command
// that the signal ended.
constexpr int ExitSignalBase = 128;

// Plays the prepared target on the sound device, or writes it to the files
// asked for. Each file takes its target's place only once it is complete; a
// play stopped by a signal writes no file at all, and the writers' temporary
// files go with them. Returns the signal that stopped the play, or 0: one that
// comes once the files are being put in place is too late to stop anything.
int PerformTarget(MelodyState& state, const Target& target,
                  const std::optional<std::string>& wavPath,
                  const std::optional<std::string>& midiPath) {
    if (!wavPath && !midiPath) {
        SoundDevice device;
        if (stopSignal == 0)
            PlayTarget(state, target, device);
        return stopSignal;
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
    if (stopSignal == 0)
        PlayTarget(state, target, outputs);
    const int stoppedBy = stopSignal;
    if (stoppedBy != 0)
        return stoppedBy;
    if (wav)
        wav->Close();
    if (midi)
        midi->Close();
    return 0;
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

    StopOnInterrupt();
    MelodyState state;
    PrepareTarget(state, target);
    if (const int stoppedBy = PerformTarget(state, target, wavPath, midiPath))
        return ExitSignalBase + stoppedBy;
    if (target.kind == TargetKind::New && target.compose.append)
        AppendNewMelody(state, PrintMessage);
    return ExitOk;
}
