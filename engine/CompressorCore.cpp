#include "engine/CompressorCore.h"

#include "engine/FastMath.h"
#include "engine/Shapers.h"

#include <cmath>
#include <limits>
#include <utility>

namespace kestrel::dsp
{
namespace
{
constexpr float sidechainHighPassQ = 0.707f;
constexpr float sidechainLowPassHz = 3000.0f;
constexpr float sidechainLowPassQ = 1.0f;

// Detector core.
constexpr float rmsTauSeconds = 0.0077551017f;
constexpr float memoryTauSeconds = 0.06475f;
constexpr float positiveRectifyGain = 1.03f;
constexpr float negativeRectifyGain = 0.97f;                          // max (1 - 0.03, 0.1)
const float rmsWeight = std::pow (0.25f, 0.55f);                      // about 0.46652
const float peakWeight = std::pow (0.75f, 1.75f);                     // about 0.60445
const float blendNorm = 1.0f / std::max (peakWeight + rmsWeight, 1.0e-6f);
constexpr float detectorSaturation = 0.03f;
constexpr float detectorSaturationDrive = 1.18f;
constexpr float memoryWeight = 0.25f;

// Envelope.
constexpr float hitTauSeconds = 0.124500014f;
constexpr float massTauSeconds = 0.09f;
constexpr double attackHoldSeconds = 0.5 * 0.001;
constexpr float attackTauDivisor = 3.8897202f;
constexpr float releaseTauDivisor = 6.638352f;
constexpr float fastAttackScale = 0.18f, slowAttackScale = 3.3f, minimumAttackTau = 1.0e-5f;
constexpr float overshoot = 0.03f, overshootDepth = 0.28f;            // 0.28 = 0.8 x 0.35
constexpr float classicReleaseRefBlend = 0.45f;
constexpr float lambdaSlope = 19.11828f;                              // 22 - 0.79 x 21.85 / 5.99

// The release stage's blend between its two time constants, a logistic curve
// of Lp in 0..1: exact at the ends, by cubic pieces in between.
double releaseBlendLambda (double Lp) noexcept
{
    return 1.0 / (1.0 + std::exp (-(double) lambdaSlope * (Lp - 0.5)));
}

const float lambdaAtZero = (float) releaseBlendLambda (0.0);
const float lambdaAtOne = (float) releaseBlendLambda (1.0);
const CubicPieces<64> releaseBlendPieces { releaseBlendLambda,
                                           [] (double Lp) { const auto l = releaseBlendLambda (Lp); return (double) lambdaSlope * l * (1.0 - l); } };

// Release tail: shoulder and late-tail shapes, times in seconds.
constexpr float tailA1 = 0.95f / 11.95f;
constexpr float tailA3 = 1.45f / 15.95f;
constexpr float tailP1 = 0.95f * 21.98f / 11.95f + 0.02f;
constexpr float tailP3 = 1.45f * 27.98f / 15.95f + 0.02f;
constexpr float shoulderB = 0.0504f;                                  // 0.2 x 0.2495 + 0.0005
constexpr float shoulderC = 0.15075f;                                 // 0.25 x 0.599 + 0.001
constexpr float lateTailScale = (1.2f - 0.05f) * 19.65f / 19.95f + 0.35f;  // about 1.482707

// Gain computer (the ratios themselves are the ratio choices' own).
constexpr float softKneeDb = 6.0f, hardKneeDb = 0.001f;
constexpr float split1OffsetDb = -18.0f, split2OffsetDb = -6.0f, splitSpanDb = 12.0f;
constexpr float maximumReductionDb = 60.0f;
} // namespace

void CompressorCore::CachedPole::update (double tauSeconds, double rate) noexcept
{
    const auto newExponent = (float) (-1.0 / (tauSeconds * rate));

    if (newExponent != exponent)
    {
        exponent = newExponent;
        value = (float) std::exp ((double) newExponent);
    }
}

void CompressorCore::AttackPower::update (float asymmetry, float fastPole, float slowPole) noexcept
{
    if (asymmetry == q && fastPole == fast && slowPole == slow)
        return;

    q = asymmetry;
    fast = fastPole;
    slow = slowPole;

    // beta runs from c(fast) (h = 0) to 0.3 c(fast) + 0.7 c(slow) (h = 1), as the
    // attack stage computes it, and must stay inside the stage's clamp.
    const auto highest = 0.3f * fastPole + 0.7f * slowPole;
    ratio = fastPole > 0.0f ? (float) (((double) highest - fastPole) / fastPole) : 1.0f;
    series = fastPole >= 1.0e-5f && highest <= 0.99999f && ratio >= 0.0f && ratio <= 0.1f;

    const double exponents[2] = { 1.0 + asymmetry, std::max (1.0 - asymmetry, 0.35) };

    for (int k = 0; k < 2; ++k)
    {
        const auto p = exponents[k];
        const auto power = std::pow ((double) fastPole, p);
        scale[k] = (float) power;
        scaleMinusOne[k] = (float) (power - 1.0);
        auto c = 1.0;

        for (int n = 1; n <= 5; ++n)
        {
            c *= (p - (n - 1)) / n;
            terms[k][n - 1] = (float) c;
        }
    }
}

void CompressorCore::DetectorState::leaveRelease() noexcept
{
    releaseRef = 0.0f;
    inRelease = false;
    releaseTime = 0.0f;
    releaseStart = 0.0f;
    attackHold = 0;
}

//==============================================================================
std::array<BiquadCoefficients, CompressorCore::numHighPassEntries> CompressorCore::makeHighPassBank (double sampleRate)
{
    // The framework's high-pass design for each entry, normalised as its
    // coefficient objects store it.
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    juce::dsp::IIR::Coefficients<float>::Ptr made = new juce::dsp::IIR::Coefficients<float>();
    std::array<BiquadCoefficients, numHighPassEntries> bank;

    for (int i = 0; i < numHighPassEntries; ++i)
    {
        const auto hz = (float) params::highPassHzForIndex (i);  // the off entry holds the lowest frequency
        *made = Maker::makeHighPass (sampleRate, belowNyquist (hz, sampleRate), sidechainHighPassQ);
        bank[(size_t) i] = BiquadCoefficients::from (*made);
    }

    return bank;
}

BiquadCoefficients CompressorCore::makeLowPass (double sampleRate)
{
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    const juce::dsp::IIR::Coefficients<float>::Ptr made
        = new juce::dsp::IIR::Coefficients<float> (Maker::makeLowPass (sampleRate, belowNyquist (sidechainLowPassHz, sampleRate), sidechainLowPassQ));
    return BiquadCoefficients::from (*made);
}

void CompressorCore::prepare (double newSampleRate, float sidechainHpf, bool linked)
{
    sampleRate = newSampleRate;
    secondsPerSample = (float) (1.0 / newSampleRate);
    maximumRate10ms = secondsPerSample / 0.01f;
    maximumRate12ms = secondsPerSample / 0.012f;
    attackHoldSamples = (int) std::lround (attackHoldSeconds * newSampleRate);

    for (auto& state : dualStates)
        state = {};

    linkedState = {};
    smoothedGain = { 1.0f, 1.0f };

    highPassBank = makeHighPassBank (newSampleRate);
    const auto index = juce::jlimit (0, numHighPassEntries - 1, (int) std::lround (sidechainHpf));
    highPassCoefficients = highPassBank[(size_t) index];
    lastHighPassHz = (float) params::highPassHzForIndex (index);
    lowPassCoefficients = makeLowPass (newSampleRate);

    for (auto* pair : { &linkedPair, &dualPair })
    {
        pair->highPass.setCoefficients (highPassCoefficients);
        pair->lowPass.setCoefficients (lowPassCoefficients);
        pair->highPass.reset();
        pair->lowPass.reset();
    }

    linkedFlag = linked;

    // Invalidate the caches: a new rate gives new coefficients even for equal taus.
    derivedFor.reset();

    for (auto* pole : { &attack, &release, &fastAttack, &slowAttack, &rmsPole, &memoryPole, &hitPole, &massPole,
                        &pole12ms, &pole35ms, &pole10ms })
        *pole = {};
}

void CompressorCore::resetDetectors() noexcept
{
    for (auto& state : dualStates)
        state = {};

    linkedState = {};
    smoothedGain = { 1.0f, 1.0f };
}

//==============================================================================
bool CompressorCore::sameDerivedSettings (const CoreBlockSettings& a, const CoreBlockSettings& b) noexcept
{
    return a.thresholdDb == b.thresholdDb && a.ratioIndex == b.ratioIndex && a.kneeType == b.kneeType
        && a.attackMs == b.attackMs && a.releaseMs == b.releaseMs && a.vintage == b.vintage;
}

void CompressorCore::deriveSettings (const CoreBlockSettings& s) noexcept
{
    const auto thresholdDb = s.thresholdDb;
    const auto t = thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb * 0.05f) : 0.0f;
    thresholdLinear = std::max (t, 1.0e-12f);
    inverseThreshold = 1.0f / thresholdLinear;
    overScale = 1.0f / std::max (2.0f * thresholdLinear, 1.0e-6f);
    dragScale = 1.0f / std::max (2.0f * thresholdLinear, 1.0e-9f);
    attackOverScale = 1.0f / std::max (thresholdLinear, 1.0e-6f);

    auto& gc = gainComputer;
    const auto ratio = params::ratioChoices[(size_t) juce::jlimit (0, params::numRatioChoices - 1, (int) s.ratioIndex)].ratio;
    gc.thresholdDb = thresholdDb;
    gc.kneeWidthDb = s.kneeType > 0.5f ? softKneeDb : hardKneeDb;
    gc.kneeStartLevel = std::pow (10.0f, (thresholdDb - 0.5f * gc.kneeWidthDb) * 0.05f);
    gc.inverseKneeWidth = 1.0f / gc.kneeWidthDb;
    gc.ratioSlope = 1.0f - 1.0f / std::max (ratio, 1.01f);
    gc.split1StartDb = thresholdDb + split1OffsetDb;
    gc.split2StartDb = std::max (thresholdDb + split2OffsetDb, thresholdDb + split1OffsetDb + 0.25f);
    vintage = s.vintage;

    tauAttack = std::max (std::max (s.attackMs * 0.001f, 1.0e-5f) / attackTauDivisor, 1.0e-6f);
    tauRelease = std::max (std::max (s.releaseMs * 0.001f, 0.001f) / releaseTauDivisor, 1.0e-6f);
    releaseBlend = clampTo ((s.releaseMs - 50.0f) / 450.0f, 0.0f, 1.0f);
    releaseRatePositiveKey = secondsPerSample / (tauRelease * 1.04f);
    releaseRateNegativeKey = secondsPerSample / (tauRelease * 0.96f);
    inverseTailLength = 1.0f / std::max (std::max (lateTailScale * tauRelease, 0.005f) + shoulderB + shoulderC, 1.0e-4f);

    attack.update (tauAttack, sampleRate);
    release.update (tauRelease, sampleRate);
    fastAttack.update (std::max (fastAttackScale * tauAttack, minimumAttackTau), sampleRate);
    slowAttack.update (std::max (slowAttackScale * tauAttack, minimumAttackTau), sampleRate);
    rmsPole.update (rmsTauSeconds, sampleRate);
    memoryPole.update (memoryTauSeconds, sampleRate);
    hitPole.update (hitTauSeconds, sampleRate);
    massPole.update (massTauSeconds, sampleRate);
    pole12ms.update (0.012, sampleRate);
    pole35ms.update (0.035, sampleRate);
    pole10ms.update (0.01, sampleRate);
}

void CompressorCore::beginBlock (const CoreBlockSettings& s, int numChannels) noexcept
{
    // The derived settings change only with their parameters (and the rate,
    // which prepare() forgets them for).
    if (! derivedFor.has_value() || ! sameDerivedSettings (*derivedFor, s))
    {
        deriveSettings (s);
        derivedFor = s;
    }

    // Sidechain high-pass: copy a bank entry into the shared coefficients (six
    // floats into existing storage). Off keeps the coefficients; only the blend
    // ramp, which the block loop owns, falls to 0.
    const auto index = juce::jlimit (0, numHighPassEntries - 1, (int) std::lround (s.sidechainHpf));

    if (index >= 1)
    {
        const auto hz = (float) params::highPassHzForIndex (index);

        if (std::abs (hz - lastHighPassHz) > 0.25f || lastHighPassHz <= 0.0f)
        {
            highPassCoefficients = highPassBank[(size_t) index];
            lastHighPassHz = hz;
        }
    }

    // Stereo link: hand the envelope over between the detectors so a switch does
    // not drop or double the gain reduction.
    const auto linked = ! s.dualMono && numChannels == 2;

    if (linked != linkedFlag)
    {
        if (linked)
        {
            linkedState.level = std::max (dualStates[0].level, dualStates[1].level);
            linkedState.mass = std::max (dualStates[0].mass, dualStates[1].mass);
            linkedState.peakHold = std::max (dualStates[0].peakHold, dualStates[1].peakHold);
        }
        else
        {
            for (auto& state : dualStates)
            {
                state.level = linkedState.level;
                state.mass = linkedState.mass;
                state.peakHold = linkedState.peakHold;
            }
        }

        linkedState.leaveRelease();

        for (auto& state : dualStates)
            state.leaveRelease();

        linkedFlag = linked;
    }
}

//==============================================================================
void CompressorCore::filterSidechain (IirFilterPair& pair, const float* const* feeds, float* const* filtered, int numChannels,
                                      int from, int to, const CoreChunk& c, bool highPass, bool lowPass) noexcept
{
    // Per sample: x += (HP (x) - x) x blend, then the same with the low-pass; the
    // filters run only while their blend is above zero or moving.
    const auto* right = feeds[numChannels - 1];
    auto* filteredRight = filtered[numChannels - 1];

    {
        StereoBiquad::Run hp (pair.highPass), lp (pair.lowPass);

        for (int i = from; i < to; ++i)
        {
            auto x = StereoFrame::load (feeds[0], right, i);

            if (highPass)
                x = x + (hp.process (x) - x) * StereoFrame::broadcast (c.highPassOn[i]);

            if (lowPass)
                x = x + (lp.process (x) - x) * StereoFrame::broadcast (c.lowPassOn[i]);

            x.store (filtered[0], filteredRight, i);
        }
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* x = filtered[ch];
        auto finite = true;

        for (int i = from; i < to; ++i)
            finite &= std::abs (x[i]) <= std::numeric_limits<float>::max();

        if (! finite)
        {
            // Only an overflowing feed gets here; do not let it live on in the filters.
            pair.highPass.resetChannel (ch);
            pair.lowPass.resetChannel (ch);

            for (int i = from; i < to; ++i)
                if (! std::isfinite (x[i]))
                    x[i] = 0.0f;
        }
    }
}

// The detector core runs in three passes: this one, the RMS follower's short
// recursion; then saturateBlend, which has no recursion and so vectorises
// (the tanh in it is the larger part of the core's work); then
// detectorMemory, the slow memory and the mass follower, run inside the
// envelope's loop, where their short recursions overlap the level's long one.
forcedinline void CompressorCore::rectifyAndFollowRms (float a, float s, float c, DetectorState& st, DetectorRun& run, int i) noexcept
{
    const auto rectified = a * (s >= 0.0f ? positiveRectifyGain : negativeRectifyGain);

    // Both terms are at least 0, so the sum is too (NaN aside, which stays).
    // The follower keeps the square, so the square root stays off the recursion.
    const auto meanSquare = rectified * rectified * (1.0f - c) + st.rmsSquared * c;
    if (meanSquare <= maximumLevel * maximumLevel)
    {
        st.rmsSquared = meanSquare;
    }
    else
    {
        const auto rms = finiteIn (std::sqrt (meanSquare), rectified, 0.0f, maximumLevel);
        st.rmsSquared = rms * rms;
    }

    run.rectified[i] = rectified;
    run.key[i] = s;
    run.meanSquare[i] = meanSquare;
}

forcedinline void CompressorCore::saturateBlend (DetectorRun& run, int from, int to) noexcept
{
    const auto* __restrict meanSquare = run.meanSquare;
    const auto* __restrict rectified = run.rectified;
    auto* __restrict rms = run.rms;
    auto* __restrict saturated = run.saturated;
    const auto wr = rmsWeight, wp = peakWeight, norm = blendNorm;

    for (int i = from; i < to; ++i)
    {
        const auto r = finiteInSelect (std::sqrt (meanSquare[i]), rectified[i], 0.0f, maximumLevel);
        const auto blended = (r * wr + rectified[i] * wp) * norm;

        const auto l = std::max (blended, 1.0e-6f);
        const auto u = l + detectorSaturation * (fastTanh (detectorSaturationDrive * l) / detectorSaturationDrive - l);
        const auto v = std::max (u, 0.0f);

        rms[i] = r;
        saturated[i] = std::abs (v) <= std::numeric_limits<float>::max() ? v : blended;
    }
}

// The core's output for sample i; updates the slow memory and the 90 ms mass
// follower (which moves the same way in attack and release).
forcedinline float CompressorCore::detectorMemory (DetectorState& st, const DetectorRun& run, int i) const noexcept
{
    const auto v = run.saturated[i];
    st.memory = finiteIn (std::max ((st.memory - v) * memoryPole.value + v, v), v, 0.0f, maximumLevel);
    const auto f = finiteIn (v + memoryWeight * std::max (st.memory - v, 0.0f), run.rectified[i], 0.0f, maximumLevel);
    st.mass = finiteIn ((st.mass - f) * massPole.value + f, f, 0.0f, maximumLevel);
    return f;
}

//==============================================================================
forcedinline float CompressorCore::envelopeStep (DetectorState& st, const DetectorRun& run, int i, bool linkedPath, float q,
                                                 float aDc) const noexcept
{
    static constexpr ReleaseSet linkedClassic { 0.05f, 0.35f, 2.2f };
    static constexpr ReleaseSet linkedVintage { 0.0f, 0.85f, 1.6f };
    static constexpr ReleaseSet dualClassic { 0.05f, 0.85f, 1.6f };
    static constexpr ReleaseSet dualVintage { 0.05f, 0.7f, 1.8f };

    const auto f = detectorMemory (st, run, i);
    const auto key = run.key[i], mass = st.mass;
    auto L = st.level;
    const auto tlin = thresholdLinear;
    // One comparison of f with the level, combined without short-circuits:
    // with noise its outcome is unpredictable, so it should decide one branch.
    const auto below = f <= L;
    const auto hold = (st.attackHold > 0) & below;

    if (below & ! hold)
    {
        // Release.
        st.attacking = false;
        st.attackHold = 0;
        st.hitDensity = clampTo (st.hitDensity * hitPole.value, 0.0f, 1.0f);
        st.peakHold = finiteIn (std::max (st.peakHold * pole12ms.value, f), f, 0.0f, maximumLevel);

        const auto over = clampUnbranched ((L - tlin) * overScale, 0.0f, 1.0f);
        const auto target = releaseFloorDrag (f, L, mass, st.peakHold);

        if (! st.inRelease)
        {
            st.releaseTime = 0.0f;
            st.releaseStart = L;
        }

        // Once the late tail has ended it replaces the stage's value with the
        // target (see shapeReleaseTail): then only the stage's state moves.
        // Long silences spend most of their time there.
        const auto stageValueNeeded = ! (std::max (st.releaseStart - target, 0.0f) > 1.0e-7f
                                         && clampTo (st.releaseTime * inverseTailLength, 0.0f, 1.0f) >= 1.0f);
        auto s = target;

        if (linkedPath && ! vintage)
        {
            if (! st.inRelease)
                st.releaseRef = f + classicReleaseRefBlend * (L - f);

            auto e = f;

            if (stageValueNeeded)
            {
                const auto k = releaseBlend;
                auto c = release.value;

                if (k > 1.0e-6f)
                {
                    const auto tau = (1.0f - k + (0.85f + 0.14999998f * clampTo (L * inverseThreshold, 0.0f, 1.0f)) * k) * tauRelease;
                    c = expOfNegativeSmall (secondsPerSample / tau);
                }

                e = f + (L - f) * c;
            }

            s = envelopeStage (st, linkedClassic, L, target, key, false, e, over, aDc, stageValueNeeded);
        }
        else
        {
            const auto e = f + (L - f) * release.value;
            const auto& set = linkedPath ? linkedVintage : (vintage ? dualVintage : dualClassic);
            s = envelopeStage (st, set, L, target, key, ! st.inRelease, e, over, aDc, stageValueNeeded);
        }

        L = shapeReleaseTail (L, target, s, st.releaseStart, st.releaseTime);
        st.releaseTime += secondsPerSample;
        st.inRelease = true;
    }
    else
    {
        // Attack, or the hold after it.
        st.peakHold = finiteIn (f, 0.0f, 0.0f, maximumLevel);
        const auto over = clampUnbranched ((f - tlin) * attackOverScale, 0.0f, 1.0f);

        if (hold)
        {
            --st.attackHold;
            L = finiteIn (std::max (L, f), f, 0.0f, maximumLevel);
        }
        else
        {
            L = envelopeMemoryStage (st, L, f, key, run.rms[i], over, q);
        }

        st.releaseOffset = 0.0f;
        st.inRelease = false;
        st.releaseTime = 0.0f;
        st.releaseStart = L;
    }

    st.level = finiteIn (L, f, 0.0f, maximumLevel);
    st.releaseRef = finiteIn (st.releaseRef, f, 0.0f, maximumLevel);
    st.releaseOffset = finiteIn (st.releaseOffset, 0.0f, -maximumLevel, maximumLevel);
    st.releaseTime = std::isfinite (st.releaseTime) && st.releaseTime >= 0.0f ? std::min (st.releaseTime, 60.0f) : 0.0f;
    st.releaseStart = finiteIn (st.releaseStart, st.level, 0.0f, maximumLevel);
    return st.level;
}

forcedinline float CompressorCore::envelopeMemoryStage (DetectorState& st, float L, float f, float key, float rms, float over,
                                                        float q) const noexcept
{
    const auto target = 0.35f * f + 0.65f * rms;
    const auto inverseTarget = 1.0f / std::max (target, 1.0e-6f);  // off the level's recursion
    const auto g = (target - L) * inverseTarget;
    const auto h = clampUnbranched (g, 0.0f, 1.0f);

    st.hitDensity = finiteIn (std::max (st.hitDensity * hitPole.value, h), 0.0f, 0.0f, 1.0f);

    if (! st.attacking)
        st.attackHold = attackHoldSamples;

    float d;

    if (attackPower.series)
    {
        d = attackPower.power (h, key < 0.0f);
    }
    else
    {
        const auto beta = (0.3f * fastAttack.value + 0.7f * slowAttack.value) * h + (1.0f - h) * fastAttack.value;
        d = fastPow (clampTo (beta, 1.0e-5f, 0.99999f), key >= 0.0f ? 1.0f + q : std::max (1.0f - q, 0.35f));
    }

    st.attacking = true;

    const auto w = target + (1.0f + overshootDepth * over) * overshoot * std::max (target - L, 0.0f);
    return finiteIn (w + d * (L - w), L, 0.0f, maximumLevel);
}

forcedinline float CompressorCore::releaseFloorDrag (float f, float L, float mass, float peak) const noexcept
{
    const auto tlin = thresholdLinear;
    const auto e = 0.83f * clampUnbranched ((L - tlin) * dragScale, 0.0f, 1.0f);
    const auto y = f + 0.05f * clampTo (e, 0.0f, 3.0f) * std::max (mass - f, 0.0f) + 0.04f * std::max (peak - f, 0.0f);
    return f > y ? f : std::min (std::max (L, f), y);
}

// The release stage's value, and its state's step (which runs whether or not
// the value is needed). Without the value it returns the target w.
forcedinline float CompressorCore::envelopeStage (DetectorState& st, const ReleaseSet& set, float L, float w, float key,
                                                  bool init, float e, float over, float aDc, bool valueNeeded) const noexcept
{
    const auto B = clampTo (0.4f + set.b0, 0.001f, 0.999f);
    const auto diff = L - w;
    const auto D = std::max (diff, 0.0f);

    if (init)
    {
        st.releaseRef = w + B * diff;
        st.releaseOffset = 0.01f * D;
    }

    const auto releaseRef = st.releaseRef;
    const auto offset = st.releaseOffset * pole35ms.value;
    st.releaseRef = std::isfinite (st.releaseRef) ? clampTo (st.releaseRef, w, maximumLevel) : w;
    st.releaseOffset = finiteIn (offset, 0.0f, -maximumLevel, maximumLevel);

    if (! valueNeeded)
        return w;

    const auto k = releaseBlend;
    const auto F = 1.0f + 0.21f * st.hitDensity + 0.36f * over;  // 1..1.57
    const auto A = 1.0f - k + (0.7f + 0.3f * clampTo (L * inverseThreshold, 0.0f, 1.0f)) * k;  // 0.7..1

    // With G = A max (1 / F, 0.3) = A / F (F never reaches 1 / 0.3), the time
    // constants tau1 = tauR gM G E and tau2 = C tauR F G E = C tauR A E, each
    // at least 10 and 12 ms, written as rates dt / tau: one division for both.
    const auto rate = selectIfGreaterOrEqual (key, 0.0f, releaseRatePositiveKey, releaseRateNegativeKey) / A;  // dt / (tauR E A)
    const auto c1 = expOfNegativeSmall (std::min (rate * F * set.inverseGM, maximumRate10ms));
    const auto c2 = expOfNegativeSmall (std::min (rate * set.inverseC, maximumRate12ms));

    // Lp = x^0.6 and the blend lambda; both are constants at the ends, where
    // the release starts (x >= 1) and where the level has reached its target (x = 0).
    const auto x = D / std::max (releaseRef - w, 1.0e-9f);
    float Lp, lambda;

    if (x >= 1.0f)
    {
        Lp = 1.0f;
        lambda = lambdaAtOne;
    }
    else if (! (x > 0.0f))
    {
        Lp = 0.0f;
        lambda = lambdaAtZero;
    }
    else
    {
        Lp = fastPowPointSix (x);
        lambda = releaseBlendPieces (Lp);
    }

    const auto M = 1.0f - Lp;

    auto V = ((1.0f - lambda) * std::max (pole10ms.value, c1) + lambda * std::max (pole12ms.value, c2)) * diff + w + offset;
    V = std::max (V, w);

    const auto Z = clampTo (0.03f * M, 0.0f, 0.985f);
    V = ((1.0f - Z) * V + Z * L - e) * aDc + e;

    const auto result = w > V ? w : std::min (L + st.releaseOffset, V);
    return finiteIn (result, L, 0.0f, maximumLevel);
}

forcedinline float CompressorCore::shapeReleaseTail (float L, float target, float s, float start, float t) const noexcept
{
    const auto g = std::max (start - target, 0.0f);

    if (g <= 1.0e-7f)
        return finiteIn (s, L, 0.0f, maximumLevel);

    // The late tail replaces s, so the shoulder matters only before it; and
    // the shoulder's power is at most 1, so it matters only when its largest
    // value would rise above s.
    const auto x = clampTo (t * inverseTailLength, 0.0f, 1.0f);

    if (x >= 1.0f)
    {
        s = target;  // the late tail has ended: its power is 0
    }
    else if (x >= 0.55f)
    {
        s = target + 1.8f * tailA3 * g * fastPow (1.0f - clampTo ((x - 0.55f) / 0.45f, 0.0f, 1.0f), tailP3);
    }
    else if (t < shoulderB)
    {
        if (s < target + 1.8f * tailA1 * g)
            s = std::max (s, target + 1.8f * tailA1 * g * fastPow (1.0f - clampTo (t / shoulderB, 0.0f, 1.0f), tailP1));
    }
    else if (t < shoulderB + shoulderC)
    {
        if (s < target + 2.2f * tailA1 * g)
            s = std::max (s, target + 2.2f * tailA1 * g * fastPow (1.0f - clampTo ((t - shoulderB) / shoulderC, 0.0f, 1.0f), tailP1));
    }

    const auto result = s < target ? target : (s > L ? L : s);
    return finiteIn (result, L, 0.0f, maximumLevel);
}

//==============================================================================
forcedinline float CompressorCore::GainComputer::gainFor (float level, float key, float m1, float m2) const noexcept
{
    // Straight-line code with selects, so that the loop over a run vectorises.
    // The level is finite and 0..64 here, so its logarithm is too.
    const auto levelDb = clampTo (fastGainToDb (std::max (level, 1.0e-12f)), -100.0f, 60.0f);
    const auto W = kneeWidthDb;
    const auto diff = levelDb - thresholdDb;
    const auto u = clampTo ((diff + 0.5f * W) * inverseKneeWidth, 0.0f, 1.0f);  // knee curvature 1
    const auto R0 = diff >= 0.5f * W ? diff * ratioSlope : (diff > -0.5f * W ? ratioSlope * u * u * W * 0.5f : 0.0f);

    constexpr auto perSpan = 1.0f / splitSpanDb;
    const auto s1 = clampTo ((levelDb - split1StartDb) * perSpan, 0.0f, 1.0f);
    const auto s2 = clampTo ((levelDb - split2StartDb) * perSpan, 0.0f, 1.0f);
    const auto n = key >= 0.0f ? 1.0f : m2;

    auto R = (1.0f + (n - 1.0f) * s2) * (1.0f + (m1 - 1.0f) * s1) * R0;
    R = R < maximumReductionDb ? std::max (R, 0.0f) : maximumReductionDb;  // NaN gives the maximum
    const auto gain = R > 0.0f ? fastDbToGain (-R) : 1.0f;

    // Below the knee the reduction is 0 whatever the split stages say.
    return level <= kneeStartLevel ? 1.0f : gain;
}

forcedinline float CompressorCore::smoothGain (float previous, float target) const noexcept
{
    // The previous gain is a stored one, or the mean of two: in range already
    // (so clamping it would change nothing). The gain computer's result is
    // 10^(-R/20) with R in 0..60, finite, so clamping it suffices.
    const auto prev = previous;
    const auto gT = clampTo (target, minimumGain, 1.0f);

    // Both candidates side by side, then the choice: the same values as
    // choosing the coefficient first, with a shorter chain from one gain to the next.
    const auto ca = attack.value, cr = release.value;
    const auto falling = (1.0f - ca) * gT + ca * prev;
    const auto rising = (1.0f - cr) * gT + cr * prev;
    return clampTo (prev > gT ? falling : rising, minimumGain, 1.0f);
}

// Fully linked samples [from, to): one gain for both channels, smoothed once,
// the first time from the mean of the two previous gains.
forcedinline void CompressorCore::smoothLinked (std::array<float, 2>& gains, const float* target, const CoreChunk& chunk,
                                                float* smallestGain, int from, int to) const noexcept
{
    // After the first sample both gains are the same, and their mean is that gain.
    auto g = (gains[0] + gains[1]) * 0.5f;
    auto smallest = 1.0f;

    for (int i = from; i < to; ++i)
    {
        g = smoothGain (g, target[i]);
        chunk.gains[0][i] = chunk.gains[1][i] = g;
        smallest = std::min (smallest, g);
    }

    // Each channel's meter keeps its own smallest gain from before the stretch.
    smallestGain[0] = std::min (smallestGain[0], smallest);
    smallestGain[1] = std::min (smallestGain[1], smallest);
    gains = { g, g };
}

//==============================================================================
KESTREL_AVX2_CLONES void CompressorCore::gainTargets (const GainComputer& settings, const float* __restrict level, const float* __restrict key,
                                  const float* __restrict m1, const float* __restrict m2, float* __restrict target, int length) noexcept
{
    // No recursion here, so the loop vectorises.
    const auto gc = settings;

    for (int i = 0; i < length; ++i)
        target[i] = gc.gainFor (level[i], key[i], m1[i], m2[i]);
}

template <bool linked, bool dual>
KESTREL_AVX2_CLONES void CompressorCore::runDetectors (const float* const* linkedFeeds, const float* const* dualFeeds, int numChannels,
                                                       int from, int to) noexcept
{
    // Locals, so that the states can live in registers; every detector that
    // runs here runs in the same loops, so that their recursions overlap.
    auto linkedLocal = linkedState;
    auto left = dualStates[0], right = dualStates[1];
    const auto stereo = numChannels == 2;
    auto& [linkedRun, leftRun, rightRun] = levels.detectors;

    // First the detector cores' passes that do not depend on the envelope
    // (see rectifyAndFollowRms); then the envelopes.
    const auto c = rmsPole.value;

    for (int i = from; i < to; ++i)
    {
        if constexpr (linked)
        {
            const auto a = linkedFeeds[0][i], b = linkedFeeds[1][i];
            const auto key = std::abs (a) >= std::abs (b) ? a : b;
            rectifyAndFollowRms (std::max (std::abs (a), std::abs (b)), key, c, linkedLocal, linkedRun, i);
        }

        if constexpr (dual)
        {
            rectifyAndFollowRms (std::abs (dualFeeds[0][i]), dualFeeds[0][i], c, left, leftRun, i);

            if (stereo)
                rectifyAndFollowRms (std::abs (dualFeeds[1][i]), dualFeeds[1][i], c, right, rightRun, i);
        }
    }

    if constexpr (linked)
        saturateBlend (linkedRun, from, to);

    if constexpr (dual)
    {
        saturateBlend (leftRun, from, to);

        if (stereo)
            saturateBlend (rightRun, from, to);
    }

    for (int i = from; i < to; ++i)
    {
        const auto q = settings.asymmetry[i], aDc = settings.releaseDc[i];

        if constexpr (linked)
            levels.linked[i] = envelopeStep (linkedLocal, linkedRun, i, true, q, aDc);

        if constexpr (dual)
        {
            levels.dual[0][i] = envelopeStep (left, leftRun, i, false, q, aDc);

            if (stereo)
                levels.dual[1][i] = envelopeStep (right, rightRun, i, false, q, aDc);
        }
    }

    if constexpr (linked)
        linkedState = linkedLocal;

    if constexpr (dual)
        dualStates = { left, right };
}

forcedinline void CompressorCore::sampleSettings (const CoreChunk& chunk, int length) noexcept
{
    for (int i = 0; i < length; ++i)
    {
        const auto dc = chunk.dcThreshold[i];
        settings.split1[i] = clampTo (1.0f + dc + 0.1f * chunk.character[i], 0.0f, 6.0f);
        settings.split2[i] = clampTo (1.0f + 0.20000005f * dc, 0.0f, 6.0f);
        settings.releaseDc[i] = clampTo (1.0f - 0.8f * dc, 0.0f, 2.0f);
        settings.asymmetry[i] = clampTo (0.2f + 0.2f * dc, 0.0f, 0.6f);
    }
}

KESTREL_AVX2_CLONES void CompressorCore::process (const CoreChunk& chunk, int numChannels, int length, float* smallestGain) noexcept
{
    // The run goes through the core in passes: the sidechain filters, the
    // per-sample settings, each detector's recursion, the gain computer (no
    // recursion, so it runs as a plain loop over the run) and the gain smoothing.
    // Each detector and each gain keeps the order of its own steps.
    const auto stereo = numChannels == 2;
    const auto highPass = chunk.highPassStep != 0.0f || chunk.highPassOn[0] > 1.0e-6f;
    const auto lowPass = chunk.lowPassStep != 0.0f || chunk.lowPassOn[0] > 1.0e-6f;
    const auto linkAt = [&] (int i) { return clampTo (chunk.link[i], 0.0f, 1.0f); };
    const auto linkedRuns = [&] (int i) { return stereo && linkAt (i) > 1.0e-6f; };  // one channel never runs the linked detector
    const auto dualRuns = [&] (int i) { return ! (stereo && linkAt (i) >= 0.999999f); };

    // The blends and the link come from linear ramps: a filter runs for the
    // whole run or not at all, and the link value is monotonic, so each
    // detector's samples are one contiguous stretch.
    const auto stretch = [length] (auto runs)
    {
        const auto first = runs (0), last = runs (length - 1);

        if (first == last)
            return first ? std::pair<int, int> { 0, length } : std::pair<int, int> { 0, 0 };

        auto from = 0, to = length;

        while (from < length && ! runs (from))
            ++from;

        while (to > from && ! runs (to - 1))
            --to;

        return std::pair<int, int> { from, to };
    };

    const auto [linkedFrom, linkedTo] = stretch (linkedRuns);
    const auto [dualFrom, dualTo] = stretch (dualRuns);

    const float* linkedFeeds[2] = { chunk.feeds[0], chunk.feeds[1] };
    const float* dualFeeds[2] = { chunk.feeds[0], chunk.feeds[1] };

    if (highPass || lowPass)
    {
        const auto filterWhere = [&] (int from, int to, IirFilterPair& pair, float (&filtered)[2][maximumRun], const float** feeds)
        {
            if (from >= to)
                return;

            float* out[2] = { filtered[0], filtered[1] };
            filterSidechain (pair, chunk.feeds, out, numChannels, from, to, chunk, highPass, lowPass);
            feeds[0] = filtered[0];
            feeds[1] = filtered[numChannels - 1];
        };

        filterWhere (linkedFrom, linkedTo, linkedPair, linkedSidechain, linkedFeeds);
        filterWhere (dualFrom, dualTo, dualPair, dualSidechain, dualFeeds);
    }

    // Per-sample settings from the DC Threshold and character ramps: for all
    // maximumRun samples where both hold one value, and then kept until either
    // changes.
    if (! (chunk.dcThresholdConstant == settingsDcThreshold && chunk.characterConstant == settingsCharacter))
    {
        const auto constant = chunk.dcThresholdConstant == chunk.dcThresholdConstant && chunk.characterConstant == chunk.characterConstant;
        settingsDcThreshold = constant ? chunk.dcThresholdConstant : std::numeric_limits<float>::quiet_NaN();
        settingsCharacter = constant ? chunk.characterConstant : std::numeric_limits<float>::quiet_NaN();
        sampleSettings (chunk, constant ? maximumRun : length);
    }

    // The attack stage's power, for a run with one asymmetry.
    if (settings.asymmetry[0] == settings.asymmetry[length - 1])
        attackPower.update (settings.asymmetry[0], fastAttack.value, slowAttack.value);
    else
        attackPower = {};

    // The detectors: where both run (while the link fades), in one loop.
    const auto both = std::pair<int, int> { std::max (linkedFrom, dualFrom), std::min (linkedTo, dualTo) };

    if (both.first < both.second)
    {
        // The link ramp is monotonic, so one detector starts or stops where the other runs on.
        runDetectors<true, false> (linkedFeeds, dualFeeds, numChannels, linkedFrom, both.first);
        runDetectors<false, true> (linkedFeeds, dualFeeds, numChannels, dualFrom, both.first);
        runDetectors<true, true> (linkedFeeds, dualFeeds, numChannels, both.first, both.second);
        runDetectors<true, false> (linkedFeeds, dualFeeds, numChannels, both.second, linkedTo);
        runDetectors<false, true> (linkedFeeds, dualFeeds, numChannels, both.second, dualTo);
    }
    else
    {
        runDetectors<true, false> (linkedFeeds, dualFeeds, numChannels, linkedFrom, linkedTo);
        runDetectors<false, true> (linkedFeeds, dualFeeds, numChannels, dualFrom, dualTo);
    }

    // Each channel's level: the linked one, the dual-mono one, or the blend
    // while the link fades; and the key of its gain path. Fully linked, one
    // gain path serves both channels, keyed by the louder feed (left on ties),
    // and its gain is smoothed once, from the mean of the two previous gains.
    const auto* feed0 = chunk.feeds[0];
    const auto* feed1 = chunk.feeds[stereo ? 1 : 0];
    auto gains = smoothedGain;

    if (linkedFrom == 0 && linkedTo == length && dualFrom == dualTo)
    {
        // Fully linked for the whole run (the usual stereo case).
        for (int i = 0; i < length; ++i)
        {
            levels.level[0][i] = finiteInSelect (levels.linked[i], thresholdLinear, 0.0f, maximumLevel);
            levels.key[0][i] = std::abs (feed0[i]) >= std::abs (feed1[i]) ? feed0[i] : feed1[i];
        }

        // The gain computer has no recursion and the smoothing little else:
        // in steps of eight samples, the next step's targets (one vector of
        // them; past the run's end they are computed from stale, finite values
        // and not used) overlap this step's smoothing.
        constexpr int step = 8;
        static_assert (maximumRun % step == 0);
        const auto gc = gainComputer;
        auto* __restrict target = levels.target[0];
        const auto* __restrict level = levels.level[0];
        const auto* __restrict key = levels.key[0];
        const auto* __restrict m1 = settings.split1;
        const auto* __restrict m2 = settings.split2;

        for (int i = 0; i < step; ++i)
            target[i] = gc.gainFor (level[i], key[i], m1[i], m2[i]);

        for (int from = 0; from < length; from += step)
        {
            if (const auto next = from + step; next < length)
                for (int i = next; i < next + step; ++i)
                    target[i] = gc.gainFor (level[i], key[i], m1[i], m2[i]);

            smoothLinked (gains, target, chunk, smallestGain, from, std::min (from + step, length));
        }

        smoothedGain = gains;
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* feed = chunk.feeds[ch];

        for (int i = 0; i < length; ++i)
        {
            const auto link = linkAt (i);
            const auto fullyLinked = stereo && link >= 0.999999f;
            const auto runLinked = stereo && link > 1.0e-6f;
            const auto dual = levels.dual[ch][i];
            const auto level = fullyLinked ? levels.linked[i] : (runLinked ? dual + (levels.linked[i] - dual) * link : dual);
            levels.level[ch][i] = finiteInSelect (level, thresholdLinear, 0.0f, maximumLevel);
            const auto louder = std::abs (feed0[i]) >= std::abs (feed1[i]) ? feed0[i] : feed1[i];
            levels.key[ch][i] = fullyLinked ? louder : feed[i];
        }
    }

    // The gain computer.
    for (int ch = 0; ch < numChannels; ++ch)
        gainTargets (gainComputer, levels.level[ch], levels.key[ch], settings.split1, settings.split2, levels.target[ch], length);

    // Gain smoothing, per channel or, where fully linked, once for both: the
    // link ramp is monotonic, so the fully linked samples are one stretch.
    const auto [fullFrom, fullTo] = stereo ? stretch ([&] (int i) { return linkAt (i) >= 0.999999f; }) : std::pair<int, int> { 0, 0 };
    const auto smoothApart = [&] (int from, int to)
    {
        if (stereo)
        {
            // Both channels in one loop, their recursions side by side.
            auto left = gains[0], right = gains[1];
            auto smallestLeft = smallestGain[0], smallestRight = smallestGain[1];

            for (int i = from; i < to; ++i)
            {
                left = smoothGain (left, levels.target[0][i]);
                right = smoothGain (right, levels.target[1][i]);
                chunk.gains[0][i] = left;
                chunk.gains[1][i] = right;
                smallestLeft = std::min (smallestLeft, left);
                smallestRight = std::min (smallestRight, right);
            }

            gains = { left, right };
            smallestGain[0] = smallestLeft;
            smallestGain[1] = smallestRight;
        }
        else
        {
            auto g = gains[0];
            auto smallest = smallestGain[0];

            for (int i = from; i < to; ++i)
            {
                g = smoothGain (g, levels.target[0][i]);
                chunk.gains[0][i] = g;
                smallest = std::min (smallest, g);
            }

            gains[0] = g;
            smallestGain[0] = smallest;
        }
    };

    if (fullFrom < fullTo)
    {
        smoothApart (0, fullFrom);
        smoothLinked (gains, levels.target[0], chunk, smallestGain, fullFrom, fullTo);
        smoothApart (fullTo, length);
    }
    else
    {
        smoothApart (0, length);
    }

    smoothedGain = gains;
}
} // namespace kestrel::dsp
