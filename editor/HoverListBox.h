#pragma once

// A list box that knows which row the mouse is over, so that its model can
// paint a hover fill. It listens to the rows themselves (its viewport's viewed
// component, nested children included), because the rows, not the list, get
// the mouse events.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace BrenDialog
{
class HoverListBox : public juce::ListBox
{
public:
    HoverListBox (const juce::String& name, juce::ListBoxModel* rowModel);
    ~HoverListBox() override;

    // Runs when the mouse leaves the rows; empty by default.
    std::function<void()> onHoverEnd;

    // Starts listening to the rows, once; does nothing while the viewport has
    // no viewed component yet (resized tries again).
    void listenToRows();

    // The row under the mouse, -1 for none.
    int getHoveredRow() const noexcept { return hoveredRow; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

private:
    void trackHover (const juce::MouseEvent& event);

    bool listeningToRows = false;
    int hoveredRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverListBox)
};
} // namespace BrenDialog
