#pragma once

// A small floating text field that a slider lays over its name label for typed
// entry. Return commits the trimmed text (onCommit); Escape, a loss of focus or
// a press anywhere outside it dismisses it (onDismiss). Either way it fades out
// over 50 ms, calls onClosed and deletes itself: whoever made it with new keeps
// no more than a safe pointer to it. Message thread only.

#include "ui/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class InlineInputCapsule : public juce::Component, public juce::Timer
{
public:
    explicit InlineInputCapsule (BrenUI::MillisecondClock clock = BrenUI::systemMillisecondClock());
    ~InlineInputCapsule() override;

    std::function<void (const juce::String&)> onCommit;
    std::function<void()> onDismiss;
    std::function<void()> onClosed; // just before the capsule deletes itself

    // Centres a 64 x 32 capsule on target (in parent's coordinates), with an
    // empty field in the given colour and font that takes the keyboard focus,
    // and fades it in.
    void show (juce::Component& parent, juce::Rectangle<int> target, juce::Colour colour, const juce::Font& font);

    void dismiss();

    juce::TextEditor& getTextField() noexcept { return textField; }
    bool isFadingOut() const noexcept { return state == fadingOut; }

    // Received as the desktop's global mouse listener while shown.
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    enum State { fadingIn, shown, fadingOut };

    void commit();
    void startFadeOut();
    void stopListeningToMouse();

    juce::TextEditor textField;
    int state = shown;
    juce::uint32 phaseStart = 0; // clock milliseconds
    bool listeningToMouse = false;

    BrenUI::MillisecondClock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineInputCapsule)
};
