/*
 * Fades a click-through coloured shape in and out on a timer: show ramps to an alpha and stays,
 * hide ramps to zero and hides, and flash runs fade-in and fade-out cycles that start from zero.
 * All three set mode, phase, start alpha and elapsed time; timerCallback then advances the elapsed
 * time and hands it to stepFadeIn or stepFadeOut, which set the alpha and choose the next phase.
 * paint draws either the shared panel style or a plain fill with one radius or four.
 */
#include "editor/EphemeralOverlay.h"

#include "ui/PanelStyle.h"

EphemeralOverlay::EphemeralOverlay()
{
    // Starts transparent and hidden, so nothing shows until an animation runs; clicks go through
    // to whatever lies below.
    setInterceptsMouseClicks (false, false);
    setAlpha (0.0f);
    setVisible (false);
}

EphemeralOverlay::~EphemeralOverlay()
{
    stopTimer();
}

void EphemeralOverlay::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void EphemeralOverlay::setCornerRadius (float radius)
{
    setCornerRadii (radius, radius, radius, radius);
}

void EphemeralOverlay::setCornerRadii (float topLeft, float topRight, float bottomLeft, float bottomRight)
{
    cornerRadii[0] = topLeft;
    cornerRadii[1] = topRight;
    cornerRadii[2] = bottomLeft;
    cornerRadii[3] = bottomRight;
    repaint();
}

void EphemeralOverlay::placeOver (juce::Component& target, juce::Component& fallbackParent)
{
    auto* parent = target.getParentComponent() != nullptr ? target.getParentComponent() : &fallbackParent;

    // Reparents only when the parent changes; the target's bounds are in its parent's coordinates,
    // so the overlay has to share that parent.
    if (getParentComponent() != parent)
    {
        if (auto* oldParent = getParentComponent())
            oldParent->removeChildComponent (this);

        setVisible (true);
        parent->addAndMakeVisible (this);
    }

    setBounds (target.getBounds());
    toFront (false);
}

void EphemeralOverlay::setUseShadowPanel()
{
    useShadowPanel = true;
    repaint();
}

void EphemeralOverlay::show (float alpha)
{
    // A repeated call for the same alpha while already shown does nothing, so the fade does not
    // restart.
    if (isVisible() && mode == shown && juce::approximatelyEqual (targetAlpha, alpha))
        return;

    mode = shown;
    fadeInMs = showHideFadeMs;
    fadeOutMs = 0;
    targetAlpha = juce::jlimit (0.0f, 1.0f, alpha);
    elapsed = 0.0f;
    phase = fadingIn;
    // Fading from the current alpha lets a show that interrupts a hide turn around without a jump.
    startAlpha = getAlpha();

    setVisible (true);
    toFront (false);
    startTimer (tickIntervalMs);
}

void EphemeralOverlay::hide()
{
    fadeOutMs = showHideFadeMs;
    startAlpha = getAlpha();

    if (! isVisible() || startAlpha <= 0.001f)
    {
        stopTimer();
        setAlpha (0.0f);
        setVisible (false);
        return;
    }

    mode = hiding;
    elapsed = 0.0f;
    phase = fadingOut;
    startTimer (tickIntervalMs);
}

void EphemeralOverlay::flash (int newFadeInMs, int newFadeOutMs, float peakAlpha, int newRepeats)
{
    mode = flashing;
    fadeInMs = newFadeInMs;
    fadeOutMs = newFadeOutMs;
    targetAlpha = juce::jlimit (0.0f, 1.0f, peakAlpha);
    startAlpha = 0.0f;
    elapsed = 0.0f;
    phase = fadingIn;
    repeats = newRepeats;

    setAlpha (0.0f);
    setVisible (true);
    toFront (false);
    startTimer (tickIntervalMs);
}

void EphemeralOverlay::timerCallback()
{
    elapsed += tickSeconds;

    if (phase == fadingIn)
        stepFadeIn();
    else
        stepFadeOut();

    repaint();
}

void EphemeralOverlay::stepFadeIn()
{
    // jmax guards against a zero fade time. With 60 ms, each tick adds 1/60 s, so t reaches 1 on
    // the fourth tick.
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / ((float) juce::jmax (fadeInMs, 1) / 1000.0f));
    setAlpha (startAlpha + (targetAlpha - startAlpha) * t);

    if (t < 1.0f)
        return;

    if (mode == flashing)
    {
        startAlpha = targetAlpha;
        phase = fadingOut;
        elapsed = 0.0f;
    }
    else
    {
        stopTimer();
    }
}

void EphemeralOverlay::stepFadeOut()
{
    const auto t = juce::jlimit (0.0f, 1.0f, elapsed / ((float) juce::jmax (fadeOutMs, 1) / 1000.0f));
    setAlpha ((1.0f - t) * startAlpha);

    if (t < 1.0f)
        return;

    // The post-decrement counts cycles. With repeats 2, the first fade-out sees 2 and starts
    // another cycle, and the second sees 1 and stops; 0 or 1 gives a single cycle.
    const auto cyclesLeft = repeats--;

    if (mode == flashing && cyclesLeft >= 2)
    {
        elapsed = 0.0f;
        phase = fadingIn;
        startAlpha = 0.0f;
        setAlpha (0.0f);
        setVisible (true);
        return;
    }

    stopTimer();
    setVisible (false);
}

bool EphemeralOverlay::allCornersEqual() const
{
    return juce::approximatelyEqual (cornerRadii[0], cornerRadii[1])
        && juce::approximatelyEqual (cornerRadii[0], cornerRadii[2])
        && juce::approximatelyEqual (cornerRadii[0], cornerRadii[3]);
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    const auto equal = allCornersEqual();

    // The panel style applies only when all four corners share one positive radius; otherwise the
    // plain colour fill below is used.
    if (useShadowPanel && equal && cornerRadii[0] > 0.0f)
    {
        auto style = BrenUI::defaultPanelStyle();
        style.cornerRadius = cornerRadii[0];
        BrenUI::drawPanel (g, area, style);
        return;
    }

    g.setColour (colour);

    if (equal && cornerRadii[0] <= 0.0f)
        g.fillRect (area);
    else if (equal)
        g.fillRoundedRectangle (area, cornerRadii[0]);
    else
        g.fillPath (BrenUI::roundedRectPath (area, cornerRadii[0], cornerRadii[1], cornerRadii[2], cornerRadii[3]));
}
