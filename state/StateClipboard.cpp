#include "state/StateClipboard.h"

#include "engine/KestrelAudioProcessor.h"
#include "state/PresetPaths.h"

StateClipboard& getStateClipboard()
{
    static StateClipboard clipboard;
    return clipboard;
}

namespace kestrel
{
namespace
{
} // namespace

bool copySlotToClipboard (KestrelAudioProcessor& processor, int slot)
{
    const auto s = juce::jlimit (0, 1, slot);
    juce::MemoryBlock blob;

    if (! processor.getSlotBlob (s, blob))
        return false;

    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.blob = std::move (blob);
    clipboard.presetPath = referenceOrDefault (processor.getSlotPresetPath (s));
    clipboard.dirty = processor.isSlotDirty (s);
    clipboard.hasBaseline = processor.hasSlotBaseline (s);
    clipboard.baseline = processor.getSlotBaseline (s);
    return true;
}

bool pasteClipboardToSlot (KestrelAudioProcessor& processor, int slot)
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

    // The clipboard's lock is released before the processor's state lock is taken.
    const juce::ScopedLock lock (processor.stateLock);

    if (! processor.isValidSlotBlob (copy.blob) || ! processor.loadSlotFromBlob (s, copy.blob))
        return false;

    processor.setSlotPresetInfo (s, referenceOrDefault (copy.presetPath), copy.dirty, copy.hasBaseline, copy.baseline);
    return true;
}
} // namespace kestrel
