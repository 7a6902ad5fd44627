#pragma once

// The editor's look-and-feel: rotary knobs and linear sliders drawn from the
// embedded artwork. The editor picks a slider's picture with the component
// property "knob_type" (a picture name below) and lets it blend towards its
// yellow variant with "vintage_asset" ("knob", or "slider" for "sliderGreen");
// while it animates the change between the Classic and Vintage characters it
// writes vintageAmount and fadingToVintage and repaints. Message thread only.

#include "ui/BrenGlobalLNF.h"

#include <functional>
#include <map>

class BrenVantaLookAndFeel : public BrenGlobalLNF
{
public:
    BrenVantaLookAndFeel();
    ~BrenVantaLookAndFeel() override;

    // The slider thumb is max(1, scale x size) pixels high.
    void setAssetMetrics (float scale, float size);

    // 0 shows the normal pictures, 1 their yellow variants.
    float vintageAmount = 0.0f;
    // Which picture is the opaque base during a blend: the one the change is
    // heading for (true while moving towards Vintage).
    bool fadingToVintage = true;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    // No text box; vertical sliders keep 32 px free above and 48 below the travel.
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    // The picture under a name ("green", "yellow", "black", "smallBlack",
    // "sliderGreen", "sliderYellow", "sliderBlack"); invalid when unknown.
    juce::Image picture (const juce::String& name) const;

private:
    using DrawPicture = std::function<void (const juce::Image&)>; // at the opacity already set
    void drawBlended (juce::Graphics& g, const juce::Image& normal, const juce::Image* variant,
                      const DrawPicture& draw) const;

    std::map<juce::String, juce::Image> images;
    float assetScale = 0.5f;
    float assetSize = 70.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrenVantaLookAndFeel)
};
