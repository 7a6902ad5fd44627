// The editor's preset list, loading a preset into the live slot, stepping
// through the list with "<" and ">", and the preset display's caption.

#include "editor/EditorDialogCalls.h"
#include "editor/KestrelAudioProcessorEditor.h"

#include "engine/ParameterTable.h"
#include "state/PresetNames.h"

#include <algorithm>

namespace ids = kestrel::ids;

namespace
{
// The flash over the preset display after a load.
constexpr int loadFlashInMs = 50;
constexpr int loadFlashOutMs = 300;
constexpr float loadFlashPeakAlpha = 0.4f;

// Holds a counter raised, and a flag set, for as long as it lives, and puts
// the flag's earlier value back: a load's own parameter changes are no edits,
// however the load ends.
class LoadSpell
{
public:
    LoadSpell (std::atomic<int>& counter, std::atomic<bool>& flag)
        : count (counter), loading (flag), wasLoading (flag.exchange (true))
    {
        ++count;
    }

    ~LoadSpell()
    {
        --count;
        loading = wasLoading;
    }

private:
    std::atomic<int>& count;
    std::atomic<bool>& loading;
    const bool wasLoading;
};
} // namespace

//==============================================================================
void KestrelAudioProcessorEditor::rescanPresets()
{
    presetList.clear();

    if (presetManager == nullptr)
    {
        presetListScanned = true;
        return;
    }

    for (const auto& reference : presetManager->listPresetFiles())
        presetList.push_back ({ reference, reference, isNonUserPresetPath (reference) });

    std::stable_sort (presetList.begin(), presetList.end(),
                      [] (const auto& a, const auto& b) { return naturalPresetLess (a.path, b.path); });

    presetListScanned = true;
    replaceMissingSlotPresets();
}

juce::String KestrelAudioProcessorEditor::defaultPresetPath()
{
    if (presetList.empty() || presetManager == nullptr)
        return defaultPresetReference;

    const auto isPresetFile = [this] (const juce::String& reference)
    {
        return presetManager->resolvePresetFile (reference).existsAsFile();
    };

    const auto listed = std::any_of (presetList.begin(), presetList.end(), [] (const PresetListEntry& e)
                                     { return e.path.equalsIgnoreCase (defaultPresetReference); });

    if (listed && isPresetFile (defaultPresetReference))
        return defaultPresetReference;

    for (const auto& entry : presetList)
        if (isPresetFile (entry.path))
            return entry.path;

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
        if (indexOfPresetReference (presetList, path) < 0)
            path = fallback;
}

//==============================================================================
// The whole load holds the state lock, the failure dialog included, so that no
// host-state restore or A/B operation runs between reading the preset and
// taking the slot's new baseline.
bool KestrelAudioProcessorEditor::loadPreset (const juce::String& path)
{
    const juce::ScopedLock lock (processor.stateLock);

    if (isClosing.load() || presetManager == nullptr || path.isEmpty() || presetLoading.load())
        return false;

    const LoadSpell loading (busyCount, presetLoading);

    // Stepping goes on from the current preset after any load, whatever its end
    // (a failed step puts its entry back afterwards, stepPreset).
    presetStepPosition.reset();

    auto* bypass = parameter (ids::bypass);
    const auto wasBypassed = bypass != nullptr && bypass->getValue() > 0.5f;
    const auto file = presetManager->resolvePresetFile (path);
    const auto modeWasOn = rawValue (ids::character, 0.0f) > 0.5f;

    if (! presetManager->loadPresetFile (file))
    {
        showConfirmDialog (this, "Preset not loaded", "We couldn't load this preset. Please try again.", "OK", {},
                           [] (int) {});

        // The file or its folder may have gone since the last scan: look again,
        // so that a preset that no longer exists drops out of the menu and the
        // steps instead of failing at every press. A slot whose own preset went
        // with it shows the default from now on, as after a delete.
        rescanPresets();
        presetDisplayRefreshPending = true;
        poller.raise();
        return false;
    }

    if (bypass != nullptr && (bypass->getValue() > 0.5f) != wasBypassed)
        bypass->setValueNotifyingHost (wasBypassed ? 1.0f : 0.0f);

    const auto active = activeSlot();
    slotPresetPaths[(size_t) active] = path;
    processor.setActiveSlotPresetPath (path);

    const auto modeIsOn = rawValue (ids::character, 0.0f) > 0.5f;
    modBackgroundLayer.toBack();
    modBackgroundLayer.setVisible (true);

    if (modeIsOn == modeWasOn)
    {
        modBackgroundLayer.setOpacity (modeIsOn ? 1.0f : 0.0f);
        jumpModeCrossfade (modeIsOn);
    }
    else
    {
        modBackgroundLayer.animateTo (modeIsOn);
        startModeCrossfade (modeIsOn);
    }

    // The character is done: the flag that the load's change of "MOD" raised
    // would only start the same cross-fade again at the next tick.
    modeRefreshPending = false;

    updateModeButton();
    updateChannelModeButton();
    updateKneeButton();
    setLimiterModeLook ((int) rawValue (ids::limiterMode, 0.0f));

    const auto ratioIndex = juce::jlimit (0, kestrel::params::numRatioChoices - 1, (int) rawValue (ids::ratio, 0.0f));
    ratioLabel.setText (kestrel::params::ratioChoices[(size_t) ratioIndex].name, juce::dontSendNotification);

    infoPanel.repaint();
    restackLayers();

    presetLoadFlash.setBounds (presetDisplay.getBounds());
    presetLoadFlash.toFront (false);
    presetLoadFlash.flash (loadFlashInMs, loadFlashOutMs, loadFlashPeakAlpha, 1);

    slotDirtyCache[active] = processor.isSlotDirty (active);
    presetDisplayRefreshPending = true;
    poller.raise();

    // Parameter values and names as the host shows them may all have changed.
    // Latency never does: the VST3 wrapper tells the host of it only when it changed.
    processor.updateHostDisplay();
    return true;
}

// Every preset of the list takes part, factory and user alike, in the list's
// order (not the menu's). A step onto a preset that cannot be loaded stays
// there, though the slot keeps its preset, so that the next press in the same
// direction moves past it rather than failing on it again.
void KestrelAudioProcessorEditor::stepPreset (int direction)
{
    if (! presetListScanned)
        rescanPresets();

    if (presetManager == nullptr || presetList.empty() || isClosing.load() || presetLoading.load())
        return;

    const auto slot = activeSlot();
    auto from = slotPresetPaths[(size_t) slot];

    if (presetStepPosition.has_value() && presetStepPosition->slot == slot
        && presetStepPosition->slotPreset == slotPresetPaths[(size_t) slot]
        && indexOfPresetReference (presetList, presetStepPosition->entry) >= 0)
        from = presetStepPosition->entry;

    const auto target = presetStepTarget (presetList, from, direction);

    if (target < 0)
        return;

    const auto path = presetList[(size_t) target].path;

    if (loadPreset (path))
        return;

    // The failed load has rescanned the list. An entry that has gone is simply
    // not there for the next step; one still listed becomes the place to step
    // on from. The position is kept for the slot's reference as it is now,
    // which that rescan may have replaced by the default.
    if (indexOfPresetReference (presetList, path) >= 0)
        presetStepPosition = PresetStepPosition { slot, slotPresetPaths[(size_t) slot], path };
    else if (from != slotPresetPaths[(size_t) slot] && indexOfPresetReference (presetList, from) >= 0)
        presetStepPosition = PresetStepPosition { slot, slotPresetPaths[(size_t) slot], from };
}

// The active slot's preset name, marked with " *" while the slot differs from
// what was loaded; derived afresh each time, never stored.
void KestrelAudioProcessorEditor::updatePresetDisplay()
{
    if (! presetListScanned && presetManager != nullptr)
        rescanPresets();

    const auto slot = activeSlot();
    const auto listEmpty = presetManager == nullptr || presetList.empty();

    presetDisplay.setButtonText (presetDisplayText (slotPresetPaths[(size_t) slot], processor.isSlotDirty (slot), listEmpty));
    presetDisplay.repaint();
}
