// What the editor does when asked: keyboard commands through the key listener,
// and clicks on its buttons.

#include "editor/KestrelAudioProcessorEditor.h"

#include "engine/ParameterTable.h"

namespace ids = kestrel::ids;

namespace
{
// Peak opacity that buttonClicked hands to flashButton for the brief flash on a clicked bar
// button.
constexpr float clickFlashPeakAlpha = 0.4f;

// Raises busyCount for as long as it lives: an A/B operation's own parameter
// changes must not ask for dirty checks, however the operation ends.
class BusySpell
{
public:
    // The counter rises here and falls in the destructor, so a break, an early return or an
    // exception out of an A/B case still restores it. Spells nest: two live spells leave the count
    // at 2, and parameterChanged skips dirty checks while it is above zero.
    explicit BusySpell (std::atomic<int>& counter) : count (counter) { ++count; }
    ~BusySpell() { --count; }

private:
    std::atomic<int>& count;
};
} // namespace

//==============================================================================
std::optional<EditorCommand> commandForKey (const juce::KeyPress& key)
{
    auto character = key.getTextCharacter();

    // X11 (and Windows) hand Ctrl + a letter over as a control character; the
    // key code still names the letter.
    if (character < 0x20)
    {
        const auto code = key.getKeyCode();
        character = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ? (juce::juce_wchar) code : 0;
    }

    // Upper-casing makes 'i' and 'I' the same command. Letters are matched before any modifier is
    // looked at, so Shift+A still switches slots.
    switch (juce::CharacterFunctions::toUpperCase (character))
    {
        case 'I': return EditorCommand::toggleInfoPanel;
        case 'A': return EditorCommand::switchSlot;
        case 'B': return EditorCommand::toggleBypass;
        case 'C': return EditorCommand::copySlotToOther;
        case 'P': return EditorCommand::openPresetMenu;
        case 'M': return EditorCommand::toggleMode;
        default: break;
    }

    // Arrow keys carry no text character, so they fall through the switch and only count with
    // Shift held.
    if (key.getModifiers().isShiftDown())
    {
        if (key.getKeyCode() == juce::KeyPress::rightKey)
            return EditorCommand::nextPreset;

        if (key.getKeyCode() == juce::KeyPress::leftKey)
            return EditorCommand::previousPreset;
    }

    return std::nullopt;
}

// Commands run only when no dialog is open, nothing editable has focus, no value label is being
// edited, and the shared shortcut cell has its on bit set. Otherwise, typing an "a" into a field
// would also switch slots.
bool KestrelAudioProcessorEditor::takesKeyCommands() const
{
    // A dialog is modal to the user: nothing acts behind it, also while it fades out.
    if (openDialogCount > 0)
        return false;

    // Walks up from the focused component, so a text editor nested at any depth still blocks the
    // keys.
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return false;

    for (auto* label : { &ratioLabel, &threshLabel, &pushLabel, &glowLabel })
        if (label->isBeingEdited())
            return false;

    return (processor.shortcutCell.load() & brenUiShortcuts::onBit) != 0;
}

// Returning false passes the key on to other listeners; true consumes it once the command has run.
bool BrenDialog::InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // An editor that is gone, or is not a Kestrel editor, gives null, and the key is passed on.
    auto* target = dynamic_cast<KestrelAudioProcessorEditor*> (editor.getComponent());

    if (target == nullptr || ! target->takesKeyCommands())
        return false;

    const auto command = commandForKey (key);

    if (! command.has_value())
        return false;

    target->handleCommandMessage (static_cast<int> (*command));
    return true;
}

//==============================================================================
void KestrelAudioProcessorEditor::handleCommandMessage (int commandId)
{
    // Once teardown has begun, commands are dropped so that no closing component is touched.
    if (isClosing.load())
        return;

    switch (static_cast<EditorCommand> (commandId))
    {
        case EditorCommand::toggleInfoPanel:
            setOptionsPanelVisible (! infoPanel.isVisible());
            break;

        case EditorCommand::switchSlot:
        {
            // Keeps busyCount above zero while the slot switches, so the parameter changes that
            // the switch causes schedule no dirty check. The dirty state is synced explicitly
            // below instead.
            BusySpell busy (busyCount);

            if (processor.isStateA())
                processor.switchToStateB();
            else
                processor.switchToStateA();

            // Both buttons follow what the processor reports after the switch, not the direction
            // that was asked for.
            slotAButton.setActive (processor.isStateA());
            slotBButton.setActive (! processor.isStateA());
            slotAButton.animateHighlight (0.0f);
            slotBButton.animateHighlight (0.0f);
            syncSlotDirty (activeSlot());
            // handleAsyncUpdate consumes this flag and redraws the preset display.
            presetDisplayRefreshPending = true;
            poller.raise();
            break;
        }

        case EditorCommand::toggleBypass:
            flipParameter (ids::bypass);
            break;

        case EditorCommand::toggleMode:
            flipParameter (ids::character);
            break;

        case EditorCommand::copySlotToOther:
        {
            BusySpell busy (busyCount);
            // Slots are 0 and 1, so 1 - from is the other one: live slot 0 copies into 1.
            const auto from = activeSlot();
            const auto to = 1 - from;

            // If the copy fails, the interface stays as it was and no toast shows.
            if (processor.copySlot (from, to))
            {
                applySlotToUi (to);
                showSlotToast (to);
            }
            break;
        }

        case EditorCommand::openPresetMenu:
            togglePresetMenu();
            break;

        // The arrow commands go through buttonClicked, so they also flash the preset buttons the
        // way a click does.
        case EditorCommand::nextPreset:
            buttonClicked (&nextPresetButton);
            break;

        case EditorCommand::previousPreset:
            buttonClicked (&prevPresetButton);
            break;

        default:
            break;
    }
}

void KestrelAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (isClosing.load() || button == nullptr)
        return;

    // The preset display is a BarButton too, but it is left out of the click flash.
    if (dynamic_cast<BarButton*> (button) != nullptr && button != &presetDisplay)
        flashButton (*button, clickFlashPeakAlpha);

    // The toggle button's own state decides whether the options panel opens or closes.
    if (button == &panelToggleButton)
        setOptionsPanelVisible (panelToggleButton.getToggleState());
    else if (button == &modeButton)
        flipParameter (ids::character);
    else if (button == &limiterModeButton)
        cycleLimiterMode();
    else if (button == &slotAButton)
        selectSlot (0);
    else if (button == &slotBButton)
        selectSlot (1);
    else if (button == &prevPresetButton)
        stepPreset (-1);
    else if (button == &nextPresetButton)
        stepPreset (+1);
    else if (button == &presetDisplay)
        togglePresetMenu();
    else if (button == &manualButton)
        openWebPage (manualsPageUrl());
    else if (button == &websiteButton)
        openWebPage (productPageUrl());
    else if (button == &shortcutsButton)
        toggleShortcuts();
    // Every other button acts on its own: the bound switches and "BYP" through
    // their attachments, the developer panel's page buttons and switches through
    // their onClick (DevPanelControls).
}

//==============================================================================
void KestrelAudioProcessorEditor::flipParameter (const juce::String& parameterID)
{
    // An unknown ID does nothing.
    auto* p = parameter (parameterID);

    if (p == nullptr)
        return;

    p->beginChangeGesture();
    // A normalised value below 0.5 becomes 1 and any other value becomes 0, so a two-state
    // parameter flips. The begin and end gesture calls let the host record it as one edit.
    p->setValueNotifyingHost (p->getValue() < 0.5f ? 1.0f : 0.0f);
    p->endChangeGesture();
}

void KestrelAudioProcessorEditor::cycleLimiterMode()
{
    auto* p = parameter (ids::limiterMode);

    if (p == nullptr)
        return;

    int next = 0;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
    {
        const auto n = choice->choices.size();
        // Advances the index and wraps. With 3 choices at index 2, next is 0. The normalised value
        // is next/(n-1), so index 1 of 3 is sent as 0.5. With a single choice, it is sent as 0.
        next = n < 1 ? 0 : (choice->getIndex() + 1) % n;
        choice->beginChangeGesture();
        choice->setValueNotifyingHost (n < 2 ? 0.0f : (float) next / (float) (n - 1));
        choice->endChangeGesture();
    }
    else
    {
        // A non-choice parameter is treated as three modes. A raw value of 1 gives next 2, sent as
        // 1.0; a raw value of 2 wraps to 0.
        next = ((int) rawValue (ids::limiterMode, 0.0f) + 1) % 3;
        p->beginChangeGesture();
        p->setValueNotifyingHost ((float) next * 0.5f);
        p->endChangeGesture();
    }

    setLimiterModeLook (next); // at once, not at the next tick
}

void KestrelAudioProcessorEditor::toggleShortcuts()
{
    // The new state is the opposite of the current on bit.
    const auto on = (processor.shortcutCell.load() & brenUiShortcuts::onBit) == 0;
    brenUiShortcuts::writePreference (processor.shortcutCell, brenUiShortcuts::preferenceFile (brenUiShortcuts::productName), on);

    // Only non-standalone wrappers broadcast the change, passing their wrapper type with the new
    // state.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        brenUiShortcuts::broadcast (processor.shortcutCell, brenUiShortcuts::productName, (int) processor.wrapperType, on);

    updateShortcutsButton();
}

juce::URL KestrelAudioProcessorEditor::manualsPageUrl()
{
    // Both pages are children of the manufacturer website that is set at build time.
    return juce::URL (JucePlugin_ManufacturerWebsite).getChildURL ("manuals/");
}

juce::URL KestrelAudioProcessorEditor::productPageUrl()
{
    return juce::URL (JucePlugin_ManufacturerWebsite).getChildURL ("kestrel/");
}
