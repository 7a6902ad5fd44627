#include "state/StateClipboard.h"

#include "state/AbSlots.h"
#include "state/PresetPaths.h"

StateClipboard& getStateClipboard()
{
    static StateClipboard clipboard;
    return clipboard;
}

namespace kestrel
{
bool copySlotToClipboard (AbSlots& slots, int slot)
{
    const auto s = juce::jlimit (0, 1, slot);
    juce::MemoryBlock blob;

    if (! slots.getSlotBlob (s, blob))
        return false;

    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.blob = std::move (blob);
    clipboard.presetPath = referenceOrDefault (slots.getSlotPresetPath (s));
    clipboard.dirty = slots.isSlotDirty (s);
    clipboard.hasBaseline = slots.hasSlotBaseline (s);
    clipboard.baseline = slots.getSlotBaseline (s);
    return true;
}

bool pasteClipboardToSlot (AbSlots& slots, int slot)
{
    const auto s = juce::jlimit (0, 1, slot);
    StateClipboard copy;
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        copy.blob = clipboard.blob;
        copy.presetPath = clipboard.presetPath;
        copy.dirty = clipboard.dirty;
        copy.hasBaseline = clipboard.hasBaseline;
        copy.baseline = clipboard.baseline;
    }

    // The clipboard's lock is released before the instance's state lock is taken.
    return slots.pasteSlot (s, copy.blob, referenceOrDefault (copy.presetPath), copy.dirty, copy.hasBaseline,
                            copy.baseline);
}
} // namespace kestrel
