// The signal path on its own, as the processor drives it: gain reduction
// against the gain computer worked out by hand, timing, detection modes,
// sidechain filters, the plain -3 dB path, mix, bypass, limiter, block sizes,
// sample rates and bad input. Expected values come from small reference models
// in this file, never from the code under test.

#include "engine/SignalPathDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kestrel::test;

constexpr double rate = 48000.0;
constexpr float feedGain = 0.70794576f;  // the detector feed sits 3 dB down

//==============================================================================
// Reference models, in double, from the formulas of the design.

// Steady level (dB) the detector settles to for a constant feed: the rectifier's
// asymmetry (+3 % / -3 %) and the core's tanh saturation at 3 %.
double steadyLevelDb (double feed)
{
    const auto a = std::abs (feed) * (feed >= 0 ? 1.03 : 0.97);
    const auto v = a + 0.03 * (std::tanh (1.18 * a) / 1.18 - a);
    return 20.0 * std::log10 (v);
}

struct GainComputer
{
    double thresholdDb = -10.0;
    int ratioIndex = 2;
    bool soft = true;
    double dcThreshold = 0.0;
    double vintage = 0.0;

    // Applied gain in dB (0 or negative), including the -55 dB floor of the gain.
    double gainDb (double levelDb, bool negativeKey) const
    {
        const double ratios[] = { 1.5, 2, 4, 6, 8, 12, 20, 100 };
        const auto slope = 1.0 - 1.0 / std::max (ratios[ratioIndex], 1.01);
        const auto W = soft ? 6.0 : 0.001;
        const auto diff = levelDb - thresholdDb;
        auto R0 = 0.0;

        if (diff >= W / 2)
            R0 = diff * slope;
        else if (diff > -W / 2)
            R0 = slope * std::pow ((diff + W / 2) / W, 2.0) * W / 2;

        const auto clamp01 = [] (double x) { return std::clamp (x, 0.0, 1.0); };
        const auto s1 = clamp01 ((levelDb - (thresholdDb - 18)) / 12);
        const auto s2 = clamp01 ((levelDb - std::max (thresholdDb - 6, thresholdDb - 17.75)) / 12);
        const auto m1 = std::clamp (1 + dcThreshold + 0.1 * vintage, 0.0, 6.0);
        const auto n = negativeKey ? 1 + 0.2 * dcThreshold : 1.0;
        const auto R = std::clamp ((1 + (n - 1) * s2) * (1 + (m1 - 1) * s1) * R0, 0.0, 60.0);
        return std::max (-R, 20.0 * std::log10 (0.0017782794));
    }
};

// The input drift: a new random target every 50 ms, reached over a 23 ms ramp.
struct DriftModel
{
    juce::Random random;
    juce::SmoothedValue<float> ramp;
    int hold = (int) std::lround (rate * 0.05);
    int countdown = 0;

    explicit DriftModel (juce::int64 seed) : random (seed)
    {
        ramp.reset ((int) std::floor (rate * 0.023));
        ramp.setCurrentAndTargetValue (1.0f);
    }

    float next()
    {
        if (countdown < 1)
        {
            ramp.setTargetValue ((std::min (random.nextFloat(), 0.9999999f) - 0.5f) * 0.01f + 1.0f);
            countdown = hold;
        }

        --countdown;
        return ramp.getNextValue();
    }
};

// The cookbook second-order high-pass, transposed direct form II.
struct HighPass
{
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;

    HighPass (double hz, double q)
    {
        const auto n = std::tan (juce::MathConstants<double>::pi * hz / rate);
        const auto c = 1.0 / (1.0 + n / q + n * n);
        b0 = c, b1 = -2 * c, b2 = c, a1 = 2 * c * (n * n - 1), a2 = c * (1 - n / q + n * n);
    }

    double operator() (double x)
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

float maxAbs (const juce::AudioBuffer<float>& b, int from = 0)
{
    auto peak = 0.0f;

    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        peak = std::max (peak, b.getMagnitude (ch, from, b.getNumSamples() - from));

    return peak;
}

bool allFinite (const juce::AudioBuffer<float>& b, int from = 0)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = from; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (ch, i)))
                return false;

    return true;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch, from), b.getReadPointer (ch, from), sizeof (float) * (size_t) (a.getNumSamples() - from)) != 0)
            return false;

    return true;
}

// Plain settings: no colouring, so the detector sees exactly input x 0.708.
const Settings plain { { "TRAFO1", 0 }, { "TRAFO2", 0 }, { "MOD", 0 }, { "SafeLimiterMode", 0 } };

//==============================================================================
TEST (SignalPath, SteadyGainReductionFollowsTheGainComputer)
{
    // A constant input settles the detector at steadyLevelDb; the meter then shows
    // the gain computer's result. The input drift moves the level by up to
    // +-0.043 dB (+-0.5 %), and the attack target sits about 0.01 dB above the
    // settled level, so each case allows the reference's own change over
    // +-0.06 dB of level, plus 0.005 dB.
    const struct { const char* what; GainComputer gc; float input; } cases[] = {
        { "4:1 hard", { -30, 2, false }, 0.5f },
        { "1.5:1 hard", { -30, 0, false }, 0.5f },
        { "20:1 hard", { -30, 6, false }, 0.5f },
        { "SMASH is 100:1", { -30, 7, false }, 0.5f },
        { "soft knee, inside the knee", { -10, 2, true }, 0.5f },
        { "hard knee, same level", { -10, 2, false }, 0.5f },
        { "soft knee, above the knee", { -30, 3, true }, 0.25f },
        { "DC Threshold doubles the first split stage", { -30, 2, false, 1.0 }, 0.5f },
        { "DC Threshold on a negative key", { -30, 2, false, 1.0 }, -0.5f },
        { "negative key inside the second split stage", { -10, 2, true, 1.0 }, -0.5f },
        { "Vintage adds 10 % to the first split stage", { -30, 2, false, 0.0, 1.0 }, 0.5f },
        { "the gain stops at -55 dB", { -50, 7, false, 1.0 }, 0.5f },
    };

    for (const auto& c : cases)
    {
        SignalPathDriver d (plain);
        d.set ("threshold", (float) c.gc.thresholdDb);
        d.set ("ratio", (float) c.gc.ratioIndex);
        d.set ("kneeType", c.gc.soft ? 1.0f : 0.0f);
        d.set ("ReleaseShape", (float) c.gc.dcThreshold);
        d.set ("MOD", (float) c.gc.vintage);

        auto audio = constant (2, (int) rate * 2, c.input, c.input);
        d.process (audio, 512);

        // Vintage drives the feed through its soft clip first (35 % of the way).
        double feed = c.input;

        if (c.gc.vintage > 0)
        {
            const auto x = 1.25 * feed;
            const auto pade = x * (x * x + 27) / (9 * x * x + 27 + 1e-6);
            feed += (pade - feed) * 0.35;
        }

        feed *= feedGain;
        const auto level = steadyLevelDb (feed);
        const auto expected = c.gc.gainDb (level, c.input < 0);
        const auto tolerance = 0.005 + std::abs (c.gc.gainDb (level + 0.06, c.input < 0) - c.gc.gainDb (level - 0.06, c.input < 0)) / 2;

        EXPECT_NEAR (d.gainReductionDb[0], expected, tolerance) << c.what << ", level " << level << " dB";
        EXPECT_EQ (d.gainReductionDb[1], d.gainReductionDb[0]) << c.what;
    }
}

TEST (SignalPath, AttackAndReleaseTakeTheirTime)
{
    // A step 20 dB over the threshold at ratio 20:1 asks for about 19 dB of gain
    // reduction. The gain follows with tau = attack / 3.89 behind a detector whose
    // RMS memory has a 7.8 ms time constant, so with a 10 ms attack the reduction
    // is under half way after 0.5 ms and past 90 % by 50 ms. After the input
    // stops, a 100 ms release (tau 15 ms, tail ending after about 0.22 s) keeps
    // over a quarter of the reduction for 5 ms and is within 0.5 dB of none by 0.5 s;
    // a 1000 ms release is still slower.
    const auto run = [] (float releaseMs, auto&& check)
    {
        SignalPathDriver d (plain);
        d.set ("threshold", -30.0f);
        d.set ("ratio", 6.0f);
        d.set ("kneeType", 0.0f);
        d.set ("Attack", 10.0f);
        d.set ("Release", releaseMs);

        auto audio = constant (2, (int) rate, 0.0f, 0.0f);
        const auto stepAt = (int) (0.1 * rate), stopAt = (int) (0.6 * rate);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch, stepAt), 0.5f, stopAt - stepAt);

        std::vector<std::pair<double, float>> meter;  // seconds since the step / since the stop, gain dB
        d.process (audio, 24, [&] (int position) { meter.emplace_back (position / rate, d.gainReductionDb[0]); });
        check (meter, stepAt / rate, stopAt / rate);
    };

    const auto at = [] (const std::vector<std::pair<double, float>>& meter, double t)
    {
        for (const auto& [time, gain] : meter)
            if (time >= t)
                return gain;

        return meter.back().second;
    };

    float full = 0, releaseAfter5ms = 0, releaseAfter500ms = 0, slowAfter500ms = 0;

    run (100.0f, [&] (const auto& meter, double step, double stop)
    {
        full = at (meter, stop - 0.001);
        EXPECT_LT (full, -15.0f);
        EXPECT_GT (at (meter, step + 0.0005), 0.5f * full);
        EXPECT_LT (at (meter, step + 0.05), 0.9f * full);
        releaseAfter5ms = at (meter, stop + 0.005);
        releaseAfter500ms = at (meter, stop + 0.35);
    });

    run (1000.0f, [&] (const auto& meter, double, double stop) { slowAfter500ms = at (meter, stop + 0.35); });

    EXPECT_LT (releaseAfter5ms, 0.25f * full);
    EXPECT_GT (releaseAfter500ms, -0.5f);
    EXPECT_LT (slowAfter500ms, releaseAfter500ms - 1.0f);
}

TEST (SignalPath, LinkedDetectionReducesBothChannelsDualMonoOnlyTheLoudOne)
{
    const GainComputer gc { -30, 2, false };
    const auto expected = gc.gainDb (steadyLevelDb (0.5 * feedGain), false);

    for (const bool dualMono : { false, true })
    {
        SignalPathDriver d (plain);
        d.set ("threshold", -30.0f);
        d.set ("kneeType", 0.0f);
        d.set ("DualMono", dualMono ? 1.0f : 0.0f);

        auto audio = constant (2, (int) rate * 2, 0.5f, 0.001f);
        d.process (audio, 512);

        // Tolerance as in the steady-state test: drift and attack overshoot.
        EXPECT_NEAR (d.gainReductionDb[0], expected, 0.06) << dualMono;
        EXPECT_NEAR (d.gainReductionDb[1], dualMono ? 0.0 : expected, 0.06) << dualMono;
    }
}

TEST (SignalPath, SidechainFiltersKeepFilteredBandsFromTheDetector)
{
    // A 30 Hz tone lies 18 dB below the 250 Hz high-pass corner: second order,
    // about -37 dB, so it no longer reaches the -20 dB threshold. A 12 kHz tone
    // lies two octaves over the 3 kHz low-pass: about -24 dB.
    const struct { const char* id; float value; double hz; } cases[] = {
        { "HPF_SC", 241.0f, 30.0 },
        { "LPF_SC", 1.0f, 12000.0 },
    };

    for (const auto& c : cases)
    {
        float reduction[2] {};

        for (const bool filtered : { false, true })
        {
            SignalPathDriver d (plain);
            d.set ("threshold", -20.0f);
            d.set ("ratio", 6.0f);

            if (filtered)
                d.set (c.id, c.value);

            auto audio = sine (2, (int) rate, c.hz, 0.5f);
            d.process (audio, 512);
            reduction[filtered ? 1 : 0] = d.gainReductionDb[0];
        }

        EXPECT_LT (reduction[0], -5.0f) << c.id;
        EXPECT_GT (reduction[1], -0.5f) << c.id;
    }
}

TEST (SignalPath, WithoutColouringTheOutputIsTheThreeDecibelFeedThroughTheDcBlocker)
{
    // Below the threshold the gain is exactly 1: the output is input x drift x
    // 0.70794576 x output gain through the 15 Hz high-pass, the 3 dB never made
    // up. The reference runs in double with its own drift model; the tolerance
    // is the rounding noise of a float 15 Hz high-pass (transposed direct form
    // II with its poles within 0.002 of 1), measured up to 3e-4 at this level.
    // The drift alone moves the output by up to 3.5e-3, the 3 dB by 0.2.
    SignalPathDriver d ({ { "TRAFO1", 0 }, { "TRAFO2", 0 }, { "MOD", 0 }, { "threshold", 0 }, { "outputGain", 6 } }, rate, 2, 42);

    const auto input = sine (2, (int) rate / 2, 1000.0, 0.5f);
    auto audio = input;
    d.process (audio, 256);

    DriftModel drift (42);
    HighPass left (15.0, 0.707), right (15.0, 0.707);
    const auto outputGain = std::pow (10.0, 6.0 / 20.0);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto gain = (double) drift.next() * (double) feedGain * outputGain;
        ASSERT_NEAR (audio.getSample (0, i), left (input.getSample (0, i) * gain), 1e-3) << i;
        ASSERT_NEAR (audio.getSample (1, i), right (input.getSample (1, i) * gain), 1e-3) << i;
    }
}

TEST (SignalPath, MixAtZeroGivesTheDrySignalBitForBit)
{
    SignalPathDriver d ({ { "Mix", 0 }, { "MOD", 1 }, { "EvenSaturation", 100 }, { "OddSaturation", 100 },
                         { "ratio", 7 }, { "threshold", -40 }, { "SafeLimiterMode", 2 }, { "inputGain", 12 } });

    const auto input = noise (2, 20000, 0.8f);
    auto audio = input;
    d.process (audio, 333);

    EXPECT_TRUE (sameSamples (audio, input, 0));
    EXPECT_LT (d.gainReductionDb[0], -10.0f) << "the compressor still works behind the mix";
}

TEST (SignalPath, BypassFadesOutThenPassesAudioUntouched)
{
    SignalPathDriver d ({ { "threshold", -40 }, { "EvenSaturation", 60 } });
    const auto input = noise (2, (int) rate / 2, 0.5f);
    auto audio = input;
    const auto bypassAt = (int) (0.1 * rate);
    bool fading = false;

    d.process (audio, 64, [&] (int position)
    {
        if (position == bypassAt)
            d.set ("Bypass", 1.0f);

        if (position > bypassAt + 2048)
        {
            // The fade lasts 20 ms (960 samples); after it there is no gain reduction.
            EXPECT_EQ (d.gainReductionDb[0], 0.0f);
            EXPECT_EQ (d.gainReductionDb[1], 0.0f);
        }
    });

    for (int i = bypassAt; i < bypassAt + 960; ++i)
        fading = fading || audio.getSample (0, i) != input.getSample (0, i);

    EXPECT_TRUE (fading);
    EXPECT_FALSE (sameSamples (audio, input, bypassAt - 64));
    EXPECT_TRUE (sameSamples (audio, input, bypassAt + 960 + 64));
}

TEST (SignalPath, LeavingBypassStartsTheCompressorFresh)
{
    // Loud input charges every detector memory; bypass clears them all, so quiet
    // input after bypass (feed about -49 dB, far under the -30 dB threshold) sees
    // no gain reduction at all. A slow memory left over from before bypass would
    // read as a level near -16 dB and compress it by some 13 dB.
    SignalPathDriver d (plain);
    d.set ("threshold", -30.0f);
    d.set ("ratio", 6.0f);

    auto loud = constant (2, (int) (0.5 * rate), 0.9f, 0.9f);
    d.process (loud, 256);
    ASSERT_LT (d.gainReductionDb[0], -10.0f);

    d.set ("Bypass", 1.0f);
    auto bypassed = constant (2, (int) (0.3 * rate), 0.9f, 0.9f);
    d.process (bypassed, 256);

    d.set ("Bypass", 0.0f);
    auto quiet = constant (2, (int) (0.3 * rate), 0.005f, 0.005f);
    d.process (quiet, 256, [&] (int) { ASSERT_EQ (d.gainReductionDb[0], 0.0f); });
}

TEST (SignalPath, OneSampleBlocksStillReachTheirTargets)
{
    // Each one-sample block moves the block-interpolated ramps (mix, bypass,
    // character, limiter) by one step, so bypass still fades out in 960 samples.
    SignalPathDriver d;
    const auto input = noise (2, 4000, 0.5f);
    auto audio = input;

    d.process (audio, 1, [&] (int position)
    {
        if (position == 100)
            d.set ("Bypass", 1.0f);
    });

    EXPECT_FALSE (sameSamples (audio, input, 0));
    EXPECT_TRUE (sameSamples (audio, input, 100 + 961));
}

TEST (SignalPath, LimiterHoldsTheCeiling)
{
    // Hot noise pushed 12 dB further by the output gain. The limiter clamps at
    // 0.9996546 (-0.003 dBFS); the dry/wet sum dry + (wet - dry) x 1 may round
    // by one unit in the last place of the (louder) dry sample, at most 5e-7 here.
    for (const auto mode : { 1.0f, 2.0f, 0.0f })
    {
        SignalPathDriver d ({ { "SafeLimiterMode", mode }, { "outputGain", 12 }, { "threshold", 0 } });
        auto audio = noise (2, (int) rate / 2, 1.0f);
        d.process (audio, 512);

        if (mode == 0.0f)
            EXPECT_GT (maxAbs (audio), 1.5f) << "without the limiter the output goes over";
        else
            EXPECT_LE (maxAbs (audio), 0.9996546f + 5e-7f) << mode;
    }
}

TEST (SignalPath, BlockSizeDoesNotChangeTheSound)
{
    // The ramps step per block, so while they move the block size shapes them:
    // after a change of the block-interpolated switches (character, mix, output
    // transformer, limiter, sidechain high-pass) they move N - 1 steps per block
    // of N. Once settled, what remains of the block size is rounding: the
    // filters flush their states below 1e-8 to zero at the end of each run, and
    // a difference at that level can flip a single attack/release decision of
    // the detector later. Such differences stay at rounding-noise level (about
    // 1e-4, -80 dB, measured), never at the scale of a ramp (0.1 and more).
    const Settings settings { { "threshold", -30 }, { "MOD", 1 }, { "OddSaturation", 40 }, { "HPF_SC", 60 },
                              { "EvenSaturation", 30 }, { "DualMono", 1 } };
    const auto input = noise (2, (int) rate, 0.5f);
    const auto changeAt = 4800;

    const auto render = [&] (int blockSize, bool change)
    {
        SignalPathDriver d (settings);
        auto audio = input;
        d.process (audio, blockSize, [&] (int position)
        {
            if (change && position >= changeAt && position - blockSize < changeAt)
                for (auto [id, value] : { std::pair { "MOD", 0.0f }, { "Mix", 0.7f }, { "TRAFO2", 0.0f },
                                          { "SafeLimiterMode", 0.0f }, { "HPF_SC", 0.0f } })
                    d.set (id, value);
        });
        return audio;
    };

    const auto worstDifference = [&] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
    {
        float worst = 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < input.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return worst;
    };

    const auto settled = render (64, false);
    const auto changed = render (64, true);

    for (const auto blockSize : { 1, 37, 512, 8192, 8193 })
    {
        EXPECT_LT (worstDifference (render (blockSize, false), settled, 0), 3e-4f) << blockSize;
        EXPECT_LT (worstDifference (render (blockSize, true), changed, (int) (0.5 * rate)), 3e-4f) << blockSize;
    }
}

TEST (SignalPath, EverySampleRateGivesFiniteAudio)
{
    // The 10 kHz and 9 kHz shelves and the 5.5 kHz low-pass sit at or above
    // half of the low rates; every filter must stay stable.
    for (const auto sampleRate : { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        SignalPathDriver d ({ { "MOD", 1 }, { "EvenSaturation", 100 }, { "OddSaturation", 100 }, { "HPF_SC", 241 },
                             { "LPF_SC", 1 }, { "SafeLimiterMode", 0 }, { "threshold", -30 } },
                           sampleRate);
        auto audio = noise (2, (int) sampleRate / 2, 0.7f);
        d.process (audio, 512);

        EXPECT_TRUE (allFinite (audio)) << sampleRate;
        EXPECT_LT (maxAbs (audio), 4.0f) << sampleRate;
        EXPECT_GT (maxAbs (audio, audio.getNumSamples() / 2), 0.01f) << sampleRate;
    }
}

TEST (SignalPath, NonFiniteInputDoesNotPoisonTheProcessor)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f })
    {
        SignalPathDriver d ({ { "MOD", 1 }, { "EvenSaturation", 50 }, { "OddSaturation", 50 }, { "HPF_SC", 20 },
                             { "inputGain", 30 }, { "outputGain", 30 }, { "SafeLimiterMode", 0 } });
        auto audio = noise (2, 24000, 0.3f);

        for (int i = 1000; i < 1100; ++i)
            audio.setSample (i % 2, i, bad);

        d.process (audio, 256, [&] (int)
        {
            ASSERT_TRUE (std::isfinite (d.gainReductionDb[0]));
            ASSERT_TRUE (std::isfinite (d.gainReductionDb[1]));
        });

        EXPECT_TRUE (allFinite (audio, 1100)) << bad;
        EXPECT_GT (maxAbs (audio, 12000), 0.01f) << bad << ": audio comes back";
    }
}

TEST (SignalPath, MonoBuffersAndExtraChannels)
{
    // Mono: channel 0 only. Three channels: the third passes untouched.
    SignalPathDriver mono ({ { "threshold", -30 } }, rate, 1);
    auto one = noise (1, 9600, 0.5f);
    mono.process (one, 512);
    EXPECT_LT (mono.gainReductionDb[0], -1.0f);

    SignalPathDriver stereo ({ { "threshold", -30 } });
    const auto input = noise (3, 9600, 0.5f);
    auto three = input;
    stereo.process (three, 512);
    EXPECT_EQ (std::memcmp (three.getReadPointer (2), input.getReadPointer (2), sizeof (float) * 9600), 0);
    EXPECT_NE (std::memcmp (three.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 9600), 0);
}
} // namespace
