#pragma once

// The one flat text button of the interface: top-bar buttons, the preset
// display, panel switches, menu rows and dialog buttons. A filled rectangle
// with individually rounded corners and a caption; its colours come from its
// own flags and from component properties that its owner sets:
//   "isPresetDisplay" (bool)     caption always centred
//   "isDialogButton" (bool)      with the role style, hovers towards pink
//   "brenStateMenuButton" (bool) opaque disabled look with a dark caption
//   "role" (text), "modeIndex" (int)  the role style's palette
//   "menuHoverLock" (bool)       the mouse leaving keeps the highlight
// It fades a highlight in and out over 250 ms, hands a right press to
// onRightClick instead of clicking, and never reacts to keys (a focused button
// lets Return and Escape travel on to its parents). Message thread only.

#include "ui/AnimationClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class BarButton : public juce::Button, public juce::Timer
{
public:
    BarButton (const juce::String& caption, const juce::Font& font);
    ~BarButton() override;

    // Called on a right-button press; the press never clicks the button.
    std::function<void (const juce::MouseEvent&)> onRightClick;

    // These show at the next repaint; owners set them before the first show.
    void setLightText (bool shouldUseLightText);
    void setJustification (juce::Justification newJustification);
    void setFont (const juce::Font& newFont);
    void setRoleStyle(); // colours from "role" and "modeIndex"; cannot be undone
    void setTextInset (int pixels);

    // Radii in pixels; these repaint.
    void setCornerRadius (float radius);
    void setCornerRadii (float topLeft, float topRight, float bottomLeft, float bottomRight);
    std::array<float, 4> getCornerRadii() const noexcept; // top-left, top-right, bottom-left, bottom-right

    // The selected look (the active A/B slot). Repaints only on a change.
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    // Fades the highlight from where it is to target (0..1) over 250 ms.
    void animateHighlight (float target);

    void setClock (BrenUI::MillisecondClock newClock);

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // 16 ms while a fade runs.
    void timerCallback() override;

protected:
    void paintButton (juce::Graphics& g, bool highlightedByJuce, bool downByJuce) override;

private:
    struct Colours
    {
        juce::Colour fill, caption;
    };

    struct RoleColours
    {
        juce::Colour background, hover, caption;
    };

    Colours chooseColours() const;
    RoleColours roleColours() const;
    void fillBackground (juce::Graphics& g, juce::Colour fill) const;

    juce::Font font;
    bool active = false;
    bool rightPressInProgress = false; // its mouse-up is swallowed
    bool lightText = false;
    float cornerRadii[4] { 12.0f, 12.0f, 12.0f, 12.0f }; // top-left, top-right, bottom-left, bottom-right
    bool roleStyle = false;
    float highlight = 0.0f; // 0..1
    float highlightFrom = 0.0f, highlightTo = 0.0f;
    juce::uint32 highlightStart = 0; // clock milliseconds
    juce::Justification justification { juce::Justification::centred };
    int textInset = 0; // pixels kept free left and right of the caption
    BrenUI::MillisecondClock clock = BrenUI::systemMillisecondClock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarButton)
};
