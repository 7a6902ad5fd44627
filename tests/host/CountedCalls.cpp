// The C library's heap, lock and wait functions, replaced for the whole test
// process by versions that count the calls of a thread that asked for it (see
// CountedCalls.h). The heap functions pass on to glibc's own allocator
// (__libc_malloc and its kin); the others to the C library's definition, found
// once with dlsym (RTLD_NEXT).
//
// The counts live in the thread's own storage in the executable (static TLS,
// set up with the thread), so counting never allocates or locks itself.

#include "CountedCalls.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ostream>

// glibc's own allocator entry points; the replacements below hand each heap call to these rather
// than to malloc and its kin, so a call never comes back into this file's definitions.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
void __libc_free (void*);
}

namespace
{
using kestrel::test::barehost::CountedCalls;

// Each thread has its own flag, false from the start, so a thread that never calls startCounting
// passes every call straight through.
thread_local bool counting = false;
// This thread's tally; startCounting resets it and stopCounting returns a copy, which stays
// readable until the next start.
thread_local CountedCalls counted;

void noteAllocation() noexcept
{
    if (counting)
        ++counted.allocations;
}

// A free of a null pointer does nothing in the C library, so it is not counted either.
void noteFree (void* pointer) noexcept
{
    if (counting && pointer != nullptr)
        ++counted.frees;
}

// Counts one lock and finds the object in the thread's table by a linear search of the entries
// filled so far.
void noteLock (const void* object) noexcept
{
    if (! counting)
        return;

    ++counted.locks;
    auto& objects = counted.lockedObjects;
    // numLockedObjects keeps growing past the 64 slots, so the search stops at the table's end.
    // For example, with all 64 slots taken, known is 64 even when the count reads 70.
    const auto known = std::min (counted.numLockedObjects, (int) objects.size());

    for (int i = 0; i < known; ++i)
    {
        if (objects[(size_t) i].object == object)
        {
            ++objects[(size_t) i].locks;
            return;
        }
    }

    // A new object gets a slot only while there is room. Past it, the object is never stored, so
    // each later lock of it is not found and counts as yet another object.
    if (known < (int) objects.size())
        objects[(size_t) known] = { object, 1 };

    // Raised for every object not found, whether or not it got a slot; this is what makes
    // numLockedObjects larger than the table once it is full.
    ++counted.numLockedObjects;
}

void noteWait() noexcept
{
    if (counting)
        ++counted.waits;
}

// The C library's definition of a function this file replaces, looked up at
// the first call (or when the program starts, whichever comes first).
template <typename Function>
class Next
{
public:
    // The constructor is constexpr and its arguments are constants, so these globals are
    // constant-initialized. That makes them usable by a lock call that comes before any dynamic
    // initialization runs.
    explicit constexpr Next (const char* functionName) : name (functionName) {}

    // Returns the cached address. On a miss it asks dlsym with RTLD_NEXT, which finds the next
    // definition of the name after this executable in the lookup order, that is, the C library's.
    Function* get() noexcept
    {
        // The acquire load pairs with the release store below. Two threads that both see null both
        // look the name up and store the same address.
        auto* f = function.load (std::memory_order_acquire);

        if (f == nullptr)
        {
            f = reinterpret_cast<Function*> (dlsym (RTLD_NEXT, name));
            function.store (f, std::memory_order_release);
        }

        return f;
    }

private:
    const char* name;
    std::atomic<Function*> function { nullptr };
};

// One cached lookup per replaced function; each string must be the exact C name of the function
// that the wrapper of the same signature stands in for.
Next<int (pthread_mutex_t*)> nextMutexLock { "pthread_mutex_lock" };
Next<int (pthread_mutex_t*)> nextMutexTryLock { "pthread_mutex_trylock" };
Next<int (pthread_mutex_t*, const timespec*)> nextMutexTimedLock { "pthread_mutex_timedlock" };
Next<int (pthread_mutex_t*, clockid_t, const timespec*)> nextMutexClockLock { "pthread_mutex_clocklock" };
Next<int (pthread_rwlock_t*)> nextReadLock { "pthread_rwlock_rdlock" };
Next<int (pthread_rwlock_t*)> nextWriteLock { "pthread_rwlock_wrlock" };
Next<int (pthread_rwlock_t*)> nextTryReadLock { "pthread_rwlock_tryrdlock" };
Next<int (pthread_rwlock_t*)> nextTryWriteLock { "pthread_rwlock_trywrlock" };
Next<int (pthread_rwlock_t*, const timespec*)> nextTimedReadLock { "pthread_rwlock_timedrdlock" };
Next<int (pthread_rwlock_t*, const timespec*)> nextTimedWriteLock { "pthread_rwlock_timedwrlock" };
Next<int (pthread_rwlock_t*, clockid_t, const timespec*)> nextClockReadLock { "pthread_rwlock_clockrdlock" };
Next<int (pthread_rwlock_t*, clockid_t, const timespec*)> nextClockWriteLock { "pthread_rwlock_clockwrlock" };
Next<int (pthread_cond_t*, pthread_mutex_t*)> nextCondWait { "pthread_cond_wait" };
Next<int (pthread_cond_t*, pthread_mutex_t*, const timespec*)> nextCondTimedWait { "pthread_cond_timedwait" };
Next<int (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*)> nextCondClockWait { "pthread_cond_clockwait" };
Next<int (sem_t*)> nextSemWait { "sem_wait" };
Next<int (sem_t*, const timespec*)> nextSemTimedWait { "sem_timedwait" };
Next<int (sem_t*, clockid_t, const timespec*)> nextSemClockWait { "sem_clockwait" };
Next<int (const timespec*, timespec*)> nextNanosleep { "nanosleep" };
Next<int (clockid_t, int, const timespec*, timespec*)> nextClockNanosleep { "clock_nanosleep" };

// Looked up before main, while a single thread runs.
[[gnu::constructor]] void lookUpTheNextFunctions()
{
    // Each get() fills its cache here, with the results thrown away; later calls from the wrappers
    // then only load the stored pointer.
    nextMutexLock.get(), nextMutexTryLock.get(), nextMutexTimedLock.get(), nextMutexClockLock.get();
    nextReadLock.get(), nextWriteLock.get(), nextTryReadLock.get(), nextTryWriteLock.get();
    nextTimedReadLock.get(), nextTimedWriteLock.get(), nextClockReadLock.get(), nextClockWriteLock.get();
    nextCondWait.get(), nextCondTimedWait.get(), nextCondClockWait.get();
    nextSemWait.get(), nextSemTimedWait.get(), nextSemClockWait.get();
    nextNanosleep.get(), nextClockNanosleep.get();
}
} // namespace

//==============================================================================
extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    // The call is counted first and then passed on, so it counts even when the allocation fails.
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// A realloc counts only as an allocation, even when it releases the old block; frees counts only
// calls to free.
void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* reallocarray (void* pointer, size_t count, size_t size)
{
    noteAllocation();
    size_t bytes = 0;

    // The product of count and size is checked before reallocating. For example, on 64-bit, count
    // 2^33 times size 2^32 overflows, so the call sets errno to ENOMEM, returns null and leaves
    // the old block as it was; the call was still counted above.
    if (__builtin_mul_overflow (count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }

    return __libc_realloc (pointer, bytes);
}

void free (void* pointer)
{
    noteFree (pointer);
    __libc_free (pointer);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    // aligned_alloc is served by the same glibc memalign as memalign itself.
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();

    // The alignment must be a nonzero power of two and a multiple of the pointer size. For
    // example, with 8-byte pointers, 24 passes the first test but fails the second (24 & 23 is
    // 16), so the result is EINVAL. An alignment of 0 passes both tests and is caught by the last
    // one.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;

    auto* block = __libc_memalign (alignment, size);

    // On either failure *result is left untouched and the error is returned rather than set in
    // errno, as posix_memalign reports errors.
    if (block == nullptr)
        return ENOMEM;

    *result = block;
    return 0;
}

void* valloc (size_t size)
{
    noteAllocation();
    return __libc_valloc (size);
}

void* pvalloc (size_t size)
{
    noteAllocation();
    return __libc_pvalloc (size);
}

//==============================================================================
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // The lock is noted before the call, so a lock that blocks, or a trylock or timed lock that
    // fails, still counts as one lock of this object.
    noteLock (mutex);
    return nextMutexLock.get() (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock (mutex);
    return nextMutexTryLock.get() (mutex);
}

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* deadline)
{
    noteLock (mutex);
    return nextMutexTimedLock.get() (mutex, deadline);
}

int pthread_mutex_clocklock (pthread_mutex_t* mutex, clockid_t clock, const timespec* deadline)
{
    noteLock (mutex);
    return nextMutexClockLock.get() (mutex, clock, deadline);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    noteLock (lock);
    return nextReadLock.get() (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    noteLock (lock);
    return nextWriteLock.get() (lock);
}

int pthread_rwlock_tryrdlock (pthread_rwlock_t* lock)
{
    noteLock (lock);
    return nextTryReadLock.get() (lock);
}

int pthread_rwlock_trywrlock (pthread_rwlock_t* lock)
{
    noteLock (lock);
    return nextTryWriteLock.get() (lock);
}

int pthread_rwlock_timedrdlock (pthread_rwlock_t* lock, const timespec* deadline)
{
    noteLock (lock);
    return nextTimedReadLock.get() (lock, deadline);
}

int pthread_rwlock_timedwrlock (pthread_rwlock_t* lock, const timespec* deadline)
{
    noteLock (lock);
    return nextTimedWriteLock.get() (lock, deadline);
}

int pthread_rwlock_clockrdlock (pthread_rwlock_t* lock, clockid_t clock, const timespec* deadline)
{
    noteLock (lock);
    return nextClockReadLock.get() (lock, clock, deadline);
}

int pthread_rwlock_clockwrlock (pthread_rwlock_t* lock, clockid_t clock, const timespec* deadline)
{
    noteLock (lock);
    return nextClockWriteLock.get() (lock, clock, deadline);
}

//==============================================================================
int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    // Condition waits are counted as waits only; the mutex the waiting thread gets back is not
    // counted here as a lock.
    noteWait();
    return nextCondWait.get() (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* deadline)
{
    noteWait();
    return nextCondTimedWait.get() (condition, mutex, deadline);
}

int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* deadline)
{
    noteWait();
    return nextCondClockWait.get() (condition, mutex, clock, deadline);
}

int sem_wait (sem_t* semaphore)
{
    noteWait();
    return nextSemWait.get() (semaphore);
}

int sem_timedwait (sem_t* semaphore, const timespec* deadline)
{
    noteWait();
    return nextSemTimedWait.get() (semaphore, deadline);
}

int sem_clockwait (sem_t* semaphore, clockid_t clock, const timespec* deadline)
{
    noteWait();
    return nextSemClockWait.get() (semaphore, clock, deadline);
}

int nanosleep (const timespec* duration, timespec* remaining)
{
    // Sleeps count as waits whatever their length, a zero duration included.
    noteWait();
    return nextNanosleep.get() (duration, remaining);
}

int clock_nanosleep (clockid_t clock, int flags, const timespec* time, timespec* remaining)
{
    noteWait();
    return nextClockNanosleep.get() (clock, flags, time, remaining);
}
}

//==============================================================================
namespace kestrel::test::barehost
{
void startCounting() noexcept
{
    // The tally is cleared before the flag is set, so a thread that calls this again while already
    // counting starts over from zero.
    counted = {};
    counting = true;
}

CountedCalls stopCounting() noexcept
{
    // The flag is cleared first, so nothing the caller does with the returned copy is counted.
    counting = false;
    return counted;
}

std::ostream& operator<< (std::ostream& out, const CountedCalls& c)
{
    out << c.allocations << " allocations, " << c.frees << " frees, " << c.waits << " waits, " << c.locks
        << " locks of " << c.numLockedObjects << " objects (";

    // Only the entries that got a slot are printed, at most 64, even when the count before the
    // parentheses is larger.
    for (int i = 0; i < c.numLockedObjects && i < (int) c.lockedObjects.size(); ++i)
        out << (i > 0 ? ", " : "") << c.lockedObjects[(size_t) i].object << " x" << c.lockedObjects[(size_t) i].locks;

    return out << ")";
}

// Each entry pairs a C name with the address of this file's extern "C" definition of it. The array
// size must match the entries: an entry too many fails to compile, and one too few would leave a
// trailing entry with a null name.
const std::array<CountedFunction, 30>& countedFunctions()
{
    // The casts pick the C declaration where C++ overloads the name.
    static const std::array<CountedFunction, 30> functions {
        CountedFunction { "malloc", (void*) &malloc },
        { "calloc", (void*) &calloc },
        { "realloc", (void*) &realloc },
        { "reallocarray", (void*) &reallocarray },
        { "free", (void*) &free },
        { "memalign", (void*) &memalign },
        { "aligned_alloc", (void*) &aligned_alloc },
        { "posix_memalign", (void*) &posix_memalign },
        { "valloc", (void*) &valloc },
        { "pvalloc", (void*) &pvalloc },
        { "pthread_mutex_lock", (void*) &pthread_mutex_lock },
        { "pthread_mutex_trylock", (void*) &pthread_mutex_trylock },
        { "pthread_mutex_timedlock", (void*) &pthread_mutex_timedlock },
        { "pthread_mutex_clocklock", (void*) &pthread_mutex_clocklock },
        { "pthread_rwlock_rdlock", (void*) &pthread_rwlock_rdlock },
        { "pthread_rwlock_wrlock", (void*) &pthread_rwlock_wrlock },
        { "pthread_rwlock_tryrdlock", (void*) &pthread_rwlock_tryrdlock },
        { "pthread_rwlock_trywrlock", (void*) &pthread_rwlock_trywrlock },
        { "pthread_rwlock_timedrdlock", (void*) &pthread_rwlock_timedrdlock },
        { "pthread_rwlock_timedwrlock", (void*) &pthread_rwlock_timedwrlock },
        { "pthread_rwlock_clockrdlock", (void*) &pthread_rwlock_clockrdlock },
        { "pthread_rwlock_clockwrlock", (void*) &pthread_rwlock_clockwrlock },
        { "pthread_cond_wait", (void*) &pthread_cond_wait },
        { "pthread_cond_timedwait", (void*) &pthread_cond_timedwait },
        { "pthread_cond_clockwait", (void*) &pthread_cond_clockwait },
        { "sem_wait", (void*) &sem_wait },
        { "sem_timedwait", (void*) &sem_timedwait },
        { "sem_clockwait", (void*) &sem_clockwait },
        { "nanosleep", (void*) &nanosleep },
        { "clock_nanosleep", (void*) &clock_nanosleep },
    };

    return functions;
}

} // namespace kestrel::test::barehost
