#pragma once

// The signal path of one processor: everything the block routines keep between
// blocks (parameter ramps, colouring filters, the compressor core, the safety
// limiter, the input drift and the dry copy) and the per-block loop that runs
// them. The processor reads its parameters once per block and hands them here;
// nothing in this class knows about hosts, parameter trees or windows.
//
// prepare() runs on a host thread and allocates; process() runs on the audio
// thread: no allocation, no lock, nothing thrown.

#include "engine/ColouringChain.h"
#include "engine/CompressorCore.h"
#include "engine/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace kestrel::dsp
{
// One block's parameter values, in each parameter's own units. The defaults are
// the layout's, for a parameter the processor cannot find.
struct BlockParameters
{
    float bypass = params::bypass.defaultValue;
    float inputGainDb = params::inputGain.defaultValue;
    float outputGainDb = params::outputGain.defaultValue;
    float attackMs = params::attack.defaultValue;
    float releaseMs = params::release.defaultValue;
    float releaseShape = params::releaseShape.defaultValue;            // DC Threshold, 0..1
    float mix = params::mix.defaultValue;                              // 0..1
    float thresholdDb = params::threshold.defaultValue;
    float ratioIndex = params::ratio.defaultValue;                     // an index into params::ratioChoices
    float kneeType = params::kneeType.defaultValue;                    // 0 hard, 1 soft
    float dualMono = params::dualMono.defaultValue;
    float sidechainHpf = params::sidechainHpf.defaultValue;            // 0 off, n: n + 9 Hz
    float sidechainLpf = params::sidechainLpf.defaultValue;
    float inputTransformer = params::inputTransformer.defaultValue;
    float outputTransformer = params::outputTransformer.defaultValue;
    float character = params::character.defaultValue;                  // 0 Classic, 1 Vintage
    float limiterMode = params::limiterMode.defaultValue;              // 0 Off, 1 Safe, 2 Aggro
    float evenSaturation = params::evenSaturation.defaultValue;        // PUSH, 0..100
    float oddSaturation = params::oddSaturation.defaultValue;          // GLOW, 0..100
};

class SignalPath
{
public:
    // Host thread: sizes the dry copy, builds every filter for the rate, resets
    // all state and sets every ramp to the value the parameters give.
    void prepare (double sampleRate, int blockSize, int numChannels, const BlockParameters& parameters);

    // How many channels and samples one call of process() can take.
    int getMaximumChannels() const noexcept { return dry.getNumChannels(); }
    int getMaximumSamples() const noexcept { return dry.getNumSamples(); }

    // Audio thread: one block of at most getMaximumSamples() samples, processed
    // in place (first two channels; any further channel passes untouched).
    // Writes the applied gain of each channel in dB (0 down to -80) for the meters.
    void process (juce::AudioBuffer<float>& buffer, const BlockParameters& parameters, float* gainReductionDb) noexcept;

    // The input drift is random; a fixed seed makes every later prepare() start
    // it from the same sequence, so renders repeat exactly.
    void setDriftSeed (juce::int64 seed);

    // The ramp targets that take a power, kept with the parameter values they
    // were computed from, so that an unchanged parameter costs a comparison.
    struct PowerTargets
    {
        float inputGainDb = std::numeric_limits<float>::quiet_NaN(), inputGain = 1.0f;
        float outputGainDb = std::numeric_limits<float>::quiet_NaN(), outputGain = 1.0f;
        float oddSaturation = std::numeric_limits<float>::quiet_NaN(), glow = 0.0f;

        void update (const BlockParameters&) noexcept;
    };

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // A ramp interpolated linearly across each block instead of stepped per
    // sample: it moves N - 1 steps per block of N samples (one step for a
    // one-sample block, so such blocks still reach their targets).
    struct BlockRamp
    {
        Ramp ramp;
        float value = 0.0f;  // this sample's value
        float step = 0.0f;   // per-sample increment in this block

        void reset (int steps, float initial) noexcept;
        void beginBlock (int numSamples) noexcept;
        void skip (int numSamples) noexcept { ramp.skip (numSamples); }
        float at (int sample) const noexcept { return value + (float) sample * step; }
        bool isMoving() const noexcept { return step != 0.0f; }
        bool isSettledAtZero() const noexcept;
    };

    // Everything one block keeps while its chunks run.
    struct BlockState
    {
        int numChannels = 2;
        bool linked = true, bypassed = false;
        ColouringChain::Controls controls;  // the flags of the block; each chunk points the arrays into its work space
        float minimumGain[2] = { 1.0f, 1.0f };
        int countdown = 0;
    };

    // Per-sample values and stage buffers of one chunk. There are two, used in
    // turn: the next chunk's input is read and run through the input
    // transformer while this chunk's last stages run (see process()).
    struct Work
    {
        static constexpr int size = CompressorCore::maximumRun;

        float gainIn[size], gainOut[size], push[size], glow[size], smash[size], dcThreshold[size];
        float inputTransformer[size], outputTransformer[size], character[size], highPassOn[size], lowPassOn[size],
              link[size], limiterOn[size], limiterRelease[size];
        float drift[2][size], feed[2][size], gain[2][size];

        // The value each of the fourteen control arrays above (gainIn to
        // limiterRelease, in order) holds throughout, or NaN when it varies.
        float constant[14];
        static constexpr int dcThresholdIndex = 5, characterIndex = 8;

        Work() { std::fill (std::begin (constant), std::end (constant), std::numeric_limits<float>::quiet_NaN()); }
    };

    void processBypassed (int numSamples, float* gainReductionDb) noexcept;
    void fillControls (BlockState&, Work&, int start, int length) noexcept;
    void readInput (const BlockState&, Work&, float* const* in, float* const* dryCopy, int length) noexcept;
    void compress (BlockState&, Work&, int length) noexcept;
    static void mixDry (float* const* out, const float* const* dryCopy, int numChannels, int numSamples, float mixValue,
                        float mixStep) noexcept;
    static ColouringChain::Controls controlsFor (const BlockState&, Work&) noexcept;
    static float limiterReleaseCoefficient (int mode, double sampleRate) noexcept;

    double sampleRate = 0.0;
    juce::AudioBuffer<float> dry;
    CompressorCore core;
    ColouringChain colouring;
    Work work[2];

    PowerTargets powerTargets;

    // Per-sample ramps.
    Ramp inputGain, outputGain, push, glow, smash, dcThreshold;
    std::array<Ramp, 2> drift;

    // Block-interpolated ramps.
    BlockRamp inputTransformer, outputTransformer, character, highPassOn, lowPassOn, link, limiterOn, limiterRelease, mix;

    // Safety limiter mode.
    int activeLimiterMode = 0;                 // 0 Off, 1 Safe, 2 Aggro; kept until the limiter has faded out
    int releaseCoefficientMode = -1;           // the mode and rate the release coefficient was made for; -1 none
    double releaseCoefficientRate = 0.0;

    // Input drift.
    juce::Random driftRandom;
    std::optional<juce::int64> fixedDriftSeed;
    int driftHoldSamples = 1;
    int driftCountdown = 0;
};
} // namespace kestrel::dsp
