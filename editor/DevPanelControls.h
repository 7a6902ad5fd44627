#pragma once

// The contents of the editor's hidden developer panel: fifty-one knobs, each
// bound by name to one of the processor's developer tuning values, with their
// name labels, spread over three pages with a heading and "<" / ">" page
// buttons, plus the "SHAPE" and "v3" switches on the last page. The editor owns
// one of these beside its devPanel and builds it with itself; every control
// here is a child of that panel. No control, key or command of the editor makes
// the panel visible: it is a developer's tool, shown only by code.
//
// The knobs read their values from the processor once, when they are built,
// and write back on every change. Message thread only.

#include "processor/KestrelAudioProcessor.h"

#include "ui/BarButton.h"
#include "ui/InteractiveSlider.h"

#include <array>

class DevPanelControls
{
public:
    // How a knob shows its value.
    enum class ValueText
    {
        twoDecimals,       // "1.25"
        twoDecimalsTimes,  // "1.25x"
        oneDecimalMs,      // "0.5ms"
        oneDecimalDb,      // "-18.0dB"
        percent,           // value x 100, rounded: "35%"
        wholeMs            // rounded: "90ms"
    };

    static juce::String formatValue (ValueText text, double value);

    // One knob: the tuning value it drives (its range comes from DevTuning's
    // table), its label and text, and its place: page 0..2, row 1..3, column 1..6.
    struct Knob
    {
        const char* valueName;
        const char* label;
        ValueText text;
        int page, row, column;
    };

    static constexpr int numPages = 3;
    static constexpr int numKnobs = 51;
    static const std::array<Knob, numKnobs> knobs;

    // Builds every control into panel, with buttonListener (the editor) as the
    // listener of the four buttons. The panel itself stays as its owner left it.
    DevPanelControls (juce::Component& panel, KestrelAudioProcessor& processor,
                      juce::Button::Listener& buttonListener);
    ~DevPanelControls();

    // Places every control at its fixed position in the panel.
    void layout();

    // Shows the knobs and labels of the page devPage and hides the others'; the
    // switches show on the last page only. Sets the heading and enables the page
    // buttons that lead somewhere.
    void showDevPage();

    // "<" and ">": one page back or on, kept within the pages.
    void turnPage (int delta);
    int getPage() const noexcept { return devPage; }

    // For the editor's teardown: clears the buttons' handlers, removes the
    // listener and closes any text entry. Safe to call more than once.
    void detach();

private:
    friend class KestrelEditorInspector;  // the tests look inside

    void setupDevKnob (InteractiveSlider& knob, const juce::String& valueName, float minimum, float maximum,
                       ValueText text);
    void setupDevLabel (juce::Label& label, const juce::String& text);
    void setupDevButton (BarButton& button);
    void setupDevSwitch (BarButton& button, const juce::String& valueName);

    juce::Component& panel;
    KestrelAudioProcessor& processor;
    juce::Button::Listener* listener;

    BarButton previousPageButton, nextPageButton, shapeButton, v3Button;
    std::array<InteractiveSlider, numKnobs> devKnobs;
    std::array<juce::Label, numKnobs> devLabels;
    juce::Label heading;
    int devPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevPanelControls)
};
