#pragma once

// The plug-in state that a host saves with its project: one XML document, root
// "KestrelState", inside the framework's binary XML wrapper, holding both A/B
// slots with their references, dirty flags and baselines, the active slot, the
// bypass, the options-panel flag and the keyboard-shortcut switch. The reader
// also takes the older form whose root is the bare parameter tree.

#include <juce_core/juce_core.h>

namespace kestrel::hostState
{
inline constexpr const char* versionWritten = "1.5.4";

/** The 17 baseline values in fixed notation with nine decimals, joined by ",". */
juce::String baselineToText (const float* values);

/** Decodes a MemoryBlock's base-64 text form. Unlike the framework's decoder it
    refuses a size prefix that the text cannot hold (a negative or huge prefix
    would otherwise make it allocate without bound). */
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& out);
} // namespace kestrel::hostState
