#pragma once

// The nineteen host parameters as plain facts: identifiers, names, ranges,
// defaults, labels, the choice lists (the ratios with SMASH among them) and the
// sidechain high-pass index-to-frequency map. This is the one place where each
// of these lives: the signal path, the parameter layout, presets, the host
// state, the A/B comparison, the preset generator, the command-line host and
// the tests all read it.
//
// Plain C++ with no framework types, so that every layer (and a tool that
// talks to the plug-in only through a host interface) can include it. The
// identifiers are stored in presets and host states: never change them.

#include <algorithm>
#include <array>

namespace kestrel
{
namespace params
{
    enum class Kind
    {
        toggle,  // on/off, stored as 0 or 1
        number,  // a float in its own units
        choice   // an index into a list of names
    };

    // One host parameter. Values are in the parameter's own units; a choice's
    // range is 0 .. number of names - 1 and its default an index.
    struct Spec
    {
        const char* id;
        const char* name;
        Kind kind;
        float start, end, interval;  // interval 0: continuous
        float defaultValue;
        const char* label;
    };

    //==========================================================================
    // The choice lists, in the index order that the parameters, presets and the
    // editor share.

    // Each ratio choice with the ratio the gain computer uses for it; SMASH
    // compresses at 100:1 (and drives its own shaper, see the signal path).
    struct RatioChoice
    {
        const char* name;
        float ratio;
    };

    inline constexpr std::array<RatioChoice, 8> ratioChoices { {
        { "1.5:1", 1.5f }, { "2:1", 2.0f }, { "4:1", 4.0f }, { "6:1", 6.0f },
        { "8:1", 8.0f }, { "12:1", 12.0f }, { "20:1", 20.0f }, { "SMASH", 100.0f },
    } };

    inline constexpr int numRatioChoices = (int) ratioChoices.size();
    inline constexpr int smashRatioIndex = 7;
    inline constexpr int defaultRatioIndex = 2;  // "4:1"

    enum LimiterMode { limiterOff = 0, limiterSafe = 1, limiterAggro = 2 };
    inline constexpr std::array<const char*, 3> limiterModeNames { "Off", "Safe", "Aggro" };

    enum KneeMode { kneeHard = 0, kneeSoft = 1 };
    inline constexpr std::array<const char*, 2> kneeModeNames { "Hard", "Soft" };

    enum CompressorMode { classic = 0, vintage = 1 };
    inline constexpr std::array<const char*, 2> compressorModeNames { "Classic", "Vintage" };

    //==========================================================================
    // HPF_SC holds an index, not a frequency: 0 is off and n in 1..241 stands
    // for n + 9 Hz, so 1 is 10 Hz and 241 is 250 Hz.
    inline constexpr int maxHighPassIndex = 241;
    inline constexpr int highPassIndexOffsetHz = 9;
    inline constexpr int minHighPassHz = 1 + highPassIndexOffsetHz;
    inline constexpr int maxHighPassHz = maxHighPassIndex + highPassIndexOffsetHz;

    /** The frequency in Hz of an index, taken into 1..241 first (so 0, off,
        gives the lowest frequency). A NaN stays NaN. */
    constexpr double highPassHzForIndex (double index) noexcept
    {
        return std::min (std::max (index, 1.0), (double) maxHighPassIndex) + highPassIndexOffsetHz;
    }

    /** The index of a frequency in whole Hz: 9 Hz and below is off (0), and
        anything above 250 Hz is the top index. */
    constexpr double highPassIndexForHz (double hz) noexcept
    {
        return hz > highPassIndexOffsetHz ? std::min (hz - highPassIndexOffsetHz, (double) maxHighPassIndex) : 0.0;
    }

    //==========================================================================
    // Release runs on a two-segment map: the first half of the normalised range
    // covers start..100 ms, the second half 100 ms..end.
    inline constexpr float releaseMidpointMs = 100.0f;

    constexpr float releaseFromNormalised (float start, float end, float normalised) noexcept
    {
        const auto c = std::clamp (normalised, 0.0f, 1.0f);

        if (c <= 0.5f)
            return 2.0f * c * (releaseMidpointMs - start) + start;

        return (c - 0.5f) * 2.0f * (end - releaseMidpointMs) + releaseMidpointMs;
    }

    constexpr float releaseToNormalised (float start, float end, float milliseconds) noexcept
    {
        const auto d = std::clamp (milliseconds, start, end);
        const auto result = d <= releaseMidpointMs
                              ? (d - start) / std::max (releaseMidpointMs - start, 0.0001f) * 0.5f
                              : (d - releaseMidpointMs) / std::max (end - releaseMidpointMs, 0.0001f) * 0.5f + 0.5f;
        return std::clamp (result, 0.0f, 1.0f);
    }

    //==========================================================================
    // The parameters, in the order of the layout (and of the processor's
    // parameter list).
    inline constexpr Spec bypass { "Bypass", "Bypass", Kind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, "" };
    inline constexpr Spec inputGain { "inputGain", "Input", Kind::number, -30.0f, 30.0f, 0.0f, 0.0f, "dB" };
    inline constexpr Spec outputGain { "outputGain", "Output", Kind::number, -30.0f, 30.0f, 0.0f, 0.0f, "dB" };

    inline constexpr Spec attack { "Attack", "Attack", Kind::number, 0.01f, 50.0f, 0.01f, 25.0f, "ms" };
    inline constexpr Spec release { "Release", "Release", Kind::number, 1.0f, 1500.0f, 0.0f, 100.0f, "ms" };
    inline constexpr Spec ratio { "ratio", "Ratio", Kind::choice, 0.0f, numRatioChoices - 1.0f, 1.0f, defaultRatioIndex, "" };
    inline constexpr Spec threshold { "threshold", "Threshold", Kind::number, -50.0f, 0.0f, 0.0f, -10.0f, "dB" };

    inline constexpr Spec limiterMode { "SafeLimiterMode", "Limiter Mode", Kind::choice,
                                        0.0f, limiterModeNames.size() - 1.0f, 1.0f, limiterSafe, "" };
    inline constexpr Spec kneeType { "kneeType", "Knee Mode", Kind::choice, 0.0f, kneeModeNames.size() - 1.0f, 1.0f, kneeSoft, "" };
    inline constexpr Spec dualMono { "DualMono", "Channel Mode (ignored in mono)", Kind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, "" };
    inline constexpr Spec releaseShape { "ReleaseShape", "DC Threshold", Kind::number, 0.0f, 1.0f, 0.0f, 0.0f, "%" };
    inline constexpr Spec character { "MOD", "Compressor Mode", Kind::choice,
                                      0.0f, compressorModeNames.size() - 1.0f, 1.0f, classic, "" };
    inline constexpr Spec sidechainHpf { "HPF_SC", "Sidechain HPF", Kind::number, 0.0f, maxHighPassIndex, 1.0f, 0.0f, "Hz" };
    inline constexpr Spec sidechainLpf { "LPF_SC", "Sidechain LPF", Kind::toggle, 0.0f, 1.0f, 1.0f, 0.0f, "" };
    inline constexpr Spec mix { "Mix", "Global Mix", Kind::number, 0.0f, 1.0f, 0.0f, 1.0f, "%" };

    inline constexpr Spec evenSaturation { "EvenSaturation", "PUSH", Kind::number, 0.0f, 100.0f, 0.0f, 0.0f, "%" };
    inline constexpr Spec oddSaturation { "OddSaturation", "GLOW", Kind::number, 0.0f, 100.0f, 0.0f, 0.0f, "%" };
    inline constexpr Spec inputTransformer { "TRAFO1", "Input Transformer", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, "" };
    inline constexpr Spec outputTransformer { "TRAFO2", "Output Transformer", Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, "" };

    inline constexpr int numParameters = 19;

    inline constexpr std::array<const Spec*, numParameters> all {
        &bypass, &inputGain, &outputGain,
        &attack, &release, &ratio, &threshold,
        &limiterMode, &kneeType, &dualMono, &releaseShape, &character, &sidechainHpf, &sidechainLpf, &mix,
        &evenSaturation, &oddSaturation, &inputTransformer, &outputTransformer
    };

    // The host's groups: each takes the next 'size' parameters of 'all'.
    struct Group
    {
        const char* id;
        const char* name;
        int size;
    };

    inline constexpr std::array<Group, 4> groups { {
        { "general", "General", 3 },
        { "compressor", "Compressor", 4 },
        { "advanced", "Advanced", 8 },
        { "character", "Character", 4 },
    } };
} // namespace params

//==============================================================================
// The identifiers by themselves, for code that only addresses parameters.
namespace ids
{
    inline constexpr const char* bypass            = params::bypass.id;
    inline constexpr const char* inputGain         = params::inputGain.id;
    inline constexpr const char* outputGain        = params::outputGain.id;
    inline constexpr const char* attack            = params::attack.id;
    inline constexpr const char* release           = params::release.id;
    inline constexpr const char* ratio             = params::ratio.id;
    inline constexpr const char* threshold         = params::threshold.id;
    inline constexpr const char* limiterMode       = params::limiterMode.id;
    inline constexpr const char* kneeType          = params::kneeType.id;
    inline constexpr const char* dualMono          = params::dualMono.id;
    inline constexpr const char* releaseShape      = params::releaseShape.id;
    inline constexpr const char* character         = params::character.id;
    inline constexpr const char* sidechainHpf      = params::sidechainHpf.id;
    inline constexpr const char* sidechainLpf      = params::sidechainLpf.id;
    inline constexpr const char* mix               = params::mix.id;
    inline constexpr const char* evenSaturation    = params::evenSaturation.id;
    inline constexpr const char* oddSaturation     = params::oddSaturation.id;
    inline constexpr const char* inputTransformer  = params::inputTransformer.id;
    inline constexpr const char* outputTransformer = params::outputTransformer.id;

    // The type of the parameter tree, of preset files and of stored states.
    inline constexpr const char* parameterTreeType = "PARAMETERS_V2";

    inline constexpr int numParameters = params::numParameters;

    // In the order of the layout.
    inline constexpr std::array<const char*, numParameters> all = []
    {
        std::array<const char*, numParameters> result {};

        for (size_t i = 0; i < result.size(); ++i)
            result[i] = params::all[i]->id;

        return result;
    }();

    inline constexpr int numTracked = 17;

    // Every parameter but Bypass and kneeType. This order is also the order of the
    // stored baselines and of the bits of the dirty masks: never reorder it.
    inline constexpr std::array<const char*, numTracked> tracked {
        inputGain, outputGain, attack, release, threshold, ratio,
        evenSaturation, oddSaturation, releaseShape, mix, dualMono, character,
        limiterMode, sidechainHpf, sidechainLpf, inputTransformer, outputTransformer
    };
} // namespace ids
} // namespace kestrel
