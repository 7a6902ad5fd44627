#pragma once

// The look of the invisible hit area over the logo: a soft dark rounded
// rectangle that fades in with the pointer, and no caption. The hit area tells
// its hover amount through HoverAmountSource; any other button shows the shade
// at full strength while highlighted or held down. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrenUI
{
// A button whose hover shade is animated by the button itself.
class HoverAmountSource
{
public:
    virtual ~HoverAmountSource() = default;
    virtual float hoverAmount() const = 0; // 0..1
};
} // namespace BrenUI

class BrenmarkHitboxLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};
