#pragma once

// The developer tuning values of the compressor model: fifty-three named floats,
// each with a default and a range, that the hidden developer panel shows and edits.
// They are not host parameters and nothing saves them. The signal path does not
// read them: its tuning constants are fixed numbers, so changing a value here
// changes only what reading it back returns.
//
// Message thread only; no lock.

#include <juce_core/juce_core.h>

#include <array>

class DevTuning
{
public:
    struct Field
    {
        const char* name;
        float defaultValue;
        float minimum;
        float maximum;
    };

    static constexpr int numFields = 53;
    static const std::array<Field, numFields> fields;

    DevTuning() noexcept;

    // The table's entry for a name, or null for a name that is not in the table.
    static const Field* findField (const juce::String& name) noexcept;

    // The stored value of a name, or null for a name that is not in the table.
    // Names are compared exactly, in the table's order.
    float* find (const juce::String& name) noexcept;
    const float* find (const juce::String& name) const noexcept;

    // Stores the value clamped to the name's range (lower bound first). Non-finite
    // values and unknown names are ignored.
    void set (const juce::String& name, float value) noexcept;

    // The stored value, or 0 for an unknown name.
    float get (const juce::String& name) const noexcept;

private:
    std::array<float, numFields> values {};
};
