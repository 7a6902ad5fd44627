/*
 * Runs one audio block through parameter ramps, the compressor core and the colouring chain, then
 * blends the dry signal back in. prepare sizes the dry copy, prepares the core and colouring for
 * the rate, resets every ramp to the values the parameters give now and seeds the drift generator;
 * it must run before process, whose early return rejects blocks larger than that dry copy. process
 * sets ramp targets and the core's block settings, takes a shortcut once bypass has faded the wet
 * signal out, and otherwise works in chunks of Work::size using two alternating Work buffers, so
 * each chunk's input is read while the previous chunk finishes. The gain reduction per channel is
 * reported last.
 */
#include "engine/SignalPath.h"

#include "engine/FastMath.h"
#include "engine/Shapers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kestrel::dsp
{
namespace
{
// Ramps take floor(rate × 0.02) steps: 882 at 44.1 kHz, 960 at 48 kHz.
constexpr double rampSeconds = 0.02;
constexpr double slowRampSeconds = 0.023;  // limiter release coefficient and drift
constexpr double driftHoldSeconds = 0.05;
constexpr double driftHoldMinimumSeconds = 0.035;
constexpr float driftDepth = 0.01f;        // +-0.5 % of gain

constexpr float detectorFeedGain = 0.70794576f;  // -3 dB, not made up later
// Limiter release time constants: 150 ms for Safe and 10 ms for Aggro, turned into a per-sample
// coefficient by limiterReleaseCoefficient.
constexpr double safeReleaseSeconds = 0.15, aggroReleaseSeconds = 0.01;

// The value each parameter ramp heads for, from one block's parameters. The
// stereo link, the limiter and bypass need more than the parameters and are
// set where they are used.
struct RampTargets
{
    float inputGain, outputGain, push, glow, smash, dcThreshold;
    float inputTransformer, outputTransformer, character, highPassOn, lowPassOn, limiterOn, mix;
};

// Gains and GLOW come precomputed from PowerTargets; toggles snap to 0 or 1 at 0.5. SMASH is 1
// only for the clamped ratio index 7, the high-pass is on for any rounded index of 1 or more, and
// the limiter is on for mode 1 or 2. Bypass sets the mix target to 0, so the wet signal fades out
// rather than cutting off.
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
    // The pow and curve are recomputed only when a value changes; the negated equality also
    // recomputes whenever the stored or incoming value is NaN, because NaN never compares equal.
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

// value is the ramp at the block's first sample and step the per-sample slope that reaches the
// ramp's value after numSamples - 1 more steps, so value + i × step interpolates linearly across
// the block. Example: from 0 toward 1 over 960 steps with 481 samples, skip(480) gives 0.5 and
// step is 0.5 / 480.
void SignalPath::BlockRamp::beginBlock (int numSamples) noexcept
{
    value = ramp.getCurrentValue();

    if (! ramp.isSmoothing())  // settled: what the steps below give, without the division
    {
        step = 0.0f;
        return;
    }

    if (numSamples >= 2)
    {
        step = (ramp.skip (numSamples - 1) - value) / (float) (numSamples - 1);
    }
    else
    {
        // A one-sample block still advances the ramp by one step, but that sample uses value with
        // no slope.
        ramp.skip (1);
        step = 0.0f;
    }
}

// True only when both the current and target values are at or below 1e-6 and the ramp has stopped;
// process uses it on the mix ramp for the bypass shortcut and on the limiter ramp to shut the
// limiter down.
bool SignalPath::BlockRamp::isSettledAtZero() const noexcept
{
    return ramp.getCurrentValue() <= 1.0e-6f && ramp.getTargetValue() <= 1.0e-6f && ! ramp.isSmoothing();
}

// Mode 2 uses the Aggro constant; any other mode uses Safe. The rate is floored at 1 Hz so the
// exponent stays finite. At 48 kHz, Safe gives exp(-1/7200) ≈ 0.99986 and Aggro gives exp(-1/480)
// ≈ 0.99792.
float SignalPath::limiterReleaseCoefficient (int mode, double rate) noexcept
{
    const auto tau = mode == 2 ? aggroReleaseSeconds : safeReleaseSeconds;
    return (float) std::exp (-1.0 / (std::max (rate, 1.0) * tau));
}

//==============================================================================
void SignalPath::setDriftSeed (juce::int64 seed)
{
    // The seed is kept so that every later prepare reseeds the same way; without one, prepare
    // seeds randomly.
    fixedDriftSeed = seed;
    driftRandom.setSeed (seed);
}

void SignalPath::prepare (double newSampleRate, int blockSize, int numChannels, const BlockParameters& p)
{
    sampleRate = newSampleRate;
    // The dry copy holds at most blockSize samples and numChannels channels; process rejects
    // anything larger.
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
    // Unlike the other ramps, GLOW starts at the raw 0..1 fraction; the first process call sets
    // its target to the curved value.
    resetRamp (glow, steps, clampTo (p.oddSaturation / 100.0f, 0.0f, 1.0f));  // the curve applies from the first block
    resetRamp (smash, steps, t.smash);
    resetRamp (dcThreshold, steps, t.dcThreshold);
    // The drift ramps start at unity gain and run on the slower step count: floor(48000 × 0.023) =
    // 1104 steps.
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

    // These remember which mode and rate the limiter release ramp is aimed at, so process
    // retargets it only when one of them changes.
    activeLimiterMode = limiterMode;
    releaseCoefficientMode = limiterMode;
    releaseCoefficientRate = newSampleRate;

    if (fixedDriftSeed.has_value())
        driftRandom.setSeed (*fixedDriftSeed);
    else
        driftRandom.setSeedRandomly();

    // At 48 kHz this is max(2400, max(1, 1680)) = 2400 samples. A countdown of 0 makes the first
    // chunk that is not bypassed draw a drift target at once.
    driftHoldSamples = (int) std::max (std::lround (newSampleRate * driftHoldSeconds),
                                       std::max (1L, std::lround (newSampleRate * driftHoldMinimumSeconds)));
    driftCountdown = 0;
}

//==============================================================================
void SignalPath::process (juce::AudioBuffer<float>& buffer, const BlockParameters& p, float* gainReductionDb) noexcept
{
    // Zeroed first, so every early return reports no reduction.
    gainReductionDb[0] = gainReductionDb[1] = 0.0f;

    // At most two channels are processed; any further channels pass through untouched.
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    // Empty, oversized or over-wide blocks leave the buffer as the host gave it.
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

    // While bypassed, drift heads back to unity and the countdown is held full, so leaving bypass
    // starts near 1 and waits a whole hold before the next draw.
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

    // The coefficient is retargeted only on a mode change or a rate difference above 0.5 Hz. The
    // -1 written at limiter shut-off forces a retarget when a mode becomes active again.
    if (activeLimiterMode != releaseCoefficientMode || std::abs (sampleRate - releaseCoefficientRate) > 0.5)
    {
        limiterRelease.ramp.setTargetValue (limiterReleaseCoefficient (activeLimiterMode, sampleRate));
        releaseCoefficientMode = activeLimiterMode;
        releaseCoefficientRate = sampleRate;
    }

    // The shortcut waits until the mix ramp has fully reached zero; until then a bypassed block
    // still runs the full path while its wet share fades out.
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

    // The block ramps advance once per block here; fillControls then reads them at each chunk's
    // offset through at().
    for (auto* r : { &inputTransformer, &outputTransformer, &character, &highPassOn, &lowPassOn, &link, &limiterOn,
                     &limiterRelease, &mix })
        r->beginBlock (numSamples);

    BlockState block;
    block.numChannels = numChannels;
    block.linked = linked;
    block.bypassed = bypassed;
    // A working copy of the drift countdown, written back after the block unless bypassed.
    block.countdown = driftCountdown;

    auto& controls = block.controls;
    controls.characterMoving = character.isMoving();
    controls.smashMoving = smash.isSmoothing();
    controls.pushMoving = push.isSmoothing();
    controls.glowMoving = glow.isSmoothing();
    controls.limiterOnMoving = limiterOn.isMoving();
    controls.limiterActive = activeLimiterMode != 0;
    colouring.beginBlock (push.getCurrentValue(), glow.getCurrentValue(), character.value, smash.getCurrentValue());

    // For a mono buffer, both pointers refer to channel 0.
    float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (numChannels - 1) };
    float* dryCopy[2] = { dry.getWritePointer (0), dry.getWritePointer (numChannels - 1) };

    // Each chunk's input is read, and run through the input transformer, while
    // the chunk before it ends: the input transformer's filters then share a
    // loop with that chunk's DC blocker (each alone would leave the processor
    // waiting on its recursion). The first chunk's input is read here.
    const auto readChunk = [&] (Work& w, int start)
    {
        const auto length = std::min (Work::size, numSamples - start);
        float* chunkOut[2] = { out[0] + start, out[1] + start };
        float* chunkDry[2] = { dryCopy[0] + start, dryCopy[1] + start };
        fillControls (block, w, start, length);
        readInput (block, w, chunkOut, chunkDry, length);
    };

    const auto feedOf = [numChannels] (Work& w) { return std::array<float*, 2> { w.feed[0], w.feed[numChannels - 1] }; };  // the same channel twice for a mono signal

    // Primes the first chunk; after this, each loop pass reads the chunk that follows its own.
    readChunk (work[0], 0);
    colouring.processInputTransformer (feedOf (work[0]).data(), numChannels, controlsFor (block, work[0]), std::min (Work::size, numSamples));

    // index alternates between 0 and 1, so w and next swap buffers on each pass and next is filled
    // before w's output stage runs.
    for (int start = 0, index = 0; start < numSamples; start += Work::size, index ^= 1)
    {
        auto& w = work[index];
        auto& next = work[index ^ 1];
        const auto length = std::min (Work::size, numSamples - start);
        const auto c = controlsFor (block, w);
        const auto feed = feedOf (w);
        colouring.processVintageDrive (feed.data(), numChannels, c, length);

        // The scaling is applied to the feed in place, so the same reduced feed goes on to
        // processOutput.
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < length; ++i)
                w.feed[ch][i] *= detectorFeedGain;

        compress (block, w, length);

        // Left default-constructed for the last chunk, when no chunk follows.
        ColouringChain::NextInput nextInput;
        const auto nextStart = start + Work::size;
        const auto nextFeed = feedOf (next);

        if (nextStart < numSamples)
        {
            readChunk (next, nextStart);
            nextInput = { nextFeed.data(), controlsFor (block, next), std::min (Work::size, numSamples - nextStart) };
        }

        // For a mono signal, both gain pointers refer to channel 0's gains.
        const float* gain[2] = { w.gain[0], w.gain[numChannels - 1] };
        float* chunkOut[2] = { out[0] + start, out[1] + start };
        colouring.processOutput (feed.data(), gain, chunkOut, numChannels, c, length, nextInput);
    }

    if (! bypassed)
        driftCountdown = block.countdown;

    // The dry blend runs once over the whole block, using the mix ramp's block-wide value and
    // slope.
    mixDry (out, dryCopy, numChannels, numSamples, mix.value, mix.step);

    // Linked, both channels usually end the block on the same smallest gain:
    // one logarithm then serves both.
    const auto reductionDb = [] (float gain)
    {
        // Gain to dB, limited to -80..0: a gain of 0.5 gives about -6.02 dB, a gain above 1 gives
        // 0, and zero, negative or NaN gives -80.
        return gain > 0.0f ? clampTo (std::max (20.0f * std::log10 (gain), -80.0f), -80.0f, 0.0f) : -80.0f;
    };

    gainReductionDb[0] = reductionDb (block.minimumGain[0]);
    // Exact equality of the two minimum gains lets the left result be reused.
    gainReductionDb[1] = numChannels == 1 || block.minimumGain[1] == block.minimumGain[0] ? gainReductionDb[0]
                                                                                        : reductionDb (block.minimumGain[1]);

    // The limiter stops once switched off and faded out.
    if (t.limiterOn == 0.0f && activeLimiterMode != 0 && limiterOn.isSettledAtZero())
    {
        // Clearing the mode ends the limiter's work, and the reset discards its state so a later
        // switch-on starts fresh.
        activeLimiterMode = 0;
        releaseCoefficientMode = -1;
        colouring.resetLimiter();
    }
}

// Combines the block-wide flags with this chunk's per-sample control arrays.
ColouringChain::Controls SignalPath::controlsFor (const BlockState& b, Work& w) noexcept
{
    auto controls = b.controls;
    controls.inputTransformer = w.inputTransformer;
    controls.character = w.character;
    controls.smash = w.smash;
    controls.push = w.push;
    controls.glow = w.glow;
    controls.outputTransformer = w.outputTransformer;
    controls.outputGain = w.gainOut;
    controls.limiterOn = w.limiterOn;
    controls.limiterRelease = w.limiterRelease;
    return controls;
}

void SignalPath::fillControls (BlockState& b, Work& w, int start, int length) noexcept
{

    // Settled ramps (the usual case) give one value for the whole chunk; an
    // array that already holds it throughout, from an earlier chunk, stays.
    auto cached = std::begin (w.constant);

    const auto fill = [length, &cached] (Ramp& ramp, float* values)
    {
        // Each call takes the next slot of w.constant, so the order of the calls below decides
        // which slot belongs to which ramp; compress reads the dcThreshold and character slots by
        // index.
        auto& constant = *cached++;

        if (ramp.isSmoothing())
        {
            auto local = ramp;  // in registers for the loop, not reloaded after every store

            for (int i = 0; i < length; ++i)
                values[i] = local.getNextValue();

            ramp = local;
            // NaN marks the array as varying, and because NaN never equals a target, the next
            // settled chunk refills it.
            constant = std::numeric_limits<float>::quiet_NaN();
        }
        else if (! (constant == ramp.getTargetValue()))
        {
            constant = ramp.getTargetValue();
            // The whole Work::size is filled, not just length, so a later, longer chunk finds the
            // array complete.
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
                // nextFloat is capped below 1, so the target lies in 0.995..1.005; a draw of 0.75
                // gives 1.0025. When linked, the right channel reuses the left target.
                const auto left = (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f;
                drift[0].setTargetValue (left);
                drift[1].setTargetValue (b.linked ? left : (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f);
                b.countdown = driftHoldSamples;
            }

            // Each segment ends at the next draw. When bypassed, the countdown is not touched and
            // the whole chunk is one segment.
            end = std::min (length, i + b.countdown);
            b.countdown -= end - i;
        }

        // The shared loop runs only when both ramps are moving; otherwise each channel is handled
        // alone, and a settled channel is filled with its target.
        if (b.numChannels == 2 && drift[0].isSmoothing() && drift[1].isSmoothing())
        {
            // Both ramps in one loop, in registers: their additions overlap.
            auto left = drift[0], right = drift[1];

            for (int k = i; k < end; ++k)
            {
                w.drift[0][k] = left.getNextValue();
                w.drift[1][k] = right.getNextValue();
            }

            drift = { left, right };
        }
        else
        {
            for (int ch = 0; ch < b.numChannels; ++ch)
            {
                auto& ramp = drift[(size_t) ch];
                auto* values = w.drift[ch];

                if (ramp.isSmoothing())
                {
                    auto local = ramp;

                    for (int k = i; k < end; ++k)
                        values[k] = local.getNextValue();

                    ramp = local;
                }
                else
                {
                    std::fill (values + i, values + end, ramp.getTargetValue());
                }
            }
        }

        i = end;
    }

    // Uses the block-wide value and step at the chunk's absolute offset start + i, so block ramps
    // stay continuous across chunks.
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

// The feed is input gain × input sample × drift, with any inf or NaN input replaced by 0.
KESTREL_AVX2_CLONES void SignalPath::readInput (const BlockState& b, Work& w, float* const* in, float* const* dryCopy, int length) noexcept
{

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

// The dry/wet mix, with the mix ramp's value and step across the block.
KESTREL_AVX2_CLONES void SignalPath::mixDry (float* const* out, const float* const* dryCopy, int numChannels, int numSamples,
                                            float mixValue, float mixStep) noexcept
{
    // The per-sample wet share is value + i × step, clamped to 0..1: 0 gives the dry copy, 1 the
    // processed output. Example: value 0.2 and step 0.001 give 0.3 at i = 100.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* o = out[ch];
        const auto* d = dryCopy[ch];

        for (int i = 0; i < numSamples; ++i)
            o[i] = d[i] + (o[i] - d[i]) * clampTo (mixValue + (float) i * mixStep, 0.0f, 1.0f);
    }
}

// Passes the chunk's pointers to the core. The constant slots tell it whether DC threshold and
// character are flat over the chunk (NaN when moving). The gains land in w.gain, and the core
// updates the block's minimum gains.
void SignalPath::compress (BlockState& b, Work& w, int length) noexcept
{
    CoreChunk chunk;
    chunk.feeds[0] = w.feed[0];
    chunk.feeds[1] = w.feed[1];
    chunk.dcThreshold = w.dcThreshold;
    chunk.character = w.character;
    chunk.dcThresholdConstant = w.constant[Work::dcThresholdIndex];
    chunk.characterConstant = w.constant[Work::characterIndex];
    chunk.highPassOn = w.highPassOn;
    chunk.lowPassOn = w.lowPassOn;
    chunk.link = w.link;
    chunk.highPassStep = highPassOn.step;
    chunk.lowPassStep = lowPassOn.step;
    chunk.gains[0] = w.gain[0];
    chunk.gains[1] = w.gain[1];
    core.process (chunk, b.numChannels, length, b.minimumGain);
}

// Ramps advance by the full block.
void SignalPath::processBypassed (int numSamples, float* gainReductionDb) noexcept
{
    // The audio stays untouched; the ramps keep time so that leaving bypass
    // starts from where they would be, and the compressor starts fresh.
    for (auto* r : { &inputGain, &outputGain, &push, &glow, &smash, &dcThreshold, &drift[0], &drift[1] })
        r->skip (numSamples);

    for (auto* r : { &inputTransformer, &outputTransformer, &character, &highPassOn, &lowPassOn, &link, &limiterOn,
                     &limiterRelease, &mix })
        r->skip (numSamples);

    // The limiter and detectors are cleared so no held reduction carries over when bypass ends.
    colouring.resetLimiter();
    core.resetDetectors();
    gainReductionDb[0] = gainReductionDb[1] = 0.0f;
}
} // namespace kestrel::dsp
