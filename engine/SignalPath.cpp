#include "engine/SignalPath.h"

#include "engine/Shapers.h"

#include <cmath>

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

// Filter table: frequency in Hz, Q, gain in dB as 10^(x) factors.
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

float onOff (float value) noexcept { return value > 0.5f ? 1.0f : 0.0f; }
}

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
    const auto bypassed = p.bypass > 0.5f;

    resetRamp (inputGain, steps, decibelsToGainFloor (p.inputGainDb));
    resetRamp (outputGain, steps, decibelsToGainFloor (p.outputGainDb));
    resetRamp (push, steps, clampTo (p.evenSaturation / 100.0f, 0.0f, 1.0f));
    resetRamp (glow, steps, clampTo (p.oddSaturation / 100.0f, 0.0f, 1.0f));
    resetRamp (smash, steps, juce::jlimit (0, 7, (int) p.ratioIndex) == 7 ? 1.0f : 0.0f);
    resetRamp (dcThreshold, steps, clampTo (p.releaseShape, 0.0f, 1.0f));
    resetRamp (drift[0], slowSteps, 1.0f);
    resetRamp (drift[1], slowSteps, 1.0f);

    inputTransformer.reset (steps, onOff (p.inputTransformer));
    outputTransformer.reset (steps, onOff (p.outputTransformer));
    character.reset (steps, onOff (p.character));
    highPassOn.reset (steps, std::lround (p.sidechainHpf) >= 1 ? 1.0f : 0.0f);
    lowPassOn.reset (steps, onOff (p.sidechainLpf));
    link.reset (steps, linked ? 1.0f : 0.0f);
    limiterOn.reset (steps, limiterMode != 0 ? 1.0f : 0.0f);
    limiterRelease.reset (slowSteps, limiterReleaseCoefficient (limiterMode, newSampleRate));
    mix.reset (steps, bypassed ? 0.0f : clampTo (p.mix, 0.0f, 1.0f));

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
    const auto ratioIndex = juce::jlimit (0, 7, (int) p.ratioIndex);
    const auto linked = p.dualMono <= 0.5f && numChannels == 2;

    inputGain.setTargetValue (decibelsToGainFloor (p.inputGainDb));
    outputGain.setTargetValue (decibelsToGainFloor (p.outputGainDb));
    inputTransformer.ramp.setTargetValue (onOff (p.inputTransformer));
    outputTransformer.ramp.setTargetValue (onOff (p.outputTransformer));
    character.ramp.setTargetValue (vintage ? 1.0f : 0.0f);
    dcThreshold.setTargetValue (clampTo (p.releaseShape, 0.0f, 1.0f));
    highPassOn.ramp.setTargetValue (std::lround (p.sidechainHpf) >= 1 ? 1.0f : 0.0f);
    lowPassOn.ramp.setTargetValue (onOff (p.sidechainLpf));
    link.ramp.setTargetValue (linked ? 1.0f : 0.0f);

    const auto limiterMode = juce::jlimit (0, 2, (int) p.limiterMode);

    if (limiterMode != 0)
    {
        limiterOn.ramp.setTargetValue (1.0f);
        activeLimiterMode = limiterMode;
    }
    else
    {
        limiterOn.ramp.setTargetValue (0.0f);
    }

    if (bypassed)
    {
        mix.ramp.setTargetValue (0.0f);
        drift[0].setTargetValue (1.0f);
        drift[1].setTargetValue (1.0f);
        driftCountdown = driftHoldSamples;
    }
    else
    {
        mix.ramp.setTargetValue (clampTo (p.mix, 0.0f, 1.0f));
    }

    push.setTargetValue (clampTo (p.evenSaturation / 100.0f, 0.0f, 1.0f));
    glow.setTargetValue (glowCurve (p.oddSaturation / 100.0f));
    smash.setTargetValue (ratioIndex >= 7 ? 1.0f : 0.0f);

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
    // Full path.
    for (int ch = 0; ch < numChannels; ++ch)
        dry.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    for (auto* r : { &inputTransformer, &outputTransformer, &character, &highPassOn, &lowPassOn, &link, &limiterOn,
                     &limiterRelease, &mix })
        r->beginBlock (numSamples);

    const auto pushMoving = push.isSmoothing();
    const auto glowMoving = glow.isSmoothing();
    const auto smashMoving = smash.isSmoothing();
    const auto characterMoving = character.isMoving();

    PushConstants pushConstants;
    GlowConstants glowConstants;
    pushConstants.update (push.getCurrentValue());
    glowConstants.update (glow.getCurrentValue());
    const auto makeUpFor = [] (float amount) { return amount > 1.0e-6f ? decibelsToGainFloor (-3.0f * amount) : 1.0f; };
    auto characterMakeUp = makeUpFor (character.value);
    auto smashMakeUp = makeUpFor (smash.getCurrentValue());

    float* out[2] = { buffer.getWritePointer (0), buffer.getWritePointer (numChannels - 1) };
    float* dryCopy[2] = { dry.getWritePointer (0), dry.getWritePointer (numChannels - 1) };
    float minimumGain[2] = { 1.0f, 1.0f };
    auto countdown = driftCountdown;

    CoreSampleControls controls;

    for (int i = 0; i < numSamples; ++i)
    {
        // Drift: a new random target every 50 ms, the same for both channels when linked.
        if (! bypassed)
        {
            if (countdown < 1)
            {
                const auto left = (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f;
                drift[0].setTargetValue (left);
                drift[1].setTargetValue (linked ? left : (std::min (driftRandom.nextFloat(), 0.9999999f) - 0.5f) * driftDepth + 1.0f);
                countdown = driftHoldSamples;
            }

            --countdown;
        }

        const auto gainIn = inputGain.getNextValue();
        const auto gainOut = outputGain.getNextValue();
        const auto pushAmount = push.getNextValue();
        const auto glowAmount = glow.getNextValue();
        const auto smashAmount = smash.getNextValue();

        if (pushMoving)
            pushConstants.update (pushAmount);

        if (glowMoving)
            glowConstants.update (glowAmount);

        if (smashMoving)
            smashMakeUp = makeUpFor (smashAmount);

        if (characterMoving)
            characterMakeUp = makeUpFor (character.value);

        controls.dcThreshold = dcThreshold.getNextValue();
        controls.character = character.value;
        controls.highPassOn = highPassOn.value;
        controls.highPassStep = highPassOn.step;
        controls.lowPassOn = lowPassOn.value;
        controls.lowPassStep = lowPassOn.step;
        controls.link = link.value;

        // Input stage: gain, drift, input transformer, Vintage drive; the detector
        // feed sits 3 dB down and the rest of the chain continues from it.
        float feed[2];
        const auto t1 = inputTransformer.value;
        const auto c = character.value;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto in = out[ch][i];

            if (! std::isfinite (in))
            {
                // Bad host input: silence it in the wet and the dry path alike.
                in = 0.0f;
                dryCopy[ch][i] = 0.0f;
            }

            auto x = gainIn * in * drift[(size_t) ch].getNextValue();
            auto& f = filters[(size_t) ch];

            if (t1 > 1.0e-6f)
            {
                const auto v = f.inputHighShelf10k.processSample (f.inputLowShelf60.processSample (x));
                x = (0.07f * softClipPade (1.7f * v) + 0.93f * v) * t1 + (1.0f - t1) * x;
            }

            if (c > 1.0e-6f)
                x += (softClipPade (1.25f * x) - x) * 0.35f * c;

            feed[ch] = x * detectorFeedGain;
        }

        float gains[2];
        core.process (feed, numChannels, controls, gains);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto g = gains[ch];
            minimumGain[ch] = std::min (minimumGain[ch], g < 1.0e-12f ? 1.0e-12f : std::min (g, 1.0f));
            out[ch][i] = processChannel (ch, feed[ch], g, c, smashAmount, smashMakeUp, pushAmount, pushConstants,
                                         glowAmount, glowConstants, outputTransformer.value, gainOut, limiterOn.value,
                                         limiterRelease.value, characterMakeUp);
        }

        for (auto* r : { &inputTransformer, &outputTransformer, &character, &highPassOn, &lowPassOn, &link, &limiterOn,
                         &limiterRelease })
            r->value += r->step;
    }

    if (! bypassed)
        driftCountdown = countdown;

    // Dry/wet mix.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto m = mix.value;
        auto* o = out[ch];
        const auto* d = dryCopy[ch];

        for (int i = 0; i < numSamples; ++i, m += mix.step)
            o[i] = d[i] + (o[i] - d[i]) * clampTo (m, 0.0f, 1.0f);
    }

    for (int ch = 0; ch < numChannels; ++ch)
        gainReductionDb[ch] = minimumGain[ch] > 0.0f ? clampTo (std::max (20.0f * std::log10 (minimumGain[ch]), -80.0f), -80.0f, 0.0f)
                                                    : -80.0f;

    if (numChannels == 1)
        gainReductionDb[1] = gainReductionDb[0];

    // The limiter stops once switched off and faded out.
    if (limiterMode == 0 && activeLimiterMode != 0 && limiterOn.isSettledAtZero())
    {
        activeLimiterMode = 0;
        releaseCoefficientMode = -1;
        limiterGain = { 1.0f, 1.0f };
    }
}

float SignalPath::processChannel (int channel, float s, float g, float c, float smashAmount, float smashMakeUp,
                                  float pushAmount, const PushConstants& pc, float glowAmount, const GlowConstants& gc,
                                  float t2, float gainOut, float limiterOnValue, float rc, float characterMakeUp) noexcept
{
    auto& f = filters[(size_t) channel];
    s *= g;

    // SMASH: a biased shaper that grows with the gain reduction.
    if (smashAmount > 1.0e-6f)
    {
        const auto S = clampTo ((1.0f - clampTo (g, 0.0f, 1.0f)) * 1.25f, 0.0f, 1.0f);

        if (S > 1.0e-6f)
        {
            const auto k = 1.0f + 4.25f * S;
            const auto b = 0.02f + 0.088f * S;
            const auto y = smashShaper ((b + s) * k) - smashShaper (b * k);
            s += ((s + (y - s) * S) * smashMakeUp - s) * smashAmount;
        }
    }

    // Vintage harmonics: second and first order terms of a soft clip, low-passed.
    if (c > 1.0e-6f)
    {
        const auto X = softClipPade (1.1f * s);
        s += f.vintageLowPass.processSample (0.5f * X * X + 0.7f * X) * c;
    }

    // PUSH: presence-lifted saturation with a small even part.
    if (pushAmount > 1.0e-6f)
    {
        const auto V = f.pushPresence.processSample (s);
        const auto u = softClipPade (V * pc.drive);
        const auto e = (softClipPade ((V + pc.bias) * pc.drive) - pc.offset) * pc.norm;
        s += ((u + (e - u) * 0.15f * pushAmount) * pc.makeUp - s) * pushAmount;
    }

    // GLOW: harmonic series, biased soft clip, then its tone shaping.
    if (glowAmount > 1.0e-6f)
    {
        const auto Rg = clampTo (glowAmount, 0.0f, 1.0f);
        auto v = harmonicSeries (s, gc.firstHarmonic * (1.0f + 0.2f * c));

        if (gc.mix > 1.0e-7f)
            v = normalisedSoftClip (v, gc.drive, gc.bias, gc.mix, glowFloor);

        v = harmonicSeries (v, gc.lastHarmonic);
        auto V = f.glowPeak750.processSample (f.glowLowShelf150.processSample (f.glowHighShelf9k.processSample (v)));
        V = s + (V * gc.makeUp - s) * Rg;
        s = V + (f.glowLowBoost60.processSample (V) - V) * glowAmount;
    }

    // Output transformer.
    if (t2 > 1.0e-6f)
    {
        const auto V = f.outputHighShelf1500.processSample (f.outputPeak750.processSample (f.outputPeak150.processSample (s)));
        s = (V + (softClipPade (1.4f * V) - V) * 0.3f) * t2 + (1.0f - t2) * s;
    }

    s = f.dcBlocker.processSample (gainOut * s);

    // Safety limiter: the gain falls at once and recovers with the release coefficient.
    if (activeLimiterMode != 0)
    {
        const auto a = std::abs (s);
        auto u = a > limiterCeiling ? limiterCeiling / std::max (a, 1.0e-20f) : 1.0f;
        auto& lg = limiterGain[(size_t) channel];

        if (u >= lg)
            u = (1.0f - rc) * u + rc * lg;

        lg = u;
        const auto l = clampTo (s * u, -limiterClip, limiterClip);
        const auto o = clampTo (limiterOnValue, 0.0f, 1.0f);

        if (o >= 0.999999f)
            s = l;
        else if (o > 1.0e-6f || limiterOn.isMoving())
            s += (l - s) * o;
    }

    if (characterMakeUp != 1.0f)
        s *= characterMakeUp;

    if (! std::isfinite (s))
    {
        // Only an overflow gets here (inputs are finite by now): clear the channel's
        // filters so the next samples start clean instead of carrying inf or NaN.
        f.forEach ([] (auto& filter) { filter.reset(); });
        limiterGain[(size_t) channel] = 1.0f;
        return 0.0f;
    }

    return s;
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
