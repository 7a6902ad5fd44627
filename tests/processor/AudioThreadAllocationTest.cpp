// The audio thread allocates nothing. This test binary replaces the C heap
// functions (operator new and JUCE's heap blocks both end in them) with
// counting versions and runs processBlock over every character, limiter mode,
// knee, channel mode and sidechain filter setting at block sizes from 1 to 8193
// samples, switching settings between blocks. Only allocations made on the
// test's own thread while processBlock runs are counted.

#include "processor/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <malloc.h>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local bool counting = false;
std::atomic<long> allocations { 0 };

void noteAllocation() noexcept
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
}

namespace
{
using namespace kestrel::test;

long countedBlock (KestrelAudioProcessor& p, juce::AudioBuffer<float>& audio, int start, int length)
{
    juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
    juce::MidiBuffer midi;
    const auto before = allocations.load();
    counting = true;
    p.processBlock (view, midi);
    counting = false;
    return allocations.load() - before;
}

TEST (AudioThreadAllocation, CountingSeesAnAllocation)
{
    // volatile: the compiler may not drop an allocation whose result escapes.
    static void* volatile escape = nullptr;
    const auto before = allocations.load();
    counting = true;
    escape = std::malloc (16);
    std::free (escape);
    escape = new int (3);
    delete static_cast<int*> (escape);
    counting = false;
    EXPECT_EQ (allocations.load() - before, 2);
}

TEST (AudioThreadAllocation, ProcessBlockAllocatesNothing)
{
    const int blockSizes[] = { 1, 2, 3, 17, 64, 511, 4096, 8192, 8193 };

    for (const auto channels : { 2, 1 })
    {
        ProcessorDriver d ({ { "EvenSaturation", 60 }, { "OddSaturation", 60 }, { "threshold", -40 }, { "inputGain", 12 } },
                           48000.0, channels);
        auto audio = noise (channels, 8193, 0.9f);
        long total = 0;
        int step = 0;

        for (const auto character : { 0.0f, 1.0f })
            for (const auto limiter : { 0.0f, 1.0f, 2.0f })
                for (const auto knee : { 0.0f, 1.0f })
                    for (const auto dualMono : { 0.0f, 1.0f })
                        for (const auto hpf : { 0.0f, 1.0f, 241.0f })
                            for (const auto lpf : { 0.0f, 1.0f })
                            {
                                d.set ("MOD", character);
                                d.set ("SafeLimiterMode", limiter);
                                d.set ("kneeType", knee);
                                d.set ("DualMono", dualMono);
                                d.set ("HPF_SC", hpf);
                                d.set ("LPF_SC", lpf);
                                d.set ("ratio", (float) (step % 8));
                                d.set ("Bypass", step % 17 == 16 ? 1.0f : 0.0f);

                                const auto length = blockSizes[(size_t) step++ % std::size (blockSizes)];
                                const auto counted = countedBlock (d.processor, audio, 0, length);
                                total += counted;
                                EXPECT_EQ (counted, 0) << "MOD " << character << ", limiter " << limiter << ", knee " << knee
                                                       << ", dual mono " << dualMono << ", HPF " << hpf << ", LPF " << lpf
                                                       << ", " << length << " samples, " << channels << " channels";
                            }

        // Every block size with everything switched on, including the sub-block split.
        for (const auto length : blockSizes)
            total += countedBlock (d.processor, audio, 0, length);

        EXPECT_EQ (total, 0) << channels << " channels";
    }
}
} // namespace
