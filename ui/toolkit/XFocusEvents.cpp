// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/XFocusEvents.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <set>
#include <vector>

#include "ui/toolkit/XcbConnection.h"

#ifdef VARNEL_HAVE_XCB
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The property that a request for activation changes on its window to learn
// the server's time; it holds nothing.
constexpr const char* TimestampProperty = "_VARNEL_ACTIVATION_TIME";

class FocusFilter : public QAbstractNativeEventFilter {
  public:
    FocusFilter(xcb_connection_t* connection, XFocusReports reports)
        : connection_(connection), reports_(std::move(reports)),
          timestampAtom_(InternAtom(connection, TimestampProperty)),
          activeWindowAtom_(InternAtom(connection, "_NET_ACTIVE_WINDOW")),
          supportedAtom_(InternAtom(connection, "_NET_SUPPORTED")) {
        // The other requests that programs send the window manager through
        // the root window.
        for (const char* name :
             {"_NET_WM_STATE", "_NET_CLOSE_WINDOW", "_NET_MOVERESIZE_WINDOW", "_NET_WM_MOVERESIZE",
              "_NET_REQUEST_FRAME_EXTENTS", "_NET_RESTACK_WINDOW", "_NET_WM_DESKTOP",
              "_NET_CURRENT_DESKTOP", "_NET_SHOWING_DESKTOP", "_NET_NUMBER_OF_DESKTOPS",
              "_NET_DESKTOP_VIEWPORT", "_NET_DESKTOP_GEOMETRY", "WM_CHANGE_STATE",
              "_KDE_WM_CHANGE_STATE"}) {
            const xcb_atom_t atom = InternAtom(connection, name);
            if (atom != XCB_ATOM_NONE)
                rootMessages_.insert(atom);
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_FOCUS_IN:
            FocusIn(*static_cast<const xcb_focus_in_event_t*>(message));
            break;

        case XCB_PROPERTY_NOTIFY:
            PropertyChanged(*static_cast<const xcb_property_notify_event_t*>(message));
            break;
        case XCB_CLIENT_MESSAGE:
            return RequestToTheWindowManager(
                *static_cast<const xcb_client_message_event_t*>(message));
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
            return OfRootsChildren(event);
        default:
            break;
        }
        return false;
    }

    void RequestActivation(QWidget& window, const QWidget* focusedInstead,
                           std::function<bool()> stillWanted) {
        const auto id = static_cast<xcb_window_t>(window.winId());
        // An empty append changes nothing but is answered with the time.
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, id, timestampAtom_,
                            XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(connection_);
        requested_.push_back({&window, focusedInstead, std::move(stillWanted)});
    }

  private:
    void FocusIn(const xcb_focus_in_event_t& focusIn) {
        // The focus is on the window itself or passed to it from the one it
        // held; not events that only tell the pointer's window, and not the
        // start of a grab, which takes the keyboard without moving the focus.
        if (focusIn.mode == XCB_NOTIFY_MODE_NORMAL && IsRoot(focusIn.event)) {
            // One move of the focus to the pointer's root tells the root
            // twice: as the focus's window and as the pointer's.
            if (focusIn.detail != XCB_NOTIFY_DETAIL_POINTER)
                RootFocusIn();
            return;
        }
        if (focusIn.detail > XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL ||
            focusIn.mode == XCB_NOTIFY_MODE_GRAB)
            return;
        if (QWidget* window = QWidget::find(static_cast<WId>(focusIn.event)))
            if (reports_.focused)
                reports_.focused(window);
    }

    // The root window is told of every move of the focus to it, to none or
    // to the pointer's root.
    void RootFocusIn() {
        if (!reports_.focusGoneNowhere)
            return;
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        if (reply == nullptr)
            return;
        const xcb_window_t focus = reply->focus;
        std::free(reply);
        if (IsNowhere(focus))
            reports_.focusGoneNowhere();
    }

    // The requests to the window manager reach the program too, sent to the
    // root window (the program listens to its children's changes for them).
    // A request for the activation of a window that the program did not
    // send is reported. None of them is for Qt, which would
    // take a request for activation for an activation.
    bool RequestToTheWindowManager(const xcb_client_message_event_t& request) {
        if (request.type == activeWindowAtom_ && activeWindowAtom_ != XCB_ATOM_NONE) {
            if (request.format == 32 && request.data.data32[0] != 1 && reports_.activationRequested)
                reports_.activationRequested(QWidget::find(static_cast<WId>(request.window)));
            return true;
        }
        return rootMessages_.count(request.type) != 0;
    }

    // The changes of the root window's children, which the program listens
    // to only for the requests above: not passed on to Qt, which takes a
    // change of the root window's own geometry (event and window both the
    // root) for one of the screens'. The program's own windows are told of
    // their changes by their own events.
    bool OfRootsChildren(const xcb_generic_event_t* event) const {
        // In every one of these events the window reported on follows the
        // window the event was selected on.
        const auto* words = reinterpret_cast<const std::uint32_t*>(event);
        const xcb_window_t selectedOn = words[1];
        const xcb_window_t changed = words[2];
        return changed != selectedOn && IsRoot(selectedOn);
    }

    void PropertyChanged(const xcb_property_notify_event_t& change) {
        // A failed InternAtom leaves XCB_ATOM_NONE, which must not count as a match.
        if (change.atom == timestampAtom_ && timestampAtom_ != XCB_ATOM_NONE) {
            SendRequests(change.window, change.time);
            return;
        }
        if (change.atom == activeWindowAtom_ && activeWindowAtom_ != XCB_ATOM_NONE &&
            reports_.activeWindowChanged && IsRoot(change.window))
            reports_.activeWindowChanged(ActiveWindow(change.window));
    }

    // The requests waiting for the time of window's property change.
    void SendRequests(xcb_window_t window, xcb_timestamp_t time) {
        std::vector<Request> waiting;
        waiting.swap(requested_);
        for (const Request& request : waiting) {
            if (!request.window)
                continue;
            if (static_cast<xcb_window_t>(request.window->winId()) != window) {
                requested_.push_back(request);
                continue;
            }
            if (!request.window->isVisible() || (request.stillWanted && !request.stillWanted()))
                continue;
            SendActiveWindowRequest(window, time);
            // Given directly, the focus is stamped with the server's time
            // as it handles the change: the window manager may have moved
            // the focus since the time the request carries (Xwayland's
            // sway does, at the time of its own), and the server ignores a
            // change stamped earlier than the last one.
            if (FocusMayBeTaken(request.focusedInstead, window))
                xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
            xcb_flush(connection_);
        }
    }

    // Whether the focus is in focusedInstead, or nowhere under a window
    // manager that takes no requests for activation. One that takes them
    // may leave the focus nowhere for a moment and then choose a window
    // itself, before it turns to the request (xfwm4 does): the request alone
    // then leaves the focus where it was asked for, after its choice. But
    // one that already names the window active takes a request for it as
    // done, whatever the server did with its own change of the focus (i3's
    // is stamped with the time of the last event it read, and the server
    // ignores it when a box's going has moved the focus to nowhere since):
    // the focus nowhere under that window is given to it.
    bool FocusMayBeTaken(const QPointer<const QWidget>& focusedInstead, xcb_window_t window) const {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        if (reply == nullptr)
            return false;
        const xcb_window_t focus = reply->focus;
        std::free(reply);
        if (IsNowhere(focus))
            return !TakesActivationRequests(window) ||
                   ActiveWindow(RootOf(connection_, window)) == window;
        if (focus == window)
            return false;
        return focusedInstead && focusedInstead->isVisible() &&
               focus == static_cast<xcb_window_t>(focusedInstead->winId());
    }

    // Whether the window manager says it takes requests for activation.
    bool TakesActivationRequests(xcb_window_t window) const {
        if (supportedAtom_ == XCB_ATOM_NONE || activeWindowAtom_ == XCB_ATOM_NONE)
            return false;
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, RootOf(connection_, window),
                                                    supportedAtom_, XCB_ATOM_ATOM, 0, 1024),
                                   nullptr);
        if (reply == nullptr)
            return false;
        bool takes = false;
        if (reply->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            takes = std::find(atoms, atoms + count, activeWindowAtom_) != atoms + count;
        }
        std::free(reply);
        return takes;
    }

    void SendActiveWindowRequest(xcb_window_t window, xcb_timestamp_t time) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = activeWindowAtom_;
        request.data.data32[0] = 1; // from an application
        request.data.data32[1] = time;
        request.data.data32[2] = XCB_WINDOW_NONE;
        // Sent to the root with the substructure masks, since the window manager listens there;
        // the message itself names the window to activate.
        xcb_send_event(connection_, 0, RootOf(connection_, window),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(connection_);
    }

    // No window has the focus: none, the pointer's root, or the root window
    // itself, to which a box's focus reverts as it goes.
    bool IsNowhere(xcb_window_t focus) const {
        return focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || IsRoot(focus);
    }

    // A display may have several screens, each with its own root.
    bool IsRoot(xcb_window_t window) const {
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
             it.rem > 0; xcb_screen_next(&it))
            if (it.data->root == window)
                return true;
        return false;
    }

    // Waits for the server's answer, so the value is the one at the time of reading, which may be
    // newer than the change that led here.
    quintptr ActiveWindow(xcb_window_t root) const {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root, activeWindowAtom_, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        if (reply == nullptr)
            return 0;
        quintptr active = 0;
        // A missing property comes back with format 0 and one of another type without a value, so
        // both give 0. The length is in bytes: 4 for one window.
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return active;
    }

    xcb_connection_t* connection_;
    XFocusReports reports_;
    xcb_atom_t timestampAtom_;
    xcb_atom_t activeWindowAtom_;
    xcb_atom_t supportedAtom_;
    std::set<xcb_atom_t> rootMessages_;
    struct Request {
        QPointer<QWidget> window;
        QPointer<const QWidget> focusedInstead;
        std::function<bool()> stillWanted;
    };
    std::vector<Request> requested_;
};

FocusFilter*& TheFilter() {
    static FocusFilter* filter = nullptr;
    return filter;
}

} // namespace
#endif

bool WatchXFocus(XFocusReports reports) {
#ifdef VARNEL_HAVE_XCB
    xcb_connection_t* connection = ProgramXConnection();
    if (connection == nullptr)
        return false;
    if (TheFilter() != nullptr)
        return true;
    // The window manager's changes of the active window are property
    // changes of the root window, and the requests other programs make of
    // it are sent to the root window for its children, and the root window
    // is told when the focus comes to none; added to what Qt already
    // listens to there.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it)) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, it.data->root), nullptr);
        const std::uint32_t mask = (attributes != nullptr ? attributes->your_event_mask : 0) |
                                   XCB_EVENT_MASK_PROPERTY_CHANGE |
                                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
        std::free(attributes);
        xcb_change_window_attributes(connection, it.data->root, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(connection);
    TheFilter() = new FocusFilter(connection, std::move(reports));
    QCoreApplication::instance()->installNativeEventFilter(TheFilter());
    return true;
#else
    (void)reports;
    return false;
#endif
}

void RequestActivationNow(QWidget& window, const QWidget* focusedInstead,
                          std::function<bool()> stillWanted) {
#ifdef VARNEL_HAVE_XCB
    if (TheFilter() != nullptr) {
        TheFilter()->RequestActivation(window, focusedInstead, std::move(stillWanted));
        return;
    }
#endif
    (void)focusedInstead;
    (void)stillWanted;
    window.activateWindow();
}
