// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/OwnedWindow.h"

#include <QWidget>

#include "ui/toolkit/XcbConnection.h"

#ifdef VARNEL_HAVE_XCB
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// WM_NORMAL_HINTS as ICCCM lays it out: 18 numbers, the flags first.
constexpr std::size_t SizeHintsLength = 18;
constexpr std::uint32_t MinSizeFlag = 16;
constexpr std::uint32_t MaxSizeFlag = 32;
// Each index is that of a width; the matching height is the next number, so the minimum size fills
// 5 and 6 and the maximum 7 and 8.
constexpr std::size_t MinWidthAt = 5;
constexpr std::size_t MaxWidthAt = 7;

// The hints Qt wrote, with the minimum and the maximum size both size.
void FixSizeHints(xcb_connection_t* connection, xcb_window_t client, QSize size) {
    // Stays all zero when the property is absent or not in 32-bit units; the flags then come out
    // as 16 | 32 = 48, with just the two sizes set.
    std::array<std::uint32_t, SizeHintsLength> hints{};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, client, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, SizeHintsLength),
                               nullptr);
    if (reply != nullptr) {
        if (reply->format == 32) {
            // The length comes in bytes: a full property of 72 gives 18 numbers. The smaller count
            // keeps the copy inside the array, and a shorter property leaves the rest zero.
            const auto length = std::min<std::size_t>(
                SizeHintsLength,
                static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4);
            std::memcpy(hints.data(), xcb_get_property_value(reply), length * 4);
        }
        // xcb hands over the reply as malloc'd memory, which the caller frees.
        std::free(reply);
    }
    // Or-ed in, so that the other hints already flagged stay in force.
    hints[0] |= MinSizeFlag | MaxSizeFlag;
    hints[MinWidthAt] = hints[MaxWidthAt] = static_cast<std::uint32_t>(size.width());
    hints[MinWidthAt + 1] = hints[MaxWidthAt + 1] = static_cast<std::uint32_t>(size.height());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, SizeHintsLength, hints.data());
}

void MarkOwned(xcb_connection_t* connection, xcb_window_t client, xcb_window_t owner) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &owner);
    // Qt has written the states it wants shown with the window; the
    // skip-taskbar state is added to them.
    const xcb_atom_t netWmState = InternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    // Without either atom only the taskbar state is left out; the owner is already set above.
    if (netWmState != XCB_ATOM_NONE && skipTaskbar != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, client, netWmState, XCB_ATOM_ATOM, 32,
                            1, &skipTaskbar);
}

} // namespace
#endif

void ShowToTheWindowManager(QWidget& window, SizeAtMapping size) {
#ifdef VARNEL_HAVE_XCB
    xcb_connection_t* connection = ProgramXConnection();
    // A window already visible gets neither property, just the plain show().
    if (connection == nullptr || window.isVisible()) {
        window.show();
        return;
    }
    QWidget* parent = window.parentWidget();
    // winId() creates the native window if there is none yet, so the id exists before the window
    // is mapped.
    const auto client = static_cast<xcb_window_t>(window.winId());
    xcb_grab_server(connection);
    window.show();
    if (parent != nullptr)
        MarkOwned(connection, client, static_cast<xcb_window_t>(parent->window()->winId()));
    if (size == SizeAtMapping::Designed)
        FixSizeHints(connection, client, window.size());
    xcb_ungrab_server(connection);
    // xcb buffers requests: without the flush the ungrab could wait here unsent, with the server
    // still held against other programs.
    xcb_flush(connection);
#else
    (void)size;
    window.show();
#endif
}
