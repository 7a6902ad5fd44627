#pragma once

// The invisible button over the logo that opens and closes the help panel. Its
// look-and-feel draws a dark rounded shade whose strength follows the hover
// amount, which eases in and out over 250 ms. Message thread only.

#include "ui/AnimationClock.h"
#include "ui/BrenmarkHitboxLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

class HelpPanelHitbox : public juce::TextButton,
                        public BrenUI::HoverAmountSource,
                        private juce::Timer
{
public:
    explicit HelpPanelHitbox (const juce::String& name);
    ~HelpPanelHitbox() override;

    float hoverAmount() const override { return hover; }  // read by BrenmarkHitboxLNF

    /** Eases the hover amount from where it is to target (0..1) over 250 ms. */
    void animateHover (float target);

    void setClock (BrenUI::MillisecondClock newClock) { clock = std::move (newClock); }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void timerCallback() override;  // public so that tests can step it

private:
    static constexpr int fadeMs = 250;

    float hover = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStart = 0;  // milliseconds of clock
    BrenUI::MillisecondClock clock = BrenUI::systemMillisecondClock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanelHitbox)
};
