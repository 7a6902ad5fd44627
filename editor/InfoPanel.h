#pragma once

// A plain component drawn as the interface's shadowed panel: the editor's
// options panel behind "+", its help panel and its developer panel.

#include <juce_gui_basics/juce_gui_basics.h>

class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    void paint (juce::Graphics& g) override;

private:
    static constexpr float cornerRadius = 12.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
