#pragma once

// The message text of every dialog: a label that wraps its text, centres each
// line, never squeezes it, and scrolls it with a thin scroll bar at the right
// when it is taller than the label (mouse wheel or the bar). A text that fits
// is centred vertically. Text, font, colour and bounds are set as on any
// juce::Label.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenmark::ui
{
class ModalMessageLabel : public juce::Label,
                          private juce::ScrollBar::Listener
{
public:
    static constexpr int scrollBarWidth = 10;
    static constexpr int textMargin = 14;       // kept free at the right for the scroll bar
    static constexpr int heightPadding = 4;     // added below the text
    static constexpr double wheelStepPx = 140.0;
    static constexpr double smoothWheelStepPx = 512.0;

    ModalMessageLabel();
    ~ModalMessageLabel() override;

    // Height in pixels that the text needs at this label width.
    int preferredHeight (int width) const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void colourChanged() override;

    const juce::ScrollBar& getScrollBar() const noexcept { return scrollBar; }

protected:
    void textWasChanged() override;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    juce::TextLayout makeLayout (int labelWidth) const;
    void layOut();
    int textHeight() const;

    juce::TextLayout layout;
    juce::ScrollBar scrollBar { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalMessageLabel)
};
} // namespace Brenmark::ui
