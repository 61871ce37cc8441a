#include "ui/toolkit/OwnedWindow.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef VARNEL_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (tree == nullptr)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = tree->root;
    std::free(tree);
    return root;
}

} // namespace
#endif

void KeepOwnedByParentWindow(QWidget& window) {
#ifdef VARNEL_HAVE_XCB
    QWidget* parent = window.parentWidget();
    if (parent == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    xcb_connection_t* connection = x11->connection();
    const auto client = static_cast<xcb_window_t>(window.winId());
    const auto owner = static_cast<xcb_window_t>(parent->window()->winId());

    // Qt clears WM_TRANSIENT_FOR of a normal window when it shows it, so this
    // comes after the showing; the window manager follows the change.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &owner);

    // The skip-taskbar state: in the property, for a window manager that has
    // not yet taken the window on, and as a request, for one that has.
    const xcb_atom_t netWmState = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (netWmState != XCB_ATOM_NONE && skipTaskbar != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, client, netWmState, XCB_ATOM_ATOM, 32,
                            1, &skipTaskbar);
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = client;
        request.type = netWmState;
        request.data.data32[0] = 1; // add
        request.data.data32[1] = skipTaskbar;
        request.data.data32[3] = 1; // from an application
        xcb_send_event(connection, 0, RootOf(connection, client),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
    }
    xcb_flush(connection);
#else
    (void)window;
#endif
}
