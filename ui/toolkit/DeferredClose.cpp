// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/DeferredClose.h"

#include <QCloseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "sound/PlaybackStop.h"
#include "ui/toolkit/Playback.h"

namespace {

class DeferredClose : public QObject {
  public:
    DeferredClose(QWidget& window, bool stopsPlayback)
        : QObject(&window), stopsPlayback_(stopsPlayback) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Closes pass untouched while the program is free, which lets the repeated close below go
        // through.
        if (event->type() != QEvent::Close || !ProgramHeld())
            return false;
        // A close event starts out accepted, so without this Qt would hide the window even though
        // the filter swallows the event.
        event->ignore();
        if (stopsPlayback_)
            RequestPlaybackStop();
        // The window may be gone when this runs, hence the QPointer; close() meets this filter
        // again and is deferred anew if the program is held.
        WhenProgramFree([window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
            if (window)
                window->close();
        });
        return true;
    }

  private:
    bool stopsPlayback_;
};

} // namespace

void CloseOnlyWhenProgramFree(QWidget& window) {
    window.installEventFilter(new DeferredClose(window, false));
}

void CloseStoppingPlayback(QWidget& window) {
    window.installEventFilter(new DeferredClose(window, true));
}
