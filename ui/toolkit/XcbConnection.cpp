// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/XcbConnection.h"

#ifdef VARNEL_HAVE_XCB
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Gives direct access to the X server over Qt's own connection. The two queries each send a
// request, wait for the reply, copy one value out of it and free it.
xcb_connection_t* ProgramXConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create an atom for a name it does not know yet, so only a failed
    // request gives XCB_ATOM_NONE.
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
    // No reply comes for a window that no longer exists.
    if (tree == nullptr)
        return XCB_WINDOW_NONE;
    const xcb_window_t root = tree->root;
    std::free(tree);
    return root;
}
#endif
