// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel show TARGET [--svg FILE] [--png FILE] ...": the target's piano roll
// as a picture, or its score, without playing it.
#include <string>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/PlayTargets.h"
#include "cli/StopSignals.h"
#include "texts/Language.h"
#include "workbench/Exports.h"

int RunShow(const Args& args) {
    const std::string usage = Usage("show");
    ExportOptions exports = OptionsOf(ShowWrites);
    const Target target = ParseTarget(TakeExportOptions(args, exports, usage), usage);
    if (!AnyExport(exports))
        throw UsageError(TrFormat("команде show нужен --svg ФАЙЛ или --png ФАЙЛ; %1", {usage}));
    CheckExportTargets(exports);

    // Stopped as play is (StopSignals.h): an export stopped while it waits
    // for a FIFO's reader, or in a write, ends with ExportStopped.
    StopOnInterrupt();
    MelodyState state;
    PrepareTarget(state, target);
    // Every file is made before any is written, so that a bad path fails with
    // nothing written, as with play's exports; all change, or none.
    ExportSettings settings;
    settings.stop = CommandStop();
    if (!WriteExports(TargetSubject(state, target.kind, ProgramSoftware()), RequestsOf(exports),
                      state.NotaFreq, settings))
        return ExitCodeOfStop();
    AppendIfAsked(state, target);
    return ExitOk;
}
