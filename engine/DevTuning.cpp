/*
 * Keeps one float per developer tuning field and reads or writes it by exact name. The constructor
 * gives each value its field's default. find matches the name against the table in order and turns
 * the entry's position into an index into values. set and get both go through find, so an unknown
 * name changes nothing and reads back as 0.
 */
#include "engine/DevTuning.h"

#include <cmath>

// Each entry is name, default, minimum and maximum. An entry's position in this table is the index
// of its value, and findField stops at the first match, so a repeated name would leave the later
// entry unreachable.
const std::array<DevTuning::Field, DevTuning::numFields> DevTuning::fields { {
    { "DevAttackCurve",           1.0f,   0.1f,  5.0f },
    { "DevAttackHoldMs",          0.5f,   0.0f,  20.0f },
    { "DevAttackOvershoot",       0.03f,  0.0f,  0.8f },
    { "DevAttackBlend",           0.7f,   0.0f,  1.0f },
    { "DevAttackRippleDamp",      0.65f,  0.0f,  1.0f },
    { "DevAttackAsym",            0.02f,  0.0f,  0.25f },
    { "DevPeakRmsBlend",          0.25f,  0.0f,  1.0f },
    { "DevDetectorSpeed",         1.0f,   0.1f,  5.0f },
    { "DevDetectorShape",         1.0f,   0.05f, 8.0f },
    { "DevDetectorSaturation",    0.03f,  0.0f,  0.5f },
    { "DevDetectorAsym",          0.03f,  0.0f,  1.0f },
    { "DevDetectorMemory",        0.25f,  0.0f,  1.0f },
    { "DevThresholdSplit1",       -18.0f, -40.0f, 0.0f },
    { "DevThresholdSplit2",       -6.0f,  -30.0f, 6.0f },
    { "DevCompressionEven",       1.0f,   0.0f,  6.0f },
    { "DevCompressionOdd",        1.0f,   0.0f,  6.0f },
    { "DevKneeCurvature",         1.0f,   0.05f, 8.0f },
    { "DevKneeWidth",             6.0f,   0.1f,  18.0f },
    { "DevConcavity",             0.6f,   0.05f, 8.0f },
    { "DevStageSplit",            0.4f,   0.0f,  1.0f },
    { "DevTailWeight",            1.2f,   0.05f, 20.0f },
    { "DevReleaseHangMs",         0.0f,   0.0f,  80.0f },
    { "DevReleaseFloorDrag",      0.03f,  0.0f,  0.25f },
    { "DevReleaseBounce",         0.01f,  0.0f,  0.2f },
    { "DevRipple",                0.04f,  0.0f,  1.0f },
    { "DevMassAmount",            0.05f,  0.0f,  0.5f },
    { "DevMassTauMs",             90.0f,  2.0f,  600.0f },
    { "DevMassDepth",             0.8f,   0.0f,  4.0f },
    { "DevAsymSkew",              0.04f,  0.0f,  0.35f },
    { "DevReleaseActivation",     1.0f,   0.0f,  2.0f },
    { "DevStageWidth",            0.8f,   0.01f, 6.0f },
    { "DevDetectorBlend",         1.0f,   0.0f,  3.0f },
    { "DevAttackReleaseCoupling", 0.35f,  0.0f,  3.0f },
    { "DevGrDepthCoupling",       0.8f,   0.0f,  4.0f },
    { "DevHitDensityMemory",      0.3f,   0.0f,  3.0f },
    { "DevStereoLinkBehavior",    1.0f,   0.0f,  3.0f },
    { "DevTailStart",             0.55f,  0.0f,  1.0f },
    { "DevTailStretch",           1.0f,   0.1f,  12.0f },
    { "DevTailCurvature",         1.0f,   0.05f, 8.0f },
    { "DevTailFloor",             0.0f,   0.0f,  1.0f },
    { "DevTailBloom",             0.0f,   0.0f,  1.0f },
    { "DevTailMemory",            0.0f,   0.0f,  3.0f },
    { "DevTailAsym",              0.0f,   0.0f,  1.0f },
    { "DevTailDrag",              0.0f,   0.0f,  1.0f },
    { "DevTailReset",             1.0f,   0.0f,  1.0f },
    { "DevShapeMatchMod",         0.0f,   0.0f,  1.0f },   // a switch: 0 or 1
    { "DevAttackShoulder",        1.0f,   0.05f, 12.0f },
    { "DevAttackShoulderLength",  0.2f,   0.0f,  1.0f },
    { "DevReleaseShoulder",       1.0f,   0.05f, 12.0f },
    { "DevReleaseShoulderLength", 0.25f,  0.0f,  1.0f },
    { "DevLateTailRoundness",     1.5f,   0.05f, 16.0f },
    { "DevLateTailStart",         0.55f,  0.05f, 0.95f },
    { "DevV3",                    0.0f,   0.0f,  1.0f },   // a switch: 0 or 1
} };

DevTuning::DevTuning() noexcept
{
    // fields.size() equals numFields, so every slot of values, zeroed by its initialiser, is
    // replaced by its field's default.
    for (size_t i = 0; i < fields.size(); ++i)
        values[i] = fields[i].defaultValue;
}

const DevTuning::Field* DevTuning::findField (const juce::String& name) noexcept
{
    // A linear scan with exact string comparison, so an unknown name costs all 53 comparisons
    // before null is returned.
    for (const auto& field : fields)
        if (name == field.name)
            return &field;

    return nullptr;
}

float* DevTuning::find (const juce::String& name) noexcept
{
    // The pointer difference is the entry's position: "DevAttackOvershoot", the third entry, gives
    // values[2].
    if (const auto* field = findField (name))
        return &values[(size_t) (field - fields.data())];

    return nullptr;
}

const float* DevTuning::find (const juce::String& name) const noexcept
{
    // The non-const overload only looks up and returns an address, so this one reuses it and hands
    // the result back as a pointer to const.
    return const_cast<DevTuning*> (this)->find (name);
}

void DevTuning::set (const juce::String& name, float value) noexcept
{
    // NaN and infinities are dropped before the lookup, so the stored value stays as it was.
    if (! std::isfinite (value))
        return;

    if (auto* stored = find (name))
    {
        // The reverse of find's mapping: the value's offset in values picks its table entry and so
        // its range.
        const auto& field = fields[(size_t) (stored - values.data())];

        // For example, DevAttackHoldMs (range 0..20) set to 25 stores 20, and set to -1 stores 0.
        if (value < field.minimum)
            value = field.minimum;

        if (value > field.maximum)
            value = field.maximum;

        *stored = value;
    }
}

float DevTuning::get (const juce::String& name) const noexcept
{
    if (const auto* stored = find (name))
        return *stored;

    // Many fields can legally hold 0, so this result does not tell an unknown name from a stored
    // zero; find does.
    return 0.0f;
}
