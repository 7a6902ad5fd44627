// Part of the plug-in's module only (added to each format target, not to the
// shared code): it runs when a host loads the module.
//
// JUCE 7.0.5 reads its window-manager atoms once, when its window system starts
// (XWindowSystemUtilities::Atoms in juce_linux_XWindowSystem.cpp), several of
// them "only if they exist", and then uses them unchecked: the editor's first
// window sets WM_PROTOCOLS and reads WM_STATE. An X server on which no window
// manager ever ran has none of those, so the request names atom 0 and the
// server answers BadAtom. A host that keeps Xlib's default error handler (most
// hosts not built on JUCE) is killed by it when it opens the editor.
//
// The wrapper starts that window system when the host creates the first
// instance, before any of the plug-in's own code runs, so the atoms are made
// here instead, while the module loads: all the names that constructor asks
// for, created, on a connection of our own. The connection stays open until
// the module is unloaded, since an X server forgets its atoms when its last
// client leaves.
//
// libX11 is opened at run time, as JUCE does: on a machine without it, or
// without a display, this does nothing, and the plug-in still loads and
// processes audio.

#if defined(__linux__) || defined(__FreeBSD__)

 #include <X11/Xlib.h>

 #include <dlfcn.h>

 #include <iterator>

namespace
{
// Exactly the names XWindowSystemUtilities::Atoms asks the server for.
const char* const juceWindowSystemAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
    "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW", "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
    "XdndAware", "XdndEnter", "XdndLeave", "XdndPosition", "XdndStatus", "XdndDrop", "XdndFinished",
    "XdndSelection", "XdndTypeList", "XdndActionList", "XdndActionCopy", "XdndActionPrivate",
    "XdndActionDescription", "XdndActionMove", "XdndActionLink", "XdndActionAsk",
    "_XEMBED", "_XEMBED_INFO",
    "UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "text/uri-list",
    "CLIPBOARD", "TARGETS",
};

class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (library == nullptr)
            return;

        auto* openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (dlsym (library, "XOpenDisplay"));
        auto* internAtoms = reinterpret_cast<decltype (&XInternAtoms)> (dlsym (library, "XInternAtoms"));
        closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (dlsym (library, "XCloseDisplay"));

        if (openDisplay == nullptr || internAtoms == nullptr || closeDisplay == nullptr)
            return;

        // The display JUCE will open too: the one DISPLAY names.
        connection = openDisplay (nullptr);

        if (connection == nullptr)
            return;

        // One round trip; when it returns, the server has every atom.
        Atom atoms[std::size (juceWindowSystemAtoms)] {};
        internAtoms (connection, const_cast<char**> (juceWindowSystemAtoms), (int) std::size (juceWindowSystemAtoms), False, atoms);
    }

    ~WindowManagerAtoms()
    {
        if (connection != nullptr)
            closeDisplay (connection);

        if (library != nullptr)
            dlclose (library);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* library = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    Display* connection = nullptr;
};

// Constructed when the host loads the module, destroyed when it unloads it.
const WindowManagerAtoms windowManagerAtoms;
} // namespace

#endif
