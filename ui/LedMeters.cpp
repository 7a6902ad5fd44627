/*
 * Drives two columns of 14 LEDs from a MeterSource polled every 16 ms. Each tick reads both
 * channels through the Scale's member-function pointer, substitutes the rest value once the block
 * counter has stood still for six ticks, clamps the readings and applies the ballistics. It then
 * glides every LED towards its target brightness and repaints only if one moved visibly. The Scale
 * passed by GRLedBar or PeakLedBar sets thresholds, direction, range, recovery, colours and which
 * LED is drawn at the top.
 */
#include "ui/LedMeters.h"

#include <cmath>

namespace
{
constexpr int tickMs = 16;
constexpr int staleAfterTicks = 6; // about 96 ms without a processed block

// Glide of one LED per tick: the share of the way to its target, faster up.
constexpr float riseShare = 0.45f;
constexpr float fallShare = 0.15f;
constexpr float snapDistance = 0.002f;
constexpr float visibleStep = 0.003f; // smaller moves are not repainted

// A partly approached LED glows between these, never at full brightness.
constexpr float partialCutoff = 0.08f;
constexpr float partialFloor = 0.1f;
constexpr float partialCeiling = 0.92f;

// Geometry at full size: 14 LEDs of 17 px with gaps of 1.5 px.
constexpr float ledSize = 17.0f;
constexpr float ledGap = 1.5f;
constexpr float fullColumnHeight = LedBar::numLeds * ledSize + (LedBar::numLeds - 1) * ledGap; // 257.5
constexpr float cellInset = 0.08f;

const juce::Colour unlitColour = juce::Colour (0xff4c4c4c).withAlpha ((juce::uint8) 0xe6);

const juce::Colour amber { 0xfff5bf4d };
const juce::Colour cream { 0xfff1eee7 };
const juce::Colour green { 0xff21833c };
const juce::Colour red   { 0xffc01c2c };

// Indexed by LED, not by row: on the peak scale LEDs 10 to 12 (-7 to -3 dBFS) are green and LED 13
// (-0.5 dBFS) is red.
std::array<juce::Colour, LedBar::numLeds> peakColours()
{
    std::array<juce::Colour, LedBar::numLeds> colours;
    colours.fill (cream);
    colours[10] = colours[11] = colours[12] = green;
    colours[13] = red;
    return colours;
}

std::array<juce::Colour, LedBar::numLeds> gainReductionColours()
{
    std::array<juce::Colour, LedBar::numLeds> colours;
    colours.fill (amber);
    return colours;
}

// The unlit grey is always filled first, and the colour is laid over it with the brightness as its
// alpha.
void paintLed (juce::Graphics& g, juce::Rectangle<float> cell, juce::Colour colour, float brightness)
{
    const auto led = cell.reduced (cellInset); // never below zero size
    g.setColour (unlitColour);
    g.fillRect (led);

    brightness = juce::jlimit (0.0f, 1.0f, brightness);

    if (brightness > 0.001f)
    {
        g.setColour (colour.withAlpha (brightness));
        g.fillRect (led);
    }
}
} // namespace

//==============================================================================
LedBar::LedBar (const MeterSource& meterSource, const Scale& meterScale)
    : source (meterSource), scale (meterScale), displayed { meterScale.restDb, meterScale.restDb },
      lastBlockCount (meterSource.getMeterBlockCount())
{
    startTimer (tickMs);
}

LedBar::~LedBar()
{
    stopTimer();
}

float LedBar::acceptedValue (float raw) const
{
    // NaN or infinite readings count as rest; finite ones are clamped, so -140 dBFS on the peak
    // scale becomes -100.
    if (! std::isfinite (raw))
        return scale.restDb;

    return juce::jlimit (scale.lowestDb, scale.highestDb, raw);
}

// Peak example: a display of -10 with a new value of -30 gives -11.3125, one tick's fall, while a
// louder value shows at once. Gain reduction mirrors this: recovering from -12 towards 0 it moves
// to -11.4.
float LedBar::applyBallistics (float displayedDb, float valueDb) const
{
    // A deeper reading shows at once; the way back to rest is rate-limited.
    if (scale.inverted)
        return valueDb <= displayedDb ? valueDb : juce::jmin (displayedDb + scale.recoveryDbPerTick, valueDb);

    return valueDb >= displayedDb ? valueDb : juce::jmax (displayedDb - scale.recoveryDbPerTick, valueDb);
}

void LedBar::timerCallback()
{
    const auto left = (source.*scale.read) (0);
    std::array<float, 2> values { left, source.getMeterChannelCount() > 1 ? (source.*scale.read) (1) : left };

    const auto blockCount = source.getMeterBlockCount();

    // No block has been processed since the last tick; after six such ticks both readings become
    // rest, and the ballistics glide the display back.
    if (blockCount == lastBlockCount)
    {
        // Counts no further than needed, so a meter left open for months cannot overflow.
        if (unchangedTicks < staleAfterTicks)
            ++unchangedTicks;

        if (unchangedTicks >= staleAfterTicks)
            values = { scale.restDb, scale.restDb };
    }
    else
    {
        lastBlockCount = blockCount;
        unchangedTicks = 0;
    }

    bool changed = false;

    for (size_t channel = 0; channel < 2; ++channel)
    {
        displayed[channel] = applyBallistics (displayed[channel], acceptedValue (values[channel]));
        // updateSegments comes before the || so both columns glide even after the first one
        // reported a change.
        changed = updateSegments (displayed[channel], scale.thresholds, ledLevel[channel], scale.inverted) || changed;
    }

    if (changed)
        repaint();
}

//==============================================================================
float LedBar::partialBrightness (float fraction)
{
    // Smoothstep of the fraction, mapped into 0.1..0.92 and dark below s = 0.08. A fraction of 0.5
    // gives s = 0.5 and a brightness of about 0.47; a fraction of 0.15 gives s ≈ 0.061, so the LED
    // stays dark.
    const auto a = juce::jlimit (0.0f, 1.0f, fraction);
    const auto s = (3.0f - 2.0f * a) * a * a;

    if (s < partialCutoff)
        return 0.0f;

    return juce::jmin (partialCeiling, partialFloor + (partialCeiling - partialFloor) * (s - partialCutoff) / (1.0f - partialCutoff));
}

bool LedBar::updateSegments (float levelDb, const Levels& thresholds, Levels& ledLevels, bool inverted)
{
    bool changed = false;

    // An LED targets 1 once the level reaches its threshold. An unlit LED other than LED 0 gets a
    // partial target only while the level lies strictly between the previous threshold and its
    // own. Peak at -13 dBFS: LEDs 0 to 7 are lit, and LED 8 (-15 to -12) is 2/3 of the way, target
    // about 0.69.
    for (size_t i = 0; i < (size_t) numLeds; ++i)
    {
        const auto threshold = thresholds[i];
        const bool lit = inverted ? levelDb <= threshold : levelDb >= threshold;
        float target = 0.0f;

        if (lit)
        {
            target = 1.0f;
        }
        else if (i > 0)
        {
            const auto previous = thresholds[i - 1];
            const bool between = inverted ? (levelDb < previous && levelDb > threshold)
                                          : (levelDb > previous && levelDb < threshold);

            if (between)
            {
                const auto fraction = inverted ? (previous - levelDb) / juce::jmax (previous - threshold, 0.001f)
                                               : (levelDb - previous) / juce::jmax (threshold - previous, 0.001f);
                target = partialBrightness (fraction);
            }
        }

        const auto old = ledLevels[i];
        auto level = old + (target - old) * (target > old ? riseShare : fallShare);

        if (std::abs (level - target) <= snapDistance)
            level = target;

        level = juce::jlimit (0.0f, 1.0f, level);
        ledLevels[i] = level;

        // Moves of 0.003 or less are stored without asking for a repaint.
        if (std::abs (level - old) > visibleStep)
            changed = true;
    }

    return changed;
}

//==============================================================================
juce::Rectangle<float> LedBar::ledCell (int width, int height, int row, bool rightColumn)
{
    // Inside a 1 px border the 257.5 px column is scaled to the height, never above full size, and
    // centred. At 60 x 300: scale 1, 17 px cells, left column at x 12.25, right at 30.75, row 0 at
    // y 21.25.
    const auto w = juce::jmax (0.0f, (float) width - 2.0f);
    const auto h = juce::jmax (0.0f, (float) height - 2.0f);
    const auto s = juce::jmin (1.0f, h / fullColumnHeight);
    const auto d = ledSize * s;
    const auto g = ledGap * s;

    const auto leftX = (w - (2.0f * d + g)) / 2.0f + 1.0f;
    const auto topY = (h - ((numLeds - 1) * g + numLeds * d)) / 2.0f + 1.0f;

    return { rightColumn ? leftX + d + g : leftX, topY + (float) row * (d + g), d, d };
}

void LedBar::paint (juce::Graphics& g)
{
    for (int row = 0; row < numLeds; ++row)
    {
        // Peak meters draw LED 13 in row 0, gain-reduction meters LED 0.
        const auto led = (size_t) (scale.ledZeroAtTop ? row : numLeds - 1 - row);

        for (size_t column = 0; column < 2; ++column)
            paintLed (g, ledCell (getWidth(), getHeight(), row, column == 1), scale.colours[led], ledLevel[column][led]);
    }
}

//==============================================================================
GRLedBar::GRLedBar (const MeterSource& meterSource)
    : LedBar (meterSource,
              { { -0.5f, -1.0f, -1.5f, -2.0f, -3.0f, -4.0f, -5.0f, -7.0f, -9.0f, -12.0f, -15.0f, -18.0f, -22.0f, -28.0f },
                true,   // deeper reduction lights more LEDs
                0.0f,   // rest: no reduction
                -60.0f, 0.0f,
                0.6f,   // dB of recovery per tick
                &MeterSource::getGainReductionDb,
                gainReductionColours(),
                true })
{
}

PeakLedBar::PeakLedBar (const MeterSource& meterSource)
    : LedBar (meterSource,
              { { -50.0f, -40.0f, -35.0f, -30.0f, -26.0f, -22.0f, -18.0f, -15.0f, -12.0f, -10.0f, -7.0f, -5.0f, -3.0f, -0.5f },
                false,
                -100.0f, // rest: silence
                -100.0f, 6.0f,
                1.3125f, // dB of fall per tick
                &MeterSource::getOutputPeakDb,
                peakColours(),
                false })
{
}
