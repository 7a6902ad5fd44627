/*
 * Draws translucent rounded panels from a PanelStyle: two blurred shadows, a vertical gradient
 * fill, a top highlight band, a bottom shade band and a border. defaultPanelStyle gives fixed
 * values, and calloutPanelStyle derives them from a base colour. Each shadow image is rendered
 * once by makeShadowImage, which fills a rounded rectangle and stack-blurs it. The image is kept
 * in a shared cache that cachedShadowImage consults and drawPanelShadow draws from.
 * roundedRectPath builds a rectangle outline with four separate corner radii.
 */
#include "ui/PanelStyle.h"

#include "ui/StackBlur.h"

#include <map>
#include <tuple>

namespace BrenUI
{
namespace
{
// Width, height, radius x 100, blur, ARGB.
using ShadowKey = std::tuple<int, int, int, int, juce::uint32>;

std::map<ShadowKey, juce::Image>& shadowCache()
{
    // Never emptied: one image per distinct panel size, radius, blur and colour.
    static auto* cache = new std::map<ShadowKey, juce::Image>();
    return *cache;
}

// Room around the shape for the blur to spread: blur 52 gives 110 px, and any blur of 0 or less
// gives 6.
int shadowMargin (int blur) { return juce::jmax (2 * blur + 6, 6); }
} // namespace

PanelStyle defaultPanelStyle()
{
    PanelStyle style;
    style.shadow1Colour = juce::Colours::black.withAlpha ((juce::uint8) 0x7a);
    style.shadow1Blur = 52;
    style.shadow1Spread = 8.0f;
    style.shadow1Offset = 16.0f;
    style.shadow2Colour = juce::Colours::black.withAlpha ((juce::uint8) 0x3b);
    style.shadow2Blur = 32;
    style.shadow2Spread = 4.0f;
    style.shadow2Offset = 5.0f;
    style.fillTop = juce::Colour::fromFloatRGBA (0.06f, 0.06f, 0.07f, 0.87f);
    style.fillBottom = juce::Colour::fromFloatRGBA (0.01f, 0.01f, 0.02f, 0.82f);
    style.border = juce::Colours::white.withAlpha (0.2f);
    style.highlight = juce::Colours::white.withAlpha (0.1f);
    style.shade = juce::Colours::black.withAlpha ((juce::uint8) 0x3d);
    style.cornerRadius = 18.0f;
    style.borderThickness = 1.0f;
    return style;
}

// Fills and the second shadow are tinted from base, with the top brighter and the bottom darker;
// the shadows are lighter than the default style's.
PanelStyle calloutPanelStyle (juce::Colour base)
{
    PanelStyle style;
    style.shadow1Colour = juce::Colours::black.withAlpha ((juce::uint8) 0x4c);
    style.shadow1Blur = 36;
    style.shadow1Spread = 5.0f;
    style.shadow1Offset = 10.0f;
    style.shadow2Colour = base.brighter (0.24f).withAlpha ((juce::uint8) 0x24);
    style.shadow2Blur = 24;
    style.shadow2Spread = 2.0f;
    style.shadow2Offset = 2.0f;
    style.fillTop = base.brighter (0.16f).withAlpha ((juce::uint8) 0xe6);
    style.fillBottom = base.darker (0.24f).withAlpha ((juce::uint8) 0xd6);
    style.border = juce::Colours::white.withAlpha ((juce::uint8) 0x2e);
    style.highlight = juce::Colours::white.withAlpha ((juce::uint8) 0x08);
    style.shade = juce::Colours::black.withAlpha ((juce::uint8) 0x2e);
    style.cornerRadius = 18.0f;
    style.borderThickness = 1.0f;
    return style;
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> rect, const PanelStyle& style)
{
    const auto radius = style.cornerRadius;
    juce::Path shape;
    shape.addRoundedRectangle (rect, radius);

    // The saved state restores the clip on return. Until then everything, shadows included, is
    // clipped to the rounded shape, so the shadows show only inside the panel, beneath the fill.
    juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (shape);

    drawPanelShadow (g, rect, radius, style.shadow1Colour, style.shadow1Blur, style.shadow1Spread, style.shadow1Offset);
    drawPanelShadow (g, rect, radius, style.shadow2Colour, style.shadow2Blur, style.shadow2Spread, style.shadow2Offset);

    const auto x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();

    g.setGradientFill (juce::ColourGradient (style.fillTop, x, y, style.fillBottom, x, y + h, false));
    g.fillRoundedRectangle (rect, radius);

    // Bands inside the 1.5 px rim.
    const auto left = x + 1.5f, top = y + 1.5f;
    const auto width = juce::jmax (0.0f, w - 3.0f), innerHeight = juce::jmax (0.0f, h - 3.0f);
    const auto centreX = left + width / 2.0f;

    // For a 100 px tall panel the inner height is 97: the highlight fades out over the top 46 px,
    // and the shade fades in over the bottom 52 px, starting 45 px below the inner top.
    const auto highlightHeight = juce::jmin (innerHeight, 0.46f * h);
    g.setGradientFill (juce::ColourGradient (style.highlight, centreX, top,
                                             style.highlight.withAlpha ((juce::uint8) 0), centreX, top + highlightHeight, false));
    g.fillRect (juce::Rectangle<float> (left, top, width, highlightHeight));

    const auto shadeHeight = juce::jmin (innerHeight, 0.52f * h);
    const auto shadeTop = top + innerHeight - shadeHeight;
    g.setGradientFill (juce::ColourGradient (style.shade.withAlpha ((juce::uint8) 0), centreX, shadeTop,
                                             style.shade, centreX, shadeTop + shadeHeight, false));
    g.fillRect (juce::Rectangle<float> (left, shadeTop, width, shadeHeight));

    g.setColour (style.border);
    // Inset by half a pixel so a 1 px stroke lands on whole pixels.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), radius,
                            style.borderThickness);
}

void drawPanelShadow (juce::Graphics& g, juce::Rectangle<float> rect, float radius, juce::Colour colour, int blur,
                      float spread, float offset)
{
    // A fully transparent colour draws nothing and builds no image.
    if (colour.getAlpha() == 0)
        return;

    // A 200 x 100 panel at (10, 10) with spread 8, offset 16 and blur 52 needs a 216 x 116 shape
    // in a 436 x 336 image. It is drawn at (-108, -92), so the shape sits 8 px outside each side
    // and 16 px lower.
    const auto margin = shadowMargin (blur);
    const auto shapeWidth = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, rect.getWidth() + 2.0f * spread)));
    const auto shapeHeight = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, rect.getHeight() + 2.0f * spread)));
    const auto image = cachedShadowImage (shapeWidth, shapeHeight, radius, colour, blur);

    const auto px = juce::roundToInt (rect.getX() - spread) - margin;
    const auto py = juce::roundToInt (rect.getY() - spread + offset) - margin;

    // The image already holds the colour, with the blurred coverage as alpha.
    if (image.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (image, px, py);
}

juce::Image cachedShadowImage (int width, int height, float radius, juce::Colour colour, int blur)
{
    // Sizes are clamped to at least 1 and blur to at least 2 before keying, and the radius is
    // keyed in hundredths, so 18.0 becomes 1800 and radii closer than 0.005 may share an image.
    // The image is built from the clamped values but from the unrounded radius.
    const ShadowKey key { juce::jmax (1, width), juce::jmax (1, height), juce::roundToInt (radius * 100.0f),
                          juce::jmax (2, blur), colour.getARGB() };
    auto& cache = shadowCache();

    if (const auto found = cache.find (key); found != cache.end())
        return found->second;

    auto image = makeShadowImage (std::get<0> (key), std::get<1> (key), radius, colour, std::get<3> (key));
    cache.emplace (key, image);
    return image;
}

juce::Image makeShadowImage (int width, int height, float radius, juce::Colour colour, int blur)
{
    const auto margin = shadowMargin (blur);
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);

    // Cleared to transparent, with a margin on every side so the blur has room to spread beyond
    // the shape.
    juce::Image image (juce::Image::ARGB, width + 2 * margin, height + 2 * margin, true);
    {
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) margin, (float) margin, (float) width, (float) height, radius);
    }

    if (image.isValid() && blur > 0)
    {
        // Clamped into the radius range declared alongside the stack blur functions.
        const auto blurRadius = juce::jlimit (minimumStackBlurRadius, maximumStackBlurRadius, blur);

        // The image was created as ARGB; the other cases send any other format to its matching
        // blur.
        switch (image.getFormat())
        {
            case juce::Image::ARGB: stackBlurARGB (image, blurRadius); break;
            case juce::Image::RGB: stackBlurRGB (image, blurRadius); break;
            case juce::Image::SingleChannel: stackBlurSingleChannel (image, blurRadius); break;
            case juce::Image::UnknownFormat: break;
        }
    }

    return image;
}

size_t shadowImageCacheSize() { return shadowCache().size(); }

juce::Path roundedRectPath (juce::Rectangle<float> rect, float topLeft, float topRight, float bottomLeft,
                            float bottomRight)
{
    const auto x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();
    // Each radius is clamped to 0..half the shorter side: a 100 x 40 rectangle limits radii to 20,
    // and a negative size limits them to 0.
    const auto limit = juce::jmin (w, h) / 2.0f;
    const auto clampRadius = [limit] (float r) { return juce::jlimit (0.0f, juce::jmax (0.0f, limit), r); };
    topLeft = clampRadius (topLeft);
    topRight = clampRadius (topRight);
    bottomLeft = clampRadius (bottomLeft);
    bottomRight = clampRadius (bottomRight);

    juce::Path path;
    // Corners are quadratic curves with the control point on the corner, not circular arcs; a zero
    // radius leaves a sharp corner.
    const auto corner = [&path] (float radius, float cornerX, float cornerY, float endX, float endY)
    {
        if (radius > 0.0f)
            path.quadraticTo (cornerX, cornerY, endX, endY);
        else
            path.lineTo (cornerX, cornerY);
    };

    // Traced clockwise, starting where the top-left corner ends on the top edge.
    path.startNewSubPath (x + topLeft, y);
    path.lineTo (x + w - topRight, y);
    corner (topRight, x + w, y, x + w, y + topRight);
    path.lineTo (x + w, y + h - bottomRight);
    corner (bottomRight, x + w, y + h, x + w - bottomRight, y + h);
    path.lineTo (x + bottomLeft, y + h);
    corner (bottomLeft, x, y + h, x, y + h - bottomLeft);
    path.lineTo (x, y + topLeft);
    corner (topLeft, x, y, x + topLeft, y);
    path.closeSubPath();
    return path;
}
} // namespace BrenUI
