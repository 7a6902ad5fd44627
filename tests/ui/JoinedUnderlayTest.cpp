// The strip that closes the seam between two buttons that touch.

#include "ui/JoinedUnderlay.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour stripColour { 0xFF383838 };

TEST (JoinedUnderlay, DrawsAStripOverTheSeamOfTouchingButtonsOnly)
{
    juce::Component parent;
    // Three pairs: one touching at x = 60 with equal heights, one with a 1 px gap, and one
    // touching at x = 140 but 30 and 40 px tall.
    juce::Component touchingLeft, touchingRight, apartLeft, apartRight, lowLeft, tallRight;
    touchingLeft.setBounds (10, 10, 50, 30);
    touchingRight.setBounds (60, 10, 40, 30);
    apartLeft.setBounds (10, 50, 50, 30);
    apartRight.setBounds (61, 50, 40, 30);  // one pixel apart
    lowLeft.setBounds (110, 10, 30, 30);
    tallRight.setBounds (140, 10, 30, 40);  // touching, but of another height

    brenRescale::JoinedUnderlay underlay;
    // Each inner pair names a left and a right button by pointer. All pairs share the strip
    // colour.
    underlay.setJoins ({ { { &touchingLeft, &touchingRight }, { &apartLeft, &apartRight }, { &lowLeft, &tallRight } } },
                       stripColour);
    underlay.setBounds (0, 0, 200, 100);
    bool takesClicks = true, childrenTakeClicks = true;
    // The underlay must not take clicks itself, so the strip over a seam never blocks the buttons.
    underlay.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks) << "clicks go to the buttons";

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        underlay.paint (g);
    }

    // Any non-zero alpha counts as painted, since the image started fully transparent.
    const auto painted = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() != 0; };

    // Two pixels wide across the seam at x = 60, the buttons' full height.
    for (const int y : { 10, 25, 39 })
    {
        // The strip covers x = 59 and 60, one column from each button, over rows 10 to 39 only.
        EXPECT_EQ (image.getPixelAt (59, y), stripColour);
        EXPECT_EQ (image.getPixelAt (60, y), stripColour);
        EXPECT_FALSE (painted (58, y));
        EXPECT_FALSE (painted (61, y));
    }
    EXPECT_FALSE (painted (59, 9));
    EXPECT_FALSE (painted (59, 40));

    for (int x = 0; x < 200; ++x)
    {
        EXPECT_FALSE (painted (x, 65)) << "buttons one pixel apart get no strip, x " << x;
        EXPECT_FALSE (painted (x, 45)) << x;
    }
    EXPECT_FALSE (painted (139, 20)) << "buttons of different heights get no strip";
    EXPECT_FALSE (painted (140, 20));
}

TEST (JoinedUnderlay, UnsetPairsDrawNothing)
{
    juce::Component left;
    left.setBounds (0, 0, 10, 10);

    brenRescale::JoinedUnderlay underlay;
    // A pair with a null member and two default pairs must draw nothing.
    underlay.setJoins ({ { { &left, nullptr }, {}, {} } }, stripColour);
    underlay.setBounds (0, 0, 20, 20);

    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        underlay.paint (g);
    }

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}
} // namespace
