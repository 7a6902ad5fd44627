#pragma once

// A VST3 host written on the SDK's interfaces alone, as most hosts that are not
// built on JUCE are: it loads the bundle's shared object itself, creates the
// component and the controller from the factory and connects them, runs audio
// on a thread of its own, and shows the editor in a plain Xlib window. On
// Linux the plug-in's message loop runs inside the host's: the view asks the
// frame for the host's run loop and registers its file descriptors (and maybe
// timers) there, and this host serves them from its own poll().
//
// The host never installs an X error handler: Xlib's default one ends the
// process on any X error, the plug-in's requests on the shared server
// included, as it does in such hosts.

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Xlib's own declaration: its header stays out of this one, since its macros
// (None, Bool, Status) take names the test framework uses.
typedef struct _XDisplay Display;

namespace kestrel::test::barehost
{
using Steinberg::tresult;
using XWindow = unsigned long; // an X window id (XID)

/** queryInterface for an object of the host's that offers one interface:
    itself, with a reference added, for that interface or FUnknown. */
template <typename Interface>
tresult answerQuery (Interface* self, const Steinberg::TUID iid, void** object)
{
    if (Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid)
        || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
    {
        self->addRef();
        *object = self;
        return Steinberg::kResultOk;
    }

    *object = nullptr;
    return Steinberg::kNoInterface;
}

//==============================================================================
/** The bundle's shared object, loaded with dlopen and entered as the VST3
    module rules ask (ModuleEntry, GetPluginFactory; ModuleExit on the way out). */
class Module
{
public:
    explicit Module (const std::string& sharedObjectPath);
    ~Module();

    bool isLoaded() const { return factory != nullptr; }
    const std::string& getError() const { return error; }
    Steinberg::IPluginFactory& getFactory() const { return *factory; }

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string error;
};

//==============================================================================
/** The host's run loop as the view sees it (Linux::IRunLoop), served by poll()
    on the message thread, together with the host's own X connection. */
class RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    explicit RunLoop (Display* hostDisplay);
    ~RunLoop();

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;

    /** Serves descriptors, timers and X events until done() holds or the time
        is up; true when it held. */
    bool runUntil (const std::function<bool()>& done, int timeoutMs);
    void runFor (int milliseconds);

    /** The host's own top-level windows that are open, whose focus requests
        from a window manager it answers. */
    void addHostWindow (XWindow w) { hostWindows.push_back (w); }
    void removeHostWindow (XWindow w) { hostWindows.erase (std::remove (hostWindows.begin(), hostWindows.end(), w), hostWindows.end()); }

    int getDescriptorCallbacks() const { return descriptorCallbacks; }
    int getTimerCallbacks() const { return timerCallbacks; }
    bool hasRegistrations() const { return ! handlers.empty() || ! timers.empty(); }

private:
    using Clock = std::chrono::steady_clock;

    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    void serveOnce (Clock::time_point deadline);
    bool isRegistered (Steinberg::Linux::IEventHandler*, int fd) const;
    bool isRegistered (Steinberg::Linux::ITimerHandler*) const;

    Display* display;
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    std::vector<XWindow> hostWindows;
    std::atomic<Steinberg::uint32> references { 1 };
    int descriptorCallbacks = 0;
    int timerCallbacks = 0;
};

//==============================================================================
/** A top-level Xlib window of the host's with the plug-in's view inside, and
    the frame (IPlugFrame) through which the view asks to be resized and finds
    the run loop. */
class EditorWindow final : public Steinberg::IPlugFrame
{
public:
    EditorWindow (Display*, RunLoop&, Steinberg::IPlugView&);
    ~EditorWindow();

    /** Attaches the view to the window, as a host does when it opens the editor;
        the window asks to be placed at this point of the screen. */
    bool open (int screenX = 0, int screenY = 0);
    /** Detaches the view and lets it go, as a host does when the user closes the editor. */
    void close();

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }
    tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override;

    XWindow getWindow() const { return window; }
    /** Moves the host's window on the screen (its frame, under a window manager). */
    void moveTo (int screenX, int screenY);
    /** Raises the host's window above the host's others. */
    void raise();
    /** Where a point of the window (its own coordinates) is on the screen. */
    std::pair<int, int> toScreen (int x, int y) const;
    Steinberg::ViewRect getViewSize() const { return viewSize; }
    int getResizeRequests() const { return resizeRequests; }

    /** The window's pixels as they are on the screen (the plug-in's child
        windows included), 0xRRGGBB per pixel, row by row. */
    std::vector<Steinberg::uint32> capture() const;
    /** The same of one area of the window, in the window's own coordinates. */
    std::vector<Steinberg::uint32> capture (int x, int y, int width, int height) const;
    /** True when the window has a mapped child window (the plug-in's). */
    bool hasMappedChild() const;

    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

private:
    Display* display;
    RunLoop& runLoop;
    Steinberg::IPlugView* view;
    XWindow window = 0;
    Steinberg::ViewRect viewSize;
    bool attached = false;
    int resizeRequests = 0;
    std::atomic<Steinberg::uint32> references { 1 };
};

//==============================================================================
/** Counts the controller's edits, as a host records automation from them, and
    keeps each parameter's gestures and last value. */
class ComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override;
    tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override;
    tresult PLUGIN_API restartComponent (Steinberg::int32) override { ++restarts; return Steinberg::kResultOk; }

    std::atomic<int> begun { 0 }, performed { 0 }, ended { 0 }, restarts { 0 };

    /** What the host recorded of one parameter. */
    struct Record
    {
        int begun = 0, performed = 0, ended = 0;
        double lastValue = -1.0;
    };

    Record recordOf (Steinberg::Vst::ParamID) const;
    void forget (Steinberg::Vst::ParamID);

private:
    mutable std::mutex recordsLock;
    std::map<Steinberg::Vst::ParamID, Record> records;
    std::atomic<Steinberg::uint32> references { 1 };
};

//==============================================================================
/** The user's mouse and keyboard, through the X server's XTEST extension: the
    window manager and the plug-in see the presses as they see a person's. */
class FakeInput
{
public:
    explicit FakeInput (Display*);

    bool isAvailable() const { return available; }

    void moveTo (int screenX, int screenY);
    void press();
    void release();
    /** Turns the wheel by whole notches, up (away from the user) or down. */
    void wheel (int notches, bool up);
    /** One key, pressed and released; Shift is held for the characters that need it. */
    void key (unsigned long keysym, bool withShift = false);
    /** Each character typed as a key (letters, digits, space, '-', '.', ','). */
    void type (const std::string& text);

private:
    Display* display;
    bool available = false;
};

//==============================================================================
/** A window manager run on the test's X server for the life of this object. */
class WindowManager
{
public:
    /** Starts the program (found on the PATH) in its default configuration and
        waits until it manages the screen. */
    WindowManager (Display*, const std::string& program);
    ~WindowManager();

    bool isRunning() const { return running; }
    const std::string& getError() const { return error; }

    WindowManager (const WindowManager&) = delete;
    WindowManager& operator= (const WindowManager&) = delete;

private:
    pid_t pid = -1;
    bool running = false;
    std::string error;
};

//==============================================================================
/** One insert of the plug-in: its component and controller, connected, and
    audio on a thread of the host's own once started. */
class Instance
{
public:
    Instance (Steinberg::IPluginFactory&, Steinberg::FUnknown& hostContext);
    ~Instance();

    bool isValid() const { return controller != nullptr && processor != nullptr; }

    /** Prepares 48 kHz stereo in blocks of 256 and processes them in real time
        on a thread of its own: a 1 kHz sine at the level set below. */
    bool startAudio();
    void stopAudio();
    void setInputLevel (float linearGain) { inputLevel = linearGain; }
    long getProcessedBlocks() const { return processedBlocks; }

    /** The parameter with this title, or -1. */
    Steinberg::Vst::ParamID findParameter (const std::u16string& title) const;
    /** Sets a parameter from the host's side, as automation does. */
    void setParameter (Steinberg::Vst::ParamID, double normalised);
    /** The parameter's value as the host reads it from the controller. */
    double getParameter (Steinberg::Vst::ParamID) const;

    Steinberg::IPlugView* createEditorView();

    /** The plug-in's interfaces, for a host that drives them call by call
        (BareHostProcessing.h). */
    Steinberg::Vst::IComponent* getComponent() const { return component; }
    Steinberg::Vst::IAudioProcessor* getProcessor() const { return processor; }
    Steinberg::Vst::IEditController* getController() const { return controller; }

    ComponentHandler handler;

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

private:
    void audioLoop();

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    bool separateController = false;

    std::thread audioThread;
    std::atomic<bool> audioRunning { false };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<long> processedBlocks { 0 };
};

} // namespace kestrel::test::barehost
