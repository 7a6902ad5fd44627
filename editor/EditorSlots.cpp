// The A/B slots as the editor shows them: which one is live, the editor's
// copies of each slot's preset reference and dirty flag, the state menu behind
// a right click on "A" or "B", and the pulse over a slot's button when it
// receives a state.

#include "editor/BrenStateMenu.h"
#include "editor/KestrelAudioProcessorEditor.h"
#include "state/StateClipboard.h"
#include "ui/TransparentCalloutLaf.h"

namespace
{
constexpr int stateMenuFadeInMs = 250;
constexpr int stateMenuRaisePx = 12;  // the menu tucks up against its button

// The toast: a white pulse, two cycles at once and two more a moment later.
constexpr int toastFadeInMs = 60;
constexpr int toastFadeOutMs = 260;
constexpr float toastPeakAlpha = 0.4f;
constexpr int toastCycles = 2;
constexpr int toastRestartMs = 340;

// Whether the process-wide clipboard holds a state that this plug-in's slots
// take: the same strict reader as the paste itself. The clipboard's lock is
// released before the state lock is taken.
bool clipboardHoldsUsableState (KestrelAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    {
        auto& clipboard = getStateClipboard();
        const juce::ScopedLock lock (clipboard.lock);
        blob = clipboard.blob;
    }

    return ! blob.isEmpty() && processor.isValidSlotBlob (blob);
}
} // namespace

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

// After a slot received a state: a resting slot that was just reset takes its
// baseline from its blob here, so it shows clean. The preset display follows
// at the next tick.
void KestrelAudioProcessorEditor::applySlotToUi (int slot)
{
    const auto s = juce::jlimit (0, 1, slot);
    slotPresetPaths[(size_t) s] = processor.getSlotPresetPath (s);
    processor.ensureSlotBaseline (s);
    slotDirtyCache[s] = processor.isSlotDirty (s);
    presetDisplayRefreshPending = true;
    poller.raise();
}

//==============================================================================
bool KestrelAudioProcessorEditor::copySlotState (int slot)
{
    return kestrel::copySlotToClipboard (processor.getSlots(), juce::jlimit (0, 1, slot));
}

// The clipboard is read again here: another instance may have copied a new
// state since the menu opened.
bool KestrelAudioProcessorEditor::pasteSlotState (int slot)
{
    const auto s = juce::jlimit (0, 1, slot);

    if (! kestrel::pasteClipboardToSlot (processor.getSlots(), s))
        return false;

    applySlotToUi (s);
    return true;
}

bool KestrelAudioProcessorEditor::resetSlotFromUi (int slot)
{
    const auto s = juce::jlimit (0, 1, slot);

    if (! processor.resetSlotToDefault (s))
        return false;

    applySlotToUi (s);
    return true;
}

//==============================================================================
void KestrelAudioProcessorEditor::showStateMenu (int slot, BarButton& button)
{
    if (isClosing.load())
        return;

    const auto s = juce::jlimit (0, 1, slot);

    // The new menu replaces one that is open. A box that the framework has
    // hidden is deleted by it later, perhaps after this editor: stop listening
    // to it now.
    if (auto* open = dynamic_cast<juce::CallOutBox*> (stateMenuCallout.getComponent()))
    {
        if (open->isShowing())
            closeCallout();
        else
            open->removeComponentListener (this);
    }

    if (presetMenuCallout != nullptr)
    {
        closePresetMenu();
        presetMenuCallout = nullptr;
    }

    const auto pasteEnabled = clipboardHoldsUsableState (processor);
    using SafeEditor = juce::Component::SafePointer<KestrelAudioProcessorEditor>;
    const SafeEditor safe (this);

    auto onCopyToOther = [safe, s]
    {
        if (auto* editor = safe.getComponent())
        {
            // Its own parameter changes must not ask for dirty checks.
            ++editor->busyCount;

            if (editor->processor.copySlot (s, 1 - s))
            {
                editor->applySlotToUi (1 - s);
                editor->showSlotToast (1 - s);
            }

            --editor->busyCount;
        }
    };

    auto onCopyState = [safe, s]
    {
        if (auto* editor = safe.getComponent())
            if (editor->copySlotState (s))
                editor->showSlotToast (s);
    };

    auto onPasteState = [safe, s]
    {
        if (auto* editor = safe.getComponent())
            if (editor->pasteSlotState (s))
                editor->showSlotToast (s);
    };

    auto onReset = [safe, s]
    {
        if (auto* editor = safe.getComponent())
            if (editor->resetSlotFromUi (s))
                editor->showSlotToast (s);
    };

    auto onClose = [safe]
    {
        if (auto* editor = safe.getComponent())
            editor->closeCallout();
    };

    auto menu = std::make_unique<BrenDialog::BrenStateMenu> (s == 0 ? "Copy A to B" : "Copy B to A", pasteEnabled,
                                                             std::move (onCopyToOther), std::move (onCopyState),
                                                             std::move (onPasteState), std::move (onReset),
                                                             std::move (onClose));
    menu->setSize (BrenDialog::BrenStateMenu::width, BrenDialog::BrenStateMenu::height);

    const auto area = getLocalArea (button.getParentComponent(), button.getBounds()).translated (0, -stateMenuRaisePx);

    // Visible and modal at once; the box owns the menu and deletes itself and
    // the menu when dismissed.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (menu), area, this);

    if (dynamic_cast<BrenDialog::TransparentCalloutLaf*> (&box.getLookAndFeel()) == nullptr)
        box.setLookAndFeel (&BrenDialog::transparentCalloutLaf());

    box.setArrowSize (0.0f);
    box.addComponentListener (this);
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, stateMenuFadeInMs);

    stateMenuCallout = &box;
    restackLayers();
}

//==============================================================================
void KestrelAudioProcessorEditor::showSlotToast (int slot)
{
    // Anything but 0 or 1 means the resting slot.
    const auto s = slot == 0 || slot == 1 ? slot : (processor.isStateA() ? 1 : 0);
    auto& target = s == 0 ? slotAButton : slotBButton;

    slotToast.setColour (juce::Colours::white);
    const auto radii = target.getCornerRadii();
    slotToast.setCornerRadii (radii[0], radii[1], radii[2], radii[3]);

    slotToast.placeOver (target, *this);
    slotToast.flash (toastFadeInMs, toastFadeOutMs, toastPeakAlpha, toastCycles);

    // Restarted once over the same button; bounds, corners and colour stay.
    juce::Timer::callAfterDelay (toastRestartMs, [safe = juce::Component::SafePointer<KestrelAudioProcessorEditor> (this)]
                                 {
                                     auto* editor = safe.getComponent();

                                     if (editor == nullptr)
                                         return;

                                     auto& toast = editor->slotToast;
                                     toast.setVisible (true);

                                     if (toast.getParentComponent() == nullptr)
                                         editor->addAndMakeVisible (toast);

                                     toast.toFront (false);
                                     toast.flash (toastFadeInMs, toastFadeOutMs, toastPeakAlpha, toastCycles);
                                 });
}
