// The built bundle in a host that is not built on JUCE (BareVst3Host.h), on an
// X server where no window manager ever ran, with Xlib's default error
// handler: any X error of the plug-in's ends this process, and CTest reports
// the test failed. Nothing in this binary prepares the display: each case
// loads the bundle before the host opens its own connection, so whatever the
// plug-in needs from the server, it must make itself.
//
// CTest runs the binary twice (tests/CMakeLists.txt): as it is, and with the
// monotonic clock moved to just short of 2^32 milliseconds of uptime (49.7
// days; MonotonicClockShift.cpp), where the 32-bit millisecond counter that
// JUCE and the editor read wraps while the second case runs.

#include "BareHostFixture.h"

namespace
{
using namespace kestrel::test::barehost;
using namespace std::chrono_literals;

// Open with audio running, serve the plug-in's messages from the host's loop,
// close, release, unload: the process survives every step, and the plug-in
// leaves nothing registered in the host's loop once its editor is gone.
TEST_F (BareHostEditor, OpensRunsAndClosesItsEditorInsideTheHostsLoop)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    ASSERT_TRUE (instance->startAudio());

    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    // The stored interface size of a fresh user: 100 %.
    EXPECT_EQ (window->getViewSize().getWidth(), 832);
    EXPECT_EQ (window->getViewSize().getHeight(), 480);
    EXPECT_GT (runLoop->getDescriptorCallbacks(), 0) << "the plug-in's messages never came through the host's run loop";

    // The meters follow the audio: the editor's timers and repaints run inside this loop.
    const auto silent = settledPicture (*window);
    ASSERT_FALSE (silent.empty()) << "the editor's picture never settled with silence at its input";
    instance->setInputLevel (0.7f);
    EXPECT_TRUE (pictureChangesFrom (*window, silent, 3000)) << "the meters did not move with audio running";
    EXPECT_GT (instance->getProcessedBlocks(), 0);

    window.reset();
    runLoop->runFor (200);
    EXPECT_FALSE (runLoop->hasRegistrations()) << "the plug-in left handlers in the host's run loop after its editor closed";

    // Opened again on the same instance: the plug-in's messages come back.
    const auto callbacksBefore = runLoop->getDescriptorCallbacks();
    auto reopened = openEditor (*instance);
    ASSERT_NE (reopened, nullptr);
    EXPECT_GT (runLoop->getDescriptorCallbacks(), callbacksBefore);
    reopened.reset();
    instance.reset();
    runLoop->runFor (100);
    EXPECT_FALSE (runLoop->hasRegistrations());
}

// Two inserts with their editors open, one of them closed: the other editor
// still gets its messages (its meters move), whichever of the two goes.
//
// The host hands every frame the same run loop, as Ardour does. JUCE 7.0.5's
// VST3 wrapper keeps that loop once per open view and, when a view went,
// erased it by value, taking every entry with it: the remaining editor then
// stood still until another view was made. The build mends the wrapper
// (patches/juce_audio_plugin_client).
TEST_F (BareHostEditor, AnEditorKeepsRunningWhenAnotherCloses)
{
    for (const bool closeTheFirstOpened : { true, false })
    {
        SCOPED_TRACE (closeTheFirstOpened ? "the editor opened first closes" : "the editor opened last closes");

        auto first = makeInstance();
        auto second = makeInstance();
        ASSERT_TRUE (first->isValid() && second->isValid());

        auto firstWindow = openEditor (*first);
        auto secondWindow = openEditor (*second);
        ASSERT_NE (firstWindow, nullptr);
        ASSERT_NE (secondWindow, nullptr);

        auto& closing = closeTheFirstOpened ? first : second;
        auto& closingWindow = closeTheFirstOpened ? firstWindow : secondWindow;
        auto& staying = closeTheFirstOpened ? second : first;
        auto& stayingWindow = closeTheFirstOpened ? secondWindow : firstWindow;

        ASSERT_TRUE (staying->startAudio());
        closingWindow.reset();
        closing.reset();

        const auto silent = settledPicture (*stayingWindow);
        ASSERT_FALSE (silent.empty());
        staying->setInputLevel (0.7f);
        EXPECT_TRUE (pictureChangesFrom (*stayingWindow, silent, 3000)) << "the remaining editor stopped";
        EXPECT_TRUE (runLoop->hasRegistrations()) << "closing one editor took the other's messages away";

        stayingWindow.reset();
        staying.reset();
        runLoop->runFor (100);
        EXPECT_FALSE (runLoop->hasRegistrations());
    }
}

// A change of character whose 250 ms cross-fade spans the moment the 32-bit
// millisecond counter wraps (when CTest has moved the clock forward; without
// that, the same steps at an ordinary uptime) ends exactly on the picture the
// editor showed in that character before, and the meters still move after it.
TEST_F (BareHostEditor, CharacterFadeEndsOnItsPictureAcrossTheCounterWrap)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->isValid());
    ASSERT_TRUE (instance->startAudio());
    const auto character = instance->findParameter (u"Compressor Mode");
    ASSERT_NE (character, (Steinberg::Vst::ParamID) -1);

    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    const auto classic = settledPicture (*window);
    ASSERT_FALSE (classic.empty());

    instance->setParameter (character, 1.0);
    const auto vintage = settledPicture (*window);
    ASSERT_FALSE (vintage.empty());
    ASSERT_TRUE (vintage != classic) << "the character change did not reach the editor";

    if (clockMovedForward())
    {
        // Start the fade 100 ms before the counter wraps.
        ASSERT_GE (millisecondCounter(), 0x80000000u)
            << "the counter wrapped before the case reached its fade: start the clock further back";
        ASSERT_TRUE (runLoop->runUntil ([] { return millisecondCounter() >= 0xffffffffu - 100u; }, 20000))
            << "set KESTREL_TEST_UPTIME_MS to a few seconds short of 4294967296";
    }

    instance->setParameter (character, 0.0);
    const auto classicAgain = settledPicture (*window);

    if (clockMovedForward())
    {
        ASSERT_LT (millisecondCounter(), 0x80000000u) << "the counter did not wrap while the case ran";
    }

    EXPECT_TRUE (classicAgain == classic) << "the cross-fade did not end on the Classic picture";

    instance->setInputLevel (0.7f);
    EXPECT_TRUE (pictureChangesFrom (*window, classicAgain, 3000)) << "the meters stopped moving";

    window.reset();
    instance.reset();
    runLoop->runFor (100);
    EXPECT_FALSE (runLoop->hasRegistrations());
}

} // namespace
