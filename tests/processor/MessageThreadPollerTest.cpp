// The poller's coalescing, driven tick by tick instead of waiting on the clock.

#include "processor/MessageThreadPoller.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST (MessageThreadPoller, CoalescesRaisesBetweenTicks)
{
    int calls = 0;
    Brenmark::rt::MessageThreadPoller poller ([&] { ++calls; });

    // A tick with nothing pending must not call, so the callback fires only for raises that land
    // between two ticks.
    poller.timerCallback();
    EXPECT_EQ (calls, 0) << "no raise, no call";

    poller.raise();
    poller.raise();
    // The third raise comes from another thread and is joined before the tick, so the tick sees it
    // and folds it into the same single call.
    std::thread ([&] { poller.raise(); }).join();
    poller.timerCallback();
    EXPECT_EQ (calls, 1) << "three raises between two ticks give one call";

    // The tick that made the call also cleared the pending raise, so the next tick finds nothing.
    poller.timerCallback();
    EXPECT_EQ (calls, 1);
}

TEST (MessageThreadPoller, RaiseFromInsideTheCallbackGivesOneMoreCallAtTheNextTick)
{
    int calls = 0;
    Brenmark::rt::MessageThreadPoller* self = nullptr;
    Brenmark::rt::MessageThreadPoller poller ([&] {
        // The callback raises again only on its first run, so the count settles at 2 and does not
        // grow with every tick.
        if (++calls == 1)
            self->raise();
    });
    // self is filled in after construction because the lambda reads it by reference, and it is
    // first read only when a tick runs the callback.
    self = &poller;

    poller.raise();
    poller.timerCallback();
    EXPECT_EQ (calls, 1);
    poller.timerCallback();
    EXPECT_EQ (calls, 2);
    poller.timerCallback();
    EXPECT_EQ (calls, 2);
}

TEST (MessageThreadPoller, StartsOnlyWhenAskedAndStopForgetsAPendingRaise)
{
    int calls = 0;
    Brenmark::rt::MessageThreadPoller poller ([&] { ++calls; });
    EXPECT_FALSE (poller.isRunning());

    poller.start();
    EXPECT_TRUE (poller.isRunning());

    poller.raise();
    // stop comes after the raise, so the direct tick that follows shows that the raise was
    // dropped, not held for a later start.
    poller.stop();
    EXPECT_FALSE (poller.isRunning());
    poller.timerCallback();
    EXPECT_EQ (calls, 0);
}
} // namespace
