/*
 * Holds one rounding rule per tracked parameter, in tracked order, and uses it in two ways.
 * quantiseTracked snaps a normalised value onto the rule's step in real units. trackedValuesMatch
 * compares two values by their rounded display keys. The string-keyed functions at the end only
 * look up the tracked index and the parameter, then forward. Nothing here locks or allocates, so
 * these functions may run on the audio thread.
 */
#include "state/ParameterCompare.h"

#include "engine/ParameterTable.h"

#include <cmath>

namespace
{
enum class Key
{
    hundredths,       // nearest 0.01
    tenths,           // nearest 0.1
    integer,          // nearest integer
    percent,          // nearest integer of v x 100
    choiceIndex,      // half away from zero, clamped to 0..7
    highPassHz        // -1 for off, else the frequency in hertz
};

struct Rule
{
    // Only Attack, Release, the two saturations, ReleaseShape, Mix and HPF_SC have a step;
    // quantiseTracked returns the other parameters only clamped to 0..1.
    double step;  // quantisation step in real units; 0 for none
    Key key;
};

// In the tracked order of kestrel::ids::tracked.
constexpr Rule rules[kestrel::ids::numTracked] = {
    { 0.0,  Key::hundredths },   // inputGain
    { 0.0,  Key::hundredths },   // outputGain
    { 0.1,  Key::tenths },       // Attack
    { 1.0,  Key::integer },      // Release
    { 0.0,  Key::hundredths },   // threshold
    { 0.0,  Key::choiceIndex },  // ratio
    { 1.0,  Key::integer },      // EvenSaturation
    { 1.0,  Key::integer },      // OddSaturation
    { 0.01, Key::percent },      // ReleaseShape
    { 0.01, Key::percent },      // Mix
    { 0.0,  Key::integer },      // DualMono
    { 0.0,  Key::integer },      // MOD
    { 0.0,  Key::integer },      // SafeLimiterMode
    { 1.0,  Key::highPassHz },   // HPF_SC
    { 0.0,  Key::hundredths },   // LPF_SC
    { 0.0,  Key::integer },      // TRAFO1
    { 0.0,  Key::integer },      // TRAFO2
};

// Halves to even: the default floating-point rounding.
double nearest (double v) { return std::nearbyint (v); }

// Example keys: hundredths turns 0.125 into 12.5, which rounds to even 12, giving 0.12.
// choiceIndex rounds halves away from zero, so 2.5 becomes 3. highPassHz turns 3.4 into 12, 300
// into 250, and 0 or below into -1.
double keyOf (Key key, double v)
{
    switch (key)
    {
        case Key::hundredths:  return nearest (v * 100.0) / 100.0;
        case Key::tenths:      return nearest (v * 10.0) / 10.0;
        case Key::integer:     return nearest (v);
        case Key::percent:     return nearest (v * 100.0);
        case Key::choiceIndex: return juce::jlimit (0.0, 7.0, std::round (v));
        case Key::highPassHz:
        {
            const auto i = nearest (v);
            return i <= 0.0 ? -1.0 : std::min (i, 241.0) + 9.0;
        }
    }

    return v;
}
} // namespace

// Halves go away from zero: v 2.5 with step 1 gives 3, and -2.5 gives -3.
double roundToStep (double v, double step)
{
    if (! std::isfinite (v) || ! std::isfinite (step) || step <= 0.0)
        return v;

    return std::round (v / step) * step;
}

namespace kestrel
{
// A linear scan with one string compare per entry.
int trackedIndexOf (const juce::String& id) noexcept
{
    for (int i = 0; i < ids::numTracked; ++i)
        if (id == ids::tracked[(size_t) i])
            return i;

    return -1;
}

float quantiseTracked (int trackedIndex, const juce::RangedAudioParameter* parameter, float normalised)
{
    const auto a = juce::jlimit (0.0f, 1.0f, normalised);

    if (parameter == nullptr || trackedIndex < 0 || rules[trackedIndex].step <= 0.0)
        return a;

    const auto& range = parameter->getNormalisableRange();
    const auto real = (double) range.convertFrom0to1 (a);
    // Rounding can land past an end of the range, so the real value is clamped back before it is
    // normalised.
    const auto snapped = juce::jlimit ((double) range.start, (double) range.end, roundToStep (real, rules[trackedIndex].step));
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 ((float) snapped));
}

bool trackedValuesMatch (int trackedIndex, const juce::RangedAudioParameter* parameter, float a, float b)
{
    // Without a parameter, the normalised values are compared within 0.000001.
    if (parameter == nullptr)
        return std::abs (a - b) <= 0.000001f;

    const auto& range = parameter->getNormalisableRange();
    const auto realA = (double) range.convertFrom0to1 (a);
    const auto realB = (double) range.convertFrom0to1 (b);

    // An untracked index compares the exact real values.
    if (trackedIndex < 0)
        return realA == realB;

    return keyOf (rules[trackedIndex].key, realA) == keyOf (rules[trackedIndex].key, realB);  // a NaN key matches nothing
}
} // namespace kestrel

double compareKeyForId (const juce::String& id, double v)
{
    const auto index = kestrel::trackedIndexOf (id);
    return index < 0 ? v : keyOf (rules[index].key, v);
}

float quantiseForCompare (const juce::AudioProcessorValueTreeState& parameterState, const juce::String& id,
                          float normalised)
{
    return kestrel::quantiseTracked (kestrel::trackedIndexOf (id), parameterState.getParameter (id), normalised);
}

bool valuesMatchForId (const juce::AudioProcessorValueTreeState& parameterState, const juce::String& id,
                       float a, float b)
{
    return kestrel::trackedValuesMatch (kestrel::trackedIndexOf (id), parameterState.getParameter (id), a, b);
}
