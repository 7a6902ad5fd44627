/*
 * Measures the CPU time plug-ins spend per frame on one signal. timeInterleaved gives each plug-in
 * one untimed pass, then runs rounds of timed passes through timePass. Each pass restores the
 * shared work buffer and feeds it to processBlock in whole blocks, with the thread's CPU clock
 * read around the loop. The results collect in one ComparisonTiming per plug-in. pinThreadToCore
 * and lastAllowedCore set and query the calling thread's core affinity.
 */
#include "Comparison.h"

#include <algorithm>
#include <ctime>

#include <sched.h>

namespace
{
double threadCpuSeconds()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, so time the thread spends
    // descheduled stays out of every pass.
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// One pass: the whole signal, block by block, in place in 'work'. Returns the
// thread's CPU time in nanoseconds per frame.
double timePass (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& signal,
                 juce::AudioBuffer<float>& work, int blockSize)
{
    // Every pass starts from the original signal, since the previous pass overwrote 'work' in
    // place; with avoidReallocating the buffer that timeInterleaved allocated once is reused.
    work.makeCopyOf (signal, true);
    juce::MidiBuffer midi;
    const auto frames = work.getNumSamples();
    const auto before = threadCpuSeconds();

    // Views onto the working copy: no allocation, no copying inside the timing.
    for (int start = 0; start + blockSize <= frames; start += blockSize)
    {
        juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), work.getNumChannels(), start, blockSize);
        plugin.processBlock (block, midi);
        midi.clear();
    }

    const auto seconds = threadCpuSeconds() - before;
    // Only whole blocks run, so the divisor leaves out the tail: 1000 frames in blocks of 512
    // process, and divide by, 512 frames.
    return seconds * 1.0e9 / (double) (frames - frames % blockSize);
}
} // namespace

double ComparisonTiming::median() const
{
    // A sorted copy, so nsPerFrame keeps the order of the passes; with an even count the middle
    // two are averaged, e.g. 1, 2, 3, 4 gives 2.5.
    auto sorted = nsPerFrame;
    std::sort (sorted.begin(), sorted.end());
    const auto n = sorted.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

double ComparisonTiming::fastest() const
{
    return nsPerFrame.empty() ? 0.0 : *std::min_element (nsPerFrame.begin(), nsPerFrame.end());
}

std::vector<ComparisonTiming> timeInterleaved (const std::vector<juce::AudioPluginInstance*>& plugins,
                                               const juce::AudioBuffer<float>& signal, int blockSize, int rounds)
{
    std::vector<ComparisonTiming> timings (plugins.size());
    juce::AudioBuffer<float> work (signal.getNumChannels(), signal.getNumSamples());

    for (auto* plugin : plugins)
        timePass (*plugin, signal, work, blockSize);

    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < plugins.size(); ++k)
        {
            // Even rounds go first to last, odd rounds last to first: with two plug-ins the order
            // runs 0 1, 1 0, 0 1, and each result lands in its own plug-in's slot.
            const auto index = round % 2 == 0 ? k : plugins.size() - 1 - k;
            timings[index].nsPerFrame.push_back (timePass (*plugins[index], signal, work, blockSize));
        }

    return timings;
}

bool pinThreadToCore (int core)
{
    cpu_set_t set;
    CPU_ZERO (&set);
    CPU_SET (static_cast<size_t> (core), &set);
    return sched_setaffinity (0, sizeof (set), &set) == 0;
}

int lastAllowedCore()
{
    cpu_set_t set;
    CPU_ZERO (&set);

    if (sched_getaffinity (0, sizeof (set), &set) != 0)
        return -1;

    for (int core = CPU_SETSIZE - 1; core >= 0; --core)
        if (CPU_ISSET (static_cast<size_t> (core), &set))
            return core;

    return -1;
}
