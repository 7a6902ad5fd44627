/*
 * Animates a text button's hover amount. Entering or pressing eases it up and leaving eases it
 * down, while a 16 ms timer evaluates the ease against the injected clock until 250 ms have
 * passed.
 */
#include "editor/HelpPanelHitbox.h"

HelpPanelHitbox::HelpPanelHitbox (const juce::String& name)
    : juce::TextButton (name)
{
}

HelpPanelHitbox::~HelpPanelHitbox()
{
    stopTimer();
}

void HelpPanelHitbox::animateHover (float target)
{
    hoverFrom = hover;
    hoverTo = juce::jlimit (0.0f, 1.0f, target);
    hoverStart = clock();
    startTimer (16);
}

void HelpPanelHitbox::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    animateHover (1.0f);
}

void HelpPanelHitbox::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    animateHover (0.0f);
}

void HelpPanelHitbox::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    animateHover (1.0f);
}

void HelpPanelHitbox::mouseUp (const juce::MouseEvent& e)
{
    juce::TextButton::mouseUp (e);
}

void HelpPanelHitbox::timerCallback()
{
    const auto t = juce::jlimit (0.0f, 1.0f, (float) (clock() - hoverStart) / (float) fadeMs);
    // Smoothstep easing, 3t² − 2t³. Because it starts from the current hover, a reversed hover
    // continues without a jump.
    hover = hoverFrom + (hoverTo - hoverFrom) * (3.0f - 2.0f * t) * t * t;

    if (t >= 1.0f)
        stopTimer();

    repaint();
}
