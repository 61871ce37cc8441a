// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MelodyExport.h"

#include <QFileDialog>
#include <new>

#include "melody_data/EInOutError.h"
#include "melody_data/ErrorText.h"
#include "texts/Language.h"
#include "ui/MelodyViewState.h"
#include "ui/toolkit/MessageBoxes.h"
#include "workbench/ExportFormats.h"
#include "workbench/Exports.h"

// Turns the table from ExportFormats() into a save dialog and writes a melody in the format picked
// there. A filter's position in the dialog is its row in that table, and this index alone links
// the filter text, the default suffix and the format written, so all three must keep the table's
// order. Control runs from the dialog through the index check to ExportMelodyAs, which reports its
// own refusals and failures.
QStringList ExportNameFilters() {
    QStringList filters;
    for (const ExportFormatRow& row : ExportFormats())
        filters << QString::fromStdString(DialogFilter(row));
    return filters;
}

bool ExportShownMelody(const QString& path, int filter) {
    // indexOf gives -1 for a filter text it doesn't find; that ends here, with no message.
    if (filter < 0 || filter >= static_cast<int>(ExportFormats().size()))
        return false;
    return ExportMelodyAs(MelodyViewState::Instance().Melody(), path,
                          ExportFormats()[filter].format);
}

QString FileEnding(ExportFormat format) {
    return QString::fromStdString(UsualEnding(RowOf(format)));
}

bool ExportMelodyAs(const TimedMelody& melody, const QString& path, ExportFormat format) {
    const ExportRequest request{DialogFilter(RowOf(format)), format, path.toStdString()};
    // Asked before any writing, so a refused request never reaches WriteExports.
    if (const std::optional<ExportRefusal> refusal = RefusalOf({request})) {
        ShowMessage(QString::fromStdString(RefusalReport({request}, *refusal)));
        return false;
    }
    // A local state, filled just for its note frequencies, keeps the export independent of the
    // windows' shared MelodyState.
    MelodyState tables;
    BuildNotaFreq(tables);
    try {
        WriteExports(ShownSubject(melody, ProgramSoftware()), {request}, tables.NotaFreq);
    } catch (const EInOutError& error) {
        // With a file name the message reads "name: reason"; without one, the reason alone.
        const std::string& name = error.FileName();
        ShowErrorDialog(QString::fromStdString((name.empty() ? "" : name + ": ") + error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        ShowErrorDialog(QString::fromStdString(OutOfMemoryReport));
        return false;
    }
    return true;
}

namespace {

// The ending a file chosen under the filter at index is given when it is
// typed without one: "wav".
QString DefaultSuffix(int index) {
    // Drops the leading dot: ".mid" becomes "mid".
    return FileEnding(ExportFormats()[index].format).mid(1);
}

} // namespace

void ExportFromDialog(QWidget* parent) {
    QFileDialog dialog(parent, QString::fromStdString(Tr("Экспорт мелодии")));
    dialog.setObjectName("ExportDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(ExportNameFilters());
    // Matches the first filter until another one is selected.
    dialog.setDefaultSuffix(DefaultSuffix(0));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        const int index = static_cast<int>(ExportNameFilters().indexOf(f));
        if (index >= 0)
            dialog.setDefaultSuffix(DefaultSuffix(index));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The result can be dropped: ExportMelodyAs has already shown any error.
    ExportShownMelody(dialog.selectedFiles().front(),
                      static_cast<int>(ExportNameFilters().indexOf(dialog.selectedNameFilter())));
}
