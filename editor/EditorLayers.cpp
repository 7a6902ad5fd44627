// The layers over the editor's controls: the options, help and developer
// panels and their fades, the click flash, the dialogs that the dialog framework
// puts over the editor, the call-out menus, and the one stacking order that
// keeps them all where they belong.

#include "editor/KestrelAudioProcessorEditor.h"

#include "engine/ParameterTable.h"

namespace
{
constexpr int panelFadeMs = 250;

// Brings host to the front. It takes the keyboard focus only when the focus is
// not already inside it: a refresh must not pull the focus out of a dialog's
// text field.
void bringDialogToFront (juce::Component& host)
{
    host.toFront (false);

    if (! host.hasKeyboardFocus (true))
        host.grabKeyboardFocus();
}

// Fades a hidden panel in from transparent. The animator's own fadeIn leaves a
// panel alone that is visible at full alpha; a panel hidden a moment ago by a
// proxied fade-out may still be at full alpha, and would pop in.
void fadePanelIn (juce::ComponentAnimator& animator, juce::Component& panel)
{
    panel.toFront (false);
    panel.setAlpha (0.0f);
    panel.setVisible (true);
    animator.fadeIn (&panel, panelFadeMs);
}

// Fades a stand-in of the panel out and hides the panel itself at once.
void fadePanelOut (juce::ComponentAnimator& animator, juce::Component& panel)
{
    if (panel.isShowing())
        animator.animateComponent (&panel, panel.getBounds(), 0.0f, panelFadeMs, true, 1.0, 1.0);

    panel.setVisible (false);
}
} // namespace

//==============================================================================
void KestrelAudioProcessorEditor::restackLayers()
{
    if (dialogHosts.hasDialogStillOpen())
    {
        // At alpha 0 hide() stops the fade and hides at once: the dialog's
        // backdrop alone dims. The dimming comes back as the last dialog begins
        // to fade out (dialogClosing).
        bypassDimOverlay.setAlpha (0.0f);
        bypassDimOverlay.hide();
    }

    modBackgroundLayer.toBack();

    for (auto* c : std::initializer_list<juce::Component*> {
             &grMeter, &peakMeter, &bypassDimOverlay, &helpPanel, &infoPanel, &devPanel, &prevPresetButton,
             &nextPresetButton, &presetDisplay, &slotAButton, &slotBButton, &panelToggleButton, &bypassButton,
             &presetLoadFlash, &clickFlash, &slotToast })
        c->toFront (false);

    for (auto* box : { presetMenuCallout.getComponent(), stateMenuCallout.getComponent() })
    {
        auto* callout = dynamic_cast<juce::CallOutBox*> (box);

        if (callout == nullptr || ! callout->isVisible())
            continue;

        const auto onDesktop = callout->getParentComponent() == nullptr;
        const auto minimised = onDesktop && callout->getPeer() != nullptr && callout->getPeer()->isMinimised();

        if ((! onDesktop && callout->getParentComponent()->isShowing()) || (onDesktop && ! minimised))
            callout->toFront (false);
    }

    if (openDialogCount >= 1)
        if (auto* top = topDialogHost.getComponent())
            bringDialogToFront (*top);
}

void KestrelAudioProcessorEditor::toggleHelpPanel()
{
    if (! helpPanel.isVisible())
        fadePanelIn (animator, helpPanel);
    else
        fadePanelOut (animator, helpPanel);

    restackLayers();

    if (openDialogCount > 0)
        if (auto* top = topDialogHost.getComponent())
            bringDialogToFront (*top);
}

void KestrelAudioProcessorEditor::setOptionsPanelVisible (bool visible)
{
    closeDevPanel();
    auto& desktopAnimator = juce::Desktop::getInstance().getAnimator();

    if (visible)
        fadePanelIn (desktopAnimator, infoPanel);
    else
        fadePanelOut (desktopAnimator, infoPanel);

    processor.optionsPanelOpen = visible;
    updatePanelToggleText();
    restackLayers();
}

void KestrelAudioProcessorEditor::closeDevPanel()
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&devPanel, false);
    devPanel.setVisible (false);
    devPanel.setAlpha (1.0f);
}

void KestrelAudioProcessorEditor::flashButton (juce::Button& button, float peakAlpha)
{
    clickFlash.setColour (juce::Colours::white);

    if (auto* bar = dynamic_cast<BarButton*> (&button))
    {
        const auto radii = bar->getCornerRadii();
        clickFlash.setCornerRadii (radii[0], radii[1], radii[2], radii[3]);
    }
    else
    {
        clickFlash.setCornerRadius (12.0f);
    }

    clickFlash.placeOver (button, *this);
    clickFlash.flash (60, 260, juce::jlimit (0.0f, 1.0f, peakAlpha), 1);
}

//==============================================================================
void KestrelAudioProcessorEditor::dialogOpened (juce::Component* host)
{
    if (presetMenuCallout != nullptr)
    {
        closePresetMenu();
        presetMenuCallout = nullptr;
        refreshPresetMenuHoverLock();
    }

    if (stateMenuCallout != nullptr)
        closeCallout();

    dialogHosts.push (host);
    topDialogHost = host;
    openDialogCount = dialogHosts.openDialogCount();
    host->setBounds (getLocalBounds());
    host->toFront (true);
    restackLayers();
}

// The last open dialog fades out: the dimming fades in under it at the same
// time, so the editor goes from the dialog's backdrop to the dimming without
// lighting up in between. It follows "Bypass" as it is now: a change made while
// the dialog was open has already had its refresh, which the dialog overruled.
void KestrelAudioProcessorEditor::dialogClosing (juce::Component*)
{
    if (isClosing.load() || dialogHosts.hasDialogStillOpen())
        return;

    followBypassDimming (rawValue (kestrel::ids::bypass, 0.0f) > 0.5f);
}

void KestrelAudioProcessorEditor::dialogClosed (juce::Component* host)
{
    dialogHosts.remove (host);
    topDialogHost = dialogHosts.top();
    openDialogCount = dialogHosts.openDialogCount();
    restackLayers();
}

// The window system hands the focus to the editor when its window becomes
// active; with a dialog open it belongs to the dialog, so that its keys keep
// working and nothing behind it takes them.
void KestrelAudioProcessorEditor::focusGained (FocusChangeType)
{
    if (openDialogCount > 0)
        if (auto* top = topDialogHost.getComponent())
            bringDialogToFront (*top);
}

void KestrelAudioProcessorEditor::closeCallout()
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (! isClosing.load())
            juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<KestrelAudioProcessorEditor> (this)]
                                             {
                                                 if (editor != nullptr)
                                                     editor->closeCallout();
                                             });
        return;
    }

    if (auto* box = dynamic_cast<juce::CallOutBox*> (stateMenuCallout.getComponent()))
    {
        auto& desktopAnimator = juce::Desktop::getInstance().getAnimator();
        desktopAnimator.cancelAnimation (box, false);
        box->removeComponentListener (this);
        box->setInterceptsMouseClicks (false, false);

        if (isClosing.load())
        {
            box->setLookAndFeel (nullptr);
            box->dismiss();
        }
        else
        {
            if (box->isShowing())
                desktopAnimator.animateComponent (box, box->getBounds(), 0.0f, panelFadeMs, true, 1.0, 1.0);

            box->setVisible (false);
            juce::Timer::callAfterDelay (panelFadeMs, [safeBox = juce::Component::SafePointer<juce::CallOutBox> (box)]
                                         {
                                             if (auto* b = safeBox.getComponent())
                                             {
                                                 b->setLookAndFeel (nullptr);
                                                 b->dismiss();
                                             }
                                         });
        }
    }

    stateMenuCallout = nullptr;
}

void KestrelAudioProcessorEditor::componentVisibilityChanged (juce::Component& component)
{
    if (isClosing.load() || dynamic_cast<juce::CallOutBox*> (&component) == nullptr)
        return;

    // The framework hides the preset menu's box itself on a click outside it,
    // before that click arrives: a click on the preset display must not then
    // open the menu again.
    if (&component == presetMenuCallout.getComponent() && ! component.isVisible())
    {
        presetMenuReopenGuardArmed = true;
        presetMenuClosedAt = clock();
    }

    juce::Timer::callAfterDelay (1, [editor = juce::Component::SafePointer<KestrelAudioProcessorEditor> (this)]
                                 {
                                     if (editor != nullptr)
                                         editor->refreshPresetMenuHoverLock();
                                 });
}

void KestrelAudioProcessorEditor::componentBeingDeleted (juce::Component& component)
{
    if (isClosing.load())
        return;

    if (presetMenuCallout.getComponent() == &component)
        presetMenuCallout = nullptr;

    if (stateMenuCallout.getComponent() == &component)
        stateMenuCallout = nullptr;

    refreshPresetMenuHoverLock();
}
