/*
 * The stack blur is checked on ARGB, single-channel and RGB images. A flat fill must come out
 * unchanged at each listed radius. A black square must spread no further than the radius, keep
 * nearly all its alpha and stay symmetric. The radii -1, 0, 1 and 255 must leave an image
 * untouched. Two helpers fill an image with one colour and sum its alpha for the weight check.
 */
#include "ui/StackBlur.h"

#include <gtest/gtest.h>

namespace
{
juce::Image filled (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    // The image starts cleared to transparent, then the whole area is filled with the colour.
    juce::Image image (format, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

std::int64_t alphaSum (const juce::Image& image)
{
    std::int64_t sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getAlpha();
    return sum;
}

// An exact division table keeps a flat image flat: any wrong multiplier or
// shift shows as a changed level (or, past 255, a wrap to black).
TEST (StackBlur, FlatImagesStayFlatAtEveryRadiusThePanelsUse)
{
    for (const int radius : { 2, 3, 24, 32, 36, 52, 127, 254 })
    {
        SCOPED_TRACE (radius);
        auto argb = filled (juce::Image::ARGB, 60, 40, juce::Colours::white);
        BrenUI::stackBlurARGB (argb, radius);
        EXPECT_EQ (argb.getPixelAt (0, 0), juce::Colours::white);
        EXPECT_EQ (argb.getPixelAt (31, 17), juce::Colours::white);
        EXPECT_EQ (argb.getPixelAt (59, 39), juce::Colours::white);

        auto mask = filled (juce::Image::SingleChannel, 60, 40, juce::Colours::white);
        BrenUI::stackBlurSingleChannel (mask, radius);
        EXPECT_EQ (mask.getPixelAt (31, 17).getAlpha(), 255);

        // Each channel has a different level, so a mis-scaled or swapped channel would show.
        auto rgb = filled (juce::Image::RGB, 60, 40, juce::Colour (0xff8040c0));
        BrenUI::stackBlurRGB (rgb, radius);
        EXPECT_EQ (rgb.getPixelAt (31, 17), juce::Colour (0xff8040c0));
    }
}

TEST (StackBlur, SpreadsASquareWithinTheRadiusAndKeepsItsWeight)
{
    const int radius = 10;
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    image.clear ({ 40, 40, 20, 20 }, juce::Colours::black);
    const auto before = alphaSum (image);

    BrenUI::stackBlurARGB (image, radius);

    // Truncation loses a little in each of the two passes.
    EXPECT_NEAR ((double) alphaSum (image), (double) before, 0.02 * (double) before);
    // The square spans 40..59 and the reach is 10, so x = 29 stays empty, x = 31 is lit, and y =
    // 70 lies past the reach below.
    EXPECT_EQ (image.getPixelAt (40 - radius - 1, 50).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (40 - radius + 1, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 60 + radius).getAlpha(), 0);
    // Symmetric about the square's centre.
    EXPECT_EQ (image.getPixelAt (35, 50).getAlpha(), image.getPixelAt (64, 50).getAlpha());
    EXPECT_EQ (image.getPixelAt (50, 35).getAlpha(), image.getPixelAt (50, 64).getAlpha());
}

TEST (StackBlur, RadiiOutsideTheTableLeaveTheImageAlone)
{
    for (const int radius : { -1, 0, 1, 255 })
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        image.clear ({ 5, 5, 5, 5 }, juce::Colours::black);
        BrenUI::stackBlurARGB (image, radius);
        // x = 4 lies outside the square and x = 5 inside it, so any blur would lift the first or
        // dim the second.
        EXPECT_EQ (image.getPixelAt (4, 7).getAlpha(), 0) << radius;
        EXPECT_EQ (image.getPixelAt (5, 7).getAlpha(), 255) << radius;
    }
}
} // namespace
