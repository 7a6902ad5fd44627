#pragma once

// Helpers on parameter trees in the layout of the live parameter state
// ("PARAMETERS_V2" with one "PARAM" child per parameter), shared by the A/B
// slots and the host state.

#include <juce_audio_processors/juce_audio_processors.h>

/** Depth-first search, in document order, for the first "PARAM" element with this
    id whose "value" is a strict number; gives its legal value, normalised. */
bool findParamValueInXml (const juce::XmlElement& element, const juce::String& id, float& out,
                          const juce::RangedAudioParameter* parameter);

/** Whether every value the parameter state would take from the tree (the
    "value" of each direct child whose "id" names one of its parameters) reads
    as a finite number. The framework reads "nan" and "inf" texts as such and
    hands them to the parameter as they are. */
bool holdsOnlyFiniteValues (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameterState);

/** Sets every "PARAM" of a known parameter, at any depth, to the layout default. */
void resetParamsToDefaults (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameterState);

/** Removes what never travels with a slot: the root's "isStateA" and the "Bypass" PARAM. */
void stripSlotOnlyKeys (juce::ValueTree& tree);

/** Removes every direct "PARAM" child with this id. */
void removeParamById (juce::ValueTree& tree, const juce::String& id);

/** Replaces slotTree's PARAM of this id with a copy of live's; false when live has none. */
bool carryLiveParam (const juce::ValueTree& live, juce::ValueTree& slotTree, const juce::String& id);

/** The tree as the framework's binary XML; false (and out emptied) when it cannot be written. */
bool treeToBinary (const juce::ValueTree& tree, juce::MemoryBlock& out);

/** Reads the framework's binary XML wrapper strictly: the declared text length
    must fit in the bytes and the text must be valid UTF-8. The framework's own
    reader parses whatever part of a truncated block is there, and malformed
    UTF-8 can send its string scanners past the end of their buffers. */
std::unique_ptr<juce::XmlElement> readBinaryXml (const void* data, size_t sizeInBytes);
