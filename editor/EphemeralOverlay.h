#pragma once

// A click-transparent rounded rectangle that fades in and out over the editor:
// the bypass dimming (shown and kept), the flash after a preset load, the flash
// over a pressed button and the A/B toast (flashed). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class EphemeralOverlay : public juce::Component,
                         private juce::Timer
{
public:
    EphemeralOverlay();
    ~EphemeralOverlay() override;

    void setColour (juce::Colour newColour);
    void setCornerRadius (float radius);
    void setCornerRadii (float topLeft, float topRight, float bottomLeft, float bottomRight);
    void setUseShadowPanel();

    /** Lays the overlay exactly over target, in target's parent (or in
        fallbackParent when target has none), in front of its siblings. */
    void placeOver (juce::Component& target, juce::Component& fallbackParent);

    /** Fades in over 250 ms to alpha and stays. */
    void show (float alpha);
    /** Fades out over 250 ms and hides; hides at once when already (nearly) transparent. */
    void hide();
    /** Fades in to peakAlpha, out again, as many cycles as repeats (at least one), then hides. */
    void flash (int fadeInMs, int fadeOutMs, float peakAlpha, int repeats);

    // The animation advances one sixtieth of a second per tick, whatever the
    // timer's real interval, so a busy message thread stretches a fade rather
    // than cutting it short. Public so that tests can step it.
    void timerCallback() override;
    bool isAnimating() const { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;

private:
    enum Mode { flashing = 0, shown = 1, hiding = 2 };
    enum Phase { fadingIn = 0, fadingOut = 1 };

    static constexpr int tickIntervalMs = 16;
    static constexpr float tickSeconds = 1.0f / 60.0f;
    static constexpr int showHideFadeMs = 250;

    int mode = flashing;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float targetAlpha = 0.2f;
    float startAlpha = 0.0f;
    float elapsed = 0.0f;  // seconds in the current phase
    int phase = fadingIn;
    int repeats = 0;
    float cornerRadii[4] { 12.0f, 12.0f, 12.0f, 12.0f };  // top-left, top-right, bottom-left, bottom-right
    bool useShadowPanel = false;
    juce::Colour colour { juce::Colours::white.withAlpha ((juce::uint8) 0x33) };

    void stepFadeIn();
    void stepFadeOut();
    bool allCornersEqual() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
