// Linked into a test binary whose process should look as if the machine had
// been up for a long time: the monotonic clocks read KESTREL_TEST_UPTIME_MS
// milliseconds (or more) when the process first asks for one, and run on at
// the real rate from there. Without the variable everything passes through.
//
// JUCE's millisecond counter is the monotonic clock cut to 32 bits, so after
// 49.7 days of uptime it wraps (and passes 2^31 after 24.8 days): starting
// just short of that shows what a plug-in does on a machine that has run for
// weeks, without waiting for it.
//
// The binary exports these functions (see tests/CMakeLists.txt), so they
// stand in for the C library's in every module the process loads, the
// plug-in's bundle included. The waits that take a deadline on the monotonic
// clock are moved back by the same amount, or a timed wait (JUCE's timer
// thread, any std::condition_variable) would sleep for weeks.
//
// A test may also make one thread slow to wake from its timed waits
// (MonotonicClockShift.h), with or without the clock moved.

#include "MonotonicClockShift.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr std::int64_t nanosecondsPerSecond = 1000000000;

bool isMonotonic (clockid_t clock)
{
    return clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_MONOTONIC_COARSE
           || clock == CLOCK_BOOTTIME;
}

template <typename Function>
Function* next (const char* name)
{
    return reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
}

using ClockGettime = int (clockid_t, timespec*);

// The shift in nanoseconds, fixed at the first call from any thread.
std::int64_t shiftNs()
{
    static const std::int64_t shift = []() -> std::int64_t
    {
        const char* wanted = std::getenv ("KESTREL_TEST_UPTIME_MS");

        if (wanted == nullptr || *wanted == '\0')
            return 0;

        timespec now {};
        next<ClockGettime> ("clock_gettime") (CLOCK_MONOTONIC, &now);
        const auto nowNs = (std::int64_t) now.tv_sec * nanosecondsPerSecond + now.tv_nsec;
        const auto wantedNs = (std::int64_t) std::strtoll (wanted, nullptr, 10) * 1000000;
        return wantedNs > nowNs ? wantedNs - nowNs : 0;
    }();

    return shift;
}

timespec moved (const timespec& t, std::int64_t byNs)
{
    const auto ns = (std::int64_t) t.tv_sec * nanosecondsPerSecond + t.tv_nsec + byNs;
    return { (time_t) (ns / nanosecondsPerSecond), (long) (ns % nanosecondsPerSecond) };
}

// The thread whose wake-ups are delayed, and by how much (0: none).
std::atomic<const char*> slowThreadName { "" };
std::atomic<int> wakeUpDelayMs { 0 };

// Called on the way out of a wait, the wait's mutex held again: a thread that
// was woken but not yet run would not hold it, so it is let go meanwhile.
void delayWakeUpIfSlowThread (pthread_mutex_t* mutex)
{
    const int delayMs = wakeUpDelayMs;

    if (delayMs <= 0)
        return;

    char name[16] {};

    if (pthread_getname_np (pthread_self(), name, sizeof (name)) != 0 || std::strcmp (name, slowThreadName.load()) != 0)
        return;

    const timespec delay { delayMs / 1000, (long) (delayMs % 1000) * 1000000 };
    pthread_mutex_unlock (mutex);
    nanosleep (&delay, nullptr);
    pthread_mutex_lock (mutex);
}
} // namespace

namespace kestrel::test
{
void delayWakeUps (const char* threadName, int milliseconds)
{
    wakeUpDelayMs = 0;
    slowThreadName = threadName;
    wakeUpDelayMs = milliseconds;
}
} // namespace kestrel::test

extern "C" {

int clock_gettime (clockid_t clock, timespec* result) noexcept
{
    static auto* const real = next<ClockGettime> ("clock_gettime");
    const int status = real (clock, result);

    if (status == 0 && isMonotonic (clock))
        *result = moved (*result, shiftNs());

    return status;
}

int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* deadline)
{
    using Function = int (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);
    static auto* const real = next<Function> ("pthread_cond_clockwait");

    if (! isMonotonic (clock))
        return real (condition, mutex, clock, deadline);

    const auto realDeadline = moved (*deadline, -shiftNs());
    const int status = real (condition, mutex, clock, &realDeadline);
    delayWakeUpIfSlowThread (mutex);
    return status;
}

int clock_nanosleep (clockid_t clock, int flags, const timespec* request, timespec* remaining)
{
    using Function = int (clockid_t, int, const timespec*, timespec*);
    static auto* const real = next<Function> ("clock_nanosleep");

    if ((flags & TIMER_ABSTIME) == 0 || request == nullptr || ! isMonotonic (clock))
        return real (clock, flags, request, remaining);

    const auto realRequest = moved (*request, -shiftNs());
    return real (clock, flags, &realRequest, remaining);
}

} // extern "C"
