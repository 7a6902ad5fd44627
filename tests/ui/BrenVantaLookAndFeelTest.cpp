/*
 * Checks the picture-based look and feel. It loads knob and slider-thumb pictures from the binary
 * resources and chooses one per slider from the slider's knob_type property, drawing it in place
 * of JUCE's vector drawing. Each test paints through the look and feel into an image and compares
 * it with a reference painted by hand using the same placement, allowing a maxPixelDifference of
 * 1. The vintageAmount and fadingToVintage members drive a cross-fade towards a yellow picture,
 * which each slider opts into through its vintage_asset property. Sliders without a matching
 * picture are drawn by LookAndFeel_V4, and getSliderLayout reserves travel margins for vertical
 * sliders.
 */
#include "ui/BrenVantaLookAndFeel.h"

#include "ImageTestSupport.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
using kestrel::test::maxPixelDifference;
using kestrel::test::paintImage;

constexpr float pi = juce::MathConstants<float>::pi;
// The sweep spans 1.5 pi, so a position of 0.3 turns the knob 0.45 pi past the start.
constexpr float rotaryStart = 1.25f * pi, rotaryEnd = 2.75f * pi; // the editor's knob range

// Loads a resource by name through JUCE's image cache, the same pictures the look and feel is
// expected to draw.
juce::Image picture (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return juce::ImageCache::getFromMemory (data, size);
}

// Builds a slider without a text box and sets the two properties the look and feel reads. An empty
// string leaves a property unset rather than set to empty.
std::unique_ptr<juce::Slider> makeSlider (juce::Slider::SliderStyle style, juce::String knobType = {},
                                          juce::String vintageAsset = {})
{
    auto slider = std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox);
    if (knobType.isNotEmpty())
        slider->getProperties().set ("knob_type", knobType);
    if (vintageAsset.isNotEmpty())
        slider->getProperties().set ("vintage_asset", vintageAsset);
    return slider;
}

// Knob bounds that are not square and not at the origin, so that the fit and
// the centre both matter.
const juce::Rectangle<int> knobBounds { 10, 6, 130, 110 };

juce::Image drawKnob (BrenVantaLookAndFeel& lnf, juce::Slider& slider, float position)
{
    // The image is larger than the knob bounds on every side, so drawing that spills past them
    // would show.
    return paintImage (150, 124, [&] (juce::Graphics& g)
    {
        lnf.drawRotarySlider (g, knobBounds.getX(), knobBounds.getY(), knobBounds.getWidth(), knobBounds.getHeight(),
                              position, rotaryStart, rotaryEnd, slider);
    });
}

// The knob picture as it should appear: scaled to fit the bounds, centred in
// them and turned by the slider's angle. Layers of (picture, opacity).
juce::Image expectedKnob (std::initializer_list<std::pair<juce::Image, float>> layers, float position)
{
    return paintImage (150, 124, [&] (juce::Graphics& g)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The same angle rule the knob uses: start plus position times the sweep, so 0.3 gives
        // 1.25 pi + 0.45 pi = 1.7 pi.
        const auto angle = rotaryStart + position * (rotaryEnd - rotaryStart);
        for (const auto& [image, opacity] : layers)
        {
            const auto scale = 110.0f / 224.0f; // height limits: min (110 / 224, 130 / 224)
            g.setOpacity (opacity);
            // Moves the 224 px picture's centre to the origin, scales it, turns it about that
            // centre, then places it at the bounds' centre, (10 + 65, 6 + 55) = (75, 61).
            g.drawImageTransformed (image, juce::AffineTransform::translation (-112.0f, -112.0f)
                                               .scaled (scale)
                                               .rotated (angle)
                                               .translated (75.0f, 61.0f));
        }
    });
}

TEST (BrenVantaLookAndFeel, LoadsTheSevenPicturesOfTheArtwork)
{
    BrenVantaLookAndFeel lnf;
    struct Size { const char* name; int w, h; };
    for (const auto& s : { Size { "green", 224, 224 }, Size { "yellow", 224, 224 }, Size { "black", 224, 224 },
                           Size { "smallBlack", 128, 128 }, Size { "sliderGreen", 84, 82 },
                           Size { "sliderYellow", 84, 82 }, Size { "sliderBlack", 148, 82 } })
    {
        // Pictures are looked up by the same short names the knob_type property takes.
        const auto image = lnf.picture (s.name);
        ASSERT_TRUE (image.isValid()) << s.name;
        EXPECT_EQ (image.getWidth(), s.w) << s.name;
        EXPECT_EQ (image.getHeight(), s.h) << s.name;
    }
}

TEST (BrenVantaLookAndFeel, KnobIsThePictureFittedAndTurnedToTheSliderPosition)
{
    BrenVantaLookAndFeel lnf;
    auto slider = makeSlider (juce::Slider::RotaryVerticalDrag, "green");
    const auto green = picture ("KESTREL_KNOB_GREEN_png");

    const auto atMinimum = drawKnob (lnf, *slider, 0.0f);
    const auto atMaximum = drawKnob (lnf, *slider, 1.0f);

    EXPECT_LE (maxPixelDifference (atMinimum, expectedKnob ({ { green, 1.0f } }, 0.0f)), 1);
    EXPECT_LE (maxPixelDifference (atMaximum, expectedKnob ({ { green, 1.0f } }, 1.0f)), 1);
    // The two extremes fit the same square, so a difference above 64 shows the picture really
    // turned. The square's left edge is 10 + (130 - 110) / 2 = 20.
    EXPECT_GT (maxPixelDifference (atMinimum, atMaximum), 64) << "the pointer moved";
    // Nothing outside the fitted square of 110 px centred in the bounds.
    EXPECT_TRUE (juce::Rectangle<int> (20, 6, 110, 110).expanded (1).contains (kestrel::test::opaqueBounds (atMaximum)));
}

TEST (BrenVantaLookAndFeel, KnobsCrossFadeWithTheirYellowPictureTowardsTheTarget)
{
    const auto black = picture ("KESTREL_KNOB_BLACK_png"), yellow = picture ("KESTREL_KNOB_YELLOW_png");
    // The picture being faded towards sits underneath at full opacity, and the one being left sits
    // on top at the share it still holds. So 0.25 towards Vintage gives yellow, then black at
    // 0.75, and 0.5 towards Classic gives black, then yellow at 0.5. Within 0.0005 of either end
    // only one picture is drawn, and 3 or -1 draw as 1 or 0.
    struct Case { float amount; bool towardsVintage; std::initializer_list<std::pair<juce::Image, float>> layers; };
    const Case cases[] = {
        { 0.0f, true, { { black, 1.0f } } },
        { 0.0005f, true, { { black, 1.0f } } },
        { 0.0005f, false, { { black, 1.0f } } },
        { 0.5f, true, { { yellow, 1.0f }, { black, 0.5f } } },
        { 0.5f, false, { { black, 1.0f }, { yellow, 0.5f } } },
        { 0.25f, true, { { yellow, 1.0f }, { black, 0.75f } } },
        { 0.9995f, true, { { yellow, 1.0f } } },
        { 0.9995f, false, { { yellow, 1.0f } } },
        { 3.0f, false, { { yellow, 1.0f } } },
        { -1.0f, true, { { black, 1.0f } } },
    };

    BrenVantaLookAndFeel lnf;
    // vintage_asset "knob" lets this rotary slider take part in the fade.
    auto slider = makeSlider (juce::Slider::RotaryVerticalDrag, "black", "knob");

    for (const auto& c : cases)
    {
        // The fade state lives on the look and feel, so every slider drawn with it fades together;
        // each case overwrites it.
        lnf.vintageAmount = c.amount;
        lnf.fadingToVintage = c.towardsVintage;
        EXPECT_LE (maxPixelDifference (drawKnob (lnf, *slider, 0.3f), expectedKnob (c.layers, 0.3f)), 1)
            << "amount " << c.amount << (c.towardsVintage ? " towards Vintage" : " towards Classic");
    }
}

// A vertical slider in (12, 0, 60, 300) with its thumb at 150.
juce::Image drawThumb (BrenVantaLookAndFeel& lnf, juce::Slider& slider, float position = 150.0f)
{
    return paintImage (84, 300, [&] (juce::Graphics& g)
    {
        // The minimum position is at 280 and the maximum at 20, so the slider runs upward. The
        // thumb is placed at the given position.
        lnf.drawLinearSlider (g, 12, 0, 60, 300, position, 280.0f, 20.0f, juce::Slider::LinearVertical, slider);
    });
}

// Thumb 35 px high, as wide as the picture's proportions give, centred across
// the slider and on the position.
juce::Image expectedThumb (std::initializer_list<std::pair<juce::Image, float>> layers, float position = 150.0f)
{
    return paintImage (84, 300, [&] (juce::Graphics& g)
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        for (const auto& [image, opacity] : layers)
        {
            // The width keeps the picture's proportions: the 84 x 82 green thumb gives 35 * 84 /
            // 82 ≈ 35.85.
            const auto width = 35.0f * (float) image.getWidth() / (float) image.getHeight();
            g.setOpacity (opacity);
            // Centred across the 60 px slider that starts at x 12. A width of 35.85 gives a left
            // edge of 12 + 12.07 = 24.07.
            g.drawImage (image, { 12.0f + (60.0f - width) / 2.0f, position - 17.5f, width, 35.0f },
                         juce::RectanglePlacement::stretchToFit);
        }
    });
}

TEST (BrenVantaLookAndFeel, SliderThumbIs35PixelsHighCentredOnThePosition)
{
    BrenVantaLookAndFeel lnf;
    lnf.setAssetMetrics (0.5f, 70.0f);
    const auto green = picture ("KESTREL_SLIDER_GREEN_png"), black = picture ("KESTREL_SLIDER_BLACK_png");

    auto greenSlider = makeSlider (juce::Slider::LinearVertical, "sliderGreen");
    auto blackSlider = makeSlider (juce::Slider::LinearVertical, "sliderBlack");

    // Two positions, one of them fractional, show the thumb follows the position rather than a
    // fixed spot.
    for (const float position : { 150.0f, 40.5f })
    {
        const auto drawn = drawThumb (lnf, *greenSlider, position);
        EXPECT_LE (maxPixelDifference (drawn, expectedThumb ({ { green, 1.0f } }, position)), 1) << position;
        // 35.85 x 35 around (42, position).
        const juce::Rectangle<float> thumb (42.0f - 17.93f, position - 17.5f, 35.85f, 35.0f);
        EXPECT_TRUE (thumb.expanded (1.0f).contains (kestrel::test::opaqueBounds (drawn).toFloat())) << position;
    }

    // The black thumb's 148 x 82 picture gives 35 * 148 / 82 ≈ 63.2 px, wider than the slider, yet
    // it is still centred the same way.
    EXPECT_LE (maxPixelDifference (drawThumb (lnf, *blackSlider), expectedThumb ({ { black, 1.0f } })), 1);
}

TEST (BrenVantaLookAndFeel, OnlyTheGreenSliderThumbFadesToYellow)
{
    const auto green = picture ("KESTREL_SLIDER_GREEN_png"), yellow = picture ("KESTREL_SLIDER_YELLOW_png"),
               black = picture ("KESTREL_SLIDER_BLACK_png");
    struct Case { const char* knobType; const char* vintageAsset; std::initializer_list<std::pair<juce::Image, float>> layers; };
    // Only a sliderGreen thumb marked "slider" cross-fades. Other vintage_asset values, or other
    // thumbs, draw their own picture at full opacity.
    const Case cases[] = {
        { "sliderGreen", "slider", { { yellow, 1.0f }, { green, 0.5f } } },
        { "sliderGreen", "", { { green, 1.0f } } },
        { "sliderGreen", "knob", { { green, 1.0f } } },
        { "sliderBlack", "slider", { { black, 1.0f } } },
        { "sliderYellow", "slider", { { yellow, 1.0f } } },
    };

    BrenVantaLookAndFeel lnf;
    lnf.vintageAmount = 0.5f;
    // At 0.5 towards Vintage, a fading thumb shows yellow at full opacity under green at half.
    lnf.fadingToVintage = true;

    for (const auto& c : cases)
    {
        auto slider = makeSlider (juce::Slider::LinearVertical, c.knobType, c.vintageAsset);
        EXPECT_LE (maxPixelDifference (drawThumb (lnf, *slider), expectedThumb (c.layers)), 1)
            << c.knobType << " / " << c.vintageAsset;
    }

    // A knob fades only with "knob".
    auto knob = makeSlider (juce::Slider::RotaryVerticalDrag, "green", "slider");
    EXPECT_LE (maxPixelDifference (drawKnob (lnf, *knob, 0.5f), expectedKnob ({ { picture ("KESTREL_KNOB_GREEN_png"), 1.0f } }, 0.5f)), 1);
}

TEST (BrenVantaLookAndFeel, UnknownPicturesAreDrawnByJucesOwnLookAndFeel)
{
    BrenVantaLookAndFeel lnf;
    juce::LookAndFeel_V4 plain;

    // An empty name leaves knob_type unset, while "nonexistent" is set but matches no picture.
    // Both must draw exactly as LookAndFeel_V4 does.
    for (const auto* name : { "", "nonexistent" })
    {
        auto slider = makeSlider (juce::Slider::RotaryVerticalDrag, name);
        auto plainSlider = makeSlider (juce::Slider::RotaryVerticalDrag, name);
        const auto expected = paintImage (150, 124, [&] (juce::Graphics& g)
        {
            plain.drawRotarySlider (g, 10, 6, 130, 110, 0.3f, rotaryStart, rotaryEnd, *plainSlider);
        });
        EXPECT_EQ (maxPixelDifference (drawKnob (lnf, *slider, 0.3f), expected), 0) << "rotary '" << name << "'";
    }

    // "green" names a knob picture, not a thumb, so a linear slider naming it also falls back.
    for (const auto* name : { "", "green", "nonexistent" })
    {
        auto slider = makeSlider (juce::Slider::LinearVertical, name);
        auto plainSlider = makeSlider (juce::Slider::LinearVertical, name);
        // JUCE's drawing, with the minimum and maximum positions at 0.
        const auto expected = paintImage (84, 300, [&] (juce::Graphics& g)
        {
            plain.drawLinearSlider (g, 12, 0, 60, 300, 150.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, *plainSlider);
        });
        const auto drawn = drawThumb (lnf, *slider);
        // Two blank images would also compare equal, so the drawing must contain something.
        EXPECT_FALSE (kestrel::test::isBlank (drawn)) << "linear '" << name << "'";
        EXPECT_EQ (maxPixelDifference (drawn, expected), 0) << "linear '" << name << "'";
    }
}

TEST (BrenVantaLookAndFeel, SliderLayoutKeepsRoomAboveAndBelowVerticalTravel)
{
    struct Case { juce::Slider::SliderStyle style; int w, h; juce::Rectangle<int> expected; };
    // Vertical styles start 32 px down and give up 80 px of height in all. A height of 400 keeps
    // 320, and heights of 80 or less keep zero, never a negative height. Horizontal and rotary
    // sliders keep their whole bounds.
    const Case cases[] = {
        { juce::Slider::LinearVertical, 48, 400, { 0, 32, 48, 320 } },
        { juce::Slider::LinearVertical, 48, 60, { 0, 32, 48, 0 } },
        { juce::Slider::LinearVertical, 48, 80, { 0, 32, 48, 0 } },
        { juce::Slider::LinearBarVertical, 80, 328, { 0, 32, 80, 248 } },
        { juce::Slider::TwoValueVertical, 48, 256, { 0, 32, 48, 176 } },
        { juce::Slider::ThreeValueVertical, 48, 256, { 0, 32, 48, 176 } },
        { juce::Slider::LinearHorizontal, 200, 40, { 0, 0, 200, 40 } },
        { juce::Slider::RotaryVerticalDrag, 112, 112, { 0, 0, 112, 112 } },
    };

    BrenVantaLookAndFeel lnf;

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::TextBoxBelow);
        slider.setSize (c.w, c.h);
        const auto layout = lnf.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.expected) << c.w << " x " << c.h << " style " << (int) c.style;
        // No room goes to a text box, although each slider asks for one below.
        EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    }
}
} // namespace
