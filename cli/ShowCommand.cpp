// "varnel show TARGET [--svg FILE] [--png FILE]": the target's piano roll as
// a picture, without playing it.
#include <memory>
#include <string>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/PlayTargets.h"
#include "cli/RollPicture.h"
#include "pianoroll/RollLayout.h"
#include "pianoroll/RollSvg.h"
#include "sound/ExportFile.h"
#include "texts/Language.h"

namespace {

// The PNG is drawn at twice the size of the SVG, so that it stays sharp on
// a screen of high density; the SVG scales by itself.
constexpr double PngScale = 2;

} // namespace

int RunShow(const Args& args) {
    const std::string usage = Usage("show");
    ExportOptions exports = {{"--svg", {}}, {"--png", {}}};
    const Target target = ParseTarget(TakeExportOptions(args, exports, usage), usage);
    const ExportOption& svgOption = exports[0];
    const ExportOption& pngOption = exports[1];
    if (!svgOption.path && !pngOption.path)
        throw UsageError(TrFormat("команде show нужен --svg ФАЙЛ или --png ФАЙЛ; %1", {usage}));
    CheckExportTargets(exports);

    MelodyState state;
    PrepareTarget(state, target);
    const std::vector<TimedMelody> melodies = ShowTarget(state, target);
    // Both files are made before either is written, so that a bad path fails
    // with nothing written, as with play's exports.
    std::unique_ptr<ExportFile> svg;
    std::unique_ptr<ExportFile> png;
    if (svgOption.path)
        svg = std::make_unique<ExportFile>(*svgOption.path);
    if (pngOption.path)
        png = std::make_unique<ExportFile>(*pngOption.path);
    if (svg) {
        const std::string text = RollSvg(LayOutRolls(melodies));
        svg->Write(text.data(), text.size());
    }
    if (png)
        WriteRollPng(LayOutRolls(melodies, PngScale), *png);
    if (svg)
        svg->Commit();
    if (png)
        png->Commit();
    AppendIfAsked(state, target);
    return ExitOk;
}
