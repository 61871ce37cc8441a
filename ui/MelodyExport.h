// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include "pianoroll/TimedMelody.h"
#include "workbench/Exports.h"

// The melody view's "Экспорт…": a standard file dialog offering every format
// of the table of export formats (ExportFormats.h) for the melody shown,
// written by the workbench's exports (Exports.h) with varnel's rules: a
// melody file of the working folder is refused with a message and nothing is
// written, and a file is written whole or not at all.

// The dialog's name filters, in the order of the formats' table (ExportFormats.h).
QStringList ExportNameFilters();

// Writes the melody shown to path in the format of the filter at index
// `filter`; a refusal or a failure is reported in a message box, with
// nothing written. Returns whether the file was written.
bool ExportShownMelody(const QString& path, int filter);

// Writes melody to path as format, with the same rules and reports.
bool ExportMelodyAs(const TimedMelody& melody, const QString& path, ExportFormat format);

// The usual ending of a file of the format: ".wav", ".mid", ".musicxml", ...
QString FileEnding(ExportFormat format);

// Opens the dialog over parent and exports what is chosen.
void ExportFromDialog(QWidget* parent);
