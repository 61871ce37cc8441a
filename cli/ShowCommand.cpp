// "varnel show TARGET [--svg FILE] [--png FILE] ...": the target's piano roll
// as a picture, or its score, without playing it.
#include <string>

#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/PlayTargets.h"
#include "workbench/Exports.h"

int RunShow(const Args& args) {
    const std::string usage = std::string("usage: varnel show ") + TargetsHint + ShowExportsHint;
    ExportOptions exports = {{"--svg", ExportFormat::Svg, {}},
                             {"--png", ExportFormat::Png, {}},
                             {"--musicxml", ExportFormat::MusicXml, {}},
                             {"--abc", ExportFormat::Abc, {}},
                             {"--ly", ExportFormat::LilyPond, {}}};
    const Target target = ParseTarget(TakeExportOptions(args, exports, usage), usage);
    if (!AnyExport(exports))
        throw UsageError("show needs --svg FILE or --png FILE; " + usage);
    CheckExportTargets(exports);

    MelodyState state;
    PrepareTarget(state, target);
    // Every file is made before any is written, so that a bad path fails with
    // nothing written, as with play's exports.
    WriteExports(TargetSubject(state, target.kind, ProgramSoftware()), RequestsOf(exports),
                 state.NotaFreq);
    AppendIfAsked(state, target);
    return ExitOk;
}
