// The LED meters, ticked by hand against a fake meter source and read back from
// painted images.

#include "ui/LedMeters.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kestrel::test::RepaintCounter;

struct FakeMeterSource : MeterSource
{
    float peakDb[2] { -100.0f, -100.0f };
    float reductionDb[2] { 0.0f, 0.0f };
    int32_t blocks = 0;
    int channels = 2;

    float getOutputPeakDb (int channel) const override { return peakDb[channel == 0 ? 0 : 1]; }
    float getGainReductionDb (int channel) const override { return reductionDb[channel == 0 ? 0 : 1]; }
    int32_t getMeterBlockCount() const override { return blocks; }
    int getMeterChannelCount() const override { return channels; }
};

constexpr int meterWidth = 48, meterHeight = 272; // the editor's size for them
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// An unlit LED: grey 4C4C4C at alpha E6, painted over black.
constexpr double unlitChannel = 0x4c * (double) 0xe6 / 255.0;

const juce::Colour amber (0xfff5bf4d), cream (0xfff1eee7), green (0xff21833c), red (0xffc01c2c);

// Centre of LED row r (0 at the top) in a 48 x 272 meter: 17 px LEDs with 1.5 px
// gaps, the two columns (35.5 px) and the 14 rows (257.5 px) centred in the
// component less a 1 px border.
juce::Point<int> ledCentre (int row, bool right)
{
    const double left = (46.0 - 35.5) / 2.0 + 1.0;            // 6.25
    const double top = (270.0 - 257.5) / 2.0 + 1.0;           // 7.25
    const double x = (right ? left + 18.5 : left) + 8.5;
    const double y = top + row * 18.5 + 8.5;
    return { (int) x, (int) y };
}

class LedMeter : public ::testing::Test
{
protected:
    FakeMeterSource source;

    // Runs ticks with audio flowing (the block counter advancing).
    static void flow (LedBar& meter, FakeMeterSource& src, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            ++src.blocks;
            meter.timerCallback();
        }
    }

    static void standStill (LedBar& meter, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            meter.timerCallback();
    }

    static juce::Image paint (LedBar& meter)
    {
        juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        meter.paint (g);
        return image;
    }

    // Brightness 0..1 of an LED of the given colour, read from its centre pixel
    // through the channel where lit and unlit differ most.
    static float brightness (const juce::Image& image, int row, bool right, juce::Colour lit)
    {
        const auto pixel = image.getPixelAt (ledCentre (row, right).x, ledCentre (row, right).y);
        const std::pair<int, int> channels[] = { { lit.getRed(), pixel.getRed() },
                                                 { lit.getGreen(), pixel.getGreen() },
                                                 { lit.getBlue(), pixel.getBlue() } };
        auto best = channels[0];

        for (auto c : channels)
            if (std::abs (c.first - unlitChannel) > std::abs (best.first - unlitChannel))
                best = c;

        return (float) ((best.second - unlitChannel) / (best.first - unlitChannel));
    }
};

//==============================================================================
TEST (LedSegments, PartialBrightnessOfAnApproachedLed)
{
    struct Case { float fraction, brightness; };
    const Case cases[] = {
        { 0.0f, 0.0f },
        { 0.1f, 0.0f },        // s = 0.028, below the 0.08 cut-off
        { 0.5f, 0.474348f },   // s = 0.5: 0.1 + 0.82 * 0.42 / 0.92
        { 1.0f, 0.92f },       // never full brightness
        { 2.0f, 0.92f },
        { -1.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (LedBar::partialBrightness (c.fraction), c.brightness, 1e-5f) << "fraction " << c.fraction;
}

TEST (LedSegments, LedsGlideFasterUpThanDownAndSnapNearTheTarget)
{
    const LedBar::Levels peakThresholds { -50, -40, -35, -30, -26, -22, -18, -15, -12, -10, -7, -5, -3, -0.5f };
    LedBar::Levels levels {};

    // -45 dBFS: LED 0 lit, LED 1 half way (target 0.474), the rest dark.
    EXPECT_TRUE (LedBar::updateSegments (-45.0f, peakThresholds, levels, false));
    EXPECT_NEAR (levels[0], 0.45f, 1e-6f);
    EXPECT_NEAR (levels[1], 0.45f * 0.474348f, 1e-5f);
    EXPECT_EQ (levels[2], 0.0f);

    for (int i = 0; i < 40; ++i)
        LedBar::updateSegments (-45.0f, peakThresholds, levels, false);

    EXPECT_EQ (levels[0], 1.0f); // snapped, not creeping
    EXPECT_NEAR (levels[1], 0.474348f, 1e-5f);
    EXPECT_FALSE (LedBar::updateSegments (-45.0f, peakThresholds, levels, false)) << "nothing moves at rest";

    // Silence: each LED falls 15 % of the way per tick.
    LedBar::updateSegments (-100.0f, peakThresholds, levels, false);
    EXPECT_NEAR (levels[0], 0.85f, 1e-6f);

    // A move of 0.003 or less does not count as a change.
    LedBar::Levels almost {};
    almost.fill (1.0f);
    almost[13] = 1.0f - 0.0025f;
    LedBar::Levels lit = almost;
    EXPECT_FALSE (LedBar::updateSegments (0.0f, peakThresholds, lit, false));
    EXPECT_EQ (lit[13], 1.0f);
}

//==============================================================================
TEST_F (LedMeter, PeakFillsFromTheBottomAndGainReductionFromTheTop)
{
    PeakLedBar peak (source);
    GRLedBar reduction (source);
    peak.setSize (meterWidth, meterHeight);
    reduction.setSize (meterWidth, meterHeight);

    source.peakDb[0] = source.peakDb[1] = -49.0f;       // LED 0 only (LED 1: f = 0.1, dark)
    source.reductionDb[0] = source.reductionDb[1] = -0.5f; // LED 0 only
    flow (peak, source, 60);
    flow (reduction, source, 60);

    const auto peakImage = paint (peak);
    const auto reductionImage = paint (reduction);

    for (bool right : { false, true })
    {
        EXPECT_NEAR (brightness (peakImage, 13, right, cream), 1.0f, 0.02f) << "peak LED 0 is the bottom row";
        EXPECT_NEAR (brightness (peakImage, 12, right, cream), 0.0f, 0.02f);
        EXPECT_NEAR (brightness (peakImage, 0, right, red), 0.0f, 0.02f);

        EXPECT_NEAR (brightness (reductionImage, 0, right, amber), 1.0f, 0.02f) << "gain-reduction LED 0 is the top row";
        EXPECT_NEAR (brightness (reductionImage, 1, right, amber), 0.0f, 0.02f);
        EXPECT_NEAR (brightness (reductionImage, 13, right, amber), 0.0f, 0.02f);
    }

    // Exactly on the top threshold every peak LED lights, in its colour.
    source.peakDb[0] = source.peakDb[1] = -0.5f;
    flow (peak, source, 60);
    const auto full = paint (peak);
    EXPECT_EQ (full.getPixelAt (ledCentre (13, false).x, ledCentre (13, false).y), cream) << "LED 0";
    EXPECT_EQ (full.getPixelAt (ledCentre (4, false).x, ledCentre (4, false).y), cream) << "LED 9";
    EXPECT_EQ (full.getPixelAt (ledCentre (3, false).x, ledCentre (3, false).y), green) << "LED 10";
    EXPECT_EQ (full.getPixelAt (ledCentre (1, true).x, ledCentre (1, true).y), green) << "LED 12";
    EXPECT_EQ (full.getPixelAt (ledCentre (0, true).x, ledCentre (0, true).y), red) << "LED 13";

    // -45 dBFS: LED 1 (second from the bottom) glows at about 0.474.
    source.peakDb[0] = source.peakDb[1] = -45.0f;
    flow (peak, source, 80);
    EXPECT_NEAR (brightness (paint (peak), 12, false, cream), 0.474f, 0.02f);
}

TEST_F (LedMeter, ReadingsOutsideTheScaleAndNonFiniteValues)
{
    PeakLedBar peak (source);
    GRLedBar reduction (source);
    peak.setSize (meterWidth, meterHeight);
    reduction.setSize (meterWidth, meterHeight);

    struct Case { float peakDb, reductionDb; bool peakAllLit, reductionAllLit; const char* what; };
    const Case cases[] = {
        { 20.0f, -90.0f, true, true, "above the peak scale; reduction below -60 reads as -60, deeper than -28" },
        { nan, nan, false, false, "NaN reads as rest: -100 dBFS, 0 dB" },
        { infinity, -infinity, false, false, "infinities read as rest" },
        { -infinity, infinity, false, false, "" },
        { -300.0f, 5.0f, false, false, "below -100 dBFS; a positive reduction reads as 0" },
    };

    for (const auto& c : cases)
    {
        source.peakDb[0] = source.peakDb[1] = c.peakDb;
        source.reductionDb[0] = source.reductionDb[1] = c.reductionDb;
        flow (peak, source, 200); // long enough for any glide down to rest
        flow (reduction, source, 200);

        const auto peakImage = paint (peak);
        const auto reductionImage = paint (reduction);

        for (int row = 0; row < LedBar::numLeds; ++row)
        {
            EXPECT_NEAR (brightness (peakImage, row, true, row == 0 ? red : (row <= 3 ? green : cream)),
                         c.peakAllLit ? 1.0f : 0.0f, 0.02f) << c.what << ", peak row " << row;
            EXPECT_NEAR (brightness (reductionImage, row, false, amber),
                         c.reductionAllLit ? 1.0f : 0.0f, 0.02f) << c.what << ", reduction row " << row;
        }
    }
}

TEST_F (LedMeter, MonoFeedsBothColumnsFromTheLeftChannel)
{
    PeakLedBar peak (source);
    peak.setSize (meterWidth, meterHeight);
    source.peakDb[0] = -0.5f;
    source.peakDb[1] = -100.0f;

    source.channels = 2;
    flow (peak, source, 60);
    auto image = paint (peak);
    EXPECT_NEAR (brightness (image, 13, false, cream), 1.0f, 0.02f);
    EXPECT_NEAR (brightness (image, 13, true, cream), 0.0f, 0.02f) << "stereo: the right column is silent";

    source.channels = 1;
    flow (peak, source, 60);
    image = paint (peak);
    EXPECT_NEAR (brightness (image, 0, false, red), 1.0f, 0.02f);
    EXPECT_NEAR (brightness (image, 0, true, red), 1.0f, 0.02f) << "mono: the right column shows the left channel";
}

TEST_F (LedMeter, FallsBackToRestOnTheSixthTickWithoutABlock)
{
    GRLedBar reduction (source);
    PeakLedBar peak (source);
    reduction.setSize (meterWidth, meterHeight);
    peak.setSize (meterWidth, meterHeight);
    auto& reductionRepaints = RepaintCounter::attachTo (reduction);
    auto& peakRepaints = RepaintCounter::attachTo (peak);

    // -20 dB: LED 12 (-22 dB) half lit. -20 dBFS: LED 6 (-18 dBFS) half lit.
    source.reductionDb[0] = source.reductionDb[1] = -20.0f;
    source.peakDb[0] = source.peakDb[1] = -20.0f;

    for (int i = 0; i < 80; ++i)
    {
        ++source.blocks;
        reduction.timerCallback();
        peak.timerCallback();
    }

    const auto settledReduction = paint (reduction);
    EXPECT_NEAR (brightness (settledReduction, 12, false, amber), 0.474f, 0.02f);
    EXPECT_NEAR (brightness (settledReduction, 11, false, amber), 1.0f, 0.02f);

    // Audio stops: the values stay as they were for five ticks...
    reductionRepaints.count = peakRepaints.count = 0;

    for (int tick = 1; tick <= 5; ++tick)
    {
        reduction.timerCallback();
        peak.timerCallback();
        EXPECT_EQ (reductionRepaints.count, 0) << "tick " << tick;
        EXPECT_EQ (peakRepaints.count, 0) << "tick " << tick;
    }

    // ...and on the sixth they start back to rest at their ballistic rates:
    // -19.4 dB (LED 12 target 0.280) and -21.3125 dBFS (LED 6 target 0).
    reduction.timerCallback();
    peak.timerCallback();
    EXPECT_GT (reductionRepaints.count, 0);
    EXPECT_GT (peakRepaints.count, 0);
    EXPECT_NEAR (brightness (paint (reduction), 12, false, amber), 0.474f - (0.474f - 0.280f) * 0.15f, 0.02f);

    // 0.6 dB per tick takes 34 ticks from -20 dB to 0; afterwards every LED
    // fades out, and then the meter stays dark and stops repainting.
    standStill (reduction, 30);
    EXPECT_NEAR (brightness (paint (reduction), 0, false, amber), 1.0f, 0.02f) << "-1.4 dB still lights LED 0";
    standStill (reduction, 60);
    standStill (peak, 120);

    for (int row = 0; row < LedBar::numLeds; ++row)
        EXPECT_NEAR (brightness (paint (reduction), row, false, amber), 0.0f, 0.01f) << "row " << row;

    reductionRepaints.count = peakRepaints.count = 0;
    standStill (reduction, 10);
    standStill (peak, 10);
    EXPECT_EQ (reductionRepaints.count, 0) << "no repaint at rest";
    EXPECT_EQ (peakRepaints.count, 0) << "no repaint at rest";

    // Blocks flowing again bring the reading straight back.
    ++source.blocks;
    reduction.timerCallback();
    EXPECT_GT (reductionRepaints.count, 0);
    EXPECT_NEAR (brightness (paint (reduction), 11, false, amber), 0.45f, 0.02f);
}

TEST_F (LedMeter, SteadySignalDrawsNothingOnceSettled)
{
    PeakLedBar peak (source);
    peak.setSize (meterWidth, meterHeight);
    auto& repaints = RepaintCounter::attachTo (peak);

    source.peakDb[0] = -6.0f;
    source.peakDb[1] = -12.0f;
    flow (peak, source, 80);

    repaints.count = 0;
    flow (peak, source, 20);
    EXPECT_EQ (repaints.count, 0);
}

TEST_F (LedMeter, ShortMetersScaleTheLedsDownAndTallOnesCentreThem)
{
    // Lit LEDs paint their own colour; the bounds of the non-black pixels are
    // the two columns of LEDs.
    source.peakDb[0] = source.peakDb[1] = 0.0f;

    struct Case { int height; float top, bottom, left, right; };
    const Case cases[] = {
        // s = 128 / 257.5: columns 17.64 px wide in 46, rows filling 128 px from y = 1.
        { 130, 1.0f, 129.0f, 15.18f, 32.82f },
        // s = 1: 257.5 px centred in 398, from y = 71.25.
        { 400, 71.25f, 328.75f, 6.25f, 41.75f },
    };

    for (const auto& c : cases)
    {
        PeakLedBar peak (source);
        peak.setSize (meterWidth, c.height);
        flow (peak, source, 60);

        juce::Image image (juce::Image::ARGB, meterWidth, c.height, true);
        {
            juce::Graphics g (image);
            peak.paint (g);
        }

        int top = c.height, bottom = 0, left = meterWidth, right = 0;

        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < meterWidth; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y + 1);
                    left = std::min (left, x);
                    right = std::max (right, x + 1);
                }

        EXPECT_NEAR (top, c.top, 1.0f) << "height " << c.height;
        EXPECT_NEAR (bottom, c.bottom, 1.0f) << "height " << c.height;
        EXPECT_NEAR (left, c.left, 1.0f) << "height " << c.height;
        EXPECT_NEAR (right, c.right, 1.0f) << "height " << c.height;
    }
}
} // namespace
