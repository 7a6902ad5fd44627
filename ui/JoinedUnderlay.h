#pragma once

// A strip of colour behind buttons that touch each other, so that the rounded
// or anti-aliased edges of two joined buttons show no seam between them. The
// editor sizes it to cover itself and places it directly behind the buttons;
// it takes no mouse clicks.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brenRescale
{
class JoinedUnderlay : public juce::Component
{
public:
    struct Join
    {
        juce::Component* left = nullptr;
        juce::Component* right = nullptr;
    };

    JoinedUnderlay() = default;

    /** The buttons must share the underlay's parent and coordinates. */
    void setJoins (const std::array<Join, 3>& newJoins, juce::Colour newColour);

    void paint (juce::Graphics& g) override;

private:
    std::array<Join, 3> joins {};
    juce::Colour colour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoinedUnderlay)
};
} // namespace brenRescale
