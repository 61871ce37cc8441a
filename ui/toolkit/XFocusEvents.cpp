#include "ui/toolkit/XFocusEvents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#ifdef VARNEL_HAVE_XCB
#include <xcb/xcb.h>

namespace {

class FocusFilter : public QAbstractNativeEventFilter {
  public:
    explicit FocusFilter(std::function<void(QWidget*)> focused) : focused_(std::move(focused)) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_FOCUS_IN)
            return false;
        const auto* focusIn = static_cast<const xcb_focus_in_event_t*>(message);
        // The focus is on the window itself or passed to it from the one it
        // held; not events that only tell the pointer's window, and not the
        // start of a grab, which takes the keyboard without moving the focus.
        if (focusIn->detail > XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL ||
            focusIn->mode == XCB_NOTIFY_MODE_GRAB)
            return false;
        if (QWidget* window = QWidget::find(static_cast<WId>(focusIn->event)))
            focused_(window);
        return false;
    }

  private:
    std::function<void(QWidget*)> focused_;
};

} // namespace
#endif

bool WatchXFocus(std::function<void(QWidget* window)> focused) {
#ifdef VARNEL_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    static FocusFilter* filter = nullptr;
    if (filter != nullptr)
        return true;
    filter = new FocusFilter(std::move(focused));
    QCoreApplication::instance()->installNativeEventFilter(filter);
    return true;
#else
    (void)focused;
    return false;
#endif
}
