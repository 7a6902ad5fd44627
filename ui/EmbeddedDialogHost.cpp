/*
 * Holds a dialog content over its parent, centres that content on each resize, and reports Escape
 * and Return to the result callback. The constructor sets the callback, and setResultCallback may
 * replace it later.
 */
#include "ui/EmbeddedDialogHost.h"

#include "ui/BrenModalContent.h"

namespace BrenDialog
{
EmbeddedDialogHost::EmbeddedDialogHost (juce::Component* contentToShow, std::function<void (int)> resultCallback)
    : ModalTransitionHost (contentToShow),
      content (contentToShow),
      onResult (std::move (resultCallback))
{
    setOpaque (false);
    // Clicks over the host go to it or to its children, so they never reach components beneath it.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
}

void EmbeddedDialogHost::setResultCallback (std::function<void (int)> newOnResult)
{
    onResult = std::move (newOnResult);
}

void EmbeddedDialogHost::resized()
{
    if (content == nullptr)
        return;

    // A content with no size of its own gets 640 x 384 before it is centred; for example, a host
    // 1000 px wide then puts it at x = 180.
    if (content->getWidth() <= 0 || content->getHeight() <= 0)
        content->setSize (defaultContentWidth, defaultContentHeight);

    // Integer division rounds towards zero, as the layout wants.
    content->setTopLeftPosition ((getWidth() - content->getWidth()) / 2,
                                 (getHeight() - content->getHeight()) / 2);
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    // The answer is given: nothing behind the fading dialog may react either.
    if (isClosing())
        return true;

    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        if (onResult)
            onResult (DialogResult::cancel);
        return true;
    }

    if (key.isKeyCode (juce::KeyPress::returnKey) && content != nullptr)
    {
        auto* modalContent = dynamic_cast<BrenModalContent*> (content);
        // A content that is not a BrenModalContent always takes Return; one that is decides for
        // itself, and Ctrl+Return confirms either way.
        const bool contentTakesReturn = modalContent == nullptr || modalContent->acceptsReturnKey();

        if (contentTakesReturn || key.getModifiers().isCtrlDown())
        {
            if (onResult)
                onResult (DialogResult::confirm);
            return true;
        }
    }

    // Other keys stay unhandled, so the usual key handling passes them on.
    return false;
}
} // namespace BrenDialog
