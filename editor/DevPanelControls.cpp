/*
 * Builds the three-page developer panel inside a component it is handed: one rotary knob and one
 * label per entry of the knobs table, a heading, page arrows and the SHAPE and v3 switches. Each
 * knob takes its range from DevTuning, reads and writes its value in the processor by name, and is
 * placed by its page, row and column. The constructor wires everything, layout sets the fixed
 * pixel bounds, and showDevPage shows only the current page's controls, which turnPage moves
 * between. detach, which the destructor also runs, unhooks the buttons from the shared listener
 * and clears their click actions.
 */
#include "editor/DevPanelControls.h"

#include "editor/KnobArc.h"
#include "engine/DevTuning.h"
#include "ui/BrenFonts.h"

namespace
{
// Fixed positions in the panel (576 x 328), in pixels.
constexpr int knobSize = 64;
constexpr int firstColumnX = 16;
// A knob's cell is columnStep wide and rowStep tall. Six columns end at 16 + 5 * 88 + 64 = 520.
// Three rows, with their labels, end at 36 + 2 * 92 + 64 + 8 + 16 = 308, inside the panel.
constexpr int columnStep = 88;
constexpr int firstRowY = 36;
constexpr int rowStep = 92;
constexpr int labelGap = 8;      // between a knob and its label below
constexpr int labelHeight = 16;

const juce::Rectangle<int> headingBounds { 16, 8, 256, 16 };
const juce::Rectangle<int> previousPageBounds { 488, 6, 32, 25 };
const juce::Rectangle<int> nextPageBounds { 528, 6, 32, 25 };
// v3 and SHAPE sit 9 pixels below the top of the row-3 cells in columns 1 and 6, which the last
// page leaves free of knobs.
const juce::Rectangle<int> v3Bounds { 16, 229, 64, 25 };       // last page, row 3, column 1
const juce::Rectangle<int> shapeBounds { 456, 229, 64, 25 };   // last page, row 3, column 6

// One heading per page, picked by devPage in showDevPage.
constexpr const char* headings[DevPanelControls::numPages] {
    "DEV I  ATTACK / DETECTOR / LAW",
    "DEV II  RELEASE / COUPLING",
    "DEV III  TAIL / LATE RECOVERY",
};

// Names of the two on/off values that the SHAPE and v3 switches read and write through the
// processor's dev flags.
constexpr const char* shapeValueName = "DevShapeMatchMod";
constexpr const char* v3ValueName = "DevV3";

constexpr float valueFontHeight = 16.0f;
constexpr float labelFontHeight = 15.0f;
constexpr float buttonFontHeight = 16.0f;
constexpr float buttonCornerRadius = 12.0f;

// Rows and columns in the table count from 1. For example, row 2, column 3 gives x = 16 + 88 * 2 =
// 192 and y = 36 + 92 = 128.
juce::Rectangle<int> knobBounds (const DevPanelControls::Knob& knob)
{
    return { firstColumnX + columnStep * (knob.column - 1), firstRowY + rowStep * (knob.row - 1), knobSize, knobSize };
}
} // namespace

// Ranges are not repeated here: each knob takes its value's range from DevTuning.
const std::array<DevPanelControls::Knob, DevPanelControls::numKnobs> DevPanelControls::knobs { {
    { "DevAttackCurve",            "atk curve",   ValueText::twoDecimals,       0, 1, 1 },
    { "DevAttackHoldMs",           "atk hold",    ValueText::oneDecimalMs,      0, 1, 2 },
    { "DevAttackOvershoot",        "overshoot",   ValueText::twoDecimals,       0, 1, 3 },
    { "DevAttackBlend",            "atk blend",   ValueText::percent,           0, 1, 4 },
    { "DevAttackRippleDamp",       "atk damp",    ValueText::percent,           0, 1, 5 },
    { "DevAttackAsym",             "atk asym",    ValueText::percent,           0, 1, 6 },
    { "DevPeakRmsBlend",           "peak/rms",    ValueText::percent,           0, 2, 1 },
    { "DevDetectorSpeed",          "det speed",   ValueText::twoDecimals,       0, 2, 2 },
    { "DevDetectorShape",          "det shape",   ValueText::twoDecimals,       0, 2, 3 },
    { "DevDetectorSaturation",     "det sat",     ValueText::twoDecimals,       0, 2, 4 },
    { "DevDetectorAsym",           "det asym",    ValueText::percent,           0, 2, 5 },
    { "DevDetectorMemory",         "det mem",     ValueText::percent,           0, 2, 6 },
    { "DevThresholdSplit1",        "split 1",     ValueText::oneDecimalDb,      0, 3, 1 },
    { "DevThresholdSplit2",        "split 2",     ValueText::oneDecimalDb,      0, 3, 2 },
    { "DevCompressionEven",        "comp even",   ValueText::twoDecimals,       0, 3, 3 },
    { "DevCompressionOdd",         "comp odd",    ValueText::twoDecimals,       0, 3, 4 },
    { "DevKneeCurvature",          "knee curve",  ValueText::twoDecimals,       0, 3, 5 },
    { "DevKneeWidth",              "knee width",  ValueText::oneDecimalDb,      0, 3, 6 },
    { "DevConcavity",              "curve",       ValueText::twoDecimals,       1, 1, 1 },
    { "DevStageSplit",             "split",       ValueText::percent,           1, 1, 2 },
    { "DevStageWidth",             "width",       ValueText::twoDecimals,       1, 1, 3 },
    { "DevTailWeight",             "tail",        ValueText::twoDecimalsTimes,  1, 1, 4 },
    { "DevReleaseHangMs",          "hang",        ValueText::oneDecimalMs,      1, 1, 5 },
    { "DevReleaseFloorDrag",       "floor",       ValueText::twoDecimals,       1, 1, 6 },
    { "DevReleaseBounce",          "bounce",      ValueText::twoDecimals,       1, 2, 1 },
    { "DevRipple",                 "ripple",      ValueText::percent,           1, 2, 2 },
    { "DevMassAmount",             "mass",        ValueText::percent,           1, 2, 3 },
    { "DevMassTauMs",              "tau",         ValueText::wholeMs,           1, 2, 4 },
    { "DevMassDepth",              "depth",       ValueText::twoDecimals,       1, 2, 5 },
    { "DevAsymSkew",               "skew",        ValueText::percent,           1, 2, 6 },
    { "DevReleaseActivation",      "act",         ValueText::twoDecimals,       1, 3, 1 },
    { "DevDetectorBlend",          "blend",       ValueText::twoDecimalsTimes,  1, 3, 2 },
    { "DevAttackReleaseCoupling",  "a->r",        ValueText::percent,           1, 3, 3 },
    { "DevGrDepthCoupling",        "gr depth",    ValueText::twoDecimals,       1, 3, 4 },
    { "DevHitDensityMemory",       "hit mem",     ValueText::percent,           1, 3, 5 },
    { "DevStereoLinkBehavior",     "link drag",   ValueText::percent,           1, 3, 6 },
    { "DevTailStart",              "tail start",  ValueText::percent,           2, 1, 1 },
    { "DevTailStretch",            "stretch",     ValueText::twoDecimalsTimes,  2, 1, 2 },
    { "DevTailCurvature",          "curve",       ValueText::twoDecimals,       2, 1, 3 },
    { "DevTailFloor",              "tail floor",  ValueText::percent,           2, 1, 4 },
    { "DevTailBloom",              "bloom",       ValueText::percent,           2, 1, 5 },
    { "DevTailMemory",             "tail mem",    ValueText::twoDecimals,       2, 1, 6 },
    { "DevTailAsym",               "tail asym",   ValueText::percent,           2, 2, 1 },
    { "DevTailDrag",               "tail drag",   ValueText::percent,           2, 2, 2 },
    { "DevTailReset",              "reset",       ValueText::percent,           2, 2, 3 },
    { "DevAttackShoulder",         "atk shldr",   ValueText::twoDecimals,       2, 2, 4 },
    { "DevReleaseShoulder",        "rel shldr",   ValueText::twoDecimals,       2, 2, 5 },
    { "DevLateTailRoundness",      "tail round",  ValueText::twoDecimals,       2, 2, 6 },
    { "DevAttackShoulderLength",   "atk len",     ValueText::percent,           2, 3, 3 },
    { "DevReleaseShoulderLength",  "rel len",     ValueText::percent,           2, 3, 4 },
    { "DevLateTailStart",          "late start",  ValueText::percent,           2, 3, 5 },
} };

// Turns a knob's value into its on-knob text. percent takes a fraction, so 0.456 shows as "46%".
// wholeMs rounds, so 12.6 shows as "13ms". twoDecimalsTimes shows 1.5 as "1.50x".
juce::String DevPanelControls::formatValue (ValueText text, double value)
{
    switch (text)
    {
        case ValueText::twoDecimals:      return juce::String (value, 2);
        case ValueText::twoDecimalsTimes: return juce::String (value, 2) + "x";
        case ValueText::oneDecimalMs:     return juce::String (value, 1) + "ms";
        case ValueText::oneDecimalDb:     return juce::String (value, 1) + "dB";
        case ValueText::percent:          return juce::String (juce::roundToInt (value * 100.0)) + "%";
        case ValueText::wholeMs:          return juce::String (juce::roundToInt (value)) + "ms";
    }

    // Reached only for a value outside the enumerators, which falls back to two decimals.
    return juce::String (value, 2);
}

//==============================================================================
DevPanelControls::DevPanelControls (juce::Component& p, KestrelAudioProcessor& proc,
                                    juce::Button::Listener& buttonListener)
    : panel (p),
      processor (proc),
      listener (&buttonListener),
      previousPageButton ("<", BrenUI::mediumFontNoFallback (buttonFontHeight)),
      nextPageButton (">", BrenUI::mediumFontNoFallback (buttonFontHeight)),
      shapeButton ("SHAPE", BrenUI::mediumFontNoFallback (buttonFontHeight)),
      v3Button ("v3", BrenUI::mediumFontNoFallback (buttonFontHeight))
{
    // Each knob takes its range from the DevTuning field of the same name. A knob whose name the
    // table lacks is never set up: it is not added to the panel or bound to any value, though
    // layout and showDevPage still set its bounds and visibility.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& knob = knobs[i];
        const auto* field = DevTuning::findField (knob.valueName);
        jassert (field != nullptr);  // every knob drives one of the table's values

        if (field != nullptr)
            setupDevKnob (devKnobs[i], knob.valueName, field->minimum, field->maximum, knob.text);
    }

    // Labels are set up for every knob, whether or not its value was found.
    for (size_t i = 0; i < knobs.size(); ++i)
        setupDevLabel (devLabels[i], knobs[i].label);

    heading.setFont (BrenUI::boldFontNoFallback (labelFontHeight));
    heading.setColour (juce::Label::textColourId, juce::Colours::white);
    heading.setJustificationType (juce::Justification::centredLeft);
    // The heading, like the labels, lets clicks through to whatever lies beneath it.
    heading.setInterceptsMouseClicks (false, false);
    panel.addAndMakeVisible (heading);

    // All four buttons report to the shared listener. The page buttons also turn pages through
    // onClick, and the switches write their flags through it.
    for (auto* button : { &previousPageButton, &nextPageButton, &shapeButton, &v3Button })
        setupDevButton (*button);

    setupDevSwitch (shapeButton, shapeValueName);
    setupDevSwitch (v3Button, v3ValueName);

    previousPageButton.onClick = [this] { turnPage (-1); };
    nextPageButton.onClick = [this] { turnPage (+1); };

    // The knobs were all added visible and showDevPage is not called here, so until it runs, the
    // knobs of every page show at once, overlapping at the same positions.
    devPage = 0;
}

DevPanelControls::~DevPanelControls()
{
    // A second call, after an explicit detach, finds the listener null and only clears what is
    // already clear.
    detach();
}

void DevPanelControls::setupDevKnob (InteractiveSlider& knob, const juce::String& valueName, float minimum,
                                     float maximum, ValueText text)
{
    panel.addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setWantsKeyboardFocus (false);
    knob.getProperties().set ("knob_type", "black");
    knob.setRotaryParameters (kestrel::editor::knobStartAngle, kestrel::editor::knobEndAngle, true);
    knob.setValueFontHeight (valueFontHeight);
    knob.setRange (minimum, maximum, 0.0);
    // Set without notification, so loading the current value does not write it back through
    // onValueChange.
    knob.setValue (processor.getDevValue (valueName), juce::dontSendNotification);

    // The knob is captured by reference; it is an element of devKnobs and lives as long as this
    // object. Every move of the knob writes its value to the processor at once.
    knob.onValueChange = [this, &knob, valueName] { processor.setDevValue (valueName, (float) knob.getValue()); };
    // The formatter captures only the text style, not the value name.
    knob.valueFormatter = [text] (double value) { return formatValue (text, value); };
}

void DevPanelControls::setupDevLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (BrenUI::mediumFontNoFallback (labelFontHeight));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    panel.addAndMakeVisible (label);
}

void DevPanelControls::setupDevButton (BarButton& button)
{
    panel.addAndMakeVisible (button);
    // The listener is held as a pointer so that detach can tell whether it has already been
    // removed.
    button.addListener (listener);
    button.setCornerRadius (buttonCornerRadius);
    button.setRoleStyle();
    button.setLightText (true);
}

void DevPanelControls::setupDevSwitch (BarButton& button, const juce::String& valueName)
{
    // With clickingTogglesState the state flips before onClick runs, so onClick writes the new
    // state. The initial state is loaded without notification.
    button.setClickingTogglesState (true);
    button.setToggleState (processor.getDevFlag (valueName), juce::dontSendNotification);
    button.onClick = [this, &button, valueName] { processor.setDevFlag (valueName, button.getToggleState()); };
}

void DevPanelControls::detach()
{
    for (auto* button : { &previousPageButton, &nextPageButton, &shapeButton, &v3Button })
    {
        // Cleared so that a click after detach no longer turns pages or writes a flag through this
        // object.
        button->onClick = nullptr;

        if (listener != nullptr)
            button->removeListener (listener);
    }

    listener = nullptr;

    for (auto& knob : devKnobs)
        knob.endInlineEditing();
}

//==============================================================================
void DevPanelControls::layout()
{
    // Positions are fixed pixels, independent of the panel's size. Every knob gets bounds, whether
    // or not its page is shown.
    heading.setBounds (headingBounds);
    previousPageButton.setBounds (previousPageBounds);
    nextPageButton.setBounds (nextPageBounds);
    shapeButton.setBounds (shapeBounds);
    v3Button.setBounds (v3Bounds);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto bounds = knobBounds (knobs[i]);
        devKnobs[i].setBounds (bounds);
        devLabels[i].setBounds (bounds.getX(), bounds.getBottom() + labelGap, knobSize, labelHeight);
    }
}

void DevPanelControls::showDevPage()
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Visibility follows the table's page field, so a knob moves to another page when only its
        // entry changes.
        const auto onPage = knobs[i].page == devPage;
        devKnobs[i].setVisible (onPage);
        devLabels[i].setVisible (onPage);
    }

    // SHAPE and v3 show only on the last page, where their cells are free.
    const auto lastPage = devPage == numPages - 1;
    shapeButton.setVisible (lastPage);
    v3Button.setVisible (lastPage);

    // Clamped so that a devPage outside the pages still picks a heading.
    heading.setText (headings[juce::jlimit (0, numPages - 1, devPage)], juce::dontSendNotification);

    // The arrows are disabled at the ends; turnPage clamps as well.
    previousPageButton.setEnabled (devPage > 0);
    nextPageButton.setEnabled (devPage < numPages - 1);

    panel.repaint();
}

void DevPanelControls::turnPage (int delta)
{
    // For example, on the last page a +1 keeps devPage where it is. The page is shown again
    // anyway, which also refreshes the arrows' state.
    devPage = juce::jlimit (0, numPages - 1, devPage + delta);
    showDevPage();
}
