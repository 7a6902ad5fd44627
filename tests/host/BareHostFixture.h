#pragma once

// The bare host's test fixture: the built bundle loaded before the host opens
// its own X connection, one run loop for every editor window the host shows,
// and, when the environment names one (KESTREL_TEST_WINDOW_MANAGER), a window
// manager started on the test's X server before any window of the host's is
// mapped, so that it manages the host's windows as on a desktop.

#include "BareVst3Host.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace kestrel::test::barehost
{
using namespace std::chrono_literals;
using Picture = std::vector<Steinberg::uint32>;

// JUCE's millisecond counter: the monotonic clock in milliseconds, cut to 32 bits.
inline std::uint32_t millisecondCounter()
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (std::uint32_t) ((std::uint64_t) now.tv_sec * 1000u + (std::uint64_t) now.tv_nsec / 1000000u);
}

inline bool clockMovedForward()
{
    const char* uptime = std::getenv ("KESTREL_TEST_UPTIME_MS");
    return uptime != nullptr && *uptime != '\0';
}

class BareHostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<Module> (KESTREL_VST3_BINARY_PATH);
        ASSERT_TRUE (module->isLoaded()) << module->getError();

        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "this test needs an X display: run it under xvfb-run -a";

        runLoop = std::make_unique<RunLoop> (display);
        hostContext = std::make_unique<Steinberg::Vst::HostApplication>();

        if (const char* program = std::getenv ("KESTREL_TEST_WINDOW_MANAGER"); program != nullptr && *program != '\0')
        {
            windowManager = std::make_unique<WindowManager> (display, program);
            ASSERT_TRUE (windowManager->isRunning()) << windowManager->getError();
        }
    }

    void TearDown() override
    {
        // Editors and instances go first (each case ends its own), then the
        // host's context (the SDK's HostApplication counts no references: its
        // owner deletes it), the module and the host's display: the order a
        // host shuts down in.
        input.reset();
        windowManager.reset();
        hostContext.reset();
        module.reset();
        runLoop.reset();

        if (display != nullptr)
            XCloseDisplay (display);
    }

    std::unique_ptr<Instance> makeInstance()
    {
        auto instance = std::make_unique<Instance> (module->getFactory(), *hostContext);
        EXPECT_TRUE (instance->isValid());
        return instance;
    }

    /** Opens the instance's editor in a window of the host's, placed at this
        point of the screen, and waits until it has painted itself. */
    /** The user's mouse and keyboard, for the cases that press and type. */
    void startFakeInput()
    {
        input = std::make_unique<FakeInput> (display);
        ASSERT_TRUE (input->isAvailable()) << "the X server has no XTEST extension";
    }

    std::unique_ptr<EditorWindow> openEditor (Instance& instance, int screenX = 0, int screenY = 0)
    {
        auto* view = instance.createEditorView();

        if (view == nullptr)
        {
            ADD_FAILURE() << "the controller made no editor view";
            return nullptr;
        }

        auto window = std::make_unique<EditorWindow> (display, *runLoop, *view);
        EXPECT_TRUE (window->open (screenX, screenY));

        const auto painted = runLoop->runUntil ([&]
        {
            if (! window->hasMappedChild())
                return false;

            const auto picture = window->capture();
            return ! picture.empty() && std::any_of (picture.begin(), picture.end(), [&] (auto p) { return p != picture.front(); });
        }, 5000);

        EXPECT_TRUE (painted) << "the editor never showed its picture in the host's window";
        return window;
    }

    /** Runs the host's loop until the editor's picture has stayed the same for
        a while, and returns it; empty when it never settles. */
    Picture settledPicture (const EditorWindow& window, int timeoutMs = 5000)
    {
        using Clock = std::chrono::steady_clock;
        auto previous = window.capture();
        auto unchangedSince = Clock::now();
        auto nextLook = Clock::now() + 40ms;
        Picture settled;

        runLoop->runUntil ([&]
        {
            if (Clock::now() < nextLook)
                return false;

            nextLook = Clock::now() + 40ms;
            auto current = window.capture();

            if (current != previous)
            {
                previous = std::move (current);
                unchangedSince = Clock::now();
                return false;
            }

            if (Clock::now() - unchangedSince < 400ms)
                return false;

            settled = previous;
            return true;
        }, timeoutMs);

        return settled;
    }

    /** Runs the host's loop until the editor's picture differs from this one. */
    bool pictureChangesFrom (const EditorWindow& window, const Picture& before, int timeoutMs)
    {
        auto nextLook = std::chrono::steady_clock::now();

        return runLoop->runUntil ([&]
        {
            if (std::chrono::steady_clock::now() < nextLook)
                return false;

            nextLook = std::chrono::steady_clock::now() + 40ms;
            return window.capture() != before;
        }, timeoutMs);
    }

    std::unique_ptr<Module> module;
    Display* display = nullptr;
    std::unique_ptr<RunLoop> runLoop;
    std::unique_ptr<Steinberg::Vst::HostApplication> hostContext;
    std::unique_ptr<WindowManager> windowManager;
    std::unique_ptr<FakeInput> input;
};

} // namespace kestrel::test::barehost

