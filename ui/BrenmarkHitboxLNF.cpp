/*
 * Paints the hover shade. Its strength comes from the button itself when the button is a
 * HoverAmountSource; otherwise it jumps to full while the button is highlighted or pressed.
 */
#include "ui/BrenmarkHitboxLNF.h"

#include "ui/Palette.h"

namespace
{
constexpr float shadeCornerRadius = 12.0f;
constexpr float fullShadeAlpha = 0.8f;
constexpr float invisibleAmount = 0.001f; // at or below, nothing is drawn
} // namespace

void BrenmarkHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    float amount = 0.0f;

    if (const auto* source = dynamic_cast<const BrenUI::HoverAmountSource*> (&button))
        amount = juce::jlimit (0.0f, 1.0f, source->hoverAmount());
    else if (highlighted || down)
        amount = 1.0f;

    if (amount <= invisibleAmount)
        return;

    // The strength scales the alpha: a hover amount of 0.5 gives 0.8 x 0.5 = 0.4.
    g.setColour (BrenUI::Palette::nearBlack.withAlpha (fullShadeAlpha * amount));
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), shadeCornerRadius);
}
