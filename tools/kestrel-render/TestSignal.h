#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A short drum-like pattern at 120 BPM (kick, snare, hi-hats) for listening to
    the compressor without an input file. Deterministic: the same arguments give
    the same samples. Peaks near -3 dBFS. */
juce::AudioBuffer<float> makeDrumPattern (double sampleRate, double seconds, int numChannels);
