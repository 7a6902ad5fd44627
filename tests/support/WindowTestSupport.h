#pragma once

// For the interface tests: the message loop run by hand (the build has no modal
// loop, so nothing else runs it) and components shown as windows of their own
// on the test's X server, driven through their peers as the window system
// drives them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace juce
{
// JUCE's own message pump step (juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kestrel::test
{
// Every message already queued, then back.
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// The queue run for a while, timers and delayed calls included; with 0, at most
// one message.
inline void runMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// Runs the message queue until 'done' holds, for at most this long: for fades
// whose end a loaded machine may deliver late. True when it held.
inline bool runMessagesUntil (const std::function<bool()>& done, int maxMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

// Runs the message queue until every delayed call made so far with a delay of
// at most longestDelayMs has run (the framework's timers fire in order of their
// due time, so a marker due after them runs after them), for at most
// maxMilliseconds. A loaded machine can deliver them much later than their
// delay; a fixed wait then ends the process with them queued, which the leak
// check reports. True when the marker ran.
inline bool runDelayedCalls (int longestDelayMs, int maxMilliseconds = 10000)
{
    auto ran = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (longestDelayMs + 1, [ran] { *ran = true; });
    return runMessagesUntil ([ran] { return *ran; }, maxMilliseconds);
}

// Puts the component on the screen as a window of its own, with its top left
// at topLeft; returns the window's peer, which mouse and keys go through
// (nullptr when no window could be made).
inline juce::ComponentPeer* showAsWindow (juce::Component& component, juce::Point<int> topLeft)
{
    component.setTopLeftPosition (topLeft);
    component.addToDesktop (0);
    component.setVisible (true);
    return component.getPeer();
}
} // namespace kestrel::test
