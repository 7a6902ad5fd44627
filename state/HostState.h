#pragma once

// The plug-in state that a host saves with its project: one XML document, root
// "KestrelState", inside the framework's binary XML wrapper, holding both A/B
// slots with their references, dirty flags and baselines, the active slot, the
// bypass, the options-panel flag and the keyboard-shortcut switch. The reader
// also takes the older form whose root is the bare parameter tree.
//
// The processor owns one HostState and forwards getStateInformation and
// setStateInformation to it; both run on whatever thread the host uses and
// hold the state lock throughout.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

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

namespace kestrel
{
class AbSlots;

class HostState
{
public:
    /** The two flags that travel with the host state besides the slots: whether
        the editor's options panel is open, and the shortcut cell (bit 0: keyboard
        shortcuts on; bit 1: the value came from the shared preference file). */
    HostState (juce::AudioProcessorValueTreeState& parameterState, AbSlots& slots, juce::CriticalSection& stateLock,
               std::atomic<bool>& optionsPanelOpen, std::atomic<int32_t>& shortcutCell);

    /** Writes the document into destData (its contents are replaced); destData is
        left empty when the document cannot be made. Refreshes the active slot's
        stored blob from the live state. */
    void write (juce::MemoryBlock& destData);

    /** Reads a document. Bytes that are not a usable state change nothing; a usable
        one replaces both slots, the active slot, the live parameters, the bypass
        and the two flags in one pass. Nothing is thrown. */
    void read (const void* data, int sizeInBytes);

private:
    juce::AudioProcessorValueTreeState& parameters;
    AbSlots& slots;
    juce::CriticalSection& stateLock;
    std::atomic<bool>& optionsPanelOpen;
    std::atomic<int32_t>& shortcutCell;
    const std::atomic<float>* bypassValue;  // the live raw value of "Bypass"; null when missing

    bool bypassIsAtLeastHalf() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (HostState)
};
} // namespace kestrel
