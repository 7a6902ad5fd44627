#pragma once

// The nineteen host parameters as the framework's parameter objects: the layout
// built from the parameter table (engine/ParameterTable.h), and the texts a host
// shows and accepts for each of them. The processor hands the layout to its
// parameter state once; presets, the preset generator and the command-line host
// build the same parameters through OfflineParameterState.

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ParameterTable.h"

/** Builds the parameter layout; the processor hands it to its parameter state once. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The number in a typed text, or 0 when the text is not a plain decimal number.
    Accepts one unit suffix ("%", dB, ms, kHz, Hz, sec, s, x; the letters in any case);
    "kHz" multiplies by 1000. No exponent, no inner blanks, no thousands separators. */
float parseValueText (const juce::String& text);

namespace kestrel
{
/** The choice lists of the table as the framework's string arrays. */
const juce::StringArray& ratioChoices();            // "1.5:1" ... "SMASH"
const juce::StringArray& limiterModeChoices();      // "Off", "Safe", "Aggro"
const juce::StringArray& kneeModeChoices();         // "Hard", "Soft"
const juce::StringArray& compressorModeChoices();   // "Classic", "Vintage"

/** The host-facing value texts, one function per kind of parameter. */
namespace valueText
{
    juce::String decibels (float value);
    juce::String millisecondsTwoDecimals (float value);
    juce::String wholeMilliseconds (float value);
    juce::String fractionAsPercent (float value);
    juce::String percent (float value);
    juce::String highPassFrequency (float index);
    juce::String onOff (bool value);
    juce::String channelMode (bool dualMono);

    float percentToFraction (const juce::String& text);
    float percentValue (const juce::String& text);
    float highPassIndexFromText (const juce::String& text);
    bool onOffFromText (const juce::String& text);
    bool channelModeFromText (const juce::String& text);
} // namespace valueText
} // namespace kestrel
