// "varnel tones TARGET" and "varnel play TARGET [--wav FILE] [--midi FILE]".
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/PlayTargets.h"
#include "sound/MidiWriter.h"
#include "sound/PlaybackStop.h"
#include "sound/SoundDevice.h"
#include "sound/ToneRecorder.h"
#include "sound/WavWriter.h"

namespace {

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
    const Target target = ParseTarget(args, Usage("tones"));
    MelodyState state;
    PrepareTarget(state, target);
    ToneRecorder recorder;
    PlayTarget(state, target, recorder);
    std::string text;
    for (const ToneRecorder::Request& request : recorder.requests)
        text += std::to_string(request.rest ? 0 : request.frequencyHz) + ' ' +
                std::to_string(request.durationMs) + '\n';
    WriteOutput(text);
    AppendIfAsked(state, target);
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

// A signal ignored when varnel started stays ignored, as a shell leaves
// SIGINT ignored for a command it runs in the background: that command is
// not meant to stop on the terminal's Ctrl+C.
void StopOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

// The exit code of a play that a signal stopped, as a shell reports a command
// that the signal ended.
constexpr int ExitSignalBase = 128;

// Plays the prepared target on the sound device, or writes it to the files
// asked for. Each file takes its target's place only once it is complete; a
// play stopped by a signal writes no file at all, and the writers' temporary
// files go with them. Returns the signal that stopped the play, or 0: one that
// comes once the files are being put in place is too late to stop anything.
int PerformTarget(MelodyState& state, const Target& target, const ExportOption& wavOption,
                  const ExportOption& midiOption) {
    if (!wavOption.path && !midiOption.path) {
        SoundDevice device;
        if (stopSignal == 0)
            PlayTarget(state, target, device);
        return stopSignal;
    }
    const ExportLabels labels = LabelsOf(state, target);
    ToneFanOut outputs;
    std::unique_ptr<WavWriter> wav;
    std::unique_ptr<MidiWriter> midi;
    if (wavOption.path) {
        wav = std::make_unique<WavWriter>(*wavOption.path, labels);
        outputs.Add(*wav);
    }
    if (midiOption.path) {
        midi = std::make_unique<MidiWriter>(*midiOption.path, state.NotaFreq, labels);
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
    const std::string usage = Usage("play");
    // The file options may stand anywhere after the target's name.
    ExportOptions exports = {{"--wav", {}}, {"--midi", {}}};
    const Target target = ParseTarget(TakeExportOptions(args, exports, usage), usage);
    CheckExportTargets(exports);

    StopOnInterrupt();
    MelodyState state;
    PrepareTarget(state, target);
    if (const int stoppedBy = PerformTarget(state, target, exports[0], exports[1]))
        return ExitSignalBase + stoppedBy;
    AppendIfAsked(state, target);
    return ExitOk;
}
