#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Times plug-ins against each other on the same audio: each pass runs the whole
    signal through one plug-in in blocks, in place, and is measured in the
    thread's CPU time; the passes of the plug-ins alternate (the first plug-in
    first in even rounds, last in odd ones) so a slow spell of a shared machine
    falls on all of them alike. One untimed pass each comes first. */
struct ComparisonTiming
{
    std::vector<double> nsPerFrame;  // one per timed pass

    double median() const;
    double fastest() const;
};

std::vector<ComparisonTiming> timeInterleaved (const std::vector<juce::AudioPluginInstance*>& plugins,
                                               const juce::AudioBuffer<float>& signal, int blockSize, int rounds);

/** Keeps the calling thread on one processor core; returns false if the system
    refuses. */
bool pinThreadToCore (int core);

/** The highest-numbered core the process may run on (a core the system's own
    work lands on least), or -1. */
int lastAllowedCore();
