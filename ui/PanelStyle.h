#pragma once

// The dark, shadowed, gradient-filled rounded panel that dialogs, the preset
// callout, the editor's panels and its overlays are drawn as, and the
// rounded-rectangle path with four independent corners that buttons use.
// Message thread only: the shadow-image cache has no lock.

#include <juce_graphics/juce_graphics.h>

namespace BrenUI
{
struct PanelStyle
{
    // A shadow whose colour has alpha 0 is switched off. Blur is the stack-blur
    // radius, spread how far the shadow shape reaches past the panel on every
    // side, offset how far it sits lower (all in pixels).
    juce::Colour shadow1Colour { 0x00000000 };
    int shadow1Blur = 52;
    float shadow1Spread = 8.0f;
    float shadow1Offset = 16.0f;

    juce::Colour shadow2Colour { 0x00000000 };
    int shadow2Blur = 28;
    float shadow2Spread = 2.0f;
    float shadow2Offset = 3.0f;

    juce::Colour fillTop { 0x00000000 };    // body gradient at the top edge
    juce::Colour fillBottom { 0x00000000 }; // and at the bottom edge
    juce::Colour border { 0x00000000 };
    juce::Colour highlight { 0x00000000 };  // band fading down from the top
    juce::Colour shade { 0x00000000 };      // band fading in towards the bottom

    float cornerRadius = 18.0f; // also the shadow shapes' radius
    float borderThickness = 1.0f;
};

// Dialogs, the editor's information, help and developer panels, overlays.
PanelStyle defaultPanelStyle();

// The preset menu callout, tinted by its base colour.
PanelStyle calloutPanelStyle (juce::Colour base);

// Draws the panel into rect. Everything, the shadows included, is clipped to
// the panel's own rounded shape: only the part of each shadow that falls inside
// shows through the translucent body. Callers call it first in their paint.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> rect, const PanelStyle& style);

void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> rect, float radius, juce::Colour colour,
                      int blur, float spread, float offset);

// The blurred shadow of a width x height rounded rectangle, with a margin of
// max(2 x blur + 6, 6) pixels on every side. Made once per distinct size,
// radius, blur and colour, and kept for the rest of the process.
juce::Image cachedShadowImage (int width, int height, float radius, juce::Colour colour, int blur);
juce::Image makeShadowImage (int width, int height, float radius, juce::Colour colour, int blur);

// Number of shadow images made and kept so far.
size_t shadowImageCacheSize();

// Each radius is clamped to 0..min(width, height) / 2; a corner with radius 0
// is square.
juce::Path roundedRectPath (juce::Rectangle<float> rect, float topLeft, float topRight, float bottomLeft,
                            float bottomRight);
} // namespace BrenUI
