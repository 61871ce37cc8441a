// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/OwnedWindow.h"

#include <QWidget>

#include "ui/toolkit/XcbConnection.h"

void KeepOwnedByParentWindow(QWidget& window) {
#ifdef VARNEL_HAVE_XCB
    QWidget* parent = window.parentWidget();
    xcb_connection_t* connection = ProgramXConnection();
    if (parent == nullptr || connection == nullptr)
        return;
    const auto client = static_cast<xcb_window_t>(window.winId());
    const auto owner = static_cast<xcb_window_t>(parent->window()->winId());

    // Qt clears WM_TRANSIENT_FOR of a normal window when it shows it, so this
    // comes after the showing; the window manager follows the change.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &owner);

    // The skip-taskbar state: in the property, for a window manager that has
    // not yet taken the window on, and as a request, for one that has.
    const xcb_atom_t netWmState = InternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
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
