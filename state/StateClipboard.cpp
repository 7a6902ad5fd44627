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
    auto& clipboard = getStateClipboard();

    // Both locks over every read: a host restoring its state on another thread
    // between two of them would leave the blob of one state beside the
    // reference and baseline of another. The clipboard's lock comes first.
    const juce::ScopedLock clipboardLock (clipboard.lock);
    const juce::ScopedLock stateLock (slots.getStateLock());

    juce::MemoryBlock blob;

    if (! slots.getSlotBlob (s, blob))
        return false;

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
