/*
 * Tests BrenUI panel drawing. drawPanel, shadows included, must paint only within a pixel of the
 * rounded shape, even for empty or tiny rectangles. The two style presets must hold exact colours
 * and shadow settings. Shadow images must be cached per size and skipped for invisible shadows,
 * makeShadowImage must pad and blur as expected, and roundedRectPath must clamp its corner radii.
 * Each case paints into an off-screen image with paintImage and then inspects pixels, or compares
 * against a shadowless copy of the same style.
 */
#include "ui/PanelStyle.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kestrel::test::isBlank;
using kestrel::test::paintImage;

// Keeps the shadow RGB values but zeroes both alphas. The result serves as a baseline that differs
// from the full style only by its shadows, and as a style whose shadows should produce no cached
// image.
BrenUI::PanelStyle withoutShadows (BrenUI::PanelStyle style)
{
    style.shadow1Colour = style.shadow1Colour.withAlpha ((juce::uint8) 0);
    style.shadow2Colour = style.shadow2Colour.withAlpha ((juce::uint8) 0);
    return style;
}

// Every pixel whose centre lies more than a pixel outside the panel's shape
// (the antialiased rim may touch the next pixel) is untouched.
void expectNothingOutside (const juce::Image& image, juce::Rectangle<float> rect, float radius)
{
    // Grows the shape by one pixel on every side and the radius by one, so antialiased rim pixels
    // just past the true outline are not counted as strays. Pixels are tested at their centres.
    juce::Path grown;
    grown.addRoundedRectangle (rect.expanded (1.0f), radius + 1.0f);
    int stray = 0;

    // Stray pixels are counted rather than failing per pixel, so a spill produces one readable
    // failure with the rectangle named.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! grown.contains ((float) x + 0.5f, (float) y + 0.5f) && image.getPixelAt (x, y).getAlpha() != 0)
                ++stray;

    EXPECT_EQ (stray, 0) << "pixels painted outside " << rect.toString();
}

// One drawPanel scenario. radius is written into the style's cornerRadius before drawing, so the
// outside check uses the same radius the panel was drawn with.
struct PanelCase
{
    const char* name;
    BrenUI::PanelStyle style;
    float radius;
    juce::Rectangle<float> rect;
};

TEST (PanelStyle, PanelsAndTheirShadowsStayInsideTheRoundedShape)
{
    // The third rectangle has a fractional origin and height, so its edges fall between pixels and
    // antialiasing is exercised.
    const PanelCase cases[] = {
        { "dialog", BrenUI::defaultPanelStyle(), 12.0f, { 40.0f, 30.0f, 200.0f, 120.0f } },
        { "default radius", BrenUI::defaultPanelStyle(), 18.0f, { 40.0f, 30.0f, 90.0f, 60.0f } },
        { "callout, off the pixel grid", BrenUI::calloutPanelStyle (juce::Colour (0xff4c4c4c)), 12.0f,
          { 40.5f, 30.25f, 150.0f, 64.5f } },
    };

    // Taken by value because cornerRadius is assigned into the copy while cases itself is const.
    for (auto c : cases)
    {
        SCOPED_TRACE (c.name);
        c.style.cornerRadius = c.radius;
        const auto panel = paintImage (300, 220, [&] (juce::Graphics& g) { BrenUI::drawPanel (g, c.rect, c.style); });
        const auto bare = paintImage (300, 220, [&] (juce::Graphics& g) { BrenUI::drawPanel (g, c.rect, withoutShadows (c.style)); });

        expectNothingOutside (panel, c.rect, c.radius);
        // The body must actually paint; in the first case the centre pixel is (140, 90).
        EXPECT_GT (panel.getPixelAt ((int) c.rect.getCentreX(), (int) c.rect.getCentreY()).getAlpha(), 0);
        // The shadows show through the translucent body.
        EXPECT_GT (kestrel::test::maxPixelDifference (panel, bare), 0);
    }
}

TEST (PanelStyle, PanelsOfZeroToThreePixelsDrawOnlyInsideTheirBounds)
{
    // Widths and heights of 0 to 3 px, all far below twice the 12 px radius, plus a 40 x 0 line
    // with zero area.
    const juce::Rectangle<float> rects[] = {
        { 20, 20, 0, 0 }, { 20, 20, 1, 1 },  { 20, 20, 2, 2 },  { 20, 20, 3, 3 },
        { 20, 20, 40, 2 }, { 20, 20, 2, 40 }, { 20, 20, 40, 3 }, { 20, 20, 3, 40 }, { 20, 20, 40, 0 },
    };

    for (const auto rect : rects)
    {
        SCOPED_TRACE (rect.toString().toStdString());
        auto style = BrenUI::defaultPanelStyle();
        style.cornerRadius = 12.0f;
        const auto image = paintImage (80, 80, [&] (juce::Graphics& g) { BrenUI::drawPanel (g, rect, style); });

        // An empty rectangle must leave the image blank. Non-empty ones are only checked by the
        // bounds test below, which an empty result also passes.
        if (rect.isEmpty())
        {
            EXPECT_TRUE (isBlank (image));
        }

        const auto painted = kestrel::test::opaqueBounds (image);
        // Painted pixels may reach one pixel past the rectangle; e.g. a 3 x 3 rect at (20, 20) may
        // paint within (19, 19, 5, 5).
        EXPECT_TRUE (painted.isEmpty() || rect.expanded (1.0f).contains (painted.toFloat())) << painted.toString();
    }
}

TEST (PanelStyle, StylesHoldTheirColoursAndShadows)
{
    const auto callout = BrenUI::calloutPanelStyle (juce::Colour::fromString ("FF4C4C4C"));
    // Each channel x of 0x4C: brightened 255 - (255 - x) / 1.24 -> 0x6E,
    // 255 - (255 - x) / 1.16 -> 0x64; darkened x / 1.24 -> 0x3D; truncated.
    EXPECT_EQ (callout.shadow1Colour.getARGB(), 0x4c000000u);
    EXPECT_EQ (callout.shadow1Blur, 36);
    EXPECT_EQ (callout.shadow1Spread, 5.0f);
    EXPECT_EQ (callout.shadow1Offset, 10.0f);
    EXPECT_EQ (callout.shadow2Colour.getARGB(), 0x246e6e6eu);
    EXPECT_EQ (callout.shadow2Blur, 24);
    EXPECT_EQ (callout.shadow2Spread, 2.0f);
    EXPECT_EQ (callout.shadow2Offset, 2.0f);
    EXPECT_EQ (callout.fillTop.getARGB(), 0xe6646464u);
    EXPECT_EQ (callout.fillBottom.getARGB(), 0xd63d3d3du);
    EXPECT_EQ (callout.border.getARGB(), 0x2effffffu);
    EXPECT_EQ (callout.highlight.getARGB(), 0x08ffffffu);
    EXPECT_EQ (callout.shade.getARGB(), 0x2e000000u);
    EXPECT_EQ (callout.cornerRadius, 18.0f);

    const auto standard = BrenUI::defaultPanelStyle();
    EXPECT_EQ (standard.shadow1Colour.getARGB(), 0x7a000000u);
    EXPECT_EQ (standard.shadow1Blur, 52);
    EXPECT_EQ (standard.shadow2Colour.getARGB(), 0x3b000000u);
    EXPECT_EQ (standard.shadow2Blur, 32);
    EXPECT_EQ (standard.shadow2Spread, 4.0f);
    EXPECT_EQ (standard.shadow2Offset, 5.0f);
    EXPECT_EQ (standard.fillTop.getARGB(), 0xde0f0f12u);
    EXPECT_EQ (standard.fillBottom.getARGB(), 0xd1030305u);
    EXPECT_EQ (standard.border.getARGB(), 0x33ffffffu);
    EXPECT_EQ (standard.highlight.getARGB(), 0x1affffffu);
    EXPECT_EQ (standard.shade.getARGB(), 0x3d000000u);
}

// The shadow cache is global, so each check measures only the growth caused by a single drawPanel
// call.
TEST (PanelStyle, ShadowImagesAreMadeOncePerSizeAndNeverForInvisibleShadows)
{
    auto style = BrenUI::defaultPanelStyle();
    style.cornerRadius = 12.0f;
    juce::Image canvas (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (canvas);
    const auto drawAndCount = [&] (juce::Rectangle<float> rect, const BrenUI::PanelStyle& s)
    {
        // The counts below show images keyed by size: moving adds none, a new width adds one per
        // visible shadow, and returning to an earlier size adds none, so older sizes are not
        // evicted by new ones.
        const auto before = BrenUI::shadowImageCacheSize();
        BrenUI::drawPanel (g, rect, s);
        return BrenUI::shadowImageCacheSize() - before;
    };

    EXPECT_EQ (drawAndCount ({ 10, 10, 123, 77 }, style), 2u) << "one image per shadow";
    EXPECT_EQ (drawAndCount ({ 10, 10, 123, 77 }, style), 0u) << "same size again";
    EXPECT_EQ (drawAndCount ({ 60, 90, 123, 77 }, style), 0u) << "same size elsewhere";
    EXPECT_EQ (drawAndCount ({ 10, 10, 124, 77 }, style), 2u) << "resized";
    EXPECT_EQ (drawAndCount ({ 10, 10, 123, 77 }, style), 0u) << "the old size is still kept";
    // Width 125 has not been drawn before, so a zero here shows that alpha-0 shadows are skipped
    // instead of rendered.
    EXPECT_EQ (drawAndCount ({ 10, 10, 125, 77 }, withoutShadows (style)), 0u) << "alpha-0 shadows";

    auto oneShadow = style;
    oneShadow.shadow2Colour = juce::Colours::transparentBlack;
    // Width 126 is also new; with shadow2 transparent, only shadow1 gets an image.
    EXPECT_EQ (drawAndCount ({ 10, 10, 126, 77 }, oneShadow), 1u);
}

TEST (PanelStyle, ShadowImageHoldsTheColourWithBlurredCoverage)
{
    const auto colour = juce::Colour (0x80102030);
    // The margin is 2 x 24 + 6 = 54, so a 100 x 60 shape gives a 208 x 168 image.
    const int blur = 24, margin = 2 * blur + 6;
    const auto image = BrenUI::makeShadowImage (100, 60, 12.0f, colour, blur);

    ASSERT_EQ (image.getWidth(), 100 + 2 * margin);
    ASSERT_EQ (image.getHeight(), 60 + 2 * margin);
    // Deep inside the shape the colour is untouched, at the rim it is half
    // covered, and the blur fades to nothing within its radius.
    EXPECT_LE (kestrel::test::colourDifference (image.getPixelAt (margin + 50, margin + 30), colour), 2);
    // x = margin lies on the shape's left edge, so coverage is about half: 0x80 / 2 = 64, within
    // 8.
    EXPECT_NEAR (image.getPixelAt (margin, margin + 30).getAlpha(), colour.getAlpha() / 2, 8);
    // x = 54 - 24 - 1 = 29 lies more than the blur radius outside the edge.
    EXPECT_EQ (image.getPixelAt (margin - blur - 1, margin + 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (PanelStyle, RoundedRectPathClampsEachCornerRadius)
{
    // 40 x 20: radii are limited to 0..10, so 30, 0, 5, -1 become 10, 0, 5, 0.
    const juce::Rectangle<float> rect (10.0f, 5.0f, 40.0f, 20.0f);
    // Arguments map to top-left, top-right, bottom-left and bottom-right; each radius is clamped
    // to 0 .. half the shorter side (20 / 2 = 10).
    const auto path = BrenUI::roundedRectPath (rect, 30.0f, 0.0f, 5.0f, -1.0f);

    // Bounds equal to the rectangle show that no oversized arc pokes past the edges.
    EXPECT_EQ (path.getBounds(), rect);

    juce::Path::Iterator element (path);
    // The first sub-path starts on the top edge just after the clamped top-left arc, at x = 10 +
    // 10.
    ASSERT_TRUE (element.next());
    EXPECT_EQ (element.elementType, juce::Path::Iterator::startNewSubPath);
    EXPECT_FLOAT_EQ (element.x1, 20.0f); // x + 10
    EXPECT_FLOAT_EQ (element.y1, 5.0f);

    struct Probe { float x, y; bool inside; const char* where; };
    const Probe probes[] = {
        { 12.0f, 7.0f, false, "top-left corner cut (radius 10)" },
        { 13.5f, 8.5f, true, "inside the top-left curve" },
        { 49.9f, 5.1f, true, "top-right square" },
        { 10.5f, 24.5f, false, "bottom-left corner cut (radius 5)" },
        { 12.0f, 23.0f, true, "inside the bottom-left curve" },
        { 49.9f, 24.9f, true, "bottom-right square (negative radius)" },
    };

    // Probes lie on each side of an arc. (12, 7) is about 11.3 from the top-left arc centre (20,
    // 15), beyond radius 10, while (13.5, 8.5) is about 9.2 from it. (10.5, 24.5) is about 6.4
    // from the bottom-left arc centre (15, 20), beyond radius 5, while (12, 23) is about 4.2 from
    // it.
    for (const auto& probe : probes)
        EXPECT_EQ (path.contains (probe.x, probe.y), probe.inside) << probe.where;
}
} // namespace
