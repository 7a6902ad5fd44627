#pragma once

// The process-wide record behind "Copy state" and "Paste state": one per loaded
// plug-in module, shared by every instance in the host process. It is not the
// operating system's clipboard.
//
// Lock order: the clipboard's lock is taken before an instance's state lock, never
// after it.

#include <juce_core/juce_core.h>

#include <vector>

namespace kestrel
{
class AbSlots;
}

struct StateClipboard
{
    juce::CriticalSection lock;
    juce::MemoryBlock blob;          // empty: nothing copied yet
    juce::String presetPath;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;
};

/** The module's clipboard, created on first use. Any thread. */
StateClipboard& getStateClipboard();

namespace kestrel
{
/** Copies a slot (for the active slot, a fresh snapshot of the live state) with its
    reference, dirty flag and baseline, all read under the slots' state lock (taken
    inside the clipboard's), so they belong to one state. False, and the clipboard
    untouched, when the slot's state cannot be produced. Message thread. */
bool copySlotToClipboard (AbSlots& slots, int slot);

/** Gives a slot everything the clipboard holds; false when it holds nothing usable
    (nothing copied yet, or a state the slot refuses). Message thread. */
bool pasteClipboardToSlot (AbSlots& slots, int slot);
} // namespace kestrel
