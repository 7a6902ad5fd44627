#pragma once

// The tooltip window of an editor inside a host's window: a child of the
// editor's content, so it places itself in the content's coordinates and
// scales with the interface; drawn by the content's look-and-feel.
//
// JUCE's TooltipWindow gives no tip while the process is not the foreground
// one, which on Linux means until a window of this process has had the X
// focus: inside a host, whose window holds the focus, no tip would show until
// the editor was clicked. This one asks only what JUCE asks besides: no mouse
// button held, and the component not behind a modal one (the open size menu).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrenUI
{
class EmbeddedTooltipWindow : public juce::TooltipWindow
{
public:
    /** Becomes a (hidden) child of parent. */
    explicit EmbeddedTooltipWindow (juce::Component& parent, int delayMs = 700);

    juce::String getTipFor (juce::Component& component) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTooltipWindow)
};
} // namespace BrenUI
