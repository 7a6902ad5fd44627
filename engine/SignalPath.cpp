#include "engine/SignalPath.h"

#include "engine/Shapers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kestrel::dsp
{
namespace
{
constexpr double rampSeconds = 0.02;
constexpr double slowRampSeconds = 0.023;  // limiter release coefficient and drift
constexpr double driftHoldSeconds = 0.05;
constexpr double driftHoldMinimumSeconds = 0.035;
constexpr float driftDepth = 0.01f;        // +-0.5 % of gain

constexpr float detectorFeedGain = 0.70794576f;  // -3 dB, not made up later
constexpr float limiterCeiling = 0.9988494f;     // -0.01 dBFS
constexpr float limiterClip = 0.9996546f;        // -0.003 dBFS
constexpr double safeReleaseSeconds = 0.15, aggroReleaseSeconds = 0.01;

constexpr float pushFloor = 0.25f, glowFloor = 0.05f;

// The colouring filters: frequency in Hz, Q, and the gain as the exponent x of
// the linear factor 10^x (x = dB / 20).
struct Shape
{
    float hz, q, gain;
};

constexpr Shape inputLowShelf { 60.0f, 0.7f, 0.055f };      // +1.1 dB
constexpr Shape inputHighShelf { 10000.0f, 0.7f, -0.05f };  // -1 dB
constexpr Shape outputPeak150 { 150.0f, 0.707f, 0.1f };     // +2 dB
constexpr Shape outputPeak750 { 750.0f, 0.5f, 0.05f };      // +1 dB
constexpr Shape outputHighShelf { 1500.0f, 0.5f, 0.075f };  // +1.5 dB
constexpr Shape pushPresence { 1500.0f, 0.707f, 0.25f };    // +5 dB
constexpr Shape glowHighShelf { 9000.0f, 0.707f, -0.4f };   // -8 dB
constexpr Shape glowLowShelf { 150.0f, 0.7f, 0.3f };        // +6 dB
constexpr Shape glowPeak750 { 750.0f, 0.707f, 0.2f };       // +4 dB
constexpr Shape glowLowBoost { 60.0f, 0.707f, 0.15f };      // +3 dB
constexpr float vintageLowPassHz = 5500.0f, vintageLowPassQ = 0.70710677f;
constexpr float dcBlockerHz = 15.0f, dcBlockerQ = 0.707f;

// The value each parameter ramp heads for, from one block's parameters. The
// stereo link, the limiter and bypass need more than the parameters and are
// set where they are used.
struct RampTargets
{
    float inputGain, outputGain, push, glow, smash, dcThreshold;
    float inputTransformer, outputTransformer, character, highPassOn, lowPassOn, limiterOn, mix;
};

RampTargets rampTargets (const BlockParameters& p) noexcept
{
    RampTargets t;
    t.inputGain = decibelsToGainFloor (p.inputGainDb);
    t.outputGain = decibelsToGainFloor (p.outputGainDb);
    t.push = clampTo (p.evenSaturation / 100.0f, 0.0f, 1.0f);
    t.glow = glowCurve (p.oddSaturation / 100.0f);
    t.smash = juce::jlimit (0, params::numRatioChoices - 1, (int) p.ratioIndex) == params::smashRatioIndex ? 1.0f : 0.0f;
    t.dcThreshold = clampTo (p.releaseShape, 0.0f, 1.0f);
    t.inputTransformer = p.inputTransformer > 0.5f ? 1.0f : 0.0f;
    t.outputTransformer = p.outputTransformer > 0.5f ? 1.0f : 0.0f;
    t.character = p.character > 0.5f ? 1.0f : 0.0f;
    t.highPassOn = std::lround (p.sidechainHpf) >= 1 ? 1.0f : 0.0f;
    t.lowPassOn = p.sidechainLpf > 0.5f ? 1.0f : 0.0f;
    t.limiterOn = juce::jlimit (0, 2, (int) p.limiterMode) != 0 ? 1.0f : 0.0f;
    t.mix = p.bypass > 0.5f ? 0.0f : clampTo (p.mix, 0.0f, 1.0f);
    return t;
}

float makeUpFor (float amount) noexcept
{
    return amount > 1.0e-6f ? decibelsToGainFloor (-3.0f * amount) : 1.0f;
}

// The samples [from, to) where a stage's amount is above its threshold. The
// amounts come from linear ramps, so within a block they are monotonic and the
// active samples are one contiguous run; the ends tell the usual cases at once.
std::pair<int, int> activeRange (const float* amount, int length, float threshold) noexcept
{
    if (length <= 0)
        return { 0, 0 };

    const auto first = amount[0] > threshold, last = amount[length - 1] > threshold;

    if (first && last)
        return { 0, length };

    if (! first && ! last)
        return { 0, 0 };

    auto from = 0;

    while (from < length && ! (amount[from] > threshold))
        ++from;

    auto to = length;

    while (to > from && ! (amount[to - 1] > threshold))
        --to;

    return { from, to };
}
} // namespace

//==============================================================================
void SignalPath::BlockRamp::reset (int steps, float initial) noexcept
{
    ramp.reset (steps);
    ramp.setCurrentAndTargetValue (initial);
    value = initial;
    step = 0.0f;
}

void SignalPath::BlockRamp::beginBlock (int numSamples) noexcept
{
    value = ramp.getCurrentValue();

    if (numSamples >= 2)
    {
        step = (ramp.skip (numSamples - 1) - value) / (float) (numSamples - 1);
    }
    else
    {
        ramp.skip (1);
        step = 0.0f;
    }
}

bool SignalPath::BlockRamp::isSettledAtZero() const noexcept
{
    return ramp.getCurrentValue() <= 1.0e-6f && ramp.getTargetValue() <= 1.0e-6f && ! ramp.isSmoothing();
}

void SignalPath::PushConstants::update (float amount) noexcept
{
    makeUp = decibelsToGainFloor (-10.0f * amount);
    bias = 0.006f * amount;
    drive = 1.0f + 10.0f * amount;
    offset = softClipPade (bias * drive);
    norm = 1.0f / std::max ((1.0f - offset * offset) * drive, pushFloor);
}

void SignalPath::GlowConstants::update (float amount) noexcept
{
    makeUp = decibelsToGainFloor (-12.0f * amount);
    const auto e = clampTo (amount, 0.0f, 1.0f);
    const auto w = 2.0f * e + 1.0f;
    const auto a = e > 1.0e-6f ? twoSegmentPowerCurve (e) : 0.0f;
    firstHarmonic = w * a;
    lastHarmonic = 0.35f * a * w;
    drive = clampTo (0.85f + 0.65f * e * w, 0.05f, 3.0f);
    bias = clampTo (0.004f + 0.014f * e * w, -0.04f, 0.04f);
    mix = clampTo (0.01f + 0.045f * e * w, 0.0f, 0.15f);
}

float SignalPath::limiterReleaseCoefficient (int mode, double rate) noexcept
{
    const auto tau = mode == 2 ? aggroReleaseSeconds : safeReleaseSeconds;
    return (float) std::exp (-1.0 / (std::max (rate, 1.0) * tau));
}

//==============================================================================
void SignalPath::setDriftSeed (juce::int64 seed)
{
    fixedDriftSeed = seed;
    driftRandom.setSeed (seed);
}

void SignalPath::prepare (double newSampleRate, int blockSize, int numChannels, const BlockParameters& p)
{
    sampleRate = newSampleRate;
    dry.setSize (numChannels, blockSize, false, false, true);

    // State.
    limiterGain = { 1.0f, 1.0f };
    const auto linked = numChannels == 2 && p.dualMono <= 0.5f;
    core.prepare (newSampleRate, p.sidechainHpf, linked);

    // Colouring filters: one coefficient object per row, shared by both channels.
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto rate = newSampleRate;
    const auto hz = [rate] (float f) { return belowNyquist (f, rate); };
    const auto factor = [] (const Shape& s) { return std::pow (10.0f, s.gain); };
    const auto lowShelf = [&] (const Shape& s) { return Coefficients::makeLowShelf (rate, hz (s.hz), s.q, factor (s)); };
    const auto highShelf = [&] (const Shape& s) { return Coefficients::makeHighShelf (rate, hz (s.hz), s.q, factor (s)); };
    const auto peak = [&] (const Shape& s) { return Coefficients::makePeakFilter (rate, hz (s.hz), s.q, factor (s)); };

    const auto inLow = lowShelf (inputLowShelf), inHigh = highShelf (inputHighShelf);
    const auto out150 = peak (outputPeak150), out750 = peak (outputPeak750), outHigh = highShelf (outputHighShelf);
    const Coefficients::Ptr vintage = new Coefficients (Maker::makeLowPass (rate, hz (vintageLowPassHz), vintageLowPassQ));
    const auto presence = peak (pushPresence);
    const auto glowHigh = highShelf (glowHighShelf), glowLow = lowShelf (glowLowShelf);
    const auto glow750 = peak (glowPeak750), glow60 = peak (glowLowBoost);
    const auto blocker = Coefficients::makeHighPass (rate, hz (dcBlockerHz), dcBlockerQ);

    for (auto& f : filters)
    {
        f.inputLowShelf60.coefficients = inLow;
        f.inputHighShelf10k.coefficients = inHigh;
        f.vintageLowPass.coefficients = vintage;
        f.pushPresence.coefficients = presence;
        f.glowHighShelf9k.coefficients = glowHigh;
        f.glowLowShelf150.coefficients = glowLow;
        f.glowPeak750.coefficients = glow750;
        f.glowLowBoost60.coefficients = glow60;
        f.outputPeak150.coefficients = out150;
        f.outputPeak750.coefficients = out750;
        f.outputHighShelf1500.coefficients = outHigh;
        f.dcBlocker.coefficients = blocker;
        f.forEach ([] (auto& filter) { filter.reset(); });
    }

    // Ramps, at the values the parameters give now.
    const auto steps = (int) std::floor (newSampleRate * rampSeconds);
    const auto slowSteps = (int) std::floor (newSampleRate * slowRampSeconds);
    const auto resetRamp = [] (Ramp& r, int n, float v) { r.reset (n); r.setCurrentAndTargetValue (v); };
    const auto limiterMode = juce::jlimit (0, 2, (int) p.limiterMode);
    const auto t = rampTargets (p);

    resetRamp (inputGain, steps, t.inputGain);
    resetRamp (outputGain, steps, t.outputGain);
    resetRamp (push, steps, t.push);
    resetRamp (glow, steps, clampTo (p.oddSaturation / 100.0f, 0.0f, 1.0f));  // the curve applies from the first block
    resetRamp (smash, steps, t.smash);
    resetRamp (dcThreshold, steps, t.dcThreshold);
    resetRamp (drift[0], slowSteps, 1.0f);
    resetRamp (drift[1], slowSteps, 1.0f);

    inputTransformer.reset (steps, t.inputTransformer);
    outputTransformer.reset (steps, t.outputTransformer);
    character.reset (steps, t.character);
    highPassOn.reset (steps, t.highPassOn);
    lowPassOn.reset (steps, t.lowPassOn);
    link.reset (steps, linked ? 1.0f : 0.0f);
    limiterOn.reset (steps, t.limiterOn);
    limiterRelease.reset (slowSteps, limiterReleaseCoefficient (limiterMode, newSampleRate));
    mix.reset (steps, t.mix);

    activeLimiterMode = limiterMode;
    releaseCoefficientMode = limiterMode;
    releaseCoefficientRate = newSampleRate;

    if (fixedDriftSeed.has_value())
        driftRandom.setSeed (*fixedDriftSeed);
    else
        driftRandom.setSeedRandomly();

    driftHoldSamples = (int) std::max (std::lround (newSampleRate * driftHoldSeconds),
                                       std::max (1L, std::lround (newSampleRate * driftHoldMinimumSeconds)));
    driftCountdown = 0;
}

//==============================================================================
void SignalPath::process (juce::AudioBuffer<float>& buffer, const BlockParameters& p, float* gainReductionDb) noexcept
{
    gainReductionDb[0] = gainReductionDb[1] = 0.0f;

    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0 || numChannels > dry.getNumChannels() || numSamples > dry.getNumSamples())
        return;

    //==========================================================================
    // Per-block setup: ramp targets and the core's block settings.
    const auto bypassed = p.bypass > 0.5f;
    const auto vintage = p.character > 0.5f;
    const auto linked = p.dualMono <= 0.5f && numChannels == 2;

    const auto t = rampTargets (p);
    inputGain.setTargetValue (t.inputGain);
    outputGain.setTargetValue (t.outputGain);
    inputTransformer.ramp.setTargetValue (t.inputTransformer);
    outputTransformer.ramp.setTargetValue (t.outputTransformer);
    character.ramp.setTargetValue (t.character);
    dcThreshold.setTargetValue (t.dcThreshold);
    highPassOn.ramp.setTargetValue (t.highPassOn);
    lowPassOn.ramp.setTargetValue (t.lowPassOn);
    link.ramp.setTargetValue (linked ? 1.0f : 0.0f);
    limiterOn.ramp.setTargetValue (t.limiterOn);
    mix.ramp.setTargetValue (t.mix);
    push.setTargetValue (t.push);
    glow.setTargetValue (t.glow);
    smash.setTargetValue (t.smash);

    // The limiter keeps its mode until it has faded out (see the end of the block).
    if (const auto limiterMode = juce::jlimit (0, 2, (int) p.limiterMode); limiterMode != 0)
        activeLimiterMode = limiterMode;

    if (bypassed)
    {
        drift[0].setTargetValue (1.0f);
        drift[1].setTargetValue (1.0f);
        driftCountdown = driftHoldSamples;
    }

    CoreBlockSettings settings;
    settings.thresholdDb = p.thresholdDb;
    settings.ratioIndex = p.ratioIndex;
    settings.kneeType = p.kneeType;
    settings.attackMs = p.attackMs;
    settings.releaseMs = p.releaseMs;
    settings.sidechainHpf = p.sidechainHpf;
    settings.vintage = vintage;
    settings.dualMono = p.dualMono > 0.5f;
    core.beginBlock (settings, numChannels);

    if (activeLimiterMode != releaseCoefficientMode || std::abs (sampleRate - releaseCoefficientRate) > 0.5)
    {
        limiterRelease.ramp.setTargetValue (limiterReleaseCoefficient (activeLimiterMode, sampleRate));
        releaseCoefficientMode = activeLimiterMode;
        releaseCoefficientRate = sampleRate;
    }

    if (bypassed && mix.isSettledAtZero())
    {
        processBypassed (numSamples, gainReductionDb);
        return;
    }

    //==========================================================================
    // Full path, in chunks of at most Work::size samples: per-sample values
    // first, then each stage as one pass, so the filters run as block loops.
    for (int ch = 0; ch < numChannels; ++ch)
        dry.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    for (auto* r : { &inputTransformer, &outputTransformer, &character, &highPassOn, &lowPassOn, &link, &limiterOn,
                     &limiterRelease, &mix })
        r->beginBlock (numSamples);

    BlockState block;
    block.numChannels = numChannels;
    block.linked = linked;
    block.bypassed = bypassed;
    block.countdown = driftCountdown;
    block.pushMoving = push.isSmoothing();
    block.glowMoving = glow.isSmoothing();
    block.smashMoving = smash.isSmoothing();
    block.characterMoving = character.isMoving();
    block.push.update (push.getCurrentValue());
    block.glow.update (glow.getCurrentValue());
    block.characterMakeUp = makeUpFor (character.value);
    block.smashMakeUp = makeUpFor (smash.getCurrentValue());

    float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (numChannels - 1) };
    float* dryCopy[2] = { dry.getWritePointer (0), dry.getWritePointer (numChannels - 1) };

    for (int start = 0; start < numSamples; start += Work::size)
    {
        const auto length = std::min (Work::size, numSamples - start);
        float* chunkOut[2] = { out[0] + start, out[1] + start };
        float* chunkDry[2] = { dryCopy[0] + start, dryCopy[1] + start };
        fillControls (block, start, length);
        inputStage (block, chunkOut, chunkDry, length);
        compress (block, length);

        for (int ch = 0; ch < numChannels; ++ch)
            outputStage (block, ch, chunkOut[ch], length);
    }

    if (! bypassed)
        driftCountdown = block.countdown;

    // Dry/wet mix.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* o = out[ch];
        const auto* d = dryCopy[ch];

        for (int i = 0; i < numSamples; ++i)
            o[i] = d[i] + (o[i] - d[i]) * clampTo (mix.at (i), 0.0f, 1.0f);
    }

    for (int ch = 0; ch < numChannels; ++ch)
        gainReductionDb[ch] = block.minimumGain[ch] > 0.0f ? clampTo (std::max (20.0f * std::log10 (block.minimumGain[ch]), -80.0f), -80.0f, 0.0f)
                                                    : -80.0f;

    if (numChannels == 1)
        gainReductionDb[1] = gainReductionDb[0];

    // The limiter stops once switched off and faded out.
    if (t.limiterOn == 0.0f && activeLimiterMode != 0 && limiterOn.isSettledAtZero())
    {
        activeLimiterMode = 0;
        releaseCoefficientMode = -1;
        limiterGain = { 1.0f, 1.0f };
    }
}

void SignalPath::fillControls (BlockState& b, int start, int length) noexcept
{
    auto& w = work;

    // Settled ramps (the usual case) give one value for the whole chunk.
    const auto fill = [length] (Ramp& ramp, float* values)
    {
        if (ramp.isSmoothing())
            for (int i = 0; i < length; ++i)
                values[i] = ramp.getNextValue();
        else
            std::fill (values, values + length, ramp.getTargetValue());
    };

    fill (inputGain, w.gainIn);
    fill (outputGain, w.gainOut);
    fill (push, w.push);
    fill (glow, w.glow);
    fill (smash, w.smash);
    fill (dcThreshold, w.dcThreshold);

    for (int i = 0; i < length; ++i)
    {
        // Drift: a new random target every 50 ms, the same for both channels when linked.
        if (! b.bypassed)
        {
            if (b.countdown < 1)
            {
                const auto left = (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f;
                drift[0].setTargetValue (left);
                drift[1].setTargetValue (b.linked ? left : (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f);
                b.countdown = driftHoldSamples;
            }

            --b.countdown;
        }

        w.drift[0][i] = drift[0].getNextValue();

        if (b.numChannels == 2)
            w.drift[1][i] = drift[1].getNextValue();
    }

    const auto interpolate = [start, length] (const BlockRamp& ramp, float* values)
    {
        if (ramp.isMoving())
            for (int i = 0; i < length; ++i)
                values[i] = ramp.at (start + i);
        else
            std::fill (values, values + length, ramp.value);
    };

    interpolate (inputTransformer, w.inputTransformer);
    interpolate (outputTransformer, w.outputTransformer);
    interpolate (character, w.character);
    interpolate (highPassOn, w.highPassOn);
    interpolate (lowPassOn, w.lowPassOn);
    interpolate (link, w.link);
    interpolate (limiterOn, w.limiterOn);
    interpolate (limiterRelease, w.limiterRelease);
}

void SignalPath::inputStage (const BlockState& b, float* const* in, float* const* dryCopy, int length) noexcept
{
    auto& w = work;

    for (int ch = 0; ch < b.numChannels; ++ch)
    {
        auto* x = w.feed[ch];
        const auto* d = w.drift[ch];
        auto& f = filters[(size_t) ch];

        auto bad = 0;

        for (int i = 0; i < length; ++i)
        {
            const auto finite = std::abs (in[ch][i]) <= std::numeric_limits<float>::max();  // false for inf and NaN
            bad |= finite ? 0 : 1;
            x[i] = w.gainIn[i] * (finite ? in[ch][i] : 0.0f) * d[i];
        }

        // Bad host input: silenced in the wet path above, and in the dry path here.
        if (bad != 0)
            for (int i = 0; i < length; ++i)
                if (! std::isfinite (in[ch][i]))
                    dryCopy[ch][i] = 0.0f;

        // Input transformer: two shelves, then 7 % of soft clip.
        const auto [from, to] = activeRange (w.inputTransformer, length, 1.0e-6f);

        if (from < to)
        {
            auto* v = w.temp;
            std::copy (x + from, x + to, v + from);
            processInPlace (f.inputLowShelf60, v + from, to - from);
            processInPlace (f.inputHighShelf10k, v + from, to - from);

            for (int i = from; i < to; ++i)
            {
                const auto t1 = w.inputTransformer[i];
                x[i] = (0.07f * softClipPade (1.7f * v[i]) + 0.93f * v[i]) * t1 + (1.0f - t1) * x[i];
            }
        }

        // Vintage drive.
        const auto [driveFrom, driveTo] = activeRange (w.character, length, 1.0e-6f);

        for (int i = driveFrom; i < driveTo; ++i)
            x[i] += (softClipPade (1.25f * x[i]) - x[i]) * 0.35f * w.character[i];

        for (int i = 0; i < length; ++i)
            x[i] *= detectorFeedGain;
    }
}

void SignalPath::compress (BlockState& b, int length) noexcept
{
    auto& w = work;
    CoreChunk chunk;
    chunk.feeds[0] = w.feed[0];
    chunk.feeds[1] = w.feed[1];
    chunk.dcThreshold = w.dcThreshold;
    chunk.character = w.character;
    chunk.highPassOn = w.highPassOn;
    chunk.lowPassOn = w.lowPassOn;
    chunk.link = w.link;
    chunk.highPassStep = highPassOn.step;
    chunk.lowPassStep = lowPassOn.step;
    chunk.gains[0] = w.gain[0];
    chunk.gains[1] = w.gain[1];
    core.process (chunk, b.numChannels, length, b.minimumGain);
}

void SignalPath::outputStage (BlockState& b, int channel, float* out, int length) noexcept
{
    auto& w = work;
    auto& f = filters[(size_t) channel];
    auto* s = w.wet;
    auto* v = w.temp;
    const auto* feed = w.feed[channel];
    const auto* gain = w.gain[channel];

    // Gain, then SMASH: a biased shaper that grows with the gain reduction.
    for (int i = 0; i < length; ++i)
        s[i] = feed[i] * gain[i];

    if (const auto [from, to] = activeRange (w.smash, length, 1.0e-6f); from < to)
    {
        auto* makeUp = w.temp2;

        if (b.smashMoving)
            for (int i = from; i < to; ++i)
                makeUp[i] = makeUpFor (w.smash[i]);
        else
            std::fill (makeUp + from, makeUp + to, b.smashMakeUp);

        for (int i = from; i < to; ++i)
        {
            const auto x = s[i];
            const auto S = clampTo ((1.0f - clampTo (gain[i], 0.0f, 1.0f)) * 1.25f, 0.0f, 1.0f);
            const auto k = 1.0f + 4.25f * S;
            const auto bias = 0.02f + 0.088f * S;
            const auto y = smashShaper ((bias + x) * k) - smashShaper (bias * k);
            const auto shaped = x + ((x + (y - x) * S) * makeUp[i] - x) * w.smash[i];
            s[i] = S > 1.0e-6f ? shaped : x;  // no reduction, no SMASH
        }
    }

    // Vintage harmonics: a soft clip's first and second order terms, low-passed.
    if (const auto [from, to] = activeRange (w.character, length, 1.0e-6f); from < to)
    {
        for (int i = from; i < to; ++i)
        {
            const auto X = softClipPade (1.1f * s[i]);
            v[i] = 0.5f * X * X + 0.7f * X;
        }

        processInPlace (f.vintageLowPass, v + from, to - from);

        for (int i = from; i < to; ++i)
            s[i] += v[i] * w.character[i];
    }

    // PUSH: presence-lifted saturation with a small even part. While its ramp
    // moves the constants follow it sample by sample; settled, the loop has
    // only constants and vectorises.
    if (const auto [from, to] = activeRange (w.push, length, 1.0e-6f); from < to)
    {
        std::copy (s + from, s + to, v + from);
        processInPlace (f.pushPresence, v + from, to - from);

        const auto saturate = [] (float x, float V, float P, const PushConstants& pc)
        {
            const auto u = softClipPade (V * pc.drive);
            const auto e = (softClipPade ((V + pc.bias) * pc.drive) - pc.offset) * pc.norm;
            return x + ((u + (e - u) * 0.15f * P) * pc.makeUp - x) * P;
        };

        if (b.pushMoving)
        {
            PushConstants pc;

            for (int i = from; i < to; ++i)
            {
                pc.update (w.push[i]);
                s[i] = saturate (s[i], v[i], w.push[i], pc);
            }
        }
        else
        {
            const auto pc = b.push;

            for (int i = from; i < to; ++i)
                s[i] = saturate (s[i], v[i], w.push[i], pc);
        }
    }

    // GLOW: harmonic series, biased soft clip, then its tone shaping.
    if (const auto [from, to] = activeRange (w.glow, length, 1.0e-6f); from < to)
    {
        if (b.glowMoving || b.characterMoving)
        {
            GlowConstants gc = b.glow;

            for (int i = from; i < to; ++i)
            {
                if (b.glowMoving)
                    gc.update (w.glow[i]);

                auto x = harmonicSeries (s[i], gc.firstHarmonic * (1.0f + 0.2f * w.character[i]));

                if (gc.mix > 1.0e-7f)
                    x = normalisedSoftClip (x, gc.drive, gc.bias, gc.mix, glowFloor);

                v[i] = harmonicSeries (x, gc.lastHarmonic);
            }
        }
        else
        {
            // The same steps with every amount fixed for the chunk.
            const auto& gc = b.glow;
            const auto first = harmonicAmount (gc.firstHarmonic * (1.0f + 0.2f * w.character[0]));
            const auto last = harmonicAmount (gc.lastHarmonic);
            const auto clip = gc.mix > 1.0e-7f;

            if (first > 0.0f && clip && last > 0.0f)
            {
                // One pass per step: each vectorises, the three in one loop do not.
                for (int i = from; i < to; ++i)
                    v[i] = addHarmonics (s[i], first);

                for (int i = from; i < to; ++i)
                    v[i] = normalisedSoftClip (v[i], gc.drive, gc.bias, gc.mix, glowFloor);

                for (int i = from; i < to; ++i)
                    v[i] = addHarmonics (v[i], last);
            }
            else
            {
                for (int i = from; i < to; ++i)
                {
                    auto x = first > 0.0f ? addHarmonics (s[i], first) : s[i];

                    if (clip)
                        x = normalisedSoftClip (x, gc.drive, gc.bias, gc.mix, glowFloor);

                    v[i] = last > 0.0f ? addHarmonics (x, last) : x;
                }
            }
        }

        processInPlace (f.glowHighShelf9k, v + from, to - from);
        processInPlace (f.glowLowShelf150, v + from, to - from);
        processInPlace (f.glowPeak750, v + from, to - from);
        auto* boost = w.temp2;

        if (b.glowMoving)
        {
            GlowConstants gc;

            for (int i = from; i < to; ++i)
            {
                gc.update (w.glow[i]);
                v[i] = s[i] + (v[i] * gc.makeUp - s[i]) * clampTo (w.glow[i], 0.0f, 1.0f);
            }
        }
        else
        {
            const auto makeUp = b.glow.makeUp;

            for (int i = from; i < to; ++i)
                v[i] = s[i] + (v[i] * makeUp - s[i]) * clampTo (w.glow[i], 0.0f, 1.0f);
        }

        std::copy (v + from, v + to, boost + from);
        processInPlace (f.glowLowBoost60, boost + from, to - from);

        for (int i = from; i < to; ++i)
            s[i] = v[i] + (boost[i] - v[i]) * w.glow[i];
    }

    // Output transformer.
    if (const auto [from, to] = activeRange (w.outputTransformer, length, 1.0e-6f); from < to)
    {
        std::copy (s + from, s + to, v + from);
        processInPlace (f.outputPeak150, v + from, to - from);
        processInPlace (f.outputPeak750, v + from, to - from);
        processInPlace (f.outputHighShelf1500, v + from, to - from);

        for (int i = from; i < to; ++i)
        {
            const auto t2 = w.outputTransformer[i];
            s[i] = (v[i] + (softClipPade (1.4f * v[i]) - v[i]) * 0.3f) * t2 + (1.0f - t2) * s[i];
        }
    }

    // Output gain and DC blocker.
    for (int i = 0; i < length; ++i)
        s[i] *= w.gainOut[i];

    processInPlace (f.dcBlocker, s, length);

    // Safety limiter: the gain falls at once and recovers with the release coefficient.
    if (activeLimiterMode != 0)
    {
        auto lg = limiterGain[(size_t) channel];
        const auto moving = limiterOn.isMoving();

        for (int i = 0; i < length; ++i)
        {
            const auto a = std::abs (s[i]);
            auto u = a > limiterCeiling ? limiterCeiling / std::max (a, 1.0e-20f) : 1.0f;
            const auto rc = w.limiterRelease[i];

            if (u >= lg)
                u = (1.0f - rc) * u + rc * lg;

            lg = u;
            const auto l = clampTo (s[i] * u, -limiterClip, limiterClip);
            const auto o = clampTo (w.limiterOn[i], 0.0f, 1.0f);

            if (o >= 0.999999f)
                s[i] = l;
            else if (o > 1.0e-6f || moving)
                s[i] += (l - s[i]) * o;
        }

        limiterGain[(size_t) channel] = lg;
    }

    // Character make-up, and the result.
    if (b.characterMoving)
        for (int i = 0; i < length; ++i)
            s[i] *= makeUpFor (w.character[i]);
    else if (b.characterMakeUp != 1.0f)
        for (int i = 0; i < length; ++i)
            s[i] *= b.characterMakeUp;

    auto bad = 0;

    for (int i = 0; i < length; ++i)
    {
        bad |= std::abs (s[i]) <= std::numeric_limits<float>::max() ? 0 : 1;  // 1 for inf and NaN
        out[i] = s[i];
    }

    if (bad != 0)
    {
        // Only an overflow gets here (inputs are finite by now): silence the bad
        // samples and clear the channel's filters so that the next samples start
        // clean instead of carrying inf or NaN.
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (out[i]))
                out[i] = 0.0f;

        f.forEach ([] (auto& filter) { filter.reset(); });
        limiterGain[(size_t) channel] = 1.0f;
    }
}

void SignalPath::processBypassed (int numSamples, float* gainReductionDb) noexcept
{
    // The audio stays untouched; the ramps keep time so that leaving bypass
    // starts from where they would be, and the compressor starts fresh.
    for (auto* r : { &inputGain, &outputGain, &push, &glow, &smash, &dcThreshold, &drift[0], &drift[1] })
        r->skip (numSamples);

    for (auto* r : { &inputTransformer, &outputTransformer, &character, &highPassOn, &lowPassOn, &link, &limiterOn,
                     &limiterRelease, &mix })
        r->skip (numSamples);

    limiterGain = { 1.0f, 1.0f };
    core.resetDetectors();
    gainReductionDb[0] = gainReductionDb[1] = 0.0f;
}
} // namespace kestrel::dsp
