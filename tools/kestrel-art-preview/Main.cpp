// kestrel-art-preview: composes the embedded artwork the way the editor shows
// it, for looking at the pictures in place without a host. Each background is
// drawn at half its pixel size; the knobs, faders and top-bar buttons are the
// toolkit's own components (BrenVantaLookAndFeel, BarButton) at their places
// in the 832 x 480 layout at fixed settings. For context it also draws rough
// stand-ins for what the editor paints itself: the fader captions and lit LED
// meters.
//
// Usage: kestrel-art-preview [OUTPUT_FOLDER]   (default: art-preview)
// Writes classic-100.png, classic-200.png, vintage-100.png, vintage-200.png and
// crossfade-200.png (halfway from Classic to Vintage).

#include "ui/Toolkit.h"

#include <BinaryData.h>

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr float editorWidth = 832.0f, editorHeight = 480.0f;
constexpr double rotaryStart = 1.25 * juce::MathConstants<double>::pi;
constexpr double rotaryEnd = 2.75 * juce::MathConstants<double>::pi;

juce::Image image (const void* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

struct Art
{
    juce::Image classicBackground = image (BinaryData::KESTREL_BG_png, BinaryData::KESTREL_BG_pngSize);
    juce::Image vintageBackground = image (BinaryData::KESTREL_BG_VINTAGE_png, BinaryData::KESTREL_BG_VINTAGE_pngSize);
};

// Paints a component at its bounds within the editor.
void paintAt (juce::Graphics& g, juce::Component& component)
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation ((float) component.getX(), (float) component.getY()));
    component.paintEntireComponent (g, false);
}

// A knob as the editor sets it up; proportion 0..1 of its travel.
void drawKnob (juce::Graphics& g, BrenVantaLookAndFeel& lnf, const char* knobType, bool blends,
               juce::Rectangle<int> bounds, double proportion)
{
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lnf);
    knob.getProperties().set ("knob_type", knobType);
    if (blends)
        knob.getProperties().set ("vintage_asset", "knob");
    knob.setRotaryParameters ((float) rotaryStart, (float) rotaryEnd, true);
    knob.setRange (0.0, 1.0);
    knob.setValue (proportion, juce::dontSendNotification);
    knob.setBounds (bounds);
    paintAt (g, knob);
    knob.setLookAndFeel (nullptr);
}

// A vertical fader as the editor sets it up.
void drawFader (juce::Graphics& g, BrenVantaLookAndFeel& lnf, const char* knobType, bool blends,
                juce::Rectangle<int> bounds, double proportion)
{
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setLookAndFeel (&lnf);
    fader.getProperties().set ("knob_type", knobType);
    if (blends)
        fader.getProperties().set ("vintage_asset", "slider");
    fader.setRange (0.0, 1.0);
    fader.setValue (proportion, juce::dontSendNotification);
    fader.setBounds (bounds);
    paintAt (g, fader);
    fader.setLookAndFeel (nullptr);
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

    BrenVantaLookAndFeel lnf;
    lnf.setAssetMetrics (0.5f, 70.0f);
    lnf.vintageAmount = vintage;
    lnf.fadingToVintage = true;

    // Knobs: input 0 dB, output +4 dB, attack 10 ms, release 100 ms.
    drawKnob (g, lnf, "green", true, { 48, 128, 112, 112 }, 0.5);
    drawKnob (g, lnf, "green", true, { 48, 288, 112, 112 }, 34.0 / 60.0);
    drawKnob (g, lnf, "black", false, { 176, 128, 112, 112 }, (10.0 - 0.01) / 49.99);
    drawKnob (g, lnf, "black", false, { 176, 288, 112, 112 }, 0.5);

    // Faders: threshold -18 dB, ratio 4:1, PUSH 35 %, GLOW 60 %.
    drawFader (g, lnf, "sliderBlack", false, { 304, 104, 80, 328 }, 32.0 / 50.0);
    drawFader (g, lnf, "sliderGreen", true, { 424, 176, 48, 256 }, 2.0 / 7.0);
    drawFader (g, lnf, "sliderGreen", true, { 488, 176, 48, 256 }, 0.35);
    drawFader (g, lnf, "sliderGreen", true, { 552, 176, 48, 256 }, 0.60);

    // Stand-ins for what the editor draws itself.
    const auto labelColour = juce::Colour (0xff21833c).interpolatedWith (juce::Colour (0xfff2f0e9), vintage);
    g.setColour (juce::Colour (0xff1c1c1c));
    g.setFont (BrenUI::jostFont (26));
    g.drawText ("THRESH", juce::Rectangle<float> (296, 402, 96, 32).reduced (5, 1), juce::Justification::centred);
    g.setColour (labelColour);
    g.setFont (BrenUI::boldFontNoFallback (18));
    g.drawText ("RATIO", juce::Rectangle<float> (416, 408, 64, 24).reduced (5, 1), juce::Justification::centred);
    g.drawText ("PUSH", juce::Rectangle<float> (480, 408, 64, 24).reduced (5, 1), juce::Justification::centred);
    g.drawText ("GLOW", juce::Rectangle<float> (544, 408, 64, 24).reduced (5, 1), juce::Justification::centred);

    drawMeter (g, { 648, 128, 48, 272 }, 6, true, [] (int) { return juce::Colour (0xfff5bf4d); });
    drawMeter (g, { 728, 128, 48, 272 }, 10, false, [] (int row)
    {
        const auto led = 13 - row;
        return led == 13 ? juce::Colour (0xffc01c2c) : led >= 10 ? juce::Colour (0xff21833c) : juce::Colour (0xfff1eee7);
    });

    // The top bar, slot A active.
    struct TopBarButton { const char* caption; juce::Rectangle<int> bounds; float radii[4]; float fontHeight; bool light, active; };
    const TopBarButton topBar[] = {
        { "<", { 172, 15, 34, 34 }, { 12, 0, 12, 0 }, 18, true, false },
        { "Default", { 206, 15, 356, 34 }, { 0, 0, 0, 0 }, 17, true, false },
        { ">", { 562, 15, 34, 34 }, { 0, 12, 0, 12 }, 18, true, false },
        { "A", { 608, 15, 34, 34 }, { 12, 0, 12, 0 }, 18, false, true },
        { "B", { 642, 15, 34, 34 }, { 0, 12, 0, 12 }, 18, false, false },
        { "+", { 688, 15, 34, 34 }, { 12, 12, 12, 12 }, 23, false, false },
        { "BYP", { 734, 15, 50, 34 }, { 12, 12, 12, 12 }, 18, false, false },
    };

    for (const auto& b : topBar)
    {
        BarButton button (b.caption, BrenUI::mediumFontNoFallback (b.fontHeight));
        button.setCornerRadii (b.radii[0], b.radii[1], b.radii[2], b.radii[3]);
        button.setLightText (b.light);
        button.setActive (b.active);
        button.setBounds (b.bounds);
        paintAt (g, button);
    }

    return out;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const BrenUI::GlobalLookAndFeelScope embeddedTypefaces;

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
