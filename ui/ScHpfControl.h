#pragma once

// The value box of the sidechain high-pass filter: "SC HPF: OFF" on charcoal, or
// "SC HPF: 120hz" on green. Dragging, the mouse wheel and a double-click (off)
// change the cutoff. The box holds no value of its own: it reads and writes the
// cutoff in hertz through callbacks that its owner installs, and brackets every
// change of the user's with the owner's gesture callbacks. Colour and caption
// changes fade over 250 ms; a 16 ms timer picks up changes made elsewhere
// (automation, presets). Message thread only.

#include "ui/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ScHpfControl : public juce::Component, public juce::Timer
{
public:
    // Cutoffs below this are "off"; on values are whole hertz up to the maximum.
    static constexpr float minimumOnHz = 10.0f;
    static constexpr float maximumHz = 250.0f;

    ScHpfControl();
    ~ScHpfControl() override;

    // readValue: the cutoff in Hz, 0 for off. writeValue: sets it (0 = off).
    // The gesture callbacks bracket every change the user makes. Any of them may
    // be empty: an empty readValue reads as off. Starts the 16 ms timer.
    void setCallbacks (std::function<float()> readValue,
                       std::function<void (float)> writeValue,
                       std::function<void()> onGestureBegin,
                       std::function<void()> onGestureEnd);

    // Sends hz through writeValue: below 10 Hz as 0 (off), otherwise rounded to
    // whole hertz and limited to 10..250. Opens no gesture of its own.
    void setValue (float hz);

    static juce::String captionFor (float hz);

    // What the box shows now: the caption fading in (or shown) and the fill.
    const juce::String& getCaption() const noexcept { return incomingCaption; }
    juce::Colour getFillColour() const noexcept     { return colour; }

    void setClock (BrenUI::MillisecondClock newClock);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    void timerCallback() override;

private:
    float readHz() const;
    juce::Colour targetColour() const;
    void refreshTargets();
    void advanceAnimations();
    float fadeProgress (juce::uint32 start) const;
    void beginGesture();
    void endGesture();

    std::function<float()> readValue;
    std::function<void (float)> writeValue;
    std::function<void()> onGestureBegin, onGestureEnd;

    bool dragging = false;  // a press is down and its gesture is open
    float dragStartValue = 0.0f;

    juce::Colour colour, colourFrom, colourTarget;
    juce::String outgoingCaption, incomingCaption;
    juce::uint32 colourStart = 0, captionStart = 0; // clock milliseconds
    float captionProgress = 1.0f;
    bool colourFading = false, captionFading = false;

    BrenUI::MillisecondClock clock = BrenUI::systemMillisecondClock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScHpfControl)
};
