#pragma once

// Paints components into an image and records every glyph drawn on the way,
// with the typeface that really drew it: what a user sees, whichever way a
// component lays its text out (labels, buttons, text fields, text layouts).

#include "ui/BrenFonts.h"
#include "ui/FallbackTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrel::test
{
struct DrawnGlyph
{
    juce::Typeface::Ptr face;     // the face that drew it (a fallback typeface's own choice)
    juce::juce_wchar character;   // JUCE's FreeType faces number glyphs by character
};

class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        juce::Typeface::Ptr face = getFont().getTypefacePtr();

        if (auto* fallback = dynamic_cast<BrenUI::FallbackTypeface*> (face.get()))
            face = fallback->faceForGlyph (glyphNumber);

        glyphs.push_back ({ face, (juce::juce_wchar) (glyphNumber & 0x1FFFFF) });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    // The characters drawn, in order; JUCE draws no glyph for white space.
    juce::String text() const
    {
        juce::String result;

        for (const auto& glyph : glyphs)
            result << juce::String::charToString (glyph.character);

        return result;
    }

    std::vector<DrawnGlyph> glyphs;
};

// The glyphs drawn when the component paints itself and its visible children.
inline std::vector<DrawnGlyph> glyphsPaintedBy (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
    GlyphRecorder recorder (image);
    juce::Graphics g (recorder);
    component.paintEntireComponent (g, true);
    return recorder.glyphs;
}

// The glyphs the component draws itself, without its children, shown or not.
inline std::vector<DrawnGlyph> glyphsPaintedByItself (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()), true);
    GlyphRecorder recorder (image);
    juce::Graphics g (recorder);
    component.paint (g);
    component.paintOverChildren (g);
    return recorder.glyphs;
}

inline bool isEmbeddedFace (const juce::Typeface::Ptr& face)
{
    const auto embedded = BrenUI::embeddedTypefaces();
    return face != nullptr
        && (face == embedded.medium || face == embedded.bold || face == embedded.light || face == embedded.jostBlack);
}
} // namespace kestrel::test
