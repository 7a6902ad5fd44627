#pragma once

// Driving controls without a window: mouse events made by hand, a clock the
// test sets, and a count of the repaints a component asks for.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrel::test
{
// A mouse event on component at position, pressed at pressPosition.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys mods = {}, juce::Point<float> pressPosition = {},
                                    int clicks = 1)
{
    const auto time = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, time, pressPosition, time,
             clicks, position != pressPosition };
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys leftButtonWithShift (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Counts the repaints of a visible component: JUCE tells a component's cached
// image about every area it invalidates, with or without a window.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    // The component owns the counter from here on.
    static RepaintCounter& attachTo (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        return *counter;
    }

    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
};
} // namespace kestrel::test
