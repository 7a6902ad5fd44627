#pragma once

// Which field of the signal path's BlockParameters each host parameter fills.
// The processor reads its parameters through this table once per block, and
// the engine tests set a block's parameters by identifier through it.

#include "engine/ParameterTable.h"
#include "engine/SignalPath.h"

#include <array>
#include <cstring>

namespace kestrel::dsp
{
struct BlockParameterField
{
    const char* id;
    float BlockParameters::*field;
};

// In the order of the layout.
inline constexpr std::array<BlockParameterField, ids::numParameters> blockParameterFields { {
    { ids::bypass, &BlockParameters::bypass },
    { ids::inputGain, &BlockParameters::inputGainDb },
    { ids::outputGain, &BlockParameters::outputGainDb },
    { ids::attack, &BlockParameters::attackMs },
    { ids::release, &BlockParameters::releaseMs },
    { ids::ratio, &BlockParameters::ratioIndex },
    { ids::threshold, &BlockParameters::thresholdDb },
    { ids::limiterMode, &BlockParameters::limiterMode },
    { ids::kneeType, &BlockParameters::kneeType },
    { ids::dualMono, &BlockParameters::dualMono },
    { ids::releaseShape, &BlockParameters::releaseShape },
    { ids::character, &BlockParameters::character },
    { ids::sidechainHpf, &BlockParameters::sidechainHpf },
    { ids::sidechainLpf, &BlockParameters::sidechainLpf },
    { ids::mix, &BlockParameters::mix },
    { ids::evenSaturation, &BlockParameters::evenSaturation },
    { ids::oddSaturation, &BlockParameters::oddSaturation },
    { ids::inputTransformer, &BlockParameters::inputTransformer },
    { ids::outputTransformer, &BlockParameters::outputTransformer },
} };

/** The field for a parameter identifier, or null for an unknown one. */
inline float* findBlockParameter (BlockParameters& parameters, const char* id) noexcept
{
    for (const auto& entry : blockParameterFields)
        if (std::strcmp (entry.id, id) == 0)
            return &(parameters.*entry.field);

    return nullptr;
}
} // namespace kestrel::dsp
