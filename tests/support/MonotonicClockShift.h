#pragma once

// What a test can ask of the clock functions that MonotonicClockShift.cpp puts
// in place of the C library's, in the test binary and in every module it loads.

namespace kestrel::test
{
/** From now on, the thread of this name (as the thread set it, at most 15
    characters; a text that outlives the delay, such as a literal) wakes this
    many milliseconds late from each timed wait on the monotonic clock, as on
    a machine too busy to run it at once. 0 ends it. */
void delayWakeUps (const char* threadName, int milliseconds);
} // namespace kestrel::test
