#pragma once

// The comparison rules of the A/B dirty tracking: a slot counts as changed only
// where a value differs at the precision the editor shows (0.01 dB, 0.1 ms of
// attack, whole milliseconds of release, whole percent, whole steps, whole hertz).
// Every function here is lock-free and allocation-free: parameterChanged calls
// them on whatever thread changed the parameter, the audio thread included.

#include <juce_audio_processors/juce_audio_processors.h>

/** v rounded to a multiple of step, halves away from zero; v unchanged for a
    non-finite v or step, or a step <= 0. */
double roundToStep (double v, double step);

/** The comparison key of a real (denormalised) value of a tracked parameter;
    v itself for an identifier that is not tracked. */
double compareKeyForId (const juce::String& id, double v);

/** A normalised value snapped to the parameter's quantisation step, normalised again. */
float quantiseForCompare (const juce::AudioProcessorValueTreeState& parameterState, const juce::String& id,
                          float normalised);

/** Whether two quantised normalised values are the same at display precision. */
bool valuesMatchForId (const juce::AudioProcessorValueTreeState& parameterState, const juce::String& id,
                       float a, float b);

namespace kestrel
{
/** The same rules for tracked parameter number i, with its parameter already
    looked up (null when the parameter state lacks it). */
float quantiseTracked (int trackedIndex, const juce::RangedAudioParameter* parameter, float normalised);
bool trackedValuesMatch (int trackedIndex, const juce::RangedAudioParameter* parameter, float a, float b);

/** The position of an identifier in the tracked order, or -1. */
int trackedIndexOf (const juce::String& id) noexcept;
} // namespace kestrel
