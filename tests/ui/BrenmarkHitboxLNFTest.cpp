/*
 * Checks that the hitbox look-and-feel shades a button's background by the button's own hover
 * amount when it has one, uses the highlight and press state otherwise, and draws no caption. Each
 * case paints into a blank 128 x 64 image and reads the centre pixel, plus the top-left pixel for
 * the rounded corners.
 */
#include "ui/BrenmarkHitboxLNF.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A text button that also reports a hover amount, so the look-and-feel can read a fade level that
// the test sets directly through hover.
struct FakeHitbox : juce::TextButton, BrenUI::HoverAmountSource
{
    float hover = 0.0f;
    float hoverAmount() const override { return hover; }
};

// Paints only the background, with a fresh look-and-feel and a transparent background colour.
juce::Image paintBackground (juce::Button& button, bool highlighted, bool down)
{
    BrenmarkHitboxLNF lnf;
    return kestrel::test::paintImage (128, 64, [&] (juce::Graphics& g)
    {
        lnf.drawButtonBackground (g, button, juce::Colours::transparentBlack, highlighted, down);
    });
}

TEST (BrenmarkHitboxLNF, ShadeFollowsTheHitAreasOwnHoverAmount)
{
    // Worked: alpha = round(255 x 0.8 x hover), so 0.5 gives 102 and 0.0005 gives 0.1, which
    // rounds to 0. With highlighted true, 0.25 still gives 51, so the hover amount wins over the
    // highlight.
    struct Case { float hover; bool highlighted; int alpha; };
    // "FF1C1C1C" at 0.8 x hover, the alpha byte rounded.
    const Case cases[] = {
        { 0.5f, false, 102 }, { 1.0f, false, 204 }, { 0.25f, true, 51 }, { 0.0005f, true, 0 }, { 0.0f, true, 0 },
    };

    for (const auto& c : cases)
    {
        FakeHitbox hitbox;
        hitbox.setSize (128, 64);
        hitbox.hover = c.hover;
        const auto image = paintBackground (hitbox, c.highlighted, false);
        const auto centre = image.getPixelAt (64, 32);

        EXPECT_NEAR (centre.getAlpha(), c.alpha, 1) << "hover " << c.hover;
        // The colour and corner checks run only when something was painted.
        if (c.alpha > 0)
        {
            EXPECT_NEAR (centre.getRed(), 0x1c, 2);
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
        }
    }
}

TEST (BrenmarkHitboxLNF, OtherButtonsShowTheFullShadeWhileHighlightedOrHeld)
{
    juce::TextButton button ("plain");
    button.setSize (128, 64);

    // A button without a hover amount gets alpha 0 when idle and the full 204 (0.8 of 255) when
    // highlighted or held down.
    EXPECT_EQ (paintBackground (button, false, false).getPixelAt (64, 32).getAlpha(), 0);
    EXPECT_EQ (paintBackground (button, true, false).getPixelAt (64, 32).getAlpha(), 204);
    EXPECT_EQ (paintBackground (button, false, true).getPixelAt (64, 32).getAlpha(), 204);
}

TEST (BrenmarkHitboxLNF, DrawsNoCaption)
{
    juce::TextButton button ("LOGO");
    button.setSize (128, 64);
    BrenmarkHitboxLNF lnf;
    const auto image = kestrel::test::paintImage (128, 64, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, true, true); });
    EXPECT_TRUE (kestrel::test::isBlank (image));
}
} // namespace
