/*
 * Each function allocates a new buffer of the given size and writes every sample of every channel,
 * so a caller gets a fully defined signal without clearing it first.
 */
#pragma once

// Test signals: constant, sine and noise buffers of any channel count.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace kestrel::test
{
// Channel 0 takes left and every other channel takes right: four channels give left, right, right,
// right, and with one channel right goes unused.
inline juce::AudioBuffer<float> constant (int channels, int samples, float left, float right)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch == 0 ? left : right, samples);

    return buffer;
}

// Every channel gets the same phase, which starts at zero on sample 0: 1000 Hz at 48000 Hz repeats
// every 48 samples.
inline juce::AudioBuffer<float> sine (int channels, int samples, double hz, float amplitude, double sampleRate = 48000.0)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));

    return buffer;
}

// Samples are uniform in [-amplitude, amplitude). One generator feeds the channels in turn, so
// channels differ, yet the same seed always rebuilds the same buffer.
inline juce::AudioBuffer<float> noise (int channels, int samples, float amplitude, int seed = 99)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}
} // namespace kestrel::test
