/*
 * Runs the pending callback on the message thread's 16 ms timer, at most once per tick, no matter
 * how many raises came in between.
 */
#include "processor/MessageThreadPoller.h"

namespace Brenmark::rt
{
MessageThreadPoller::MessageThreadPoller (std::function<void()> callbackToUse)
    : callback (std::move (callbackToUse))
{
}

MessageThreadPoller::~MessageThreadPoller()
{
    stop();
}

void MessageThreadPoller::start()
{
    startTimer (intervalMs);
}

void MessageThreadPoller::stop()
{
    stopTimer();
    // Clearing the flag keeps a raise made before stop from firing once after a later start.
    pending.store (false);
}

void MessageThreadPoller::timerCallback()
{
    if (pending.exchange (false) && callback != nullptr)
        callback();
}
} // namespace Brenmark::rt
