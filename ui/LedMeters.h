#pragma once

// The two LED meters beside the controls: GRLedBar shows the compressor's gain
// reduction, PeakLedBar the output peak level. Each has a left and a right
// column of 14 LEDs and polls a MeterSource on its own 16 ms timer, for its
// whole life. A meter applies its own ballistics, glides every LED towards its
// target brightness and repaints only when an LED visibly moved, so at rest it
// draws nothing. When the source's block counter stands still for six ticks
// (audio stopped) the meter glides back to rest. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

// Where the meters read their values: the processor's meter atomics, through an
// adapter that the editor provides. Every read is called on the message thread
// and must be lock-free; no ordering between the values of one block is assumed.
class MeterSource
{
public:
    virtual ~MeterSource() = default;

    // Channel 0 is the left value, 1 the right one.
    virtual float getOutputPeakDb (int channel) const = 0;     // dBFS, floor -100
    virtual float getGainReductionDb (int channel) const = 0;  // applied gain, 0 down to -80
    virtual int32_t getMeterBlockCount() const = 0;            // advances once per processed block
    virtual int getMeterChannelCount() const = 0;              // 1 (mono): the left value feeds both columns
};

// Geometry, LED painter, segment update and the tick shared by both meters.
class LedBar : public juce::Component, public juce::Timer
{
public:
    static constexpr int numLeds = 14;
    using Levels = std::array<float, numLeds>;

    ~LedBar() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // Moves one column's LED brightnesses (0..1) one tick towards the level in
    // dB. Inverted: an LED lights at or below its threshold. Returns true when
    // any LED moved by more than a visible step.
    static bool updateSegments (float levelDb, const Levels& thresholds, Levels& ledLevels, bool inverted);

    // Brightness of an LED that the level approaches but has not reached; f is
    // the fraction of the way from the previous LED's threshold to this one's.
    static float partialBrightness (float fraction);

    // The square cell of LED row r (0 at the top) in a component of this size.
    static juce::Rectangle<float> ledCell (int width, int height, int row, bool rightColumn);

protected:
    struct Scale
    {
        Levels thresholds;     // dB; LED i lights at thresholds[i]
        bool inverted;         // lights at or below its threshold (gain reduction)
        float restDb;          // start value, and the value read while audio stands still
        float lowestDb, highestDb;
        float recoveryDbPerTick; // glide back towards rest; the other way moves at once
        float (MeterSource::*read) (int) const;
        std::array<juce::Colour, numLeds> colours;
        bool ledZeroAtTop;
    };

    LedBar (const MeterSource&, const Scale&);

private:
    float acceptedValue (float raw) const;
    float applyBallistics (float displayedDb, float valueDb) const;

    const MeterSource& source;
    const Scale scale;
    std::array<float, 2> displayed;                 // dB after the ballistics (left, right)
    std::array<Levels, 2> ledLevel {};              // brightness 0..1 per LED and column
    int32_t lastBlockCount = 0;
    int unchangedTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedBar)
};

// Gain reduction: LED 0 (-0.5 dB) at the top, filling downwards as the
// reduction deepens.
class GRLedBar final : public LedBar
{
public:
    explicit GRLedBar (const MeterSource&);
};

// Output peak: LED 0 (-50 dBFS) at the bottom, filling upwards.
class PeakLedBar final : public LedBar
{
public:
    explicit PeakLedBar (const MeterSource&);
};
