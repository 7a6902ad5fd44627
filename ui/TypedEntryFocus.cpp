#include "ui/TypedEntryFocus.h"

namespace BrenUI::TypedEntryFocus
{
namespace
{
const juce::Identifier openProperty ("brenTypedEntryOpen");

bool isOpen (const juce::Component& component)
{
    return component.getProperties().contains (openProperty);
}

juce::TextEditor* findOpenFieldWithoutFocus (juce::Component& root)
{
    if (auto* field = dynamic_cast<juce::TextEditor*> (&root))
        if (isOpen (*field) && field->isShowing() && ! field->hasKeyboardFocus (false))
            return field;

    for (auto* child : root.getChildren())
        if (auto* field = findOpenFieldWithoutFocus (*child))
            return field;

    return nullptr;
}
} // namespace

void setOpen (juce::TextEditor& field, bool shouldBeOpen)
{
    if (shouldBeOpen)
        field.getProperties().set (openProperty, true);
    else
        field.getProperties().remove (openProperty);
}

bool lossEndsEntry (juce::TextEditor& field)
{
    // The window system may already have given the focus back.
    if (field.hasKeyboardFocus (true))
        return false;

    // Another component took it: a click elsewhere in the editor, or Tab.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        return true;

    // No component has the focus: the window lost the X focus. A click in
    // another window ends the entry; with the pointer over this window it was
    // the window manager or the host, and the entry goes on.
    auto* window = field.getTopLevelComponent();

    if (! isOpen (field) || ! field.isShowing() || window == nullptr
        || ! window->getScreenBounds().contains (juce::Desktop::getMousePosition()))
        return true;

    field.grabKeyboardFocus();
    return false;
}

bool giveKeyboardBack (juce::Component& root)
{
    if (auto* field = findOpenFieldWithoutFocus (root))
    {
        field->grabKeyboardFocus();
        return true;
    }

    return false;
}
} // namespace BrenUI::TypedEntryFocus
