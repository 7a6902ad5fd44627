// How the editor follows its state: parameter changes from any thread through
// lock-free flags and the 16 ms poller, the processor's change messages, the
// captions that mirror a state, and the change between the two compressor
// characters.

#include "editor/KestrelAudioProcessorEditor.h"

#include "engine/ParameterTable.h"

namespace ids = kestrel::ids;

namespace
{
// Label colours at Classic (amount 0) and Vintage (amount 1); applyModeLook blends between them.
const juce::Colour classicLabelColour { 0xFF21833C };
const juce::Colour vintageLabelColour { 0xFFF2F0E9 };
// Opacity of the dimming overlay while bypass is on.
constexpr float dimmingAlpha = 0.8f;
} // namespace

//==============================================================================
void KestrelAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // May run on any thread, so it only stores atomics and raises the poller. All component work
    // waits for handleAsyncUpdate on the message thread.
    if (isClosing.load())
        return;

    if (parameterID == ids::bypass)
    {
        // The value is cached here so the message thread later acts on the state as it was at the
        // change.
        bypassOn = newValue > 0.5f;
        bypassRefreshPending = true;
        poller.raise();
        return;
    }

    // Bypass and knee type return before the dirty check, so changing them never marks the slot
    // dirty.
    if (parameterID == ids::kneeType)
    {
        kneeRefreshPending = true;
        poller.raise();
        return;
    }

    if (parameterID == ids::character)
    {
        modeVintage = newValue > 0.5f;
        modeRefreshPending = true;
    }
    else if (parameterID == ids::limiterMode)
    {
        limiterRefreshPending = true;
    }
    else if (parameterID == ids::dualMono)
    {
        dualMonoOn = newValue > 0.5f;
        channelRefreshPending = true;
    }
    else if (parameterID == ids::ratio)
    {
        ratioRefreshPending = true;
    }

    // Reached for character, limiter mode, dual mono, ratio and every other ID.
    poller.raise();

    // Preset loads and A/B operations change many parameters at once; skipping here keeps those
    // changes from flagging the slot dirty.
    if (presetLoading.load() || busyCount.load() > 0)
        return;

    // watchedParameterIds is filled before any listener is registered and never changes.
    for (const auto& id : watchedParameterIds)
    {
        // Only watched IDs request a dirty check, and the first match ends the search.
        if (id == parameterID)
        {
            slotDirtyCheckPending = true;
            poller.raise();
            return;
        }
    }
}

// Each flag is exchanged to false before it is acted on. A change that arrives during the pass
// sets the flag again and is handled on the next pass instead of being lost.
void KestrelAudioProcessorEditor::handleAsyncUpdate()
{
    if (isClosing.load())
        return;

    if (bypassRefreshPending.exchange (false))
        followBypassDimming (bypassOn.load());

    if (modeRefreshPending.exchange (false))
    {
        const auto vintage = modeVintage.load();
        // Mirrors updateModeButton, but reads the cached modeVintage instead of the parameter.
        modeButton.setButtonText (vintage ? "VINTAGE" : "CLASSIC");
        modeButton.setToggleState (vintage, juce::dontSendNotification);
        modeButton.repaint();
        // The background is sent behind everything before it animates; restackLayers then reorders
        // the rest.
        modBackgroundLayer.toBack();
        modBackgroundLayer.setVisible (true);
        modBackgroundLayer.animateTo (vintage);
        startModeCrossfade (vintage);
        restackLayers();
    }

    if (limiterRefreshPending.exchange (false))
        setLimiterModeLook ((int) rawValue (ids::limiterMode, 0.0f));

    if (channelRefreshPending.exchange (false))
        updateChannelModeButton();

    if (kneeRefreshPending.exchange (false))
        updateKneeButton();

    if (ratioRefreshPending.exchange (false))
    {
        // The raw index is clamped into the ratio table: a value past the end shows the last
        // entry, and a negative value shows the first.
        const auto index = juce::jlimit (0, kestrel::params::numRatioChoices - 1, (int) rawValue (ids::ratio, 0.0f));
        ratioLabel.setText (kestrel::params::ratioChoices[(size_t) index].name, juce::dontSendNotification);
    }

    if (slotDirtyCheckPending.exchange (false))
    {
        const auto slot = activeSlot();
        const auto dirty = processor.isSlotDirty (slot);

        // The display only refreshes when the cached dirty state actually changes, for example
        // from false to true.
        if (slotDirtyCache[slot].exchange (dirty) != dirty)
            presetDisplayRefreshPending = true;
    }

    // Checked last, so a dirty change flagged just above is drawn in the same pass.
    if (presetDisplayRefreshPending.exchange (false))
        updatePresetDisplay();
}

// Fades the dimming in or out; an open dialog takes it away again at once
// (restackLayers).
void KestrelAudioProcessorEditor::followBypassDimming (bool bypassed)
{
    // Raised to the front without taking keyboard focus.
    bypassDimOverlay.toFront (false);

    if (bypassed)
        bypassDimOverlay.show (dimmingAlpha);
    else
        bypassDimOverlay.hide();

    restackLayers();
}

void KestrelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the processor's own broadcasts are followed.
    if (isClosing.load() || source != &processor)
        return;

    // An open developer panel is closed; its knobs would otherwise keep showing the values they
    // read when they were built.
    if (devPanel.isVisible())
        closeDevPanel();

    refreshFromProcessorState();
    updatePanelToggleText();
    restackLayers();
}

// A change message also follows a host-state restore, which replaces the slots'
// references, the live slot, the dirty flags, the options-panel flag and the
// shortcut cell behind the editor's back: every copy the editor keeps is read
// again, not only the ones a parameter change would refresh.
void KestrelAudioProcessorEditor::refreshFromProcessorState()
{
    for (int slot = 0; slot < 2; ++slot)
    {
        slotPresetPaths[(size_t) slot] = processor.getSlotPresetPath (slot);

        // A blank or whitespace-only path falls back to defaultPresetReference.
        if (slotPresetPaths[(size_t) slot].trim().isEmpty())
            slotPresetPaths[(size_t) slot] = defaultPresetReference;

        slotDirtyCache[slot] = processor.isSlotDirty (slot);
    }

    // Runs after both slot paths have been read.
    replaceMissingSlotPresets();

    slotAButton.setActive (processor.isStateA());
    slotBButton.setActive (! processor.isStateA());

    // Only acts when the processor's flag and the panel's visibility disagree.
    if (processor.optionsPanelOpen.load() != infoPanel.isVisible())
        setOptionsPanelVisible (processor.optionsPanelOpen.load());

    updateShortcutsButton();
    updatePresetDisplay();
}

//==============================================================================
void KestrelAudioProcessorEditor::updatePanelToggleText()
{
    // Either panel being open shows "-"; when both are closed, the button shows "+".
    const auto open = infoPanel.isVisible() || devPanel.isVisible();
    panelToggleButton.setToggleState (open, juce::dontSendNotification);
    panelToggleButton.setButtonText (open ? "-" : "+");
    panelToggleButton.repaint();
}

void KestrelAudioProcessorEditor::updateShortcutsButton()
{
    shortcutsButton.setToggleState ((processor.shortcutCell.load() & brenUiShortcuts::onBit) != 0,
                                    juce::dontSendNotification);
    shortcutsButton.repaint();
}

void KestrelAudioProcessorEditor::updateChannelModeButton()
{
    // The button is only enabled for 2 inputs and 2 outputs. Any other layout shows a disabled
    // "MONO".
    const auto stereo = processor.getTotalNumInputChannels() == 2 && processor.getTotalNumOutputChannels() == 2;

    if (stereo)
    {
        channelModeButton.setEnabled (true);

        // If the dualMono parameter is missing, the caption stays as it was.
        if (parameter (ids::dualMono) != nullptr)
            channelModeButton.setButtonText (rawValue (ids::dualMono, 0.0f) > 0.5f ? "DUAL MONO" : "STEREO");
    }
    else
    {
        channelModeButton.setEnabled (false);
        channelModeButton.setButtonText ("MONO");
    }

    channelModeButton.repaint();
}

void KestrelAudioProcessorEditor::updateKneeButton()
{
    if (parameter (ids::kneeType) == nullptr)
        return;

    kneeButton.setButtonText (rawValue (ids::kneeType, 0.0f) > 0.5f ? "SOFT KNEE" : "HARD KNEE");
    kneeButton.repaint();
}

void KestrelAudioProcessorEditor::updateModeButton()
{
    if (parameter (ids::character) == nullptr)
        return;

    // Uses the same 0.5 threshold as parameterChanged.
    const auto vintage = rawValue (ids::character, 0.0f) > 0.5f;
    modeButton.setButtonText (vintage ? "VINTAGE" : "CLASSIC");
    modeButton.setToggleState (vintage, juce::dontSendNotification);
    modeButton.repaint();
}

//==============================================================================
void KestrelAudioProcessorEditor::initModeLook()
{
    auto* character = parameter (ids::character);

    if (character == nullptr)
        return;

    // Sets the background opacity and the crossfade to the current character at once, without any
    // animation.
    const auto vintage = character->getValue() > 0.5f;
    modBackgroundLayer.setVisible (true);
    modBackgroundLayer.setOpacity (vintage ? 1.0f : 0.0f);
    modBackgroundLayer.toBack();
    jumpModeCrossfade (vintage);
}

void KestrelAudioProcessorEditor::startModeCrossfade (bool toVintage)
{
    const auto target = toVintage ? 1.0f : 0.0f;

    // Already at the target, so the state is set directly and no 16 ms timer runs for nothing.
    if (juce::approximatelyEqual (modeAmount, target))
    {
        jumpModeCrossfade (toVintage);
        return;
    }

    // The fade starts from the current amount, so reversing mid-fade continues from where the look
    // already is.
    modeFadeFrom = modeAmount;
    modeFadeTo = target;
    modeFadeDurationMs = 250;
    modeFadeStartMs = clock();
    vantaLookAndFeel.fadingToVintage = toVintage;
    startTimer (16);
}

void KestrelAudioProcessorEditor::jumpModeCrossfade (bool vintage)
{
    const auto x = vintage ? 1.0f : 0.0f;
    // All three are set together, so a later startModeCrossfade starts from this point.
    modeAmount = modeFadeFrom = modeFadeTo = x;
    vantaLookAndFeel.fadingToVintage = vintage;
    vantaLookAndFeel.vintageAmount = x;
    stopTimer();
    // force recolours even the labels that are being edited.
    applyModeLook (x, true);
    repaintModeControls();
}

void KestrelAudioProcessorEditor::timerCallback()
{
    if (isClosing.load())
    {
        stopTimer();
        return;
    }

    // The difference is taken as a 32-bit unsigned count, so a millisecond clock that wraps still
    // gives a small elapsed time.
    const auto elapsed = (float) (juce::uint32) (clock() - modeFadeStartMs);
    const auto t = modeFadeDurationMs <= 0 ? 1.0f : juce::jlimit (0.0f, 1.0f, elapsed / (float) modeFadeDurationMs);
    // Smoothstep easing: t = 0.5 gives s = 0.5, and t = 0.25 gives (3 - 0.5) × 0.0625 = 0.15625,
    // so the fade starts and ends slowly.
    const auto s = (3.0f - 2.0f * t) * t * t;
    modeAmount = modeFadeFrom + (modeFadeTo - modeFadeFrom) * s;
    vantaLookAndFeel.vintageAmount = juce::jlimit (0.0f, 1.0f, modeAmount);
    applyModeLook (modeAmount, false);
    repaintModeControls();

    // s reaches 1 only once t is clamped at 1, that is, after the full 250 ms.
    if (s >= 1.0f)
        stopTimer();
}

void KestrelAudioProcessorEditor::applyModeLook (float amount, bool force)
{
    const auto colour = classicLabelColour.interpolatedWith (vintageLabelColour, juce::jlimit (0.0f, 1.0f, amount));

    for (auto* label : { &ratioLabel, &pushLabel, &glowLabel })
    {
        // During a fade, a label that is being edited keeps its colour; only a forced call
        // recolours it.
        if (label->isBeingEdited() && ! force)
            continue;

        label->setColour (juce::Label::textColourId, colour);
        label->repaint();
    }
}

void KestrelAudioProcessorEditor::repaintModeControls()
{
    // These controls are repainted so they redraw with the look-and-feel's new vintageAmount.
    for (auto* c : std::initializer_list<juce::Component*> { &inputGainKnob, &outputGainKnob, &thresholdSlider,
                                                             &ratioSlider, &pushSlider, &glowSlider })
        c->repaint();
}
