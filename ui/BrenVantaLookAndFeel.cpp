/*
 * Draws knobs and linear sliders from embedded pictures chosen by each slider's "knob_type"
 * property, and falls back to the stock drawing for other sliders. The constructor loads the
 * pictures once into a name map, and picture looks them up there. Both drawing methods pass a
 * placement lambda to drawBlended. drawBlended cross-fades the normal picture with its yellow
 * variant by vintageAmount, stacking them in the order that fadingToVintage sets. getSliderLayout
 * supplies the travel along which sliderPos is measured for vertical sliders.
 */
#include "ui/BrenVantaLookAndFeel.h"

#include "BinaryData.h"

namespace
{
constexpr float blendEdge = 0.001f; // amounts and opacities this close to 0 or 1 count as 0 or 1

// Free above and below the travel of a vertical slider, in pixels.
constexpr int verticalTravelTop = 32;
constexpr int verticalTravelMargins = 80;

juce::Image embeddedImage (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    // A missing resource gives an invalid image, which the draw methods treat as having no
    // picture.
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

juce::String knobType (const juce::Slider& slider) { return slider.getProperties()["knob_type"].toString(); }
juce::String vintageAsset (const juce::Slider& slider) { return slider.getProperties()["vintage_asset"].toString(); }

bool isVertical (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
           || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
}
} // namespace

BrenVantaLookAndFeel::BrenVantaLookAndFeel()
{
    images["green"] = embeddedImage ("KESTREL_KNOB_GREEN_png");
    images["yellow"] = embeddedImage ("KESTREL_KNOB_YELLOW_png");
    images["black"] = embeddedImage ("KESTREL_KNOB_BLACK_png");
    images["smallBlack"] = embeddedImage ("SMALL_KNOB_BLACK_png");
    images["sliderGreen"] = embeddedImage ("KESTREL_SLIDER_GREEN_png");
    images["sliderYellow"] = embeddedImage ("KESTREL_SLIDER_YELLOW_png");
    images["sliderBlack"] = embeddedImage ("KESTREL_SLIDER_BLACK_png");
}

BrenVantaLookAndFeel::~BrenVantaLookAndFeel() = default;

void BrenVantaLookAndFeel::setAssetMetrics (float scale, float size)
{
    assetScale = scale;
    assetSize = size;
}

juce::Image BrenVantaLookAndFeel::picture (const juce::String& name) const
{
    const auto found = images.find (name);
    return found != images.end() ? found->second : juce::Image();
}

void BrenVantaLookAndFeel::drawBlended (juce::Graphics& g, const juce::Image& normal, const juce::Image* variant,
                                        const DrawPicture& draw) const
{
    const auto amount = juce::jlimit (0.0f, 1.0f, vintageAmount);
    const auto drawAt = [&] (const juce::Image& image, float opacity)
    {
        if (opacity > blendEdge)
        {
            g.setOpacity (opacity);
            draw (image);
        }
    };

    // Worked blend at amount 0.3: while heading to Vintage, the yellow variant is drawn opaque and
    // the normal picture goes over it at 0.7. While heading back, the normal picture is opaque and
    // the variant goes over it at 0.3. Keeping one picture opaque stops the background from
    // showing through halfway.
    if (variant == nullptr || ! variant->isValid() || amount <= blendEdge)
        drawAt (normal, 1.0f);
    else if (amount >= 1.0f - blendEdge)
        drawAt (*variant, 1.0f);
    else if (fadingToVintage)
    {
        drawAt (*variant, 1.0f);
        drawAt (normal, 1.0f - amount);
    }
    else
    {
        drawAt (normal, 1.0f);
        drawAt (*variant, amount);
    }

    // Reset so that whatever is painted next is not faded.
    g.setOpacity (1.0f);
}

void BrenVantaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto normal = picture (knobType (slider));

    // If no picture exists under the slider's knob_type, the stock knob is drawn instead.
    if (! normal.isValid())
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                                slider);
        return;
    }

    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto centreX = (float) x + (float) width / 2.0f, centreY = (float) y + (float) height / 2.0f;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto yellow = picture ("yellow");
    // Only the value "knob" enables a blend, and the blend always goes towards the yellow knob
    // picture.
    const auto* variant = vintageAsset (slider) == "knob" ? &yellow : nullptr;

    drawBlended (g, normal, variant, [&] (const juce::Image& image)
    {
        const auto iw = (float) image.getWidth(), ih = (float) image.getHeight();
        // The picture is centred on the origin, scaled to fit the smaller side, rotated, then
        // moved to the box centre. For example, a 100x100 picture in a 50x60 box gets scale
        // min(0.6, 0.5) = 0.5.
        const auto scale = juce::jmin ((float) height / ih, (float) width / iw);

        if (! g.getClipBounds().isEmpty())
            g.drawImageTransformed (image, juce::AffineTransform::translation (-iw / 2.0f, -ih / 2.0f)
                                               .scaled (scale)
                                               .rotated (angle)
                                               .translated (centreX, centreY));
    });
}

void BrenVantaLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto name = knobType (slider);

    // Only the three slider pictures are drawn here; any other knob_type, empty included, gets the
    // stock slider.
    if (name != "sliderGreen" && name != "sliderBlack" && name != "sliderYellow")
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 0.0f,
                                                slider.getSliderStyle(), slider);
        return;
    }

    const auto normal = picture (name);

    // A known name whose picture failed to load draws nothing at all.
    if (! normal.isValid())
        return;

    // With the default metrics, 0.5 x 70 gives a 35 px thumb; the floor keeps the thumb at least 1
    // px high.
    const auto thumbHeight = juce::jmax (1.0f, assetScale * assetSize);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto yellow = picture ("sliderYellow");
    const auto* variant = vintageAsset (slider) == "slider" && name == "sliderGreen" ? &yellow : nullptr;

    // No track: the editor's background artwork shows it.
    drawBlended (g, normal, variant, [&] (const juce::Image& image)
    {
        // Keeps the picture's aspect ratio: a 40x80 picture drawn 35 px high is 17.5 px wide. It
        // is centred across the slider and centred vertically on sliderPos.
        const auto thumbWidth = thumbHeight / (float) image.getHeight() * (float) image.getWidth();
        const juce::Rectangle<float> area ((float) x + ((float) width - thumbWidth) / 2.0f,
                                           sliderPos - thumbHeight / 2.0f, thumbWidth, thumbHeight);
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
    });
}

juce::Slider::SliderLayout BrenVantaLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    const auto width = slider.getWidth(), height = slider.getHeight();

    // A vertical slider 300 px high gets a travel starting at y 32 and 220 px long, leaving 48 px
    // below; very short sliders clamp to zero height.
    if (isVertical (slider.getSliderStyle()))
        layout.sliderBounds = { 0, verticalTravelTop, width, juce::jmax (0, height - verticalTravelMargins) };
    else
        layout.sliderBounds = { 0, 0, width, height };

    return layout;
}
