#pragma once

// What a host's audio thread sees the plug-in call while it is inside one of
// the plug-in's functions: the C heap functions (operator new and delete,
// JUCE's heap blocks and the C library's own buffers all end in them), mutex
// and read-write lock acquisitions, and waits (condition variables,
// semaphores, sleeps).
//
// CountedCalls.cpp defines these functions in the test binary, which exports
// them (see tests/CMakeLists.txt), so that the calls a dlopen'ed bundle makes
// land there first, as a host's own counting functions would; each passes on
// to the C library's. Only the thread that counts is counted, between its
// start and its end; every other thread and every other moment goes through
// untouched.

#include <array>
#include <cstddef>
#include <iosfwd>

namespace kestrel::test::barehost
{
/** The calls one thread made while it counted. */
struct CountedCalls
{
    // malloc, calloc, realloc, reallocarray, memalign, aligned_alloc,
    // posix_memalign, valloc, pvalloc (a realloc counts once, as an allocation)
    long allocations = 0;
    // free of anything but a null pointer
    long frees = 0;
    // pthread mutex locks (also tried and timed ones) and read-write locks
    long locks = 0;
    // condition variable waits, semaphore waits, nanosleep and clock_nanosleep
    long waits = 0;

    // Each lock object taken (a mutex or a read-write lock) and how many times,
    // in the order of their first lock, as far as there is room;
    // numLockedObjects counts them all (past the room, each further lock as
    // one more object).
    struct LockedObject
    {
        const void* object = nullptr;
        long locks = 0;
    };

    std::array<LockedObject, 64> lockedObjects {};
    int numLockedObjects = 0;

    /** How many times this object was locked (0 for one past the room). */
    long locksOf (const void* object) const noexcept
    {
        for (int i = 0; i < numLockedObjects && i < (int) lockedObjects.size(); ++i)
            if (lockedObjects[(size_t) i].object == object)
                return lockedObjects[(size_t) i].locks;

        return 0;
    }

    bool isEmpty() const noexcept { return allocations == 0 && frees == 0 && locks == 0 && waits == 0; }
};

/** The counts and the objects locked, for a failure's message. */
std::ostream& operator<< (std::ostream&, const CountedCalls&);

/** Starts counting this thread's calls from zero. Allocates nothing. */
void startCounting() noexcept;

/** Ends the count and returns it. Allocates nothing. */
CountedCalls stopCounting() noexcept;

/** A function this file stands in for, by its C name, and the test binary's own. */
struct CountedFunction
{
    const char* name;
    void* definition;
};

/** Every function counted; each must be the one the dynamic linker finds
    first by its name, or a bundle's calls to it are not seen. */
const std::array<CountedFunction, 30>& countedFunctions();

} // namespace kestrel::test::barehost
