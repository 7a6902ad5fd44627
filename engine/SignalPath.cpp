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
constexpr double safeReleaseSeconds = 0.15, aggroReleaseSeconds = 0.01;

// The value each parameter ramp heads for, from one block's parameters. The
// stereo link, the limiter and bypass need more than the parameters and are
// set where they are used.
struct RampTargets
{
    float inputGain, outputGain, push, glow, smash, dcThreshold;
    float inputTransformer, outputTransformer, character, highPassOn, lowPassOn, limiterOn, mix;
};

RampTargets rampTargets (const BlockParameters& p, const SignalPath::PowerTargets& powers) noexcept
{
    RampTargets t;
    t.inputGain = powers.inputGain;
    t.outputGain = powers.outputGain;
    t.push = clampTo (p.evenSaturation / 100.0f, 0.0f, 1.0f);
    t.glow = powers.glow;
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

} // namespace

//==============================================================================
void SignalPath::PowerTargets::update (const BlockParameters& p) noexcept
{
    if (! (p.inputGainDb == inputGainDb))
    {
        inputGainDb = p.inputGainDb;
        inputGain = decibelsToGainFloor (p.inputGainDb);
    }

    if (! (p.outputGainDb == outputGainDb))
    {
        outputGainDb = p.outputGainDb;
        outputGain = decibelsToGainFloor (p.outputGainDb);
    }

    if (! (p.oddSaturation == oddSaturation))
    {
        oddSaturation = p.oddSaturation;
        glow = glowCurve (p.oddSaturation / 100.0f);
    }
}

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

    // State, and every filter for the rate.
    const auto linked = numChannels == 2 && p.dualMono <= 0.5f;
    core.prepare (newSampleRate, p.sidechainHpf, linked);
    colouring.prepare (newSampleRate);

    // Ramps, at the values the parameters give now.
    const auto steps = (int) std::floor (newSampleRate * rampSeconds);
    const auto slowSteps = (int) std::floor (newSampleRate * slowRampSeconds);
    const auto resetRamp = [] (Ramp& r, int n, float v) { r.reset (n); r.setCurrentAndTargetValue (v); };
    const auto limiterMode = juce::jlimit (0, 2, (int) p.limiterMode);
    powerTargets.update (p);
    const auto t = rampTargets (p, powerTargets);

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

    powerTargets.update (p);
    const auto t = rampTargets (p, powerTargets);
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

    auto& w = work;
    auto& controls = block.controls;
    controls.inputTransformer = w.inputTransformer;
    controls.character = w.character;
    controls.smash = w.smash;
    controls.push = w.push;
    controls.glow = w.glow;
    controls.outputTransformer = w.outputTransformer;
    controls.outputGain = w.gainOut;
    controls.limiterOn = w.limiterOn;
    controls.limiterRelease = w.limiterRelease;
    controls.characterMoving = character.isMoving();
    controls.smashMoving = smash.isSmoothing();
    controls.pushMoving = push.isSmoothing();
    controls.glowMoving = glow.isSmoothing();
    controls.limiterOnMoving = limiterOn.isMoving();
    controls.limiterActive = activeLimiterMode != 0;
    colouring.beginBlock (push.getCurrentValue(), glow.getCurrentValue(), character.value, smash.getCurrentValue());

    float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (numChannels - 1) };
    float* feed[2] = { w.feed[0], w.feed[numChannels - 1] };  // the same channel twice for a mono signal
    const float* gain[2] = { w.gain[0], w.gain[numChannels - 1] };
    float* dryCopy[2] = { dry.getWritePointer (0), dry.getWritePointer (numChannels - 1) };

    for (int start = 0; start < numSamples; start += Work::size)
    {
        const auto length = std::min (Work::size, numSamples - start);
        float* chunkOut[2] = { out[0] + start, out[1] + start };
        float* chunkDry[2] = { dryCopy[0] + start, dryCopy[1] + start };
        fillControls (block, start, length);
        readInput (block, chunkOut, chunkDry, length);
        colouring.processInput (feed, numChannels, block.controls, length);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < length; ++i)
                w.feed[ch][i] *= detectorFeedGain;

        compress (block, length);
        colouring.processOutput (feed, gain, chunkOut, numChannels, block.controls, length);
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
        colouring.resetLimiter();
    }
}

void SignalPath::fillControls (BlockState& b, int start, int length) noexcept
{
    auto& w = work;

    // Settled ramps (the usual case) give one value for the whole chunk; an
    // array that already holds it throughout, from an earlier chunk, stays.
    auto cached = std::begin (w.constant);

    const auto fill = [length, &cached] (Ramp& ramp, float* values)
    {
        auto& constant = *cached++;

        if (ramp.isSmoothing())
        {
            for (int i = 0; i < length; ++i)
                values[i] = ramp.getNextValue();

            constant = std::numeric_limits<float>::quiet_NaN();
        }
        else if (! (constant == ramp.getTargetValue()))
        {
            constant = ramp.getTargetValue();
            std::fill (values, values + Work::size, constant);
        }
    };

    fill (inputGain, w.gainIn);
    fill (outputGain, w.gainOut);
    fill (push, w.push);
    fill (glow, w.glow);
    fill (smash, w.smash);
    fill (dcThreshold, w.dcThreshold);

    // Drift: a new random target every 50 ms, the same for both channels when
    // linked; between two draws each drift ramp runs as a plain loop.
    for (int i = 0; i < length;)
    {
        auto end = length;

        if (! b.bypassed)
        {
            if (b.countdown < 1)
            {
                const auto left = (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f;
                drift[0].setTargetValue (left);
                drift[1].setTargetValue (b.linked ? left : (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f);
                b.countdown = driftHoldSamples;
            }

            end = std::min (length, i + b.countdown);
            b.countdown -= end - i;
        }

        for (int ch = 0; ch < b.numChannels; ++ch)
        {
            auto& ramp = drift[(size_t) ch];
            auto* values = w.drift[ch];

            if (ramp.isSmoothing())
                for (int k = i; k < end; ++k)
                    values[k] = ramp.getNextValue();
            else
                std::fill (values + i, values + end, ramp.getTargetValue());
        }

        i = end;
    }

    const auto interpolate = [start, length, &cached] (const BlockRamp& ramp, float* values)
    {
        auto& constant = *cached++;

        if (ramp.isMoving())
        {
            for (int i = 0; i < length; ++i)
                values[i] = ramp.at (start + i);

            constant = std::numeric_limits<float>::quiet_NaN();
        }
        else if (! (constant == ramp.value))
        {
            constant = ramp.value;
            std::fill (values, values + Work::size, constant);
        }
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

void SignalPath::readInput (const BlockState& b, float* const* in, float* const* dryCopy, int length) noexcept
{
    auto& w = work;

    for (int ch = 0; ch < b.numChannels; ++ch)
    {
        auto* x = w.feed[ch];
        const auto* d = w.drift[ch];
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

void SignalPath::processBypassed (int numSamples, float* gainReductionDb) noexcept
{
    // The audio stays untouched; the ramps keep time so that leaving bypass
    // starts from where they would be, and the compressor starts fresh.
    for (auto* r : { &inputGain, &outputGain, &push, &glow, &smash, &dcThreshold, &drift[0], &drift[1] })
        r->skip (numSamples);

    for (auto* r : { &inputTransformer, &outputTransformer, &character, &highPassOn, &lowPassOn, &link, &limiterOn,
                     &limiterRelease, &mix })
        r->skip (numSamples);

    colouring.resetLimiter();
    core.resetDetectors();
    gainReductionDb[0] = gainReductionDb[1] = 0.0f;
}
} // namespace kestrel::dsp
