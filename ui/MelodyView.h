// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QScrollArea;
class RollWidget;

inline constexpr const char* MelodyViewCaption = "Нотная лента";
// The line under the roll while a melody plays without a sound device.
inline constexpr const char* PlayingInSilenceLine =
    "Без звука: звуковое устройство не открылось, мелодия идёт в тишине";

// The melody view: the piano roll of the melody that the windows played,
// composed or read last, with the note heard now lit while it plays. The
// program has one; like the other windows it is owned by the main window
// (no taskbar entry, in front of it) and closing it only hides it. It first
// stands beside the synthesis window, clear of the program's windows where the
// screen has room.
class MelodyView : public QWidget {
  public:
    // Shows the view, made the first time, and raises it, without taking
    // the activation from the window it is opened from.
    static MelodyView* Open(QWidget* opener);
    // The view, once made; null before and after its owner has gone.
    static MelodyView* Current();

    RollWidget* Roll() const { return roll_; }
    // The line that says a melody plays in silence; shown only while it does.
    QLabel* SilenceLine() const { return silence_; }
    // The line above the roll: what is shown.
    QString TitleLine() const;

    // The frame size it asks for, the least width it takes beside the
    // synthesis window before it looks for room elsewhere, and the least it
    // takes to keep clear of the program's windows (the strip right of the
    // synthesis window on an 800x600 screen).
    static constexpr QSize PreferredFrame{600, 340};
    static constexpr QSize MinimumFrame{360, 200};
    static constexpr QSize LeastFrame{170, 200};

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit MelodyView(QWidget* owner);
    void Follow();

    QScrollArea* scroll_;
    RollWidget* roll_;
    QLabel* silence_;
    std::uint64_t drawnGeneration_ = 0;
};

// Gives a window the command that opens the view: "Нотная лента ..." in the
// context menu of its face, and Ctrl+L.
void AddMelodyViewCommand(QWidget& window);

// The frames of the program's own windows that are up, which the view and
// the gallery keep clear of when they first show: the synthesis window's
// frame given, the main window, the BESM-4 window and the synthesis windows.
std::vector<QRect> ProgramWindowFrames(const QRect& synthesis);
