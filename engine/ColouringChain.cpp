#include "engine/ColouringChain.h"

#include "engine/FastMath.h"
#include "engine/Shapers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kestrel::dsp
{
namespace
{
// A filter's shape: frequency in Hz, Q, and the gain as the exponent x of the
// linear factor 10^x (x = dB / 20).
struct Shape
{
    float hz, q, gain;
};

constexpr float activeAbove = 1.0e-6f;  // a stage whose amount is at or below this is skipped, filters included

// The samples [from, to) where a stage's amount is above activeAbove. The
// amounts come from linear ramps, so within a block they are monotonic and the
// active samples are one contiguous run; the ends tell the usual cases at once.
std::pair<int, int> activeRange (const float* amount, int length) noexcept
{
    if (length <= 0)
        return { 0, 0 };

    const auto first = amount[0] > activeAbove, last = amount[length - 1] > activeAbove;

    if (first && last)
        return { 0, length };

    if (! first && ! last)
        return { 0, 0 };

    auto from = 0;

    while (from < length && ! (amount[from] > activeAbove))
        ++from;

    auto to = length;

    while (to > from && ! (amount[to - 1] > activeAbove))
        --to;

    return { from, to };
}

// -3 dB per unit of a stage's amount, for the Vintage character and SMASH.
constexpr float makeUpDbPerAmount = -3.0f;

float makeUpFor (float amount) noexcept
{
    return amount > activeAbove ? decibelsToGainFloor (makeUpDbPerAmount * amount) : 1.0f;
}
} // namespace

//==============================================================================
ColouringChain::Coefficients ColouringChain::makeCoefficients (double sampleRate)
{
    using Maker = juce::dsp::IIR::Coefficients<float>;
    const auto hz = [sampleRate] (float f) { return belowNyquist (f, sampleRate); };
    const auto factor = [] (const Shape& s) { return std::pow (10.0f, s.gain); };
    const auto make = [] (const Maker::Ptr& c) { return BiquadCoefficients::from (*c); };
    const auto lowShelf = [&] (const Shape& s) { return make (Maker::makeLowShelf (sampleRate, hz (s.hz), s.q, factor (s))); };
    const auto highShelf = [&] (const Shape& s) { return make (Maker::makeHighShelf (sampleRate, hz (s.hz), s.q, factor (s))); };
    const auto peak = [&] (const Shape& s) { return make (Maker::makePeakFilter (sampleRate, hz (s.hz), s.q, factor (s))); };

    constexpr Shape inputLowShelf { 60.0f, 0.7f, 0.055f };      // +1.1 dB
    constexpr Shape inputHighShelf { 10000.0f, 0.7f, -0.05f };  // -1 dB
    constexpr float vintageLowPassHz = 5500.0f, vintageLowPassQ = 0.70710677f;
    constexpr Shape pushPresence { 1500.0f, 0.707f, 0.25f };    // +5 dB
    constexpr Shape glowHighShelf { 9000.0f, 0.707f, -0.4f };   // -8 dB
    constexpr Shape glowLowShelf { 150.0f, 0.7f, 0.3f };        // +6 dB
    constexpr Shape glowPeak750 { 750.0f, 0.707f, 0.2f };       // +4 dB
    constexpr Shape glowLowBoost { 60.0f, 0.707f, 0.15f };      // +3 dB
    constexpr Shape outputPeak150 { 150.0f, 0.707f, 0.1f };     // +2 dB
    constexpr Shape outputPeak750 { 750.0f, 0.5f, 0.05f };      // +1 dB
    constexpr Shape outputHighShelf { 1500.0f, 0.5f, 0.075f };  // +1.5 dB
    constexpr float dcBlockerHz = 15.0f, dcBlockerQ = 0.707f;

    Coefficients c;
    c.inputLowShelf = lowShelf (inputLowShelf);
    c.inputHighShelf = highShelf (inputHighShelf);
    // The Vintage low-pass is made as a plain coefficient array, then wrapped.
    c.vintageLowPass = make (new Maker (juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, hz (vintageLowPassHz), vintageLowPassQ)));
    c.pushPresence = peak (pushPresence);
    c.glowHighShelf = highShelf (glowHighShelf);
    c.glowLowShelf = lowShelf (glowLowShelf);
    c.glowPeak750 = peak (glowPeak750);
    c.glowLowBoost = peak (glowLowBoost);
    c.outputPeak150 = peak (outputPeak150);
    c.outputPeak750 = peak (outputPeak750);
    c.outputHighShelf = highShelf (outputHighShelf);
    c.dcBlocker = make (Maker::makeHighPass (sampleRate, hz (dcBlockerHz), dcBlockerQ));
    return c;
}

void ColouringChain::prepare (double sampleRate)
{
    coefficients = makeCoefficients (sampleRate);
    const auto& c = coefficients;
    auto& f = filters;
    f.inputLowShelf.setCoefficients (c.inputLowShelf);
    f.inputHighShelf.setCoefficients (c.inputHighShelf);
    f.vintageLowPass.setCoefficients (c.vintageLowPass);
    f.pushPresence.setCoefficients (c.pushPresence);
    f.glowHighShelf.setCoefficients (c.glowHighShelf);
    f.glowLowShelf.setCoefficients (c.glowLowShelf);
    f.glowPeak750.setCoefficients (c.glowPeak750);
    f.glowLowBoost.setCoefficients (c.glowLowBoost);
    f.outputPeak150.setCoefficients (c.outputPeak150);
    f.outputPeak750.setCoefficients (c.outputPeak750);
    f.outputHighShelf.setCoefficients (c.outputHighShelf);
    f.dcBlocker.setCoefficients (c.dcBlocker);
    f.forEach ([] (StereoBiquad& filter) { filter.reset(); });

    resetLimiter();
}

void ColouringChain::beginBlock (float pushValue, float glowValue, float characterValue, float smashValue) noexcept
{
    // Recomputed only when a value differs from the last block's (NaN at first).
    const auto changed = [] (float& last, float value)
    {
        const auto differs = ! (last == value);
        last = value;
        return differs;
    };

    if (changed (constantsFor.push, pushValue))
        push.update (pushValue);

    if (changed (constantsFor.glow, glowValue))
        glow.update (glowValue);

    if (changed (constantsFor.character, characterValue))
        characterMakeUp = makeUpFor (characterValue);

    if (changed (constantsFor.smash, smashValue))
        smashMakeUp = makeUpFor (smashValue);
}

void ColouringChain::processVintageDrive (float* const* x, int numChannels, const Controls& c, int length) noexcept
{
    vintageDriveStage (x, numChannels, c, length);
}

void ColouringChain::processOutput (const float* const* feed, const float* const* gains, float* const* s, int numChannels,
                                    const Controls& c, int length, const NextInput& next) noexcept
{
    compressorGainStage (feed, gains, s, numChannels, length);
    smashStage (s, gains, numChannels, c, length);
    vintageHarmonicsStage (s, numChannels, c, length);
    pushStage (s, numChannels, c, length);
    glowStage (s, numChannels, c, length);
    outputTransformerStage (s, numChannels, c, length);
    outputGainDcBlockerAndLimiterStage (s, c, length, numChannels, next);
    characterMakeUpStage (s, numChannels, c, length);
    keepFinite (s, numChannels, length);
}

//==============================================================================
// Input transformer: a low shelf and a high shelf, then 7 % of soft clip.
namespace
{
constexpr float inputTransformerDrive = 1.7f;
constexpr float inputTransformerClipShare = 0.07f, inputTransformerCleanShare = 0.93f;
} // namespace

void ColouringChain::processInputTransformer (float* const* x, int numChannels, const Controls& c, int length) noexcept
{
    const auto [from, to] = activeRange (c.inputTransformer, length);

    if (from >= to)
        return;

    {
        StereoBiquad::Run lowShelf (filters.inputLowShelf), highShelf (filters.inputHighShelf);
        inputTransformerFilters (x, from, to, lowShelf, highShelf);
    }

    inputTransformerBlend (x, numChannels, c, from, to);
}

// The two shelves over frames [from, to), into the work space.
forcedinline void ColouringChain::inputTransformerFilters (const float* const* x, int from, int to, StereoBiquad::Run& lowShelf,
                                                           StereoBiquad::Run& highShelf) noexcept
{
    for (int i = from; i < to; ++i)
        highShelf.process (lowShelf.process (StereoFrame::load (x[0], x[1], i))).store (filtered[0], filtered[1], i);
}

// The soft clip blended in, from the filtered frames in the work space.
KESTREL_AVX2_CLONES void ColouringChain::inputTransformerBlend (float* const* x, int numChannels, const Controls& c, int from, int to) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* xc = x[ch];
        const auto* v = filtered[ch];

        for (int i = from; i < to; ++i)
        {
            const auto t1 = c.inputTransformer[i];
            xc[i] = (inputTransformerClipShare * softClipPade (inputTransformerDrive * v[i]) + inputTransformerCleanShare * v[i]) * t1
                  + (1.0f - t1) * xc[i];
        }
    }
}

//==============================================================================
// Vintage drive: 35 % of soft clip ahead of the detector.
namespace
{
constexpr float vintageDrive = 1.25f, vintageDriveDepth = 0.35f;
} // namespace

KESTREL_AVX2_CLONES void ColouringChain::vintageDriveStage (float* const* x, int numChannels, const Controls& c, int length) noexcept
{
    const auto [from, to] = activeRange (c.character, length);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* xc = x[ch];

        for (int i = from; i < to; ++i)
            xc[i] += (softClipPade (vintageDrive * xc[i]) - xc[i]) * vintageDriveDepth * c.character[i];
    }
}

//==============================================================================
void ColouringChain::compressorGainStage (const float* const* feed, const float* const* gains, float* const* s, int numChannels,
                                          int length) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* sc = s[ch];
        const auto* x = feed[ch];
        const auto* g = gains[ch];

        for (int i = 0; i < length; ++i)
            sc[i] = x[i] * g[i];
    }
}

//==============================================================================
// SMASH: a biased shaper that grows with the gain reduction.
namespace
{
constexpr float smashReductionScale = 1.25f;             // the shaper is fully in at 0.8 of gain reduction
constexpr float smashDriveBase = 1.0f, smashDriveDepth = 4.25f;
constexpr float smashBiasBase = 0.02f, smashBiasDepth = 0.088f;
} // namespace

void ColouringChain::smashStage (float* const* s, const float* const* gains, int numChannels, const Controls& c, int length) noexcept
{
    const auto [from, to] = activeRange (c.smash, length);

    if (from >= to)
        return;

    if (c.smashMoving)
        for (int i = from; i < to; ++i)
            makeUp[i] = makeUpFor (c.smash[i]);
    else
        std::fill (makeUp + from, makeUp + to, smashMakeUp);

    for (int ch = 0; ch < numChannels; ++ch)
        smashShaping (s[ch], gains[ch], makeUp, c.smash, from, to);
}

// One channel's run: a plain loop.
KESTREL_AVX2_CLONES void ColouringChain::smashShaping (float* s, const float* gain, const float* makeUp, const float* amount, int from,
                                                       int to) noexcept
{
    for (int i = from; i < to; ++i)
    {
        const auto x = s[i];
        const auto S = clampTo ((1.0f - clampTo (gain[i], 0.0f, 1.0f)) * smashReductionScale, 0.0f, 1.0f);
        const auto k = smashDriveBase + smashDriveDepth * S;
        const auto bias = smashBiasBase + smashBiasDepth * S;
        const auto y = smashShaper ((bias + x) * k) - smashShaper (bias * k);
        const auto shaped = x + ((x + (y - x) * S) * makeUp[i] - x) * amount[i];
        s[i] = S > activeAbove ? shaped : x;  // no reduction, no SMASH
    }
}

//==============================================================================
// Vintage harmonics: a soft clip's first and second order terms, low-passed.
namespace
{
constexpr float harmonicsDrive = 1.1f;
constexpr float harmonicsSecondOrder = 0.5f, harmonicsFirstOrder = 0.7f;
} // namespace

KESTREL_AVX2_CLONES void ColouringChain::vintageHarmonicsStage (float* const* s, int numChannels, const Controls& c, int length) noexcept
{
    const auto [from, to] = activeRange (c.character, length);

    if (from >= to)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* sc = s[ch];
        auto* v = filtered[ch];

        for (int i = from; i < to; ++i)
        {
            const auto X = softClipPade (harmonicsDrive * sc[i]);
            v[i] = harmonicsSecondOrder * X * X + harmonicsFirstOrder * X;
        }
    }

    filters.vintageLowPass.process (filtered[0], filtered[numChannels - 1], from, to);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* sc = s[ch];
        const auto* v = filtered[ch];

        for (int i = from; i < to; ++i)
            sc[i] += v[i] * c.character[i];
    }
}

//==============================================================================
// PUSH: presence-lifted saturation with a small even part, up to 10 dB of make-up.
namespace
{
constexpr float pushMakeUpDb = -10.0f;
constexpr float pushBiasPerAmount = 0.006f;
constexpr float pushDrivePerAmount = 10.0f;
constexpr float pushEvenShare = 0.15f;
constexpr float pushFloor = 0.25f;  // keeps the even part's normalisation finite
} // namespace

void ColouringChain::PushConstants::update (float amount) noexcept
{
    makeUp = decibelsToGainFloor (pushMakeUpDb * amount);
    bias = pushBiasPerAmount * amount;
    drive = 1.0f + pushDrivePerAmount * amount;
    offset = softClipPade (bias * drive);
    norm = 1.0f / std::max ((1.0f - offset * offset) * drive, pushFloor);
}

// One sample: x the stage's input, V its presence-lifted copy, P the amount.
forcedinline float ColouringChain::pushSaturate (float x, float V, float P, const PushConstants& pc) noexcept
{
    const auto u = softClipPade (V * pc.drive);
    const auto e = (softClipPade ((V + pc.bias) * pc.drive) - pc.offset) * pc.norm;
    return x + ((u + (e - u) * pushEvenShare * P) * pc.makeUp - x) * P;
}

// PUSH with its constants fixed: a plain loop.
KESTREL_AVX2_CLONES void ColouringChain::pushSaturation (float* s, const float* v, const float* amount, int from, int to,
                                                         PushConstants pc) noexcept
{
    for (int i = from; i < to; ++i)
        s[i] = pushSaturate (s[i], v[i], amount[i], pc);
}

void ColouringChain::pushStage (float* const* s, int numChannels, const Controls& c, int length) noexcept
{
    const auto [from, to] = activeRange (c.push, length);

    if (from >= to)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
        std::copy (s[ch] + from, s[ch] + to, filtered[ch] + from);

    filters.pushPresence.process (filtered[0], filtered[numChannels - 1], from, to);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* sc = s[ch];
        const auto* v = filtered[ch];

        // While the ramp moves the constants follow it sample by sample;
        // settled, the loop has only constants and vectorises.
        if (c.pushMoving)
        {
            PushConstants pc;

            for (int i = from; i < to; ++i)
            {
                pc.update (c.push[i]);
                sc[i] = pushSaturate (sc[i], v[i], c.push[i], pc);
            }
        }
        else
        {
            pushSaturation (sc, v, c.push, from, to, push);
        }
    }
}

//==============================================================================
// GLOW: a harmonic series, a biased soft clip and a second series, then its
// tone shaping (high shelf, low shelf, mid peak), up to 12 dB of make-up, and a
// low boost blended in by the amount.
namespace
{
constexpr float glowMakeUpDb = -12.0f;
constexpr float glowLastHarmonicShare = 0.35f;
constexpr float glowDriveBase = 0.85f, glowDriveDepth = 0.65f;
constexpr float glowBiasBase = 0.004f, glowBiasDepth = 0.014f, glowBiasLimit = 0.04f;
constexpr float glowMixBase = 0.01f, glowMixDepth = 0.045f, glowMixLimit = 0.15f;
constexpr float glowClipSkippedAtOrBelow = 1.0e-7f;
constexpr float glowVintageHarmonics = 0.2f;  // Vintage adds 20 % to the first series
constexpr float glowFloor = 0.05f;            // keeps the soft clip's normalisation finite
} // namespace

void ColouringChain::GlowConstants::update (float amount) noexcept
{
    makeUp = decibelsToGainFloor (glowMakeUpDb * amount);
    const auto e = clampTo (amount, 0.0f, 1.0f);
    const auto w = 2.0f * e + 1.0f;
    const auto a = e > activeAbove ? twoSegmentPowerCurve (e) : 0.0f;
    firstHarmonic = w * a;
    lastHarmonic = glowLastHarmonicShare * a * w;
    drive = clampTo (glowDriveBase + glowDriveDepth * e * w, 0.05f, 3.0f);
    bias = clampTo (glowBiasBase + glowBiasDepth * e * w, -glowBiasLimit, glowBiasLimit);
    mix = clampTo (glowMixBase + glowMixDepth * e * w, 0.0f, glowMixLimit);
}

// GLOW's saturation with every amount fixed, one pass per step: each
// vectorises, the three in one loop do not.
KESTREL_AVX2_CLONES void ColouringChain::glowSaturation (const float* s, float* v, int from, int to, float first, float last,
                                                         float drive, float bias, float mix) noexcept
{
    for (int i = from; i < to; ++i)
        v[i] = addHarmonics (s[i], first);

    // normalisedSoftClip with its constant parts worked out once.
    const auto offset = softClipPade (bias * drive);
    const auto norm = std::max ((1.0f - offset * offset) * drive, glowFloor);

    for (int i = from; i < to; ++i)
    {
        const auto x = v[i];
        v[i] = x + ((softClipPade ((x + bias) * drive) - offset) / norm - x) * mix;
    }

    for (int i = from; i < to; ++i)
        v[i] = addHarmonics (v[i], last);
}

KESTREL_AVX2_CLONES void ColouringChain::glowStage (float* const* s, int numChannels, const Controls& c, int length) noexcept
{
    const auto [from, to] = activeRange (c.glow, length);

    if (from >= to)
        return;

    // The saturation, per channel.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* sc = s[ch];
        auto* v = filtered[ch];

        if (c.glowMoving || c.characterMoving)
        {
            GlowConstants gc = glow;

            for (int i = from; i < to; ++i)
            {
                if (c.glowMoving)
                    gc.update (c.glow[i]);

                auto x = harmonicSeries (sc[i], gc.firstHarmonic * (1.0f + glowVintageHarmonics * c.character[i]));

                if (gc.mix > glowClipSkippedAtOrBelow)
                    x = normalisedSoftClip (x, gc.drive, gc.bias, gc.mix, glowFloor);

                v[i] = harmonicSeries (x, gc.lastHarmonic);
            }
        }
        else
        {
            // The same steps with every amount fixed for the run.
            const auto& gc = glow;
            const auto first = harmonicAmount (gc.firstHarmonic * (1.0f + glowVintageHarmonics * c.character[0]));
            const auto last = harmonicAmount (gc.lastHarmonic);
            const auto clip = gc.mix > glowClipSkippedAtOrBelow;

            if (first > 0.0f && clip && last > 0.0f)
            {
                glowSaturation (sc, v, from, to, first, last, gc.drive, gc.bias, gc.mix);
            }
            else
            {
                for (int i = from; i < to; ++i)
                {
                    auto x = first > 0.0f ? addHarmonics (sc[i], first) : sc[i];

                    if (clip)
                        x = normalisedSoftClip (x, gc.drive, gc.bias, gc.mix, glowFloor);

                    v[i] = last > 0.0f ? addHarmonics (x, last) : x;
                }
            }
        }
    }

    // The make-up, per sample while the amount moves.
    if (c.glowMoving)
    {
        GlowConstants gc;

        for (int i = from; i < to; ++i)
        {
            gc.update (c.glow[i]);
            makeUp[i] = gc.makeUp;
        }
    }
    else
    {
        std::fill (makeUp + from, makeUp + to, glow.makeUp);
    }

    // The tone shaping, both channels and all four filters in one loop:
    // V = s + (shaped x make-up - s) x amount, then V + (boost (V) - V) x amount.
    auto* sr = s[numChannels - 1];
    StereoBiquad::Run highShelf (filters.glowHighShelf), lowShelf (filters.glowLowShelf), peak (filters.glowPeak750),
                      lowBoost (filters.glowLowBoost);

    for (int i = from; i < to; ++i)
    {
        const auto dry = StereoFrame::load (s[0], sr, i);
        const auto shaped = peak.process (lowShelf.process (highShelf.process (StereoFrame::load (filtered[0], filtered[numChannels - 1], i))));
        const auto amount = StereoFrame::broadcast (c.glow[i]);
        const auto V = dry + (shaped * StereoFrame::broadcast (makeUp[i]) - dry) * StereoFrame::broadcast (clampTo (c.glow[i], 0.0f, 1.0f));
        (V + (lowBoost.process (V) - V) * amount).store (s[0], sr, i);
    }
}

//==============================================================================
// Output transformer: two peaks and a high shelf, then 30 % of soft clip.
namespace
{
constexpr float outputTransformerDrive = 1.4f, outputTransformerClipShare = 0.3f;
} // namespace

KESTREL_AVX2_CLONES void ColouringChain::outputTransformerStage (float* const* s, int numChannels, const Controls& c, int length) noexcept
{
    const auto [from, to] = activeRange (c.outputTransformer, length);

    if (from >= to)
        return;

    {
        StereoBiquad::Run peak150 (filters.outputPeak150), peak750 (filters.outputPeak750), highShelf (filters.outputHighShelf);

        for (int i = from; i < to; ++i)
            highShelf.process (peak750.process (peak150.process (StereoFrame::load (s[0], s[numChannels - 1], i))))
                .store (filtered[0], filtered[numChannels - 1], i);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* sc = s[ch];
        const auto* v = filtered[ch];

        for (int i = from; i < to; ++i)
        {
            const auto t2 = c.outputTransformer[i];
            sc[i] = (v[i] + (softClipPade (outputTransformerDrive * v[i]) - v[i]) * outputTransformerClipShare) * t2 + (1.0f - t2) * sc[i];
        }
    }
}

//==============================================================================
// Safety limiter: the gain falls at once and recovers with the release
// coefficient; a hard clamp behind it. It runs in the DC blocker's loop.
namespace
{
constexpr float limiterCeiling = 0.9988494f;  // -0.01 dBFS
constexpr float limiterClip = 0.9996546f;     // -0.003 dBFS
constexpr float limiterFullyOn = 0.999999f;
} // namespace

// One channel's sample i; gain is that channel's limiter gain.
forcedinline void ColouringChain::limitSample (float& sample, float& gain, const Controls& c, int i) noexcept
{
    const auto a = std::abs (sample);
    auto u = 1.0f;

    if (a > limiterCeiling)  // rare: a branch, not a division on every sample
        u = limiterCeiling / std::max (a, 1.0e-20f);

    const auto rc = c.limiterRelease[i];
    gain = u >= gain ? (1.0f - rc) * u + rc * gain : u;
    const auto l = clampTo (sample * gain, -limiterClip, limiterClip);
    const auto o = clampTo (c.limiterOn[i], 0.0f, 1.0f);

    if (o >= limiterFullyOn)
        sample = l;
    else if (o > activeAbove || c.limiterOnMoving)
        sample += (l - sample) * o;
}

#if JUCE_USE_SSE_INTRINSICS
// limitSample for both channels of frame i at once, lane for lane the same
// operations in the same order (so the same bits); gains holds both channels'
// limiter gains.
forcedinline StereoFrame ColouringChain::limitFrame (StereoFrame frame, StereoFrame& gains, const Controls& c, int i) noexcept
{
    const auto x = frame.v;
    const auto a = _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
    const auto above = _mm_cmpgt_ps (a, _mm_set1_ps (limiterCeiling));
    auto u = _mm_set1_ps (1.0f);

    if (_mm_movemask_ps (above) != 0)  // rare: a branch, not a division on every frame
    {
        const auto limited = _mm_div_ps (_mm_set1_ps (limiterCeiling), _mm_max_ps (_mm_set1_ps (1.0e-20f), a));
        u = _mm_or_ps (_mm_and_ps (above, limited), _mm_andnot_ps (above, u));
    }

    const auto rc = c.limiterRelease[i];
    const auto recovering = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.0f - rc), u), _mm_mul_ps (_mm_set1_ps (rc), gains.v));
    const auto rising = _mm_cmpge_ps (u, gains.v);
    gains.v = _mm_or_ps (_mm_and_ps (rising, recovering), _mm_andnot_ps (rising, u));

    // clampTo's selects: the bound wins only where the comparison holds, so a NaN passes.
    const auto l = _mm_min_ps (_mm_set1_ps (limiterClip), _mm_max_ps (_mm_set1_ps (-limiterClip), _mm_mul_ps (x, gains.v)));
    const auto o = clampTo (c.limiterOn[i], 0.0f, 1.0f);

    if (o >= limiterFullyOn)
        return { l };

    if (o > activeAbove || c.limiterOnMoving)
        return { _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (l, x), _mm_set1_ps (o))) };

    return frame;
}
#endif

//==============================================================================
// Output gain, then the 15 Hz DC blocker (both always run), then the safety
// limiter while a mode is set or it fades out. Each frame goes through all
// three in one loop: the limiter's short recursions overlap the filter's. The
// next run's input transformer, where it runs, shares the loop too.
void ColouringChain::outputGainDcBlockerAndLimiterStage (float* const* s, const Controls& c, int length, int numChannels,
                                                         const NextInput& next) noexcept
{
    StereoBiquad::Run dcBlocker (filters.dcBlocker);
    auto* sr = s[1];
    auto leftGain = limiterGain[0], rightGain = limiterGain[1];
    const auto limiter = c.limiterActive, stereo = numChannels == 2;

#if JUCE_USE_SSE_INTRINSICS
    if (limiter && stereo)
    {
        // Both channels' limiters in the filter's register, without a trip
        // through memory between the filter and the limiter.
        auto gains = StereoFrame::of (leftGain, rightGain);

        const auto dcBlockAndLimit = [&] (int i)
        {
            const auto y = dcBlocker.process (StereoFrame::load (s[0], sr, i) * StereoFrame::broadcast (c.outputGain[i]));
            limitFrame (y, gains, c, i).store (s[0], sr, i);
        };

        dcBlockAndNextInput (dcBlockAndLimit, length, numChannels, next);
        limiterGain[0] = gains.left();
        limiterGain[1] = gains.right();
        return;
    }
#endif

    const auto dcBlock = [&] (int i)
    {
        dcBlocker.process (StereoFrame::load (s[0], sr, i) * StereoFrame::broadcast (c.outputGain[i])).store (s[0], sr, i);

        if (limiter)
        {
            limitSample (s[0][i], leftGain, c, i);

            if (stereo)
                limitSample (sr[i], rightGain, c, i);
        }
    };

    dcBlockAndNextInput (dcBlock, length, numChannels, next);
    limiterGain[0] = leftGain;
    limiterGain[1] = rightGain;
}

// dcBlock (i) for frames 0 .. length, and the next run's input transformer.
template <typename DcBlock>
forcedinline void ColouringChain::dcBlockAndNextInput (DcBlock& dcBlock, int length, int numChannels, const NextInput& next) noexcept
{
    const auto [from, to] = next.x != nullptr ? activeRange (next.controls.inputTransformer, next.length) : std::pair<int, int> { 0, 0 };

    if (from >= to)
    {
        for (int i = 0; i < length; ++i)
            dcBlock (i);

        return;
    }

    // Each filter takes its frames in order: the DC blocker 0 .. length, the
    // input transformer from .. to, in one loop where both run.
    {
        StereoBiquad::Run lowShelf (filters.inputLowShelf), highShelf (filters.inputHighShelf);
        const auto together = std::min (to, length);

        for (int i = 0; i < std::min (from, length); ++i)
            dcBlock (i);

        for (int i = from; i < together; ++i)
        {
            dcBlock (i);
            highShelf.process (lowShelf.process (StereoFrame::load (next.x[0], next.x[1], i))).store (filtered[0], filtered[1], i);
        }

        for (int i = std::max (from, together); i < length; ++i)
            dcBlock (i);

        inputTransformerFilters (next.x, std::max (from, together), to, lowShelf, highShelf);
    }

    inputTransformerBlend (next.x, numChannels, next.controls, from, to);
}

//==============================================================================
// Character make-up: Vintage costs 3 dB.
KESTREL_AVX2_CLONES void ColouringChain::characterMakeUpStage (float* const* s, int numChannels, const Controls& c, int length) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* sc = s[ch];

        if (c.characterMoving)
            for (int i = 0; i < length; ++i)
                sc[i] *= makeUpFor (c.character[i]);
        else if (characterMakeUp != 1.0f)
            for (int i = 0; i < length; ++i)
                sc[i] *= characterMakeUp;
    }
}

//==============================================================================
void ColouringChain::keepFinite (float* const* s, int numChannels, int length) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* sc = s[ch];
        auto bad = 0;

        for (int i = 0; i < length; ++i)
            bad |= std::abs (sc[i]) <= std::numeric_limits<float>::max() ? 0 : 1;  // 1 for inf and NaN

        if (bad == 0)
            continue;

        // Only an overflow gets here (inputs are finite by now): silence the bad
        // samples and clear the channel's filters so that the next samples start
        // clean instead of carrying inf or NaN.
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (sc[i]))
                sc[i] = 0.0f;

        filters.forEach ([ch] (StereoBiquad& filter) { filter.resetChannel (ch); });
        limiterGain[ch] = 1.0f;
    }
}
} // namespace kestrel::dsp
