#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace Brenmark::rt
{
/** Wakes message-thread code from any thread without a lock or a call across threads.

    Any thread raises the pending flag with a plain atomic store. Every 16 ms the
    message thread exchanges it with false and, if it was raised, runs the callback
    once: any number of raises between two ticks give one call, and a raise made
    during the callback gives one more call at the next tick.
*/
class MessageThreadPoller : private juce::Timer
{
public:
    static constexpr int intervalMs = 16;

    explicit MessageThreadPoller (std::function<void()> callback);
    ~MessageThreadPoller() override;

    /** Starts the 16 ms timer. Message thread. */
    void start();

    /** Stops the timer and forgets a pending raise. Message thread. */
    void stop();

    /** Any thread, lock-free, no allocation. */
    void raise() noexcept { pending.store (true); }

    /** One tick of the timer; public so that tests can drive it without waiting. */
    void timerCallback() override;

    bool isRunning() const noexcept { return isTimerRunning(); }

private:
    std::function<void()> callback;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadPoller)
};
} // namespace Brenmark::rt
