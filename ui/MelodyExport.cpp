// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MelodyExport.h"

#include <QFileDialog>
#include <algorithm>
#include <new>

#include "melody_data/EInOutError.h"
#include "melody_data/ErrorText.h"
#include "texts/Language.h"
#include "ui/MelodyViewState.h"
#include "ui/toolkit/MessageBoxes.h"
#include "workbench/Exports.h"

namespace {

// Writes a melody to a file in a chosen format and runs the save dialog for it. One table ties
// each dialog filter to its suffix and format, and a row's position there is the filter index used
// throughout. From the dialog, control passes to ExportShownMelody, which takes the melody from
// MelodyViewState, and on to ExportMelodyAs, which checks for a refusal before writing and turns
// failures into a message and false.
struct FormatChoice {
    const char* filter;
    const char* suffix;
    ExportFormat format;
};

// ExportNameFilters keeps this order, so an index into its list is also an index here. The first
// row gives the dialog its starting suffix.
constexpr FormatChoice Formats[] = {
    {"WAV (*.wav)", "wav", ExportFormat::Wav},
    {"MIDI (*.mid *.midi)", "mid", ExportFormat::Midi},
    {"MusicXML (*.musicxml *.xml)", "musicxml", ExportFormat::MusicXml},
    {"ABC (*.abc)", "abc", ExportFormat::Abc},
    {"LilyPond (*.ly)", "ly", ExportFormat::LilyPond},
    {"SVG (*.svg)", "svg", ExportFormat::Svg},
    {"PNG (*.png)", "png", ExportFormat::Png},
};

} // namespace

QStringList ExportNameFilters() {
    QStringList filters;
    for (const FormatChoice& choice : Formats)
        filters << choice.filter;
    return filters;
}

bool ExportShownMelody(const QString& path, int filter) {
    // indexOf gives -1 for a filter it does not find; with seven rows, -1 and 7 both end here,
    // without a message.
    if (filter < 0 || filter >= static_cast<int>(std::size(Formats)))
        return false;
    return ExportMelodyAs(MelodyViewState::Instance().Melody(), path, Formats[filter].format);
}

QString FileEnding(ExportFormat format) {
    for (const FormatChoice& choice : Formats)
        if (choice.format == format)
            return QString(".") + choice.suffix;
    return {};
}

bool ExportMelodyAs(const TimedMelody& melody, const QString& path, ExportFormat format) {
    const auto choice =
        std::find_if(std::begin(Formats), std::end(Formats),
                     [format](const FormatChoice& c) { return c.format == format; });
    if (choice == std::end(Formats))
        return false;
    const ExportRequest request{choice->filter, format, path.toStdString()};
    if (const std::optional<ExportRefusal> refusal = RefusalOf({request})) {
        ShowMessage(QString::fromStdString(
            TrFormat("%1 — файл мелодий %2; выберите для экспорта другое имя",
                     {request.path, refusal->melodyFile})));
        return false;
    }
    // A local state serves only for its frequency table, so callers need not pass theirs.
    MelodyState tables;
    BuildNotaFreq(tables);
    try {
        WriteExports(ShownSubject(melody, ProgramSoftware()), {request}, tables.NotaFreq);
    } catch (const EInOutError& error) {
        const std::string& name = error.FileName();
        // With the name a.wav the message starts "a.wav: "; an empty name leaves the error text
        // alone.
        ShowErrorDialog(QString::fromStdString((name.empty() ? "" : name + ": ") + error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        ShowErrorDialog(QString::fromStdString(OutOfMemoryReport));
        return false;
    }
    return true;
}

void ExportFromDialog(QWidget* parent) {
    QFileDialog dialog(parent, QString::fromStdString(Tr("Экспорт мелодии")));
    dialog.setObjectName("ExportDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(ExportNameFilters());
    // Qt adds this suffix to a name typed without one. It has to follow the filter: after choosing
    // MIDI, "song" becomes "song.mid".
    dialog.setDefaultSuffix(Formats[0].suffix);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        const int index = static_cast<int>(ExportNameFilters().indexOf(f));
        if (index >= 0)
            dialog.setDefaultSuffix(Formats[index].suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ExportShownMelody(dialog.selectedFiles().front(),
                      static_cast<int>(ExportNameFilters().indexOf(dialog.selectedNameFilter())));
}
