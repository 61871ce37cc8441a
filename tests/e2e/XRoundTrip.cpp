// SPDX-License-Identifier: GPL-3.0-or-later
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// Round trips that show when what a test sent has been taken in, so that it
// waits for that and never for a fixed time.
//
// x_round_trip input WINDOW COMMAND [ARGUMENTS...]: runs COMMAND, which
// presses a key or a mouse button in WINDOW, and returns once the program
// that owns WINDOW has read that press. A window manager may hold a click
// back while it decides whether the click is its own (openbox grabs the
// buttons of every window to focus on a click and then replays the click),
// while the keys typed after it go straight to the program: without waiting,
// text typed after a click into a box can reach the program before the click
// that puts the focus in that box. The program's toolkit stamps each key or
// button press it reads on the window it came to, as the window's
// _NET_WM_USER_TIME (on the window that _NET_WM_USER_TIME_WINDOW names,
// where the window has one). Before the command the server's clock is read
// until it has moved on, so the press has a later time than any input sent
// before; once the stamp has reached that time, the program has read the
// press. The stamp is looked for on every window of the program (those
// with WINDOW's _NET_WM_PID): Qt stamps the window it holds focused, which
// is not yet the one the server gave the focus when the focus has just
// moved between its windows.
//
// x_round_trip wm: returns once the window manager has handled all that
// reached it before, such as the mapping of a new window and whatever it
// decides on it then: it answers a request for the frame extents of a window
// not yet mapped, and it handles its requests in the order they came.
//
// Both fail after 10 s.

namespace {

constexpr int TimeoutMs = 10000;

using Reply = std::unique_ptr<void, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Reply reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
                &std::free);
    if (!reply)
        return XCB_ATOM_NONE;
    return static_cast<xcb_intern_atom_reply_t*>(reply.get())->atom;
}

std::optional<std::uint32_t> Cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
    Reply reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1), nullptr),
        &std::free);
    auto* property = static_cast<xcb_get_property_reply_t*>(reply.get());
    if (property == nullptr || property->format != 32 ||
        xcb_get_property_value_length(property) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(property));
}

long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Waits for the next event until the deadline; nullptr once it has passed
// or the connection has broken.
xcb_generic_event_t* NextEvent(xcb_connection_t* c, long deadline) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(c))
            return event;
        if (xcb_connection_has_error(c))
            return nullptr;
        const long left = deadline - NowMs();
        if (left <= 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

// The server's time now: the time of a change to a property of our own
// window.
std::optional<xcb_timestamp_t> ServerTime(xcb_connection_t* c, xcb_window_t own, xcb_atom_t clock,
                                          long deadline) {
    const std::uint8_t tick = 0;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, clock, XCB_ATOM_CARDINAL, 8, 1, &tick);
    xcb_flush(c);
    while (xcb_generic_event_t* event = NextEvent(c, deadline)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            continue;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (notify->window == own && notify->atom == clock)
            return notify->time;
    }
    return std::nullopt;
}

// Later or the same, across the clock's wrap-around.
bool NotBefore(xcb_timestamp_t time, xcb_timestamp_t reference) {
    return static_cast<std::int32_t>(time - reference) >= 0;
}

int Run(char** command) {
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Every window in the tree under root.
void AllWindows(xcb_connection_t* c, xcb_window_t root, std::vector<xcb_window_t>& windows) {
    Reply reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    auto* tree = static_cast<xcb_query_tree_reply_t*>(reply.get());
    if (tree == nullptr)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        windows.push_back(children[i]);
        AllWindows(c, children[i], windows);
    }
}

// The windows of the program that owns window: window, and every other one
// with its _NET_WM_PID.
std::vector<xcb_window_t> ProgramWindows(xcb_connection_t* c, xcb_window_t window) {
    std::vector<xcb_window_t> program{window};
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const std::optional<std::uint32_t> pid = Cardinal(c, window, pidAtom, XCB_ATOM_CARDINAL);
    if (!pid)
        return program;
    std::vector<xcb_window_t> all;
    AllWindows(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, all);
    for (const xcb_window_t other : all)
        if (other != window && Cardinal(c, other, pidAtom, XCB_ATOM_CARDINAL) == pid)
            program.push_back(other);
    return program;
}

int SeenInput(xcb_connection_t* c, xcb_window_t own, xcb_window_t window, char** command,
              long deadline) {
    const xcb_atom_t userTime = Atom(c, "_NET_WM_USER_TIME");
    const xcb_atom_t userTimeWindow = Atom(c, "_NET_WM_USER_TIME_WINDOW");
    const xcb_atom_t clock = Atom(c, "_VARNEL_ROUND_TRIP_CLOCK");
    // Told of every change to the windows' properties: the user time, or
    // the user time window that the toolkit may make on the first press.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const std::vector<xcb_window_t> program = ProgramWindows(c, window);
    for (const xcb_window_t w : program)
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &events);

    const std::optional<xcb_timestamp_t> before = ServerTime(c, own, clock, deadline);
    std::optional<xcb_timestamp_t> start = before;
    while (start && *start == *before)
        start = ServerTime(c, own, clock, deadline);
    if (!start) {
        std::fprintf(stderr, "x_round_trip: could not read the server's time\n");
        return 1;
    }

    const int status = Run(command);
    if (status != 0)
        return status;

    std::set<xcb_window_t> watched(program.begin(), program.end());
    for (;;) {
        for (const xcb_window_t w : program) {
            const std::optional<std::uint32_t> named =
                Cardinal(c, w, userTimeWindow, XCB_ATOM_WINDOW);
            const xcb_window_t stamped = named ? *named : w;
            if (watched.insert(stamped).second)
                xcb_change_window_attributes(c, stamped, XCB_CW_EVENT_MASK, &events);
            const std::optional<std::uint32_t> time =
                Cardinal(c, stamped, userTime, XCB_ATOM_CARDINAL);
            if (time && NotBefore(*time, *start))
                return 0;
        }
        xcb_generic_event_t* event = NextEvent(c, deadline);
        if (event == nullptr) {
            std::fprintf(stderr, "x_round_trip: the program did not read the input to 0x%x\n",
                         window);
            return 1;
        }
        std::free(event);
    }
}

int WindowManagerRoundTrip(xcb_connection_t* c, xcb_window_t own, long deadline) {
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = own;
    message.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    while (xcb_generic_event_t* event = NextEvent(c, deadline)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            continue;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (notify->window == own && notify->atom == extents)
            return 0;
    }
    std::fprintf(stderr, "x_round_trip: the window manager did not answer\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const bool input = argc >= 4 && std::strcmp(argv[1], "input") == 0;
    const bool wm = argc == 2 && std::strcmp(argv[1], "wm") == 0;
    if (!input && !wm) {
        std::fprintf(stderr, "usage: x_round_trip input WINDOW COMMAND [ARGUMENTS...]\n"
                             "       x_round_trip wm\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x_round_trip: no X display\n");
        xcb_disconnect(c);
        return 1;
    }
    const long deadline = NowMs() + TimeoutMs;
    // A window of our own, never mapped: its property changes tell the
    // server's time, and the window manager is asked for its frame extents.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t own = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, own, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // The connection is closed on every way out: left open, what it holds
    // is a leak to the sanitizer build's leak check, which fails the tool.
    const int result =
        wm ? WindowManagerRoundTrip(c, own, deadline)
           : SeenInput(c, own, static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)),
                       argv + 3, deadline);
    xcb_disconnect(c);
    return result;
}
