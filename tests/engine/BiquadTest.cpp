// The signal path's own biquads against juce::dsp::IIR::Filter<float>: the same
// input through both, for every coefficient set the signal path uses, at 44.1,
// 48 and 96 kHz. Both run the transposed direct form II with the same order of
// operations, and both set state values within 1e-8 of zero to zero at the end
// of each run of samples, so the outputs must agree bit for bit. The coefficient
// sets themselves are checked against the framework's cookbook makers, with the
// frequencies, Qs and gains of the design written out here.

#include "engine/ColouringChain.h"
#include "engine/CompressorCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace kestrel::dsp;
using JuceCoefficients = juce::dsp::IIR::Coefficients<float>;

constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };

struct NamedSet
{
    std::string name;
    BiquadCoefficients coefficients;
};

// Every coefficient set of the signal path at one rate.
std::vector<NamedSet> signalPathSets (double rate)
{
    const auto c = ColouringChain::makeCoefficients (rate);
    std::vector<NamedSet> sets {
        { "input low shelf", c.inputLowShelf },     { "input high shelf", c.inputHighShelf },
        { "Vintage low-pass", c.vintageLowPass },   { "PUSH presence", c.pushPresence },
        { "GLOW high shelf", c.glowHighShelf },     { "GLOW low shelf", c.glowLowShelf },
        { "GLOW peak", c.glowPeak750 },             { "GLOW low boost", c.glowLowBoost },
        { "output peak 150", c.outputPeak150 },     { "output peak 750", c.outputPeak750 },
        { "output high shelf", c.outputHighShelf }, { "DC blocker", c.dcBlocker },
        { "sidechain low-pass", CompressorCore::makeLowPass (rate) },
    };

    const auto bank = CompressorCore::makeHighPassBank (rate);

    for (size_t i = 0; i < bank.size(); ++i)
        sets.push_back ({ "sidechain high-pass entry " + std::to_string (i), bank[i] });

    return sets;
}

// A framework filter holding exactly these coefficients (a0 = 1 leaves them as they are).
juce::dsp::IIR::Filter<float> frameworkFilter (const BiquadCoefficients& c)
{
    return juce::dsp::IIR::Filter<float> (JuceCoefficients::Ptr (new JuceCoefficients (c.b0, c.b1, c.b2, 1.0f, c.a1, c.a2)));
}

// Noise with a loud burst and a long silence, so that the states also decay
// through the range where both set them to zero.
std::vector<float> testSignal (int seed)
{
    std::vector<float> x (6000, 0.0f);
    juce::Random random (seed);

    for (size_t i = 0; i < 4000; ++i)
        x[i] = (random.nextFloat() * 2.0f - 1.0f) * (i < 500 ? 4.0f : 0.3f);

    return x;
}

// Runs of changing lengths, as the signal path's chunks and blocks give them.
template <typename Fn>
void forEachRun (int total, Fn&& fn)
{
    const int lengths[] = { 1, 17, 64, 64, 3, 300, 64, 41 };

    for (int start = 0, k = 0; start < total; ++k)
    {
        const auto length = std::min (lengths[k % 8], total - start);
        fn (start, length);
        start += length;
    }
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}

//==============================================================================
TEST (Biquad, EveryCoefficientSetMatchesTheFrameworkFilterBitForBit)
{
    for (const auto rate : rates)
    {
        for (const auto& set : signalPathSets (rate))
        {
            auto left = testSignal (1), right = testSignal (2);
            auto expectedLeft = left, expectedRight = right;
            auto frameworkLeft = frameworkFilter (set.coefficients), frameworkRight = frameworkFilter (set.coefficients);
            StereoBiquad ours;
            ours.setCoefficients (set.coefficients);

            forEachRun ((int) left.size(), [&] (int start, int length)
            {
                ours.process (left.data(), right.data(), start, start + length);

                for (auto [filter, samples] : { std::pair { &frameworkLeft, expectedLeft.data() }, { &frameworkRight, expectedRight.data() } })
                {
                    float* channels[] = { samples + start };
                    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) length);
                    filter->process (juce::dsp::ProcessContextReplacing<float> (block));
                }
            });

            EXPECT_TRUE (sameBits (left, expectedLeft)) << set.name << " at " << rate;
            EXPECT_TRUE (sameBits (right, expectedRight)) << set.name << " at " << rate;
        }
    }
}

TEST (Biquad, ACascadeInOneLoopMatchesTheFrameworkFiltersOneAfterAnother)
{
    // The output transformer's three stages, both channels, one loop; against
    // three framework filters per channel run over the whole block in turn.
    const auto c = ColouringChain::makeCoefficients (48000.0);
    const BiquadCoefficients* stages[] = { &c.outputPeak150, &c.outputPeak750, &c.outputHighShelf };

    auto left = testSignal (3), right = testSignal (4);
    auto expectedLeft = left, expectedRight = right;
    StereoBiquad ours[3];

    for (int k = 0; k < 3; ++k)
        ours[k].setCoefficients (*stages[k]);

    {
        StereoBiquad::Run a (ours[0]), b (ours[1]), d (ours[2]);

        for (int i = 0; i < (int) left.size(); ++i)
            d.process (b.process (a.process (StereoFrame::load (left.data(), right.data(), i)))).store (left.data(), right.data(), i);
    }

    for (auto* samples : { expectedLeft.data(), expectedRight.data() })
    {
        for (const auto* stage : stages)
        {
            auto filter = frameworkFilter (*stage);
            float* channels[] = { samples };
            juce::dsp::AudioBlock<float> block (channels, 1, left.size());
            filter.process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }

    EXPECT_TRUE (sameBits (left, expectedLeft));
    EXPECT_TRUE (sameBits (right, expectedRight));
}

TEST (Biquad, AMonoSignalPassedAsBothChannelsIsFilteredOnce)
{
    // The signal path hands a mono channel in as left and right at once.
    const auto c = ColouringChain::makeCoefficients (44100.0);
    auto mono = testSignal (5);
    auto expected = mono;

    StereoBiquad ours;
    ours.setCoefficients (c.glowLowShelf);
    ours.process (mono.data(), mono.data(), 0, (int) mono.size());

    auto filter = frameworkFilter (c.glowLowShelf);
    float* channels[] = { expected.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, expected.size());
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));

    EXPECT_TRUE (sameBits (mono, expected));
}

TEST (Biquad, ResettingOneChannelLeavesTheOtherRunning)
{
    const auto c = ColouringChain::makeCoefficients (48000.0);
    auto left = testSignal (6), right = testSignal (7);
    const auto input = right;
    StereoBiquad ours;
    ours.setCoefficients (c.inputLowShelf);
    ours.process (left.data(), right.data(), 0, 3000);
    ours.resetChannel (0);
    ours.process (left.data(), right.data(), 3000, (int) left.size());

    // The right channel as if nothing had happened; the left from a fresh state.
    auto expectedRight = input;
    auto filter = frameworkFilter (c.inputLowShelf);
    float* channels[] = { expectedRight.data() };
    juce::dsp::AudioBlock<float> first (channels, 1, 3000);
    filter.process (juce::dsp::ProcessContextReplacing<float> (first));
    float* rest[] = { expectedRight.data() + 3000 };
    juce::dsp::AudioBlock<float> second (rest, 1, expectedRight.size() - 3000);
    filter.process (juce::dsp::ProcessContextReplacing<float> (second));
    EXPECT_TRUE (sameBits (right, expectedRight));

    auto leftAgain = testSignal (6);
    auto fresh = frameworkFilter (c.inputLowShelf);
    float* tail[] = { leftAgain.data() + 3000 };
    juce::dsp::AudioBlock<float> tailBlock (tail, 1, leftAgain.size() - 3000);
    fresh.process (juce::dsp::ProcessContextReplacing<float> (tailBlock));
    EXPECT_EQ (std::memcmp (left.data() + 3000, leftAgain.data() + 3000, sizeof (float) * (left.size() - 3000)), 0);
}

//==============================================================================
// The coefficient sets are the framework's cookbook designs: frequency (Hz),
// Q and gain (dB) of each role, as the design gives them.
TEST (Biquad, CoefficientSetsAreTheCookbookDesigns)
{
    enum class Kind { lowShelf, highShelf, peak, highPass, lowPass };
    struct Design { const char* name; Kind kind; float hz, q, gainDb; BiquadCoefficients ColouringChain::Coefficients::*member; };

    const Design designs[] = {
        { "input low shelf", Kind::lowShelf, 60.0f, 0.7f, 1.1f, &ColouringChain::Coefficients::inputLowShelf },
        { "input high shelf", Kind::highShelf, 10000.0f, 0.7f, -1.0f, &ColouringChain::Coefficients::inputHighShelf },
        { "output peak 150", Kind::peak, 150.0f, 0.707f, 2.0f, &ColouringChain::Coefficients::outputPeak150 },
        { "output peak 750", Kind::peak, 750.0f, 0.5f, 1.0f, &ColouringChain::Coefficients::outputPeak750 },
        { "output high shelf", Kind::highShelf, 1500.0f, 0.5f, 1.5f, &ColouringChain::Coefficients::outputHighShelf },
        { "Vintage low-pass", Kind::lowPass, 5500.0f, 0.70710677f, 0.0f, &ColouringChain::Coefficients::vintageLowPass },
        { "PUSH presence", Kind::peak, 1500.0f, 0.707f, 5.0f, &ColouringChain::Coefficients::pushPresence },
        { "GLOW high shelf", Kind::highShelf, 9000.0f, 0.707f, -8.0f, &ColouringChain::Coefficients::glowHighShelf },
        { "GLOW low shelf", Kind::lowShelf, 150.0f, 0.7f, 6.0f, &ColouringChain::Coefficients::glowLowShelf },
        { "GLOW peak", Kind::peak, 750.0f, 0.707f, 4.0f, &ColouringChain::Coefficients::glowPeak750 },
        { "GLOW low boost", Kind::peak, 60.0f, 0.707f, 3.0f, &ColouringChain::Coefficients::glowLowBoost },
        { "DC blocker", Kind::highPass, 15.0f, 0.707f, 0.0f, &ColouringChain::Coefficients::dcBlocker },
    };

    const auto expectNear = [] (const BiquadCoefficients& a, const JuceCoefficients& b, const std::string& what)
    {
        const auto* raw = b.getRawCoefficients();
        const float ours[] = { a.b0, a.b1, a.b2, a.a1, a.a2 };

        // The gain is given here in dB, so its linear factor may differ from the
        // one the signal path uses in the last bit: a relative 1e-6.
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR (ours[k], raw[k], 1.0e-6f * std::max (1.0f, std::abs (raw[k]))) << what << " coefficient " << k;
    };

    for (const auto rate : rates)
    {
        const auto sets = ColouringChain::makeCoefficients (rate);

        for (const auto& d : designs)
        {
            const auto factor = std::pow (10.0f, d.gainDb / 20.0f);
            JuceCoefficients::Ptr expected;

            switch (d.kind)
            {
                case Kind::lowShelf: expected = JuceCoefficients::makeLowShelf (rate, d.hz, d.q, factor); break;
                case Kind::highShelf: expected = JuceCoefficients::makeHighShelf (rate, d.hz, d.q, factor); break;
                case Kind::peak: expected = JuceCoefficients::makePeakFilter (rate, d.hz, d.q, factor); break;
                case Kind::highPass: expected = JuceCoefficients::makeHighPass (rate, d.hz, d.q); break;
                case Kind::lowPass: expected = JuceCoefficients::makeLowPass (rate, d.hz, d.q); break;
            }

            expectNear (sets.*d.member, *expected, std::string (d.name) + " at " + std::to_string ((int) rate));
        }

        // The sidechain: a low-pass at 3 kHz, Q 1, and the high-pass bank at Q 0.707.
        expectNear (CompressorCore::makeLowPass (rate), *JuceCoefficients::makeLowPass (rate, 3000.0f, 1.0f), "sidechain low-pass");
        const auto bank = CompressorCore::makeHighPassBank (rate);

        for (const auto& [index, hz] : { std::pair { 0, 10.0f }, { 1, 10.0f }, { 2, 11.0f }, { 111, 120.0f }, { 241, 250.0f } })
            expectNear (bank[(size_t) index], *JuceCoefficients::makeHighPass (rate, hz, 0.707f), "high-pass entry " + std::to_string (index));
    }
}
} // namespace
