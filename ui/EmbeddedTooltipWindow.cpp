#include "ui/EmbeddedTooltipWindow.h"

namespace BrenUI
{
EmbeddedTooltipWindow::EmbeddedTooltipWindow (juce::Component& parent, int delayMs)
    : juce::TooltipWindow (&parent, delayMs)
{
    // The look-and-feel draws a rounded panel: let the content show at its corners.
    setOpaque (false);
}

juce::String EmbeddedTooltipWindow::getTipFor (juce::Component& component)
{
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        if (! component.isCurrentlyBlockedByAnotherModalComponent())
            return client->getTooltip();

    return {};
}
} // namespace BrenUI
