#include "ui/TypedEntryFocus.h"

namespace BrenUI::TypedEntryFocus
{
void takeKeyboard (juce::TextEditor& field)
{
    field.grabKeyboardFocus();

    // The window remembers the component that held the focus when it last lost
    // it, and gives the focus back to that one. A loss the window has not yet
    // been told of may still be on its way, from before the field opened: a
    // loss and a return now make the field the one it remembers. The field
    // hears of both; its entry goes on, since it has the focus when the loss's
    // message arrives.
    if (auto* peer = field.getPeer(); peer != nullptr && field.hasKeyboardFocus (false))
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
}

bool lossEndsEntry (juce::TextEditor& field)
{
    // The window may already have given the focus back.
    if (field.hasKeyboardFocus (true))
        return false;

    // Another component took it: a click elsewhere in the editor, or Tab.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        return true;

    // No component has the focus: the window lost the X focus. A click in
    // another window ends the entry; with the pointer over this window it was
    // the window manager or the host, and the entry goes on.
    auto* window = field.getTopLevelComponent();

    if (! field.isShowing() || window == nullptr
        || ! window->getScreenBounds().contains (juce::Desktop::getMousePosition()))
        return true;

    takeKeyboard (field);
    return false;
}
} // namespace BrenUI::TypedEntryFocus
