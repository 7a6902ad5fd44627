/*
 * Hosts one VST3 plug-in inside a test process on an X server. Module opens the shared object and
 * gets its factory; Instance builds the component and controller from that factory and can feed
 * the processor a tone on a thread of its own; EditorWindow embeds the controller's view in a
 * top-level X window. RunLoop is the host run loop the view reaches through the window's frame.
 * Each serveOnce polls the plug-in's descriptors and the host's X connection together, answers
 * focus requests for the windows EditorWindow registers with it, and fires due timers.
 * ComponentHandler counts begin, perform and end edits per parameter; FakeInput sends mouse and
 * key events through XTest; WindowManager starts a window manager and waits until it manages the
 * screen.
 */
#include "BareVst3Host.h"

#include "public.sdk/source/common/memorystream.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

// The SDK leaves the definition of each interface's id to whoever uses it.
namespace Steinberg
{
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)

namespace Linux
{
DEF_CLASS_IID (IEventHandler)
DEF_CLASS_IID (ITimerHandler)
DEF_CLASS_IID (IRunLoop)
} // namespace Linux
} // namespace Steinberg

namespace kestrel::test::barehost
{
using namespace Steinberg;

//==============================================================================
Module::Module (const std::string& sharedObjectPath)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here with dlerror's message
    // rather than at a later call; RTLD_LOCAL keeps the plug-in's symbols out of later lookups by
    // other libraries.
    handle = dlopen (sharedObjectPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }

    using ModuleEntry = bool (*) (void*);
    auto* moduleEntry = reinterpret_cast<ModuleEntry> (dlsym (handle, "ModuleEntry"));

    // ModuleEntry gets the handle from dlopen; when it is absent or returns false, entered stays
    // false so the destructor does not call ModuleExit, and factory stays null.
    if (moduleEntry == nullptr || ! moduleEntry (handle))
    {
        error = "ModuleEntry missing or refused";
        return;
    }

    // Set before the factory is fetched, so ModuleExit still runs in the destructor even when no
    // factory is found.
    entered = true;

    using GetPluginFactory = IPluginFactory* (*) ();
    auto* getPluginFactory = reinterpret_cast<GetPluginFactory> (dlsym (handle, "GetPluginFactory"));
    factory = getPluginFactory != nullptr ? getPluginFactory() : nullptr;

    if (factory == nullptr)
        error = "no plug-in factory";
}

// Tears down in reverse order: the factory reference first, then ModuleExit, then the library
// itself, since both earlier calls need its code still loaded.
Module::~Module()
{
    if (factory != nullptr)
        factory->release();

    if (entered)
        if (auto* moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
            moduleExit();

    if (handle != nullptr)
        dlclose (handle);
}

//==============================================================================
RunLoop::RunLoop (Display* hostDisplay) : display (hostDisplay) {}

RunLoop::~RunLoop() = default;

tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** object)
{
    return answerQuery<Linux::IRunLoop> (this, iid, object);
}

// A handler may register several descriptors; each gets its own entry and its own addRef, matched
// one for one by the releases in unregisterEventHandler.
tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;

    handler->addRef();
    handlers.push_back ({ handler, fd });
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // One call removes every descriptor the handler registered.
    const auto firstRemoved = std::stable_partition (handlers.begin(), handlers.end(),
                                                     [handler] (const Handler& h) { return h.handler != handler; });

    // Nothing matched: the handler had no descriptor registered.
    if (firstRemoved == handlers.end())
        return kInvalidArgument;

    // The entries are copied out and erased before any release, so a release that frees the
    // handler leaves no pointer to it in handlers.
    const auto removed = std::vector<Handler> (firstRemoved, handlers.end());
    handlers.erase (firstRemoved, handlers.end());

    for (auto& h : removed)
        h.handler->release();

    return kResultOk;
}

tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is refused; it would make the timer due on every serveOnce.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    handler->addRef();
    const auto interval = std::chrono::milliseconds (milliseconds);
    // The first call comes one interval after registration, e.g. 16 ms after it for an interval of
    // 16.
    timers.push_back ({ handler, interval, Clock::now() + interval });
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
    // Only the first entry for the handler goes, with one release; a handler registered twice
    // keeps its other timer.
    const auto found = std::find_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; });

    if (found == timers.end())
        return kInvalidArgument;

    timers.erase (found);
    handler->release();
    return kResultOk;
}

bool RunLoop::isRegistered (Linux::IEventHandler* handler, int fd) const
{
    return std::any_of (handlers.begin(), handlers.end(), [&] (const Handler& h) { return h.handler == handler && h.fd == fd; });
}

bool RunLoop::isRegistered (Linux::ITimerHandler* handler) const
{
    return std::any_of (timers.begin(), timers.end(), [&] (const Timer& t) { return t.handler == handler; });
}

// One turn of the loop: waits on the descriptors and the X connection until the next timer, the
// deadline or at most 10 ms, then runs ready descriptor callbacks, drains X events and runs due
// timers, in that order.
void RunLoop::serveOnce (Clock::time_point deadline)
{
    auto wakeAt = deadline;

    for (auto& t : timers)
        wakeAt = std::min (wakeAt, t.due);

    // The callbacks below may register and unregister (JUCE re-registers all
    // of its descriptors whenever one changes), so they run from a copy, each
    // only while it is still registered.
    const auto polled = handlers;
    std::vector<pollfd> fds;

    for (auto& h : polled)
        fds.push_back ({ h.fd, POLLIN, 0 });

    // The host's own X connection is added after all plug-in descriptors, so fds[i] lines up with
    // polled[i] for every i below polled.size().
    fds.push_back ({ ConnectionNumber (display), POLLIN, 0 });

    const auto untilWake = std::chrono::duration_cast<std::chrono::milliseconds> (wakeAt - Clock::now()).count();
    // Events Xlib already holds in its queue leave nothing to read on the socket, so poll would
    // wait for nothing; then it does not wait at all. Otherwise the wait is clamped to 0..10 ms: a
    // timer due in 35 ms gives 10, an overdue one gives 0, so runUntil gets back to its condition
    // after a short wait.
    const int timeoutMs = XPending (display) > 0 ? 0 : (int) std::clamp<long long> (untilWake, 0, 10);
    poll (fds.data(), (nfds_t) fds.size(), timeoutMs);

    for (size_t i = 0; i < polled.size(); ++i)
    {
        // POLLHUP and POLLERR count too, so a handler hears of a closed or failed descriptor; one
        // unregistered by an earlier callback in this turn is skipped.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isRegistered (polled[i].handler, polled[i].fd))
        {
            ++descriptorCallbacks;
            polled[i].handler->onFDIsSet (polled[i].fd);
        }
    }

    // The host's windows answer a window manager's WM_TAKE_FOCUS by taking
    // the focus to themselves, as a toolkit's top-level windows do (GTK's
    // and Qt's); a window closed since the request was sent answers nothing.
    // Every other event is read so that Xlib's queue does not grow.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type == ClientMessage && event.xclient.message_type == XInternAtom (display, "WM_PROTOCOLS", False)
            && (Atom) event.xclient.data.l[0] == XInternAtom (display, "WM_TAKE_FOCUS", False)
            && std::find (hostWindows.begin(), hostWindows.end(), event.xclient.window) != hostWindows.end())
        {
            // The timestamp the window manager sent is passed on, as ICCCM asks for WM_TAKE_FOCUS;
            // RevertToParent hands the focus to the parent should the window go away.
            XSetInputFocus (display, event.xclient.window, RevertToParent, (Time) event.xclient.data.l[1]);
        }
    }

    const auto now = Clock::now();
    std::vector<Linux::ITimerHandler*> due;

    for (auto& t : timers)
    {
        if (t.due <= now)
        {
            due.push_back (t.handler);
            // The next due time counts from now, not from the missed one, so a timer late by
            // several intervals fires once and does not catch up.
            t.due = now + t.interval;
        }
    }

    // Due handlers are collected first because a callback may register or unregister timers,
    // changing timers while it is walked; a handler unregistered by an earlier callback in this
    // list is not called.
    for (auto* handler : due)
    {
        if (isRegistered (handler))
        {
            ++timerCallbacks;
            handler->onTimer();
        }
    }
}

// Checks done before the deadline, so a condition already true returns true even with a timeout of
// 0; false means the deadline passed with done still false.
bool RunLoop::runUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        if (done())
            return true;

        if (Clock::now() >= deadline)
            return false;

        serveOnce (deadline);
    }
}

// Serves the loop for the whole time, since the condition never holds: plug-in callbacks and X
// events keep running while the test waits.
void RunLoop::runFor (int milliseconds)
{
    runUntil ([] { return false; }, milliseconds);
}

//==============================================================================
EditorWindow::EditorWindow (Display* displayToUse, RunLoop& loop, IPlugView& viewToShow)
    : display (displayToUse), runLoop (loop), view (&viewToShow)
{
}

EditorWindow::~EditorWindow()
{
    close();
}

// Returns false, with nothing created, when the view does not take an X11 embed window id or
// reports no positive size; otherwise the window is made at exactly the view's size.
bool EditorWindow::open (int screenX, int screenY)
{
    if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;

    if (view->getSize (&viewSize) != kResultOk || viewSize.getWidth() <= 0 || viewSize.getHeight() <= 0)
        return false;

    window = XCreateSimpleWindow (display, DefaultRootWindow (display), screenX, screenY,
                                  (unsigned) viewSize.getWidth(), (unsigned) viewSize.getHeight(), 0, 0, 0);
    XSelectInput (display, window, StructureNotifyMask);

    // Placed where the host asks, as a host restoring its window layout does.
    if (auto* sizeHints = XAllocSizeHints())
    {
        // USPosition marks the position as user-given, which window managers generally honour
        // rather than placing the window themselves.
        sizeHints->flags = USPosition | PPosition;
        sizeHints->x = screenX;
        sizeHints->y = screenY;
        XSetWMNormalHints (display, window, sizeHints);
        XFree (sizeHints);
    }

    // A top-level window as toolkits make them: it takes the keyboard focus,
    // and a window manager hands it over through WM_TAKE_FOCUS.
    if (auto* hints = XAllocWMHints())
    {
        hints->flags = InputHint;
        hints->input = True;
        XSetWMHints (display, window, hints);
        XFree (hints);
    }

    Atom protocols[] { XInternAtom (display, "WM_DELETE_WINDOW", False), XInternAtom (display, "WM_TAKE_FOCUS", False) };
    XSetWMProtocols (display, window, protocols, 2);
    // Registered before mapping, so a WM_TAKE_FOCUS sent as the window manager first maps the
    // window is already answered.
    runLoop.addHostWindow (window);
    XMapWindow (display, window);
    // The window must exist on the server before its id is handed to the view, which may reach the
    // server on a connection of its own.
    XSync (display, False);

    // The frame goes in before attached, since the view may ask it for the run loop or call
    // resizeView while attaching.
    view->setFrame (this);
    attached = view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) == kResultOk;
    XSync (display, False);
    return attached;
}

// Clearing view and window makes a second call, such as the destructor's after an explicit close,
// do nothing.
void EditorWindow::close()
{
    if (view != nullptr)
    {
        // removed pairs with a successful attached only; the view is told before the window it
        // lives in is destroyed below.
        if (attached)
            view->removed();

        view->setFrame (nullptr);
        view->release();
        view = nullptr;
        attached = false;
    }

    if (window != 0)
    {
        // Dropped from the loop's list first, so a focus request still in flight for this id is
        // not answered.
        runLoop.removeHostWindow (window);
        XDestroyWindow (display, window);
        XSync (display, False);
        window = 0;
    }
}

// IRunLoop is answered by the RunLoop object, so the view gets the same loop the test serves with
// runFor and runUntil.
tresult PLUGIN_API EditorWindow::queryInterface (const TUID iid, void** object)
{
    // The view finds the host's run loop through its frame.
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        return runLoop.queryInterface (iid, object);

    return answerQuery<IPlugFrame> (this, iid, object);
}

tresult PLUGIN_API EditorWindow::resizeView (IPlugView* viewToResize, ViewRect* newSize)
{
    // Only this window's view may resize it, and only to a positive size; the X window is resized
    // and synced before onSize, so the view lays out into a window already at its new size.
    if (viewToResize != view || newSize == nullptr || newSize->getWidth() <= 0 || newSize->getHeight() <= 0)
        return kInvalidArgument;

    // Counts accepted requests only; those refused above are not counted.
    ++resizeRequests;
    XResizeWindow (display, window, (unsigned) newSize->getWidth(), (unsigned) newSize->getHeight());
    XSync (display, False);
    viewSize = *newSize;
    view->onSize (newSize);
    return kResultTrue;
}

void EditorWindow::moveTo (int screenX, int screenY)
{
    XMoveWindow (display, window, screenX, screenY);
    XSync (display, False);
}

void EditorWindow::raise()
{
    XRaiseWindow (display, window);
    XSync (display, False);
}

std::pair<int, int> EditorWindow::toScreen (int x, int y) const
{
    int screenX = x, screenY = y;
    Window child = 0;
    // Goes through the server, so the result follows wherever the window actually is, including
    // any offset a window manager's frame adds; e.g. a window whose inside is at (100, 60) puts
    // editor point (104, 184) at (204, 244).
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &screenX, &screenY, &child);
    return { screenX, screenY };
}

// Uses the window's current size from the server, so a capture after resizeView covers the new
// size.
std::vector<uint32> EditorWindow::capture() const
{
    XWindowAttributes attributes;
    XGetWindowAttributes (display, window, &attributes);
    return capture (0, 0, attributes.width, attributes.height);
}

std::vector<uint32> EditorWindow::capture (int x, int y, int width, int height) const
{
    std::vector<uint32> pixels;

    // Pixels come row by row, so (column, row) sits at row * width + column, e.g. (3, 2) in a 10
    // px wide capture at 23; the mask keeps the low 24 bits, and the vector is empty when
    // XGetImage returns null.
    if (auto* image = XGetImage (display, window, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t) (width * height));

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back ((uint32) XGetPixel (image, column, row) & 0xffffffu);

        XDestroyImage (image);
    }

    return pixels;
}

// True when at least one child of the host window is viewable, as when the plug-in's view has put
// a mapped window into it; false as well when XQueryTree fails.
bool EditorWindow::hasMappedChild() const
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool mapped = false;

    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;

            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                mapped = true;
        }

        if (children != nullptr)
            XFree (children);
    }

    return mapped;
}

//==============================================================================
tresult PLUGIN_API ComponentHandler::queryInterface (const TUID iid, void** object)
{
    return answerQuery<Vst::IComponentHandler> (this, iid, object);
}

// Each call counts twice: in the totals and in the parameter's record; the map is only touched
// under recordsLock, which recordOf and forget take too.
tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID id)
{
    ++begun;
    const std::lock_guard<std::mutex> lock (recordsLock);
    ++records[id].begun;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    ++performed;
    const std::lock_guard<std::mutex> lock (recordsLock);
    // records[id] creates a record on a parameter's first edit, so a performEdit with no beginEdit
    // before it is still recorded.
    auto& record = records[id];
    ++record.performed;
    record.lastValue = value;
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID id)
{
    ++ended;
    const std::lock_guard<std::mutex> lock (recordsLock);
    ++records[id].ended;
    return kResultOk;
}

// Returns a copy taken under the lock; for a parameter never edited, or forgotten, it is a
// default-constructed Record.
ComponentHandler::Record ComponentHandler::recordOf (Vst::ParamID id) const
{
    const std::lock_guard<std::mutex> lock (recordsLock);
    const auto found = records.find (id);
    return found != records.end() ? found->second : Record {};
}

// Drops the parameter's record, so counting starts again from its next edit; the totals begun,
// performed and ended are not reset.
void ComponentHandler::forget (Vst::ParamID id)
{
    const std::lock_guard<std::mutex> lock (recordsLock);
    records.erase (id);
}

//==============================================================================
FakeInput::FakeInput (Display* displayToUse) : display (displayToUse)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // available stays false when the server lacks the XTest extension.
    available = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != 0;
}

void FakeInput::moveTo (int screenX, int screenY)
{
    // Screen -1 moves the pointer on the screen it is already on; XSync makes sure the server has
    // the event before the call returns.
    XTestFakeMotionEvent (display, -1, screenX, screenY, CurrentTime);
    XSync (display, False);
}

void FakeInput::press()
{
    // Button 1, the left button.
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
}

void FakeInput::release()
{
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
}

void FakeInput::wheel (int notches, bool up)
{
    // X reports each notch of the wheel as a press and release of button 4 (up) or 5 (down).
    const unsigned button = up ? 4 : 5;

    // One press and release per notch; e.g. wheel (3, false) sends three of button 5, all synced
    // at once after the loop.
    for (int i = 0; i < notches; ++i)
    {
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        XTestFakeButtonEvent (display, button, False, CurrentTime);
    }

    XSync (display, False);
}

void FakeInput::key (unsigned long keysym, bool withShift)
{
    const auto code = XKeysymToKeycode (display, keysym);
    const auto shift = XKeysymToKeycode (display, XK_Shift_L);

    // Shift wraps the key's press and release, so the key is read as shifted.
    if (withShift)
        XTestFakeKeyEvent (display, shift, True, CurrentTime);

    XTestFakeKeyEvent (display, code, True, CurrentTime);
    XTestFakeKeyEvent (display, code, False, CurrentTime);

    if (withShift)
        XTestFakeKeyEvent (display, shift, False, CurrentTime);

    XSync (display, False);
}

void FakeInput::type (const std::string& text)
{
    // Printable ASCII characters are their own keysyms; capitals are their
    // letter's key with Shift.
    for (const auto c : text)
    {
        // E.g. in "Typed 6", 'T' sends the key of 't' with Shift, while 'y', ' ' and '6' go as
        // their own keysyms, XK_space for the blank.
        const auto upper = std::isupper ((unsigned char) c) != 0;
        key ((unsigned long) (upper ? std::tolower ((unsigned char) c) : (unsigned char) c), upper);
    }
}

//==============================================================================
WindowManager::WindowManager (Display* display, const std::string& program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The window manager's output goes to /dev/null, keeping it out of the test's log.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> arguments { const_cast<char*> (program.c_str()), nullptr };
    // posix_spawnp searches PATH for the program, and environ hands it the test's environment.
    const auto failed = posix_spawnp (&pid, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    if (failed != 0)
    {
        pid = -1;
        error = "could not start " + program + ": " + std::strerror (failed);
        return;
    }

    // A window manager owns the selection WM_S<screen> (ICCCM) once it manages that screen.
    const auto selection = XInternAtom (display, ("WM_S" + std::to_string (DefaultScreen (display))).c_str(), False);
    // The selection's owner is checked every 20 ms for up to 10 s; on screen 0 the selection is
    // WM_S0.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (XGetSelectionOwner (display, selection) != 0)
        {
            running = true;
            return;
        }

        // An early exit is reaped here and pid cleared, so the destructor does not signal a
        // process that is gone.
        if (waitpid (pid, nullptr, WNOHANG) == pid)
        {
            pid = -1;
            error = program + " ended as it started";
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    // pid stays set, so the destructor still ends the program that never took the screen; running
    // stays false.
    error = program + " did not take the screen within 10 s";
}

// SIGTERM, then a blocking waitpid, so the process is reaped before the destructor returns.
WindowManager::~WindowManager()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }
}

//==============================================================================
Instance::Instance (IPluginFactory& factory, FUnknown& hostContext)
{
    PClassInfo info;
    bool found = false;

    // The first class whose category is the audio-effect class is used; a factory without one
    // leaves every pointer null.
    for (int32 i = 0; i < factory.countClasses() && ! found; ++i)
        found = factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0;

    // Each early return leaves the instance partly built; the destructor checks each pointer
    // before using it.
    if (! found || factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) != kResultOk)
        return;

    if (component->initialize (&hostContext) != kResultOk)
        return;

    component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

    TUID controllerId;

    // A separate controller is made when the component names a controller class and the factory
    // can build it; otherwise the component itself must offer IEditController.
    if (component->getControllerClassId (controllerId) == kResultTrue
        && factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk)
    {
        separateController = true;

        if (controller->initialize (&hostContext) != kResultOk)
            return;
    }
    else
    {
        component->queryInterface (Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
    }

    if (controller == nullptr)
        return;

    if (separateController)
    {
        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));

        // Connected both ways, each point told of the other, only when both sides offer
        // IConnectionPoint.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }

        // The controller starts from the component's state, as after loading a project.
        auto* stream = new MemoryStream();

        // getState leaves the stream's position after what it wrote, so it is rewound before the
        // controller reads it; the stream is released either way.
        if (component->getState (stream) == kResultOk)
        {
            stream->seek (0, IBStream::kIBSeekSet, nullptr);
            controller->setComponentState (stream);
        }

        stream->release();
    }

    // Set last, so any edit the controller reports before this point reaches no handler and is not
    // recorded.
    controller->setComponentHandler (&handler);
}

// Stops audio first so no process call runs during teardown; the handler is cleared before the
// controller is terminated, and the connection points are undone before either side goes.
Instance::~Instance()
{
    stopAudio();

    if (controller != nullptr)
        controller->setComponentHandler (nullptr);

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    if (componentPoint != nullptr)
        componentPoint->release();

    if (controllerPoint != nullptr)
        controllerPoint->release();

    if (controller != nullptr)
    {
        // When the controller is the component's own interface, the component's terminate below is
        // the only one it gets.
        if (separateController)
            controller->terminate();

        controller->release();
    }

    if (processor != nullptr)
        processor->release();

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

// Sets one stereo input and one stereo output bus, 32-bit real-time processing in blocks of 256 at
// 48 kHz, activates both buses and the component, and only then starts audioLoop; any refusal
// returns false with no thread started.
bool Instance::startAudio()
{
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;

    if (processor->setBusArrangements (&stereo, 1, &stereo, 1) != kResultTrue)
        return false;

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 256, 48000.0 };

    if (processor->setupProcessing (setup) != kResultOk)
        return false;

    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

    if (component->setActive (true) != kResultOk)
        return false;

    processor->setProcessing (true);
    // Set before the thread starts, so audioLoop's first check already sees it true.
    audioRunning = true;
    audioThread = std::thread ([this] { audioLoop(); });
    return true;
}

void Instance::stopAudio()
{
    // exchange makes the call do nothing when audio never started or has already stopped, and
    // keeps two calls from both joining.
    if (! audioRunning.exchange (false))
        return;

    // Joined before processing is switched off, so process is never called after setProcessing
    // (false).
    audioThread.join();
    processor->setProcessing (false);
    component->setActive (false);
}

// Feeds the processor the same 1 kHz sine on both input channels, block after block, until
// stopAudio clears audioRunning.
void Instance::audioLoop()
{
    constexpr int blockSize = 256;
    constexpr double sampleRate = 48000.0, toneHz = 1000.0;

    std::vector<float> input[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::vector<float> output[2] { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    float* inputs[2] { input[0].data(), input[1].data() };
    float* outputs[2] { output[0].data(), output[1].data() };

    Vst::AudioBusBuffers inputBus, outputBus;
    inputBus.numChannels = outputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputs;
    outputBus.channelBuffers32 = outputs;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;

    double phase = 0.0;

    // Each turn processes 256 samples and then sleeps 256 / 48000 s, about 5333 µs, so blocks come
    // at roughly the rate a 48 kHz stream needs.
    while (audioRunning)
    {
        // Read once per block, so a new inputLevel applies from the next block on.
        const float level = inputLevel;

        for (int i = 0; i < blockSize; ++i)
        {
            input[0][(size_t) i] = input[1][(size_t) i] = level * (float) std::sin (phase);
            // Each sample advances by 2π · 1000 / 48000, about 0.131 rad, so a cycle is 48
            // samples; fmod keeps the phase within [0, 2π).
            phase = std::fmod (phase + 2.0 * M_PI * toneHz / sampleRate, 2.0 * M_PI);
        }

        processor->process (data);
        ++processedBlocks;
        // Near real time: one block's worth of sleep, give or take.
        std::this_thread::sleep_for (std::chrono::microseconds ((long) (1.0e6 * blockSize / sampleRate)));
    }
}

// Linear search by exact title; the first match wins, and (ParamID) -1 comes back when none
// matches, which the tests assert against.
Vst::ParamID Instance::findParameter (const std::u16string& title) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk && std::u16string (info.title) == title)
            return info.id;
    }

    return (Vst::ParamID) -1;
}

// The normalised value goes to the controller alone.
void Instance::setParameter (Vst::ParamID id, double normalised)
{
    controller->setParamNormalized (id, normalised);
}

double Instance::getParameter (Vst::ParamID id) const
{
    return controller->getParamNormalized (id);
}

// Null when the controller has no editor; a view handed to an EditorWindow is released by its
// close.
IPlugView* Instance::createEditorView()
{
    return controller->createView (Vst::ViewType::kEditor);
}

} // namespace kestrel::test::barehost
