// The editor's preset list, the preset menu and the preset display. The list,
// the menu and stepping through presets are kept to their smallest form here:
// the preset browser fills them in.

#include "editor/KestrelAudioProcessorEditor.h"

#include <algorithm>

//==============================================================================
void KestrelAudioProcessorEditor::rescanPresets()
{
}

juce::String KestrelAudioProcessorEditor::defaultPresetPath()
{
    return defaultPresetReference;
}

// A slot whose reference is not in the editor's list (a preset deleted or
// renamed on disk, or a state from another machine) shows and steps from the
// default preset instead. The processor's own references are left alone.
void KestrelAudioProcessorEditor::replaceMissingSlotPresets()
{
    if (! presetListScanned)
        return;

    const auto fallback = defaultPresetPath();

    for (auto& path : slotPresetPaths)
    {
        const auto wanted = path.trim();
        const auto listed = std::any_of (presetList.begin(), presetList.end(),
                                         [&wanted] (const PresetListEntry& e) { return e.path.equalsIgnoreCase (wanted); });

        if (wanted.isEmpty() || ! listed)
            path = fallback;
    }
}

void KestrelAudioProcessorEditor::togglePresetMenu()
{
}

void KestrelAudioProcessorEditor::closePresetMenu()
{
}

void KestrelAudioProcessorEditor::refreshPresetMenuHoverLock()
{
}

void KestrelAudioProcessorEditor::stepPreset (int)
{
}

// The active slot's preset name, marked with " *" while the slot differs from
// what was loaded.
void KestrelAudioProcessorEditor::updatePresetDisplay()
{
    const auto slot = activeSlot();
    auto text = slotPresetPaths[(size_t) slot].fromLastOccurrenceOf ("/", false, false);

    if (processor.isSlotDirty (slot))
        text << " *";

    presetDisplay.setButtonText (text);
    presetDisplay.repaint();
}
