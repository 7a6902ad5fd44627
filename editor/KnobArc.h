#pragma once

// The rotary arc of every knob of the editor, the main view's and the hidden
// developer panel's alike: 225 to 495 degrees, stopping at the ends.

#include <juce_core/juce_core.h>

namespace kestrel::editor
{
constexpr float knobStartAngle = juce::MathConstants<float>::pi * 1.25f;  // radians
constexpr float knobEndAngle = juce::MathConstants<float>::pi * 2.75f;    // radians
} // namespace kestrel::editor
