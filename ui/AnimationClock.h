#pragma once

// The millisecond clock that the interface's 250 ms fades read. Components keep
// one as a member so that tests can step an animation by setting the time and
// calling the timer callback, instead of waiting on the real clock.

#include <juce_core/juce_core.h>

#include <functional>

namespace BrenUI
{
// Wraps around after about 49 days; animations take unsigned differences.
using MillisecondClock = std::function<juce::uint32()>;

inline MillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}
} // namespace BrenUI
