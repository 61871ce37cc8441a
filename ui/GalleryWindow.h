// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "melody_data/MuzTypeUnit.h"
#include "ui/EmptyTextListView.h"
#include "ui/MelodyExport.h"

class QLabel;
class GalleryModel;

inline constexpr const char* GalleryCaption = "Сочинённые мелодии";
// What an empty gallery says, in the words of the synthesis window's buttons.
inline constexpr const char* GalleryEmptyText =
    "Сочинённых мелодий в списке ещё нет: «Формировать» в окне синтеза сочиняет "
    "новую мелодию, «Добавить новую мелодию в список сочинённых» добавляет её сюда.";

// The gallery of composed melodies: every melody of the list file as a row
// with its number, a small piano roll, its longest copied run and its range.
// Choosing a row shows it in the melody view; Return, Enter or a double click
// plays it (Escape stops it, as everywhere); its context menu explains it or
// exports it. The gallery follows the file: whenever it changes, by an append
// of a window or of varnel, it is read again in one pass, under the same
// lock and token rules as "Читать", and never written. The program has one
// gallery, owned by the main window like the melody view; closing it only
// hides it.
class GalleryWindow : public QWidget {
  public:
    // Shows the gallery, made the first time, and brings it to the front.
    static GalleryWindow* Open(QWidget* opener, MelodyState& state);
    // The gallery, once made; null before and after its owner has gone.
    static GalleryWindow* Current();

    EmptyTextListView* List() const { return list_; }
    GalleryModel* Model() const { return model_; }
    // The line under the rows: how many melodies, or where reading stopped.
    QString StatusText() const;

    // What a row's commands do; the window's input reaches them through
    // RunHandler, as the other windows' handlers.
    void ShowRow(int row);
    void PlayRow(int row);
    void ExplainRow(int row);
    void ExportRow(int row, ExportFormat format);

    // Reads the list again now, as a change of the file makes it do.
    void Reread();

    // Where an export goes: a file dialog unless a test answers instead; an
    // empty name cancels the export.
    using ExportPathChooser = std::function<QString(ExportFormat format, const QString& suggested)>;
    static void SetExportPathChooserForTests(ExportPathChooser chooser);

    static constexpr QSize PreferredFrame{700, 380};
    static constexpr QSize MinimumFrame{600, 240};

  private:
    GalleryWindow(QWidget* owner, MelodyState& state);
    void Watch();
    void ShowContextMenu(const QPoint& at);
    int CurrentRow() const;

    MelodyState& state_;
    EmptyTextListView* list_;
    GalleryModel* model_;
    QLabel* status_;
    QString listPath_;
    QFileSystemWatcher watcher_;
    QTimer reread_;
};

// Gives a window the command that opens the gallery: "Сочинённые мелодии ..."
// in the context menu of its face, after the melody view's, and Ctrl+G.
void AddGalleryCommand(QWidget& window, MelodyState& state);
