#pragma once

// The stages around the compressor core, in the order the signal meets them:
// before the detector the input transformer and the Vintage drive; after the
// compressor's gain SMASH, the Vintage harmonics, PUSH, GLOW, the output
// transformer, the output gain with the DC blocker, the safety limiter and the
// character make-up. The signal path owns one chain, hands it runs of at most
// maximumRun frames with the per-sample values of its ramps, and keeps the
// ramps, the detector and the block loop itself.
//
// prepare() runs on a host thread; everything else on the audio thread: no
// allocation, no lock.

#include "engine/Biquad.h"

#include <limits>

namespace kestrel::dsp
{
class ColouringChain
{
public:
    static constexpr int maximumRun = 64;

    // Per-sample values of the ramps the stages read, for one run; each array
    // holds the run's length. "moving" flags say a ramp changes within the block.
    struct Controls
    {
        const float* inputTransformer = nullptr;   // 0..1
        const float* character = nullptr;          // 0 Classic .. 1 Vintage
        const float* smash = nullptr;              // 0..1
        const float* push = nullptr;               // PUSH amount 0..1
        const float* glow = nullptr;               // GLOW amount after its taper, 0..1
        const float* outputTransformer = nullptr;  // 0..1
        const float* outputGain = nullptr;         // linear
        const float* limiterOn = nullptr;          // 0..1
        const float* limiterRelease = nullptr;     // one-pole coefficient
        bool characterMoving = false, smashMoving = false, pushMoving = false, glowMoving = false, limiterOnMoving = false;
        bool limiterActive = false;  // a limiter mode is set, or it is still fading out
    };

    // One coefficient set per role, shared by both channels.
    struct Coefficients
    {
        BiquadCoefficients inputLowShelf, inputHighShelf;
        BiquadCoefficients vintageLowPass, pushPresence;
        BiquadCoefficients glowHighShelf, glowLowShelf, glowPeak750, glowLowBoost;
        BiquadCoefficients outputPeak150, outputPeak750, outputHighShelf;
        BiquadCoefficients dcBlocker;
    };

    // Host thread: every role's coefficients for a rate (allocates while the
    // framework makes them).
    static Coefficients makeCoefficients (double sampleRate);

    // Host thread: builds every filter's coefficients for the rate, clears all state.
    void prepare (double sampleRate);

    // Audio thread, once per block: the stage constants from the ramps' values
    // at the start of the block (used while those ramps are settled).
    void beginBlock (float push, float glow, float character, float smash) noexcept;

    // Audio thread: the stages before the detector, on x[0] and x[1] in place
    // (for a mono signal both pointers are the same): the input transformer,
    // then the Vintage drive. The block loop calls the input transformer
    // itself only for a block's first run; for each later run it hands that
    // run to processOutput of the run before, as NextInput.
    void processInputTransformer (float* const* x, int numChannels, const Controls&, int length) noexcept;
    void processVintageDrive (float* const* x, int numChannels, const Controls&, int length) noexcept;

    // The run after the one processOutput works on, whose input transformer
    // runs in the same loop as this run's DC blocker: the two recursions are
    // independent, and each alone leaves the processor waiting on it.
    struct NextInput
    {
        float* const* x = nullptr;  // nullptr: there is no next run in this block
        Controls controls;
        int length = 0;
    };

    // Audio thread: the stages after the detector, from the detector feed and
    // the compressor's linear gains per channel into the wet signal s; and the
    // next run's input transformer (see NextInput).
    void processOutput (const float* const* feed, const float* const* gains, float* const* s, int numChannels, const Controls&,
                        int length, const NextInput& next) noexcept;

    // Audio thread: the limiter forgets its gain (bypass, or faded out).
    void resetLimiter() noexcept { limiterGain[0] = limiterGain[1] = 1.0f; }

private:
    // PUSH and GLOW constants for one amount; per sample only while their ramp moves.
    struct PushConstants
    {
        float makeUp = 1.0f, bias = 0.0f, drive = 1.0f, offset = 0.0f, norm = 1.0f;
        void update (float amount) noexcept;
    };

    struct GlowConstants
    {
        float makeUp = 1.0f, firstHarmonic = 0.0f, lastHarmonic = 0.0f, drive = 0.85f, bias = 0.004f, mix = 0.01f;
        void update (float amount) noexcept;
    };

    void inputTransformerFilters (const float* const* x, int from, int to, StereoBiquad::Run& lowShelf, StereoBiquad::Run& highShelf) noexcept;
    void inputTransformerBlend (float* const* x, int numChannels, const Controls&, int from, int to) noexcept;
    void vintageDriveStage (float* const* x, int numChannels, const Controls&, int length) noexcept;
    static void compressorGainStage (const float* const* feed, const float* const* gains, float* const* s, int numChannels,
                                     int length) noexcept;
    void smashStage (float* const* s, const float* const* gains, int numChannels, const Controls&, int length) noexcept;
    static void smashShaping (float* s, const float* gain, const float* makeUp, const float* amount, int from, int to) noexcept;
    void vintageHarmonicsStage (float* const* s, int numChannels, const Controls&, int length) noexcept;
    void pushStage (float* const* s, int numChannels, const Controls&, int length) noexcept;
    static float pushSaturate (float x, float V, float P, const PushConstants&) noexcept;
    static void pushSaturation (float* s, const float* v, const float* amount, int from, int to, PushConstants) noexcept;
    static void glowSaturation (const float* s, float* v, int from, int to, float first, float last, float drive, float bias,
                                float mix) noexcept;
    void glowStage (float* const* s, int numChannels, const Controls&, int length) noexcept;
    void outputTransformerStage (float* const* s, int numChannels, const Controls&, int length) noexcept;
    void outputGainDcBlockerAndLimiterStage (float* const* s, const Controls&, int length, int numChannels, const NextInput& next) noexcept;
    template <typename DcBlock>
    void dcBlockAndNextInput (DcBlock& dcBlock, int length, int numChannels, const NextInput& next) noexcept;
    static void limitSample (float& sample, float& gain, const Controls&, int i) noexcept;
#if JUCE_USE_SSE_INTRINSICS
    static StereoFrame limitFrame (StereoFrame, StereoFrame& gains, const Controls&, int i) noexcept;
#endif
    void characterMakeUpStage (float* const* s, int numChannels, const Controls&, int length) noexcept;
    void keepFinite (float* const* s, int numChannels, int length) noexcept;

    struct Filters
    {
        StereoBiquad inputLowShelf, inputHighShelf;
        StereoBiquad vintageLowPass, pushPresence;
        StereoBiquad glowHighShelf, glowLowShelf, glowPeak750, glowLowBoost;
        StereoBiquad outputPeak150, outputPeak750, outputHighShelf;
        StereoBiquad dcBlocker;

        template <typename Fn>
        void forEach (Fn&& fn)
        {
            for (auto* f : { &inputLowShelf, &inputHighShelf, &vintageLowPass, &pushPresence, &glowHighShelf, &glowLowShelf,
                             &glowPeak750, &glowLowBoost, &outputPeak150, &outputPeak750, &outputHighShelf, &dcBlocker })
                fn (*f);
        }
    };

    Coefficients coefficients;
    Filters filters;

    // Constants of the block, from the ramps' values at its start.
    PushConstants push;
    GlowConstants glow;
    float characterMakeUp = 1.0f, smashMakeUp = 1.0f;

    struct RampValues
    {
        float push, glow, character, smash;
    };

    RampValues constantsFor { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };

    float limiterGain[2] { 1.0f, 1.0f };

    // Work space of one run.
    float filtered[2][maximumRun] {}, boosted[2][maximumRun] {}, makeUp[maximumRun] {};
};
} // namespace kestrel::dsp
