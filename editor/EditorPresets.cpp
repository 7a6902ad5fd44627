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
void KestrelAudioProcessorEditor::loadPreset (const juce::String& path)
{
    const juce::ScopedLock lock (processor.stateLock);

    if (isClosing.load() || presetManager == nullptr || path.isEmpty() || presetLoading.load())
        return;

    const LoadSpell loading (busyCount, presetLoading);

    auto* bypass = parameter (ids::bypass);
    const auto wasBypassed = bypass != nullptr && bypass->getValue() > 0.5f;
    const auto file = presetManager->resolvePresetFile (path);
    const auto modeWasOn = rawValue (ids::character, 0.0f) > 0.5f;

    if (! presetManager->loadPresetFile (file))
    {
        showConfirmDialog (this, "Preset not loaded", "We couldn't load this preset. Please try again.", "OK", {},
                           [] (int) {});
        return;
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
}

// Every preset of the list takes part, factory and user alike, in the list's
// order (not the menu's).
void KestrelAudioProcessorEditor::stepPreset (int direction)
{
    if (! presetListScanned)
        rescanPresets();

    if (presetManager == nullptr || presetList.empty())
        return;

    const auto target = presetStepTarget (presetList, slotPresetPaths[(size_t) activeSlot()], direction);

    if (target >= 0)
        loadPreset (presetList[(size_t) target].path);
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
