// The A/B slots as the editor shows them: which one is live, the editor's
// copies of each slot's preset reference and dirty flag, and the pulse over a
// slot's button when it receives a state.

#include "editor/KestrelAudioProcessorEditor.h"

int KestrelAudioProcessorEditor::activeSlot() const noexcept
{
    return processor.isStateA() ? 0 : 1;
}

// A left click on "A" or "B".
void KestrelAudioProcessorEditor::selectSlot (int slot)
{
    const auto s = juce::jlimit (0, 1, slot);
    ++busyCount;

    if (s == 0)
        processor.switchToStateA();
    else
        processor.switchToStateB();

    slotAButton.setActive (s == 0);
    slotBButton.setActive (s == 1);
    slotAButton.animateHighlight (0.0f);
    slotBButton.animateHighlight (0.0f);

    for (int i = 0; i < 2; ++i)
        slotPresetPaths[(size_t) i] = processor.getSlotPresetPath (i);

    processor.ensureSlotBaseline (s);
    slotDirtyCache[s] = processor.isSlotDirty (s);
    presetDisplayRefreshPending = true;
    poller.raise();
    --busyCount;
}

void KestrelAudioProcessorEditor::syncSlotDirty (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    processor.ensureSlotBaseline (slot);
    slotDirtyCache[slot] = processor.isSlotDirty (slot);
}

void KestrelAudioProcessorEditor::applySlotToUi (int slot)
{
    const auto s = juce::jlimit (0, 1, slot);
    slotPresetPaths[(size_t) s] = processor.getSlotPresetPath (s);
    processor.ensureSlotBaseline (s);
    slotDirtyCache[s] = processor.isSlotDirty (s);
    presetDisplayRefreshPending = true;
    poller.raise();
}

void KestrelAudioProcessorEditor::showSlotToast (int)
{
}
