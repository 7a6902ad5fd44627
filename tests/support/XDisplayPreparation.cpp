// Linked into every test binary that opens windows (kestrel_add_display_test).
//
// JUCE 7.0.5 asks the X server for several window-manager atoms with
// "only if it exists" and then uses them unchecked. A bare Xvfb without a
// window manager has none of them, and the first window dies with BadAtom.
// Before main runs, this interns them on a connection of its own and keeps it
// open for the life of the process (the server forgets atoms when its last
// client leaves).

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr const char* windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN",
    "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
    "_NET_WM_ICON", "_MOTIF_WM_HINTS",
};

struct WindowManagerAtoms
{
    Display* connection = nullptr; // kept open until the process ends

    WindowManagerAtoms()
    {
        connection = XOpenDisplay (nullptr);

        if (connection == nullptr)
        {
            std::fprintf (stderr, "This test needs an X display: run it under xvfb-run -a\n");
            std::exit (2);
        }

        for (auto* name : windowManagerAtoms)
            XInternAtom (connection, name, False);

        XSync (connection, False);
    }
};

const WindowManagerAtoms atoms;
} // namespace
