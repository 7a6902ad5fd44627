#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

bool parsePresetNumber (const juce::String& text, double& value);
bool validatePresetXml (const juce::XmlElement& root, const juce::AudioProcessorValueTreeState& parameterState,
                        const juce::StringArray& legacyIds);
float legalParameterValue (const juce::RangedAudioParameter& parameter, double v);
void setParamInTree (juce::ValueTree& tree, const juce::String& parameterId, double v);
bool applyPresetTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameterState,
                      const juce::StringArray& excludedIds);
