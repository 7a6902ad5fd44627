// The small components that the editor lays over and under its controls:
// the fading overlay, the logo hit area's hover shade and the panels. Headless:
// the animations are stepped by calling their timer callbacks.

#include "editor/EphemeralOverlay.h"
#include "editor/HelpPanelHitbox.h"
#include "editor/InfoPanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr float tick = 1.0f / 60.0f;  // each timer tick counts as a sixtieth of a second

// JUCE keeps a component's alpha as a byte: every alpha read back is within
// half a step of 1/255 of the value set.
constexpr float alphaTolerance = 0.5f / 255.0f + 1.0e-5f;

// Alpha after each tick of one flash cycle, worked out from the fade times.
std::vector<float> expectedFlashCycle (float fadeInSeconds, float fadeOutSeconds, float peak)
{
    std::vector<float> alphas;
    // Fade-in ticks run until the fraction t clamps to 1, so the last fade-in entry is exactly the
    // peak. With 0.06 s and ticks of 1/60 s, k = 1 to 4 give about 0.111, 0.222, 0.333 and then
    // 0.4 at a peak of 0.4.
    for (int k = 1; ; ++k)
    {
        const auto t = std::min (1.0f, k * tick / fadeInSeconds);
        alphas.push_back (peak * t);
        if (t >= 1.0f)
            break;
    }
    // The fade-out starts from the peak and counts down the same way. At 0.26 s, k = 15 gives t of
    // about 0.96, so k = 16 is the first to clamp, and the cycle ends at alpha 0.
    for (int k = 1; ; ++k)
    {
        const auto t = std::min (1.0f, k * tick / fadeOutSeconds);
        alphas.push_back ((1.0f - t) * peak);
        if (t >= 1.0f)
            break;
    }
    return alphas;
}

TEST (EphemeralOverlay, FlashRunsItsCyclesTickByTickThenHides)
{
    EphemeralOverlay overlay;
    // The 60 and 260 match the 0.06 s and 0.26 s passed to expectedFlashCycle below. The overlay
    // is shown at once but starts fully transparent.
    overlay.flash (60, 260, 0.4f, 2);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);

    const auto cycle = expectedFlashCycle (0.06f, 0.26f, 0.4f);
    ASSERT_EQ (cycle.size(), 4u + 16u);  // 4/60 s reaches 0.06 s, 16/60 s reaches 0.26 s

    // Each repeat is expected to produce the same 20 alphas, tick for tick.
    for (int repeat = 0; repeat < 2; ++repeat)
    {
        for (size_t i = 0; i < cycle.size(); ++i)
        {
            ASSERT_TRUE (overlay.isAnimating()) << "cycle " << repeat << " tick " << i;
            overlay.timerCallback();
            EXPECT_NEAR (overlay.getAlpha(), cycle[i], alphaTolerance) << "cycle " << repeat << " tick " << i;
        }

        // The overlay stays visible between cycles and is hidden only once the last cycle ends.
        EXPECT_EQ (overlay.isVisible(), repeat == 0);
    }

    EXPECT_FALSE (overlay.isAnimating());
}

TEST (EphemeralOverlay, ShowFadesInOnceAndStays)
{
    EphemeralOverlay overlay;
    overlay.show (0.8f);

    // These are five of the 15 ticks a 0.25 s fade-in takes: 0.8 x 5/60 / 0.25 is about 0.267.
    for (int i = 0; i < 5; ++i)
        overlay.timerCallback();

    const auto partWay = overlay.getAlpha();
    EXPECT_NEAR (partWay, 0.8f * 5.0f * tick / 0.25f, 1.0e-4f);

    overlay.show (0.8f);  // already on its way: no restart
    overlay.timerCallback();
    // One more tick carries on the same ramp to six ticks, 0.32. The byte tolerance applies
    // because the alpha is read back.
    EXPECT_NEAR (overlay.getAlpha(), 0.8f * 6.0f * tick / 0.25f, alphaTolerance);

    // The remaining nine ticks finish the fade. The bound of 20 makes a stuck animation fail the
    // checks instead of looping.
    for (int i = 0; i < 20 && overlay.isAnimating(); ++i)
        overlay.timerCallback();

    EXPECT_FALSE (overlay.isAnimating());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.8f);
    EXPECT_TRUE (overlay.isVisible());
}

TEST (EphemeralOverlay, ShowDuringAFlashTakesOverFromTheCurrentAlpha)
{
    EphemeralOverlay overlay;
    // This is two ticks into a single 60 ms fade-in: 0.4 x 2/60 / 0.06, about 0.222.
    overlay.flash (60, 260, 0.4f, 1);
    overlay.timerCallback();
    overlay.timerCallback();
    const auto from = overlay.getAlpha();
    ASSERT_GT (from, 0.0f);

    overlay.show (0.8f);
    overlay.timerCallback();
    // show() is expected to ramp over 0.25 s from the current alpha, not from 0. One tick gives
    // about 0.222 + 0.578 x 1/15, about 0.261.
    EXPECT_NEAR (overlay.getAlpha(), from + (0.8f - from) * tick / 0.25f, alphaTolerance);
}

TEST (EphemeralOverlay, HideFadesFromWhereItIsOrHidesAtOnce)
{
    EphemeralOverlay overlay;
    // This is three ticks into the fade-in: 0.8 x 3/15 = 0.16.
    overlay.show (0.8f);
    for (int i = 0; i < 3; ++i)
        overlay.timerCallback();
    const auto from = overlay.getAlpha();

    overlay.hide();  // while fading in
    overlay.timerCallback();
    // The fade-out also lasts 0.25 s and starts from the alpha reached, so one tick leaves 0.16 x
    // 14/15, about 0.149. The overlay stays shown while it fades.
    EXPECT_NEAR (overlay.getAlpha(), (1.0f - tick / 0.25f) * from, alphaTolerance);
    EXPECT_TRUE (overlay.isVisible());

    for (int i = 0; i < 20 && overlay.isAnimating(); ++i)
        overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());

    // hide() on an overlay that was never shown must leave it hidden, with no timer running.
    EphemeralOverlay hidden;
    hidden.hide();
    EXPECT_FALSE (hidden.isVisible());
    EXPECT_FALSE (hidden.isAnimating());

    EphemeralOverlay transparent;  // visible but at alpha 0: nothing to fade
    transparent.show (0.8f);
    transparent.hide();
    EXPECT_FALSE (transparent.isVisible());
    EXPECT_FALSE (transparent.isAnimating());
}

TEST (EphemeralOverlay, ClicksReachTheControlBeneath)
{
    juce::Component parent;
    parent.setSize (100, 100);
    parent.setVisible (true);
    juce::TextButton button;
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 50, 50);

    // The overlay covers the whole parent at full opacity, yet hit-testing at the button's centre
    // must still find the button.
    EphemeralOverlay overlay;
    parent.addChildComponent (overlay);
    overlay.setBounds (parent.getLocalBounds());
    overlay.show (1.0f);
    ASSERT_TRUE (overlay.isVisible());

    EXPECT_EQ (parent.getComponentAt (30, 30), &button);
}

// Paints straight into a cleared 40 x 40 image with no parent, so only the overlay's own fill
// shows.
juce::Image paintOverlay (EphemeralOverlay& overlay)
{
    overlay.setBounds (0, 0, 40, 40);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    overlay.paint (g);
    return image;
}

TEST (EphemeralOverlay, ShapeFollowsTheCornerRadii)
{
    struct Case
    {
        float radii[4];
        bool topLeftFilled, topRightFilled, bottomLeftFilled, bottomRightFilled;
    };

    // Read against the expected corners, the radii go top-left, top-right, bottom-left,
    // bottom-right. For example, 12 in the first and third slots empties both left corners.
    const Case cases[] {
        { { 0, 0, 0, 0 }, true, true, true, true },
        { { 12, 12, 12, 12 }, false, false, false, false },
        { { 12, 0, 12, 0 }, false, true, false, true },   // "<" and "A"
        { { 0, 12, 0, 12 }, true, false, true, false },   // ">" and "B"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.radii[0]) + " " + juce::String (c.radii[1]) + " " + juce::String (c.radii[2]) + " "
                      + juce::String (c.radii[3]));
        EphemeralOverlay overlay;
        overlay.setColour (juce::Colours::white);
        overlay.setCornerRadii (c.radii[0], c.radii[1], c.radii[2], c.radii[3]);
        const auto image = paintOverlay (overlay);

        // A path's far edges come out a shade under full coverage (253 of 255).
        auto filled = [&image] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 240; };
        EXPECT_EQ (filled (0, 0), c.topLeftFilled);
        EXPECT_EQ (filled (39, 0), c.topRightFilled);
        EXPECT_EQ (filled (0, 39), c.bottomLeftFilled);
        EXPECT_EQ (filled (39, 39), c.bottomRightFilled);
        // The centre lies inside every shape, so it must be exact opaque white.
        EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::white);
    }
}

TEST (EphemeralOverlay, DefaultFillIsTranslucentWhite)
{
    EphemeralOverlay overlay;
    const auto image = paintOverlay (overlay);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0x33);
}

TEST (HelpPanelHitbox, HoverEasesInOverAQuarterSecond)
{
    juce::uint32 now = 1000;
    HelpPanelHitbox hitbox ("logo");
    // A fake millisecond clock lets each timer step land at a chosen elapsed time.
    hitbox.setClock ([&now] { return now; });
    EXPECT_FLOAT_EQ (hitbox.hoverAmount(), 0.0f);

    hitbox.animateHover (1.0f);

    const std::pair<juce::uint32, float> steps[] {
        { 0, 0.0f }, { 50, 0.104f }, { 125, 0.5f }, { 200, 0.896f }, { 250, 1.0f },  // smoothstep (3 - 2t) t t
    };

    // With t as the elapsed fraction of 250 ms, 50 ms gives t = 0.2 and 0.04 x 2.6 = 0.104, while
    // 200 ms gives 0.64 x 1.4 = 0.896.
    for (auto [ms, expected] : steps)
    {
        now = 1000 + ms;
        hitbox.timerCallback();
        EXPECT_NEAR (hitbox.hoverAmount(), expected, 1.0e-4f) << ms << " ms";
    }

    hitbox.animateHover (0.0f);  // and back from wherever it is
    // Starting from 1.0 at 1250 ms, half of the 250 ms eases down to 0.5.
    now += 125;
    hitbox.timerCallback();
    EXPECT_NEAR (hitbox.hoverAmount(), 0.5f, 1.0e-4f);
}

TEST (HelpPanelHitbox, ShadeAtFullHoverIsNearBlackAtEightyPercent)
{
    juce::uint32 now = 0;
    HelpPanelHitbox hitbox ("logo");
    hitbox.setClock ([&now] { return now; });
    BrenmarkHitboxLNF lookAndFeel;
    hitbox.setLookAndFeel (&lookAndFeel);
    hitbox.setBounds (0, 0, 128, 64);

    auto render = [&hitbox]
    {
        juce::Image image (juce::Image::ARGB, 128, 64, true);
        juce::Graphics g (image);
        // Painting the entire component goes through the look-and-feel, which draws the shade.
        hitbox.paintEntireComponent (g, true);
        return image.getPixelAt (64, 32);
    };

    EXPECT_EQ (render().getAlpha(), 0);  // not hovered: nothing drawn

    hitbox.animateHover (1.0f);
    // 250 ms after animateHover at time 0, the ease ends at full hover.
    now = 250;
    hitbox.timerCallback();
    const auto shade = render();
    EXPECT_NEAR (shade.getAlpha(), 204, 1);  // 0.8 x 255
    // Read back unpremultiplied: each channel within one step of 0x1C.
    for (auto channel : { shade.getRed(), shade.getGreen(), shade.getBlue() })
        EXPECT_NEAR (channel, 0x1C, 1);

    // JUCE expects a component to stop using a LookAndFeel before that LookAndFeel is destroyed.
    // Here it is declared after the hitbox, so it goes out of scope first.
    hitbox.setLookAndFeel (nullptr);
}

TEST (InfoPanel, DrawsTheShadowedPanelWithRoundedCorners)
{
    InfoPanel panel;
    panel.setBounds (0, 0, 200, 100);
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    panel.paint (g);

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);      // outside the 12-pixel corner
    EXPECT_GT (image.getPixelAt (100, 50).getAlpha(), 200);  // the dark translucent body
}
} // namespace

#include "editor/KestrelAudioProcessorEditor.h"

namespace
{
using BackgroundLayer = KestrelAudioProcessorEditor::ModBackgroundLayer;

// Paints the layer into a fresh transparent 20 x 20 image and reads (5, 5), which lies in the
// top-left quarter.
juce::Colour centreOf (BackgroundLayer& layer)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    layer.paint (g);
    return image.getPixelAt (5, 5);
}

TEST (ModBackgroundLayer, DrawsItsImageAtHalfSizeAndItsOpacity)
{
    BackgroundLayer layer;
    layer.setBounds (0, 0, 20, 20);
    layer.setOpacity (1.0f);
    EXPECT_EQ (centreOf (layer).getAlpha(), 0);  // no image yet

    juce::Image picture (juce::Image::ARGB, 40, 40, true);
    picture.clear ({ 0, 0, 20, 20 }, juce::Colours::red);  // top-left quarter: drawn over (0, 0, 10, 10)
    layer.setImage (picture);
    // Drawn at half size, the 40 x 40 picture fills the 20 x 20 layer, so its red corner covers
    // (5, 5).
    EXPECT_EQ (centreOf (layer), juce::Colours::red);

    juce::Image outside (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (outside);
        layer.paint (g);
    }
    // (15, 15) falls where the picture was left transparent, so nothing shows there.
    EXPECT_EQ (outside.getPixelAt (15, 15).getAlpha(), 0);

    // At 0.001 the alpha rounds to 0 of 255. At 0.5 it is about 128.
    layer.setOpacity (0.001f);
    EXPECT_EQ (centreOf (layer).getAlpha(), 0);
    layer.setOpacity (0.5f);
    EXPECT_NEAR (centreOf (layer).getAlpha(), 128, 1);
    layer.setOpacity (2.0f);
    // Opacity above 1 is stored clamped to 1.
    EXPECT_FLOAT_EQ (layer.getOpacity(), 1.0f);
}

TEST (ModBackgroundLayer, AnimatesWithSmoothstepAndIgnoresAReachedTarget)
{
    juce::uint32 now = 5000;
    BackgroundLayer layer;
    layer.setClock ([&now] { return now; });

    layer.setOpacity (1.0f);
    layer.animateTo (true);  // already there: nothing starts
    EXPECT_FALSE (layer.isAnimating());

    // The fade-out takes 250 ms with the same smoothstep as the hitbox. At 50 ms t = 0.2, eased to
    // 0.104. At 125 ms it is halfway. At 250 ms it ends at 0 and the animation stops.
    layer.animateTo (false);
    now += 50;
    layer.timerCallback();
    EXPECT_NEAR (layer.getOpacity(), 1.0f - 0.104f, 1.0e-4f);
    now += 75;
    layer.timerCallback();
    EXPECT_NEAR (layer.getOpacity(), 0.5f, 1.0e-4f);
    now += 125;
    layer.timerCallback();
    EXPECT_FLOAT_EQ (layer.getOpacity(), 0.0f);
    EXPECT_FALSE (layer.isAnimating());
}
} // namespace
