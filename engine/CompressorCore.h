#pragma once

// The compressor core: turns the detector feed of each channel into one linear
// gain per channel. It filters the sidechain, detects the level with a
// stereo-linked or a dual-mono detector (peak/RMS blend with a slow memory, an
// attack that overshoots and holds for 0.5 ms, a release dragged towards slow
// followers of the signal that ends in timed shoulder and tail phases), computes
// the gain reduction with its knee and two split stages, and smooths the gain.
//
// prepare() runs on a host thread and may allocate; everything else runs on the
// audio thread: no allocation, no lock, every state forced finite and into its
// range after each update.

#include "engine/Biquad.h"
#include "engine/ParameterTable.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>
#include <optional>

namespace kestrel::dsp
{
// The parameter values the core reads once per block (not smoothed).
struct CoreBlockSettings
{
    float thresholdDb = params::threshold.defaultValue;
    float ratioIndex = params::ratio.defaultValue;            // the choice index as the parameter holds it
    float kneeType = params::kneeType.defaultValue;           // > 0.5: soft
    float attackMs = params::attack.defaultValue;
    float releaseMs = params::release.defaultValue;
    float sidechainHpf = params::sidechainHpf.defaultValue;   // 0 off, n: n + 9 Hz
    bool vintage = false;
    bool dualMono = false;
};

// One run of at most CompressorCore::maximumRun samples for the core: the
// detector feeds, the per-sample ramp values, and where the gains go.
struct CoreChunk
{
    const float* feeds[2] {};
    const float* dcThreshold = nullptr;
    const float* character = nullptr;
    const float* highPassOn = nullptr;
    const float* lowPassOn = nullptr;
    const float* link = nullptr;
    float highPassStep = 0.0f, lowPassStep = 0.0f;  // per-sample increments of the two blends
    // The value dcThreshold and character hold throughout (all maximumRun
    // samples of their arrays), or NaN where they vary.
    float dcThresholdConstant = std::numeric_limits<float>::quiet_NaN(), characterConstant = std::numeric_limits<float>::quiet_NaN();
    float* gains[2] {};
};

class CompressorCore
{
public:
    static constexpr float minimumGain = 0.0017782794f;  // -55 dB: the deepest the gain goes
    static constexpr float maximumLevel = 64.0f;         // detector levels are linear amplitudes 0..64
    static constexpr int numHighPassEntries = params::maxHighPassIndex + 1;  // one per HPF_SC index
    static constexpr int maximumRun = 64;

    // Host thread: the sidechain filters' coefficient sets for a rate: the
    // high-pass bank (one entry per HPF_SC index, at its frequency; the off
    // entry at the lowest) and the low-pass.
    static std::array<BiquadCoefficients, numHighPassEntries> makeHighPassBank (double sampleRate);
    static BiquadCoefficients makeLowPass (double sampleRate);

    // Host thread. Builds every coefficient set for the rate, resets all state.
    void prepare (double sampleRate, float sidechainHpf, bool linked);

    // Audio thread, once per block before the sample loop: per-block settings,
    // the sidechain high-pass switch and the stereo-link switch.
    void beginBlock (const CoreBlockSettings& settings, int numChannels) noexcept;

    // Audio thread: a run of samples, feeds in, gains out (each 0.0017782794..1);
    // smallestGain[channel] takes the smallest gain of the run.
    void process (const CoreChunk& chunk, int numChannels, int length, float* smallestGain) noexcept;

    // Audio thread: forget the signal (while bypassed), so compression starts fresh.
    void resetDetectors() noexcept;

    // The frequency now in the shared sidechain high-pass coefficients.
    float getHighPassHz() const noexcept { return lastHighPassHz; }

    // One-pole coefficient exp(-1 / (tau x rate)), kept with its exponent and
    // recomputed only when that changes.
    struct CachedPole
    {
        float exponent = std::numeric_limits<float>::quiet_NaN();
        float value = 0.0f;

        void update (double tauSeconds, double sampleRate) noexcept;
    };

    // The attack stage's coefficient d = beta^p. For all but the shortest
    // attack times beta stays within 10 % of c(fast): beta = c(fast) (1 + u)
    // with 0 <= u <= 0.1, and d = c(fast)^p (1 + u)^p, the second factor by its
    // binomial series to the fifth power (truncation error below 1e-8). Made
    // once per run of samples with one asymmetry; where it cannot serve, the
    // stage uses the general power.
    struct AttackPower
    {
        bool series = false;                          // false: use the general power
        float q = -1.0f, fast = -1.0f, slow = -1.0f;  // what it was made from
        float ratio = 0.0f;                           // u = ratio x h
        float scale[2] {}, scaleMinusOne[2] {};       // c(fast)^p and c(fast)^p - 1, for a key >= 0 and a negative key
        float terms[2][5] {};                         // binomial coefficients C(p, 1) .. C(p, 5)

        void update (float asymmetry, float fastPole, float slowPole) noexcept;

        // d for the stage's h (0..1) and the sign of its key.
        float power (float h, bool negativeKey) const noexcept
        {
            // (1 + u)^p - 1 = C1 u + ... + C5 u^5 in Estrin's form, for a short
            // dependency chain; then c^p (1 + u)^p = 1 + ((c^p - 1) + c^p ((1 + u)^p - 1)),
            // so that the result is rounded once, at the end.
            const auto k = negativeKey ? 1 : 0;
            const auto* c = terms[k];
            const auto u = h * ratio;
            const auto u2 = u * u;
            const auto a = c[0] * u;
            const auto b = c[1] + c[2] * u;
            const auto d = c[3] + c[4] * u;
            return 1.0f + (scaleMinusOne[k] + scale[k] * (a + u2 * (b + u2 * d)));
        }
    };

private:
    struct DetectorState
    {
        float level = 0.0f;          // envelope level, 0..64
        float rmsSquared = 0.0f;     // detector core's RMS memory, kept as its square, 0..4096
        float memory = 0.0f;         // detector core's slow memory, 0..64
        float mass = 0.0f;           // 90 ms follower of the detector output, 0..64
        float peakHold = 0.0f;       // peak hold with 12 ms decay, 0..64
        float hitDensity = 0.0f;     // 0..1
        int attackHold = 0;          // samples of attack hold left
        bool attacking = false;
        bool inRelease = false;
        float releaseRef = 0.0f;     // 0..64
        float releaseOffset = 0.0f;  // -64..64
        float releaseTime = 0.0f;    // seconds since the release began, 0..60
        float releaseStart = 0.0f;   // level when the release began, 0..64

        void leaveRelease() noexcept;
    };

    // A detector's sidechain filters, both channels in each.
    struct IirFilterPair
    {
        StereoBiquad highPass, lowPass;
    };

    // The release stage's constants for one detector path.
    struct ReleaseSet
    {
        float b0, gM, hM;
        float inverseGM, inverseC;  // 1 / gM, 1 / C with C = 1.2 hM

        constexpr ReleaseSet (float b0Value, float gMValue, float hMValue) noexcept
            : b0 (b0Value), gM (gMValue), hM (hMValue), inverseGM (1.0f / gMValue), inverseC (1.0f / (1.2f * hMValue))
        {
        }
    };

    // The gain computer's settings for one block, and the gain for a level.
    struct GainComputer
    {
        float thresholdDb = -10.0f, kneeWidthDb = 6.0f, inverseKneeWidth = 1.0f / 6.0f, ratioSlope = 0.75f;
        float split1StartDb = -28.0f, split2StartDb = -16.0f;
        float kneeStartLevel = 0.0f;  // linear level where the knee begins

        float gainFor (float level, float key, float m1, float m2) const noexcept;
    };

    // The settings that follow the DC Threshold and character ramps, per sample.
    struct SampleSettings
    {
        float split1[maximumRun], split2[maximumRun];  // split stage multipliers m1, m2
        float releaseDc[maximumRun];                   // release blend aDc
        float asymmetry[maximumRun];                   // attack asymmetry q
    };

    // What a detector core's first passes give per sample of a run, ahead of
    // its envelope: the rectified level and the signed key sample, the RMS
    // follower (its square first) and the saturated blend of the two, which
    // the slow memory then follows.
    struct DetectorRun
    {
        float rectified[maximumRun], key[maximumRun], meanSquare[maximumRun], rms[maximumRun], saturated[maximumRun];
    };

    // The level per sample of each detector, and the gain path's inputs.
    struct ChunkLevels
    {
        DetectorRun detectors[3];  // linked, dual left, dual right
        float linked[maximumRun], dual[2][maximumRun];
        float level[2][maximumRun], key[2][maximumRun], target[2][maximumRun];
    };

    static bool sameDerivedSettings (const CoreBlockSettings&, const CoreBlockSettings&) noexcept;
    void deriveSettings (const CoreBlockSettings&) noexcept;
    void sampleSettings (const CoreChunk&, int length) noexcept;
    static void gainTargets (const GainComputer&, const float* level, const float* key, const float* m1, const float* m2,
                             float* target, int length) noexcept;
    template <bool linked, bool dual>
    void runDetectors (const float* const* linkedFeeds, const float* const* dualFeeds, int numChannels, int from, int to) noexcept;
    static void filterSidechain (IirFilterPair& pair, const float* const* feeds, float* const* filtered, int numChannels, int from,
                                 int to, const CoreChunk& chunk, bool highPass, bool lowPass) noexcept;
    static void rectifyAndFollowRms (float a, float s, float rmsPole, DetectorState& state, DetectorRun& run, int i) noexcept;
    static void saturateBlend (DetectorRun& run, int from, int to) noexcept;
    float detectorMemory (DetectorState& state, const DetectorRun& run, int i) const noexcept;
    float envelopeStep (DetectorState& state, const DetectorRun& run, int i, bool linkedPath, float q, float aDc) const noexcept;
    float envelopeMemoryStage (DetectorState& state, float L, float f, float key, float rms, float over, float q) const noexcept;
    float releaseFloorDrag (float f, float L, float mass, float peak) const noexcept;
    float envelopeStage (DetectorState& state, const ReleaseSet& set, float L, float w, float key, bool init, float e,
                         float over, float aDc, bool valueNeeded) const noexcept;
    float shapeReleaseTail (float L, float target, float s, float start, float t) const noexcept;
    float smoothGain (float previous, float target) const noexcept;
    void smoothLinked (std::array<float, 2>& gains, const float* target, const CoreChunk&, float* smallestGain, int from, int to) const noexcept;

    double sampleRate = 44100.0;
    float secondsPerSample = 1.0f / 44100.0f;
    int attackHoldSamples = 0;

    // Sidechain filters: one pair for each detector; all high-pass filters
    // share one coefficient set, switched by copying a bank entry into it.
    std::array<BiquadCoefficients, numHighPassEntries> highPassBank {};
    BiquadCoefficients highPassCoefficients, lowPassCoefficients;
    IirFilterPair linkedPair, dualPair;
    float linkedSidechain[2][maximumRun] {}, dualSidechain[2][maximumRun] {};
    float lastHighPassHz = 10.0f;

    std::array<DetectorState, 2> dualStates;
    DetectorState linkedState;
    std::array<float, 2> smoothedGain { 1.0f, 1.0f };
    bool linkedFlag = true;

    // Per-block settings, derived from the parameters they were last derived for.
    std::optional<CoreBlockSettings> derivedFor;
    float thresholdLinear = 0.0f;
    float inverseThreshold = 0.0f, overScale = 0.0f, dragScale = 0.0f, attackOverScale = 0.0f;  // reciprocals of the threshold terms
    GainComputer gainComputer;
    float tauAttack = 0.0f, tauRelease = 0.0f, releaseBlend = 0.0f;  // seconds, seconds, k 0..1
    float releaseRatePositiveKey = 0.0f, releaseRateNegativeKey = 0.0f;  // dt / (tauR E) for either sign of the key
    float maximumRate10ms = 0.0f, maximumRate12ms = 0.0f;                 // dt / 10 ms, dt / 12 ms
    float inverseTailLength = 1.0f;                                      // 1 / (A + B + C) of the release tail, 1/s
    bool vintage = false;

    CachedPole attack, release, fastAttack, slowAttack, rmsPole, memoryPole, hitPole, massPole, pole12ms, pole35ms, pole10ms;

    AttackPower attackPower;

    // Per-chunk work space. The per-sample settings are kept while the DC
    // Threshold and character ramps hold the values they were made from.
    SampleSettings settings {};
    float settingsDcThreshold = std::numeric_limits<float>::quiet_NaN(), settingsCharacter = std::numeric_limits<float>::quiet_NaN();
    ChunkLevels levels {};
};
} // namespace kestrel::dsp
