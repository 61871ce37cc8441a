#include "DeferredClose.h"

#include <QCloseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Playback.h"

namespace {

class DeferredClose : public QObject {
  public:
    explicit DeferredClose(QWidget& window) : QObject(&window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !ProgramHeld())
            return false;
        event->ignore();
        WhenProgramFree([window = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
            if (window)
                window->close();
        });
        return true;
    }
};

} // namespace

void CloseOnlyWhenProgramFree(QWidget& window) {
    window.installEventFilter(new DeferredClose(window));
}
