// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "melody_data/ListFollower.h"
#include "melody_data/MuzTypeUnit.h"
#include "ui/EmptyTextListView.h"
#include "ui/MelodyExport.h"

class QLabel;
class GalleryModel;
class GalleryReader;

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
// of a window or of varnel, it is read again where it changed, a piece at a
// time on a thread of its own (GalleryReader), under the same lock and token
// rules as "Читать", and never written; the line under the rows counts the
// melodies read so far until the list is read to its end. The program has one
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

    // Reads the list again now, as a change of the file makes it do: the
    // rows follow as the pieces read arrive.
    void Reread();
    // Whether the list is being read: the last read asked for has not
    // reached the list's end yet.
    bool Reading() const { return shownWhole_ != asked_; }

    // Where an export goes: a file dialog unless a test answers instead; an
    // empty name cancels the export.
    using ExportPathChooser = std::function<QString(ExportFormat format, const QString& suggested)>;
    static void SetExportPathChooserForTests(ExportPathChooser chooser);

    static constexpr QSize PreferredFrame{700, 380};
    static constexpr QSize MinimumFrame{600, 240};

    ~GalleryWindow() override;

  private:
    GalleryWindow(QWidget* owner, MelodyState& state);
    void ShowPiece(ListFollower::Piece&& piece, int ask);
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
    std::unique_ptr<GalleryReader> reader_;
    int asked_ = 0;      // the reads asked for so far
    int shownWhole_ = 0; // the last of them shown to the list's end
    // Rows read are shown at most every ShowRowsMs while a reading is under
    // way (GalleryModel::ShowPiece), at once when it ends.
    QTimer showHeld_;
    QElapsedTimer sinceShown_;
    static constexpr int ShowRowsMs = 200;
    void ShowHeldRows();
};

// Gives a window the command that opens the gallery: "Сочинённые мелодии ..."
// in the context menu of its face, after the melody view's, and Ctrl+G.
void AddGalleryCommand(QWidget& window, MelodyState& state);
