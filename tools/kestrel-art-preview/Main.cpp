// kestrel-art-preview: composes the embedded artwork the way the editor shows
// it, for looking at the pictures in place without a host. Each background is
// drawn at half its pixel size, the knobs and fader caps at their places in the
// 832 x 480 layout at fixed settings, the way the look-and-feel draws them
// (knobs scaled into their bounds and rotated over 7:30..4:30, caps stretched
// to 35 px and centred on the slider position). For context it also draws
// rough stand-ins for what the editor paints itself: the top-bar buttons, the
// fader captions and lit LED meters.
//
// Usage: kestrel-art-preview [OUTPUT_FOLDER]   (default: art-preview)
// Writes classic-100.png, classic-200.png, vintage-100.png, vintage-200.png and
// crossfade-200.png (halfway from Classic to Vintage).

#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr float editorWidth = 832.0f, editorHeight = 480.0f;
constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;
constexpr float thumbHeight = 35.0f;

juce::Image image (const void* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

juce::Font font (const void* data, int size, float height)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)).withHeight (height);
}

struct Art
{
    juce::Image classicBackground = image (BinaryData::KESTREL_BG_png, BinaryData::KESTREL_BG_pngSize);
    juce::Image vintageBackground = image (BinaryData::KESTREL_BG_VINTAGE_png, BinaryData::KESTREL_BG_VINTAGE_pngSize);
    juce::Image green = image (BinaryData::KESTREL_KNOB_GREEN_png, BinaryData::KESTREL_KNOB_GREEN_pngSize);
    juce::Image yellow = image (BinaryData::KESTREL_KNOB_YELLOW_png, BinaryData::KESTREL_KNOB_YELLOW_pngSize);
    juce::Image black = image (BinaryData::KESTREL_KNOB_BLACK_png, BinaryData::KESTREL_KNOB_BLACK_pngSize);
    juce::Image smallBlack = image (BinaryData::SMALL_KNOB_BLACK_png, BinaryData::SMALL_KNOB_BLACK_pngSize);
    juce::Image sliderGreen = image (BinaryData::KESTREL_SLIDER_GREEN_png, BinaryData::KESTREL_SLIDER_GREEN_pngSize);
    juce::Image sliderYellow = image (BinaryData::KESTREL_SLIDER_YELLOW_png, BinaryData::KESTREL_SLIDER_YELLOW_pngSize);
    juce::Image sliderBlack = image (BinaryData::KESTREL_SLIDER_BLACK_png, BinaryData::KESTREL_SLIDER_BLACK_pngSize);

    juce::Font medium (float h) const { return font (BinaryData::MontserratMedium_ttf, BinaryData::MontserratMedium_ttfSize, h); }
    juce::Font bold (float h) const { return font (BinaryData::MontserratBold_ttf, BinaryData::MontserratBold_ttfSize, h); }
    juce::Font jost (float h) const { return font (BinaryData::JostBlack_ttf, BinaryData::JostBlack_ttfSize, h); }
};

// Draws `normal` and, by `amount`, its Vintage twin, heading towards Vintage.
template <typename DrawOne>
void crossFade (juce::Graphics& g, const juce::Image& normal, const juce::Image* twin, float amount, DrawOne draw)
{
    if (twin == nullptr || amount <= 0.001f)
        return draw (normal, 1.0f);
    if (amount >= 0.999f)
        return draw (*twin, 1.0f);
    draw (*twin, 1.0f);
    draw (normal, 1.0f - amount);
    g.setOpacity (1.0f);
}

void drawKnob (juce::Graphics& g, const juce::Image& picture, const juce::Image* twin, float amount,
               juce::Rectangle<float> bounds, float proportion)
{
    const auto angle = rotaryStart + proportion * (rotaryEnd - rotaryStart);
    crossFade (g, picture, twin, amount, [&] (const juce::Image& p, float opacity)
    {
        const auto iw = (float) p.getWidth(), ih = (float) p.getHeight();
        const auto s = juce::jmin (bounds.getHeight() / ih, bounds.getWidth() / iw);
        g.setOpacity (opacity);
        g.drawImageTransformed (p, juce::AffineTransform::translation (-iw / 2, -ih / 2)
                                       .scaled (s)
                                       .rotated (angle)
                                       .translated (bounds.getCentreX(), bounds.getCentreY()));
    });
}

// A vertical slider: travel from 32 px below its top to 48 px above its bottom.
void drawFader (juce::Graphics& g, const juce::Image& cap, const juce::Image* twin, float amount,
                juce::Rectangle<float> bounds, float proportion)
{
    const auto travelTop = bounds.getY() + 32.0f, travel = juce::jmax (0.0f, bounds.getHeight() - 80.0f);
    const auto position = travelTop + (1.0f - proportion) * travel;
    crossFade (g, cap, twin, amount, [&] (const juce::Image& p, float opacity)
    {
        const auto width = thumbHeight / (float) p.getHeight() * (float) p.getWidth();
        g.setOpacity (opacity);
        g.drawImage (p, { bounds.getX() + (bounds.getWidth() - width) / 2, position - thumbHeight / 2, width, thumbHeight },
                     juce::RectanglePlacement::stretchToFit);
    });
}

// Two columns of 14 LEDs, `lit` of them from the bottom (or the top).
void drawMeter (juce::Graphics& g, juce::Rectangle<float> bounds, int lit, bool fromTop,
                std::function<juce::Colour (int row)> colourOf)
{
    const auto w = bounds.getWidth() - 2, h = bounds.getHeight() - 2;
    const auto s = juce::jmin (1.0f, h / 257.5f), d = 17 * s, gap = 1.5f * s;
    const auto left = bounds.getX() + (w - (2 * d + gap)) / 2 + 1;
    const auto top = bounds.getY() + (h - (13 * gap + 14 * d)) / 2 + 1;

    for (int row = 0; row < 14; ++row)
        for (int column = 0; column < 2; ++column)
        {
            const juce::Rectangle<float> cell (left + column * (d + gap), top + row * (d + gap), d, d);
            const auto led = cell.reduced (0.08f);
            g.setColour (juce::Colour (0xff4c4c4c).withAlpha ((juce::uint8) 0xe6));
            g.fillRect (led);
            const bool on = fromTop ? row < lit : row >= 14 - lit;
            if (on)
            {
                g.setColour (colourOf (row));
                g.fillRect (led);
            }
        }
}

juce::Image compose (const Art& art, float zoom, float vintage)
{
    juce::Image out (juce::Image::ARGB, juce::roundToInt (editorWidth * zoom), juce::roundToInt (editorHeight * zoom), true);
    juce::Graphics g (out);
    g.addTransform (juce::AffineTransform::scale (zoom));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // Background, then the Vintage layer at the cross-fade's opacity.
    g.drawImageTransformed (art.classicBackground, juce::AffineTransform::scale (0.5f));
    if (vintage > 0.001f)
    {
        g.setOpacity (vintage);
        g.drawImageTransformed (art.vintageBackground, juce::AffineTransform::scale (0.5f));
        g.setOpacity (1.0f);
    }

    // Knobs: input 0 dB, output +4 dB, attack 10 ms, release 100 ms.
    drawKnob (g, art.green, &art.yellow, vintage, { 48, 128, 112, 112 }, 0.5f);
    drawKnob (g, art.green, &art.yellow, vintage, { 48, 288, 112, 112 }, 34.0f / 60.0f);
    drawKnob (g, art.black, nullptr, vintage, { 176, 128, 112, 112 }, (10.0f - 0.01f) / 49.99f);
    drawKnob (g, art.black, nullptr, vintage, { 176, 288, 112, 112 }, 0.5f);

    // Faders: threshold -18 dB, ratio 4:1, PUSH 35 %, GLOW 60 %.
    drawFader (g, art.sliderBlack, nullptr, vintage, { 304, 104, 80, 328 }, 32.0f / 50.0f);
    drawFader (g, art.sliderGreen, &art.sliderYellow, vintage, { 424, 176, 48, 256 }, 2.0f / 7.0f);
    drawFader (g, art.sliderGreen, &art.sliderYellow, vintage, { 488, 176, 48, 256 }, 0.35f);
    drawFader (g, art.sliderGreen, &art.sliderYellow, vintage, { 552, 176, 48, 256 }, 0.60f);

    // Stand-ins for what the editor draws itself.
    const auto labelColour = juce::Colour (0xff21833c).interpolatedWith (juce::Colour (0xfff2f0e9), vintage);
    g.setColour (juce::Colour (0xff1c1c1c));
    g.setFont (art.jost (26));
    g.drawText ("THRESH", juce::Rectangle<float> (296, 402, 96, 32).reduced (5, 1), juce::Justification::centred);
    g.setColour (labelColour);
    g.setFont (art.bold (18));
    g.drawText ("RATIO", juce::Rectangle<float> (416, 408, 64, 24).reduced (5, 1), juce::Justification::centred);
    g.drawText ("PUSH", juce::Rectangle<float> (480, 408, 64, 24).reduced (5, 1), juce::Justification::centred);
    g.drawText ("GLOW", juce::Rectangle<float> (544, 408, 64, 24).reduced (5, 1), juce::Justification::centred);

    drawMeter (g, { 648, 128, 48, 272 }, 6, true, [] (int) { return juce::Colour (0xfff5bf4d); });
    drawMeter (g, { 728, 128, 48, 272 }, 10, false, [] (int row)
    {
        const auto led = 13 - row;
        return led == 13 ? juce::Colour (0xffc01c2c) : led >= 10 ? juce::Colour (0xff21833c) : juce::Colour (0xfff1eee7);
    });

    // Buttons of the top bar, rounded (12 px) at the corners that are set.
    auto button = [&] (juce::Rectangle<float> r, const juce::String& text, bool tl, bool tr, bool bl, bool br,
                       float fontHeight, bool lightText)
    {
        juce::Path p;
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 12, 12, tl, tr, bl, br);
        g.setColour (juce::Colour (0xff383838));
        g.fillPath (p);
        g.setColour (lightText ? juce::Colour (0xfff2f0e9) : juce::Colour (0xff1c1c1c));
        g.setFont (art.medium (fontHeight));
        g.drawText (text, r, juce::Justification::centred, true);
    };
    button ({ 172, 15, 34, 34 }, "<", true, false, true, false, 18, true);
    button ({ 206, 15, 356, 34 }, "Default", false, false, false, false, 17, true);
    button ({ 562, 15, 34, 34 }, ">", false, true, false, true, 18, true);
    button ({ 608, 15, 34, 34 }, "A", true, false, true, false, 18, true);
    button ({ 642, 15, 34, 34 }, "B", false, true, false, true, 18, false);
    button ({ 688, 15, 34, 34 }, "+", true, true, true, true, 23, false);
    button ({ 734, 15, 50, 34 }, "BYP", true, true, true, true, 18, false);

    return out;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "art-preview"));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const Art art;
    const struct { const char* name; float zoom, vintage; } views[] = {
        { "classic-100.png", 1.0f, 0.0f }, { "classic-200.png", 2.0f, 0.0f },
        { "vintage-100.png", 1.0f, 1.0f }, { "vintage-200.png", 2.0f, 1.0f },
        { "crossfade-200.png", 2.0f, 0.5f },
    };

    for (const auto& view : views)
    {
        const auto file = folder.getChildFile (view.name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (compose (art, view.zoom, view.vintage), stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    return 0;
}
