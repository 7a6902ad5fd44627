// The processor shell: identity, bus layouts, the sub-block split, the
// metering-only path, the meter reads and the developer tuning values.

#include "processor/KestrelAudioProcessor.h"
#include "processor/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Set = juce::AudioChannelSet;

// Fills channel 0 with left and every other channel with right, so a three-channel buffer gets
// right on channels 1 and 2.
juce::AudioBuffer<float> constantBuffer (int channels, int samples, float left, float right = 0.0f)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch == 0 ? left : right, samples);

    return buffer;
}

// Compares bit patterns with memcmp, so equality is exact, and a NaN matches only an identical
// NaN. A different shape returns false before any sample is read.
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// A fresh empty MidiBuffer each call, since the processor neither takes nor makes MIDI.
void process (KestrelAudioProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

//==============================================================================
TEST (ProcessorShell, Identity)
{
    KestrelAudioProcessor p;
    EXPECT_EQ (p.getName(), "Kestrel");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());

    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    // The poller is expected to run straight after construction, before any prepareToPlay.
    EXPECT_TRUE (p.poller.isRunning());
}

TEST (ProcessorShell, AcceptsOnlyEqualMonoOrStereoBuses)
{
    // Only matching mono or matching stereo passes. Mixed widths, a disabled side, 5.1 and three
    // discrete channels are all refused.
    const struct { Set in, out; bool accepted; } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::discreteChannels (3), Set::discreteChannels (3), false },
        { Set::stereo(), Set::disabled(), false },
    };

    KestrelAudioProcessor p;

    for (const auto& c : cases)
    {
        // One input and one output bus, so each case tests exactly the pair it names.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

//==============================================================================
TEST (ProcessorShell, EmptyBlocksChangeNothing)
{
    KestrelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);

    // Zero samples and zero channels both count as an empty block: the meter count stays 0, the
    // peak stays at its -100 dB floor and the reduction stays at 0 dB.
    for (auto [channels, samples] : { std::pair { 2, 0 }, std::pair { 0, 64 } })
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        process (p, buffer);
        EXPECT_EQ (p.getMeterBlockCount(), 0);
        EXPECT_EQ (p.getOutputPeakDb (0), -100.0f);
        EXPECT_EQ (p.getGainReductionDb (0), 0.0f);
    }
}

TEST (ProcessorShell, BeforePreparationBlocksAreOnlyMetered)
{
    KestrelAudioProcessor p;
    // Without prepareToPlay the audio must come back untouched, yet the meters still record it.
    // The peak drops the sign, so -0.25 reads as -12.04 dB.
    auto buffer = constantBuffer (2, 300, 0.5f, -0.25f);
    const auto original = buffer;

    process (p, buffer);

    EXPECT_TRUE (sameAudio (buffer, original));
    EXPECT_NEAR (p.getOutputPeakDb (0), -6.0206f, 1e-3f);   // 20 log10 (0.5)
    EXPECT_NEAR (p.getOutputPeakDb (1), -12.0412f, 1e-3f);  // 20 log10 (0.25)
    EXPECT_EQ (p.getGainReductionDb (0), 0.0f);
    EXPECT_EQ (p.getGainReductionDb (1), 0.0f);
    EXPECT_EQ (p.getMeterBlockCount(), 1);

    // Silence reads the -100 dB floor rather than minus infinity, and the block still counts.
    auto silence = constantBuffer (2, 300, 0.0f, 0.0f);
    process (p, silence);
    EXPECT_EQ (p.getOutputPeakDb (0), -100.0f);
    EXPECT_EQ (p.getMeterBlockCount(), 2);
}

TEST (ProcessorShell, UnusablePreparationKeepsTheMeteringOnlyPath)
{
    // Zero or negative rates, zero or negative sizes and a NaN rate are each unusable. Every one
    // must leave the processor on the metering-only path.
    for (auto [rate, size] : { std::pair { 0.0, 512 }, std::pair { -48000.0, 512 }, std::pair { 48000.0, 0 },
                               std::pair { 48000.0, -1 }, std::pair { std::nan (""), 512 } })
    {
        KestrelAudioProcessor p;
        p.prepareToPlay (rate, size);

        // A block longer than any prepared cap: one metered block, not sub-blocks.
        auto buffer = constantBuffer (2, 20000, 0.5f, 0.5f);
        const auto original = buffer;
        process (p, buffer);

        EXPECT_TRUE (sameAudio (buffer, original)) << rate << " / " << size;
        EXPECT_EQ (p.getMeterBlockCount(), 1) << rate << " / " << size;
    }
}

TEST (ProcessorShell, LongBlocksAreSplitIntoSubBlocksOfThePreparedSize)
{
    // The expected counts fit a cap of the larger of the prepared size and 8192 samples. For
    // example, 20000 samples at 512 gives ceil (20000 / 8192) = 3, and 20001 at 10000 gives ceil
    // (20001 / 10000) = 3.
    const struct { int preparedSize, samples, blocks; } cases[] = {
        { 512, 8192, 1 }, { 512, 8193, 2 }, { 512, 20000, 3 }, { 64, 1, 1 },
        { 8192, 16384, 2 }, { 10000, 20000, 2 }, { 10000, 20001, 3 },
    };

    for (const auto& c : cases)
    {
        KestrelAudioProcessor p;
        p.prepareToPlay (48000.0, c.preparedSize);
        auto buffer = constantBuffer (2, c.samples, 0.1f, 0.1f);
        process (p, buffer);
        EXPECT_EQ (p.getMeterBlockCount(), c.blocks) << c.samples << " samples prepared for " << c.preparedSize;
    }
}

TEST (ProcessorShell, MonoInstanceShowsChannelZeroOnBothMeters)
{
    KestrelAudioProcessor p;
    // The mono layout must be accepted before the single-channel buffer is processed.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));

    auto buffer = constantBuffer (1, 128, 0.5f);
    process (p, buffer);

    // The second meter mirrors channel 0, so both read -6.02 dB for a constant 0.5.
    EXPECT_EQ (p.getOutputPeakDb (1), p.getOutputPeakDb (0));
    EXPECT_EQ (p.getGainReductionDb (1), p.getGainReductionDb (0));
    EXPECT_NEAR (p.getOutputPeakDb (0), -6.0206f, 1e-3f);
}

TEST (ProcessorShell, AnyChannelButZeroReadsTheRightMeter)
{
    KestrelAudioProcessor p;
    // 1.0 reads 0 dB and 0.1 reads -20 dB. Indices 7 and -1 must both read channel 1's meter.
    auto buffer = constantBuffer (2, 64, 1.0f, 0.1f);
    process (p, buffer);

    EXPECT_NEAR (p.getOutputPeakDb (0), 0.0f, 1e-4f);
    EXPECT_NEAR (p.getOutputPeakDb (1), -20.0f, 1e-3f);
    EXPECT_EQ (p.getOutputPeakDb (7), p.getOutputPeakDb (1));
    EXPECT_EQ (p.getOutputPeakDb (-1), p.getOutputPeakDb (1));
}

TEST (ProcessorMeters, BypassedAudioIsMeteredUntouchedWithoutGainReduction)
{
    using namespace kestrel::test;
    // A low threshold and saturation make sure there is gain reduction to disappear once the
    // bypass is switched on.
    ProcessorDriver d ({ { "threshold", -40 }, { "EvenSaturation", 60 } });
    const auto input = noise (2, 24000, 0.5f);
    auto audio = input;
    const auto bypassAt = 4800;
    int checked = 0;

    // Blocks of 64 samples. The bypass is switched when position reaches 4800, and checks start
    // 2048 samples later to leave room for the fade.
    d.process (audio, 64, [&] (int position)
    {
        if (position == bypassAt)
            d.set ("Bypass", 1.0f);

        if (position > bypassAt + 2048)
        {
            // After the 20 ms fade the meters show the untouched input, no reduction.
            const auto peak = std::max (input.getMagnitude (0, position - 64, 64), 1e-30f);
            EXPECT_NEAR (d.processor.getOutputPeakDb (0), 20.0f * std::log10 (peak), 1e-4f);
            EXPECT_EQ (d.processor.getGainReductionDb (0), 0.0f);
            EXPECT_EQ (d.processor.getGainReductionDb (1), 0.0f);
            ++checked;
        }
    });

    // Guards against the check branch never running, which would let the test pass vacuously.
    EXPECT_GT (checked, 100);
}

TEST (ProcessorMeters, NonFiniteInputNeverReachesTheMeters)
{
    using namespace kestrel::test;

    // 3.0e38 is finite, but 30 dB of input gain (about 31.6 times) takes it past the float maximum
    // of about 3.4e38.
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        ProcessorDriver d ({ { "inputGain", 30 }, { "outputGain", 30 }, { "SafeLimiterMode", 0 } });
        auto audio = noise (2, 4800, 0.3f);

        // Even samples in 1000 to 1099 get the bad value on channel 0 and odd ones on channel 1,
        // so both channels are hit.
        for (int i = 1000; i < 1100; ++i)
            audio.setSample (i % 2, i, bad);

        d.process (audio, 256, [&] (int)
        {
            for (const auto channel : { 0, 1 })
            {
                // Inside the lambda an ASSERT failure returns only from the lambda; processing
                // goes on.
                ASSERT_TRUE (std::isfinite (d.processor.getOutputPeakDb (channel))) << bad;
                ASSERT_TRUE (std::isfinite (d.processor.getGainReductionDb (channel))) << bad;
            }
        });
    }
}

//==============================================================================
TEST (ProcessorDevTuning, ValuesAndFlagsGoToTheTuningTable)
{
    KestrelAudioProcessor p;
    p.setDevValue ("DevMassTauMs", 1000.0f);
    // The setter clamps to the field's range, so 1000 is stored as 600 for this name.
    EXPECT_EQ (p.getDevValue ("DevMassTauMs"), 600.0f) << "clamped to the name's range";

    EXPECT_FALSE (p.getDevFlag ("DevShapeMatchMod"));
    p.setDevFlag ("DevShapeMatchMod", true);
    // A flag is stored as a value, so true reads back as 1.0.
    EXPECT_EQ (p.getDevValue ("DevShapeMatchMod"), 1.0f);
    EXPECT_TRUE (p.getDevFlag ("DevShapeMatchMod"));
    ASSERT_NE (p.findDevField ("DevShapeMatchMod"), nullptr);
    // An unknown name yields nullptr rather than a field.
    EXPECT_EQ (p.findDevField ("DevNoSuchValue"), nullptr);
}

TEST (ProcessorDevTuning, NoValueChangesTheAudio)
{
    using namespace kestrel::test;
    const Settings settings { { "threshold", -30 }, { "MOD", 1 }, { "EvenSaturation", 40 }, { "OddSaturation", 40 } };
    const auto input = noise (2, 24000, 0.5f);

    ProcessorDriver plain (settings);
    auto reference = input;
    plain.process (reference, 512);

    ProcessorDriver tuned (settings);

    // Every tuning field is pushed to its maximum. The output must still match the untuned run bit
    // for bit over all 24000 samples of both channels, in the same 512-sample blocks.
    for (const auto& field : DevTuning::fields)
        tuned.processor.setDevValue (field.name, field.maximum);

    auto audio = input;
    tuned.process (audio, 512);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (audio.getReadPointer (ch), reference.getReadPointer (ch), sizeof (float) * 24000), 0);
}
//==============================================================================
TEST (ProcessorShell, GenericEditorUntilTheProductEditorExists)
{
    KestrelAudioProcessor p;
    // createEditor hands back an owning pointer; the unique_ptr deletes the editor when the test
    // ends.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
}
} // namespace
