#pragma once

// The host parameter identifiers. The signal path, presets, the host state, the
// editor and the command-line host all address parameters by these strings, so
// they never change. Header-only on purpose: tools that talk to the plug-in
// through a host interface include it without linking the processor.

#include <array>

namespace kestrel::ids
{
inline constexpr const char* bypass          = "Bypass";
inline constexpr const char* inputGain       = "inputGain";
inline constexpr const char* outputGain      = "outputGain";
inline constexpr const char* attack          = "Attack";
inline constexpr const char* release         = "Release";
inline constexpr const char* ratio           = "ratio";
inline constexpr const char* threshold       = "threshold";
inline constexpr const char* limiterMode     = "SafeLimiterMode";
inline constexpr const char* kneeType        = "kneeType";
inline constexpr const char* dualMono        = "DualMono";
inline constexpr const char* releaseShape    = "ReleaseShape";
inline constexpr const char* character       = "MOD";
inline constexpr const char* sidechainHpf    = "HPF_SC";
inline constexpr const char* sidechainLpf    = "LPF_SC";
inline constexpr const char* mix             = "Mix";
inline constexpr const char* evenSaturation  = "EvenSaturation";
inline constexpr const char* oddSaturation   = "OddSaturation";
inline constexpr const char* inputTransformer  = "TRAFO1";
inline constexpr const char* outputTransformer = "TRAFO2";

// The type of the parameter tree, of preset files and of stored states.
inline constexpr const char* parameterTreeType = "PARAMETERS_V2";

inline constexpr int numParameters = 19;

// In the order of the layout (and of the processor's parameter list).
inline constexpr std::array<const char*, numParameters> all {
    bypass, inputGain, outputGain,
    attack, release, ratio, threshold,
    limiterMode, kneeType, dualMono, releaseShape, character, sidechainHpf, sidechainLpf, mix,
    evenSaturation, oddSaturation, inputTransformer, outputTransformer
};

inline constexpr int numTracked = 17;

// Every parameter but Bypass and kneeType. This order is also the order of the
// stored baselines and of the bits of the dirty masks: never reorder it.
inline constexpr std::array<const char*, numTracked> tracked {
    inputGain, outputGain, attack, release, threshold, ratio,
    evenSaturation, oddSaturation, releaseShape, mix, dualMono, character,
    limiterMode, sidechainHpf, sidechainLpf, inputTransformer, outputTransformer
};
} // namespace kestrel::ids
