// The end of the plug-in's life in a host not built on JUCE: the last instance
// released and the module left, as a host does when the user closes the
// session or removes the last Kestrel.
//
// When the last instance goes, JUCE shuts its message and timer threads down
// and gives the timer thread 4 s to stop. CTest runs this case with the
// monotonic clock moved to a few seconds short of 2^32 milliseconds of uptime
// (49.7 days; MonotonicClockShift.cpp), so that the host releases the last
// instance at points inside those 4 s before the 32-bit millisecond counter
// wraps, and just after it. JUCE 7.0.5 added its time-out to the counter
// without minding the wrap: the thread looked overdue at once, was killed, and
// the process aborted (the build mends it: patches/juce_core). Without the
// clock moved, the same steps run one after another at an ordinary uptime.

#include "BareHostFixture.h"
#include "CerrRecorder.h"
#include "support/MonotonicClockShift.h"

namespace
{
using namespace kestrel::test::barehost;

// Milliseconds until the counter reaches this value: negative once it has
// passed it, across the wrap too (within 24 days either side).
int millisecondsUntil (std::uint32_t counterValue)
{
    return (int) (counterValue - millisecondCounter());
}

using BareHostLifetime = BareHostEditor;

// Each point in milliseconds from the wrap: load the module, make one insert
// with audio running, wait for the point, release it, leave the module. The
// process survives every point (an abort ends the whole binary) and JUCE kills
// no thread on the way out.
//
// Whether JUCE's timer thread has stopped by the time JUCE first looks is a
// race of microseconds; here it wakes 50 ms late, as on a busy machine, so
// that it is still running then: well inside the 4 s JUCE grants it.
TEST_F (BareHostLifetime, TheLastInstanceGoesCleanlyInTheSecondsAroundTheWrap)
{
    constexpr int releasePoints[] = { -3800, -3000, -2000, -1000, -500, -100, 300 };

    // Every point loads the module itself, as a host that opens a new session.
    module.reset();
    const CerrRecorder cerr;

    for (const auto point : releasePoints)
    {
        SCOPED_TRACE ("released " + std::to_string (point) + " ms from the counter's wrap");

        module = std::make_unique<Module> (KESTREL_VST3_BINARY_PATH);
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        auto instance = makeInstance();
        ASSERT_TRUE (instance->isValid());
        ASSERT_TRUE (instance->startAudio());

        if (clockMovedForward())
        {
            const auto releaseAt = (std::uint32_t) point; // the wrap is at 0
            ASSERT_GT (millisecondsUntil (releaseAt), 0)
                << "the host was not ready before this point: start the clock (KESTREL_TEST_UPTIME_MS) "
                   "further back";
            ASSERT_TRUE (runLoop->runUntil ([&] { return millisecondsUntil (releaseAt) <= 0; }, 10000));
        }

        const auto reportedBefore = cerr.getText().size();
        kestrel::test::delayWakeUps ("JUCE Timer", 50);
        instance.reset();
        module.reset();
        kestrel::test::delayWakeUps ("", 0);

        const auto reported = cerr.getText().substr (reportedBefore);
        EXPECT_EQ (reported.find ("killing thread by force"), std::string::npos)
            << "JUCE killed a thread when the last instance went:\n" << reported;
    }
}

} // namespace
