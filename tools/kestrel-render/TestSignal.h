#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A short drum-like pattern at 120 BPM (kick, snare, hi-hats) for listening to
    the compressor without an input file. Deterministic: the same arguments give
    the same samples. Peaks near -3 dBFS. */
juce::AudioBuffer<float> makeDrumPattern (double sampleRate, double seconds, int numChannels);

/** Pink noise at about -12 dBFS RMS, the benchmark's signal (Paul Kellet's
    economical filter on a seeded white noise, each channel its own). */
juce::AudioBuffer<float> makePinkNoise (int numChannels, int numSamples);
