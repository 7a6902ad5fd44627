/*
 * Paints a strip of colour 2 px wide across each touching pair among up to three joins, in the
 * parent's coordinates. Nothing shows until setJoins supplies the buttons and a colour.
 */
#include "ui/JoinedUnderlay.h"

namespace brenRescale
{
void JoinedUnderlay::setJoins (const std::array<Join, 3>& newJoins, juce::Colour newColour)
{
    joins = newJoins;
    colour = newColour;
    setInterceptsMouseClicks (false, false);
}

void JoinedUnderlay::paint (juce::Graphics& g)
{
    g.setColour (colour);

    for (const auto& join : joins)
    {
        if (join.left == nullptr || join.right == nullptr)
            continue;

        const auto left = join.left->getBounds();
        const auto right = join.right->getBounds();

        // Only buttons that touch exactly, edge to edge at the same height.
        if (left.getRight() == right.getX() && left.getY() == right.getY() && left.getHeight() == right.getHeight())
            g.fillRect (left.getRight() - 1, left.getY(), 2, left.getHeight());
    }
}
} // namespace brenRescale
