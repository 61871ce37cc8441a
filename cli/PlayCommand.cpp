// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel tones TARGET" and "varnel play TARGET [--wav FILE] [--midi FILE] ..."
#include <memory>
#include <string>
#include <vector>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/PlayTargets.h"
#include "cli/PlayedTime.h"
#include "cli/ProgressLine.h"
#include "cli/StopSignals.h"
#include "sound/PlaybackStop.h"
#include "sound/SoundDevice.h"
#include "sound/ToneRecorder.h"
#include "workbench/Exports.h"

int RunTones(const Args& args) {
    const Target target = ParseTarget(args, Usage("tones"));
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

// Plays the target on the device, with the time played of the whole on a
// terminal (ProgressLine.h), taken away once it has played or stopped.
void PlayOnDevice(MelodyState& state, MelodyTarget kind, ToneOutput& device) {
    ToneRecorder recorder;
    PlayTarget(state, kind, recorder);
    std::uint64_t totalMs = 0;
    for (const ToneRecorder::Request& request : recorder.requests)
        totalMs += request.durationMs;
    ProgressLine line;
    PlayedTimeOutput output(device, totalMs, line);
    PlayTarget(state, kind, output);
}

// Plays the prepared target on the sound device, or writes it to the files
// asked for. The files take their targets' places together, only once all
// are complete; a play stopped by a signal writes no file at all, and the
// writers' files go with them (an export stopped while it waits for a FIFO's
// reader, or in a write, ends with ExportStopped). Returns the signal that
// stopped the play, or 0 (StopSignals.h).
int PerformTarget(MelodyState& state, const Target& target, const ExportOptions& exports,
                  ExportSettings settings) {
    if (!AnyExport(exports)) {
        SoundDevice device;
        if (StopSignal() == 0)
            PlayOnDevice(state, target.kind, device);
        return StopSignal();
    }
    settings.stop = CommandStop();
    if (!WriteExports(TargetSubject(state, target.kind, ProgramSoftware()), RequestsOf(exports),
                      state.NotaFreq, settings))
        return StopSignal();
    return 0;
}

} // namespace

int RunPlay(const Args& args) {
    const std::string usage = Usage("play");
    // The file options may stand anywhere after the target's name, and so
    // may the flags of their formats (--tempered).
    ExportOptions exports = OptionsOf(PlayWrites);
    Args words = TakeExportOptions(args, exports, usage);
    ExportSettings settings;
    for (const ExportOption& option : exports)
        if (const char* flag = RowOf(option.format).flag; flag != nullptr)
            if (TakeFlag(words, flag, usage))
                settings.flagged.push_back(option.format);
    const Target target = ParseTarget(words, usage);
    CheckExportTargets(exports);

    StopOnInterrupt();
    MelodyState state;
    PrepareTarget(state, target);
    if (PerformTarget(state, target, exports, settings) != 0)
        return ExitCodeOfStop();
    AppendIfAsked(state, target);
    return ExitOk;
}
