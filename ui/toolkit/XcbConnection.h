// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef VARNEL_HAVE_XCB
#include <xcb/xcb.h>

// The program's own connection to the X server, the one Qt draws through;
// null where the program does not run on X11.
xcb_connection_t* ProgramXConnection();
// The atom of a name, interned on that connection; XCB_ATOM_NONE on failure.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);
// The root window of the screen that window is on.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window);
#endif
