// "varnel tones TARGET" and "varnel play TARGET [--wav FILE] [--midi FILE]".
#include <memory>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/PlayTargets.h"
#include "cli/StopSignals.h"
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
    const Target target = ParseTarget(args, std::string("usage: varnel tones ") + TargetsHint);
    MelodyState state;
    PrepareTarget(state, target);
    ToneRecorder recorder;
    PlayTarget(state, target.kind, recorder);
    std::string text;
    for (const ToneRecorder::Request& request : recorder.requests)
        text += std::to_string(request.rest ? 0 : request.frequencyHz) + ' ' +
                std::to_string(request.durationMs) + '\n';
    WriteOutput(text);
    AppendIfAsked(state, target);
    return ExitOk;
}

namespace {

// Plays the prepared target on the sound device, or writes it to the files
// asked for. Each file takes its target's place only once it is complete; a
// play stopped by a signal writes no file at all, and the writers' temporary
// files go with them. Returns the signal that stopped the play, or 0: one that
// comes once the files are being put in place is too late to stop anything.
int PerformTarget(MelodyState& state, const Target& target, const ExportOption& wavOption,
                  const ExportOption& midiOption) {
    if (!wavOption.path && !midiOption.path) {
        SoundDevice device;
        if (StopSignal() == 0)
            PlayTarget(state, target.kind, device);
        return StopSignal();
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
    if (StopSignal() == 0)
        PlayTarget(state, target.kind, outputs);
    const int stoppedBy = StopSignal();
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
    // The file options may stand anywhere after the target's name.
    ExportOptions exports = {{"--wav", {}}, {"--midi", {}}};
    const Target target = ParseTarget(TakeExportOptions(args, exports, usage), usage);
    CheckExportTargets(exports);

    StopOnInterrupt();
    MelodyState state;
    PrepareTarget(state, target);
    if (const int stoppedBy = PerformTarget(state, target, exports[0], exports[1]))
        return ExitCodeOfSignal(stoppedBy);
    AppendIfAsked(state, target);
    return ExitOk;
}
