// The preset menu: built from the editor's preset list, shown in the
// framework's asynchronous call-out box below the top bar, opened and closed
// by the preset display and the preset-menu key, and the highlight of "<", the
// display and ">" held while it is open.

#include "editor/KestrelAudioProcessorEditor.h"

#include "ui/TransparentCalloutLaf.h"

namespace
{
constexpr int menuGapBelowTopBar = 6;  // pixels between the preset display and the menu
constexpr int menuFadeInMs = 250;
constexpr int anchorRecheckEarlyMs = 1;
constexpr int anchorRecheckLateMs = 16;

const juce::Identifier menuHoverLock { "menuHoverLock" };

void moveToSoon (juce::CallOutBox& box, juce::Point<int> topLeft, int delayMs)
{
    juce::Timer::callAfterDelay (delayMs, [safeBox = juce::Component::SafePointer<juce::CallOutBox> (&box), topLeft]
                                 {
                                     if (safeBox != nullptr)
                                         safeBox->setTopLeftPosition (topLeft);
                                 });
}
} // namespace

//==============================================================================
void KestrelAudioProcessorEditor::buildPresetMenu()
{
    closeCallout();

    if (isClosing.load())
        return;

    if (! presetListScanned)
        rescanPresets();

    if (presetManager == nullptr)
        return;

    const auto current = slotPresetPaths[(size_t) activeSlot()];
    auto rows = presetMenuRows (collectPresetMenuEntries (presetList), current);

    const auto canDelete = canDeleteCurrentPreset (*presetManager, current);
    const auto menuHeight = presetMenuHeight (rows, folderExpanded);

    const juce::Component::SafePointer<KestrelAudioProcessorEditor> editor (this);

    auto onSelect = [editor] (const juce::String& path)
    {
        if (editor != nullptr)
            editor->loadPreset (path);
    };

    auto onSave = [editor]
    {
        if (editor != nullptr)
            editor->savePresetFromMenu();
    };

    auto onDelete = [editor]
    {
        if (editor == nullptr)
            return;

        if (editor->presetMenuCallout != nullptr)
            editor->closePresetMenu();

        editor->requestDeletePreset();
    };

    auto onClose = [editor]
    {
        if (editor != nullptr)
            editor->closePresetMenu();
    };

    auto content = std::make_unique<BrenDialog::PresetCalloutContent> (std::move (rows), std::move (onSelect),
                                                                       std::move (onSave), std::move (onDelete),
                                                                       canDelete, &folderExpanded, std::move (onClose));

    for (auto* button : { &prevPresetButton, &presetDisplay, &nextPresetButton })
    {
        button->getProperties().set (menuHoverLock, true);
        button->animateHighlight (1.0f);
    }

    const auto x = prevPresetButton.getX();
    const auto y = presetDisplay.getBottom() + menuGapBelowTopBar;
    const auto width = nextPresetButton.getRight() - x;

    content->anchorPosition = { x, y };
    content->fixedWidth = width;
    content->positionLocked = true;
    content->setSize (width, menuHeight);

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { x, y, width, 1 }, this);

    if (&box.getLookAndFeel() != &BrenDialog::transparentCalloutLaf())
        box.setLookAndFeel (&BrenDialog::transparentCalloutLaf());

    box.setArrowSize (0.0f);
    box.setSize (width, menuHeight);
    box.setTopLeftPosition (x, y);

    // The box places itself around its target area again as it settles.
    moveToSoon (box, { x, y }, anchorRecheckEarlyMs);
    moveToSoon (box, { x, y }, anchorRecheckLateMs);

    box.addComponentListener (this);
    box.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&box, menuFadeInMs);

    presetMenuCallout = &box;
    restackLayers();
}

void KestrelAudioProcessorEditor::togglePresetMenu()
{
    if (isClosing.load())
        return;

    const auto now = clock();
    auto* box = presetMenuCallout.getComponent();

    if (box != nullptr && box->isVisible())
    {
        closePresetMenu();
        presetMenuReopenGuardArmed = true;
        presetMenuClosedAt = now;
        return;
    }

    // A box that the framework has hidden is a closed menu on its way out; its
    // hiding started the guard (componentVisibilityChanged).
    if (box != nullptr)
        closePresetMenu();

    // A second press within the guard after the menu closed does not reopen it.
    if (presetMenuReopenGuardArmed && (juce::uint32) (now - presetMenuClosedAt) < presetMenuReopenGuardMs)
        return;

    presetMenuReopenGuardArmed = false;
    buildPresetMenu();
}

void KestrelAudioProcessorEditor::closePresetMenu()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (! messageManager->isThisTheMessageThread())
    {
        if (! isClosing.load())
            juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<KestrelAudioProcessorEditor> (this)]
                                             {
                                                 if (editor != nullptr)
                                                     editor->closePresetMenu();
                                             });
        return;
    }

    if (auto* box = dynamic_cast<juce::CallOutBox*> (presetMenuCallout.getComponent()))
    {
        juce::Desktop::getInstance().getAnimator().cancelAnimation (box, true);
        box->removeComponentListener (this);

        // Hidden at once: without its look-and-feel the box would draw the
        // framework's frame and border until its dismissal arrives.
        box->setVisible (false);
        box->setLookAndFeel (nullptr);
        box->dismiss();
    }

    presetMenuCallout = nullptr;

    for (auto* button : { &prevPresetButton, &presetDisplay, &nextPresetButton })
        button->getProperties().set (menuHoverLock, false);

    if (isClosing.load())
    {
        for (auto* button : { &prevPresetButton, &presetDisplay, &nextPresetButton })
            button->repaint();
    }
    else
    {
        dropTopBarHighlights();
    }
}

void KestrelAudioProcessorEditor::refreshPresetMenuHoverLock()
{
    if (auto* box = presetMenuCallout.getComponent(); box != nullptr && box->isShowing())
        return;

    for (auto* button : { &prevPresetButton, &presetDisplay, &nextPresetButton })
        button->getProperties().set (menuHoverLock, false);

    dropTopBarHighlights();
}

// The mouse may still be over one of them: that one stays lit.
void KestrelAudioProcessorEditor::dropTopBarHighlights()
{
    const auto mouse = juce::Desktop::getMousePosition();

    for (auto* button : { &prevPresetButton, &presetDisplay, &nextPresetButton })
        if (! button->getScreenBounds().contains (mouse))
            button->animateHighlight (0.0f);
}
