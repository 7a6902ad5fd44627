#pragma once

// The knob and fader control. A juce::Slider that
//  - drags eight times finer while Shift is held, with a sensitivity that the
//    owner can scale;
//  - shows its value while pressed and for 2.5 s after the release, either drawn
//    inside the control or in an attached name label that cross-fades from the
//    parameter's name to the value and back;
//  - takes a typed value after a double-click: in a field laid over the control,
//    or, with a name label, in a floating capsule over the label. Return applies
//    the text; Escape, clicking elsewhere, the focus taken by another control or
//    window, or 15 s without Return change nothing. The window's own brief loss
//    of the X focus, which some window managers cause on every click, leaves
//    the entry open (ui/TypedEntryFocus.h);
//  - formats and parses its value through valueFormatter and valueParser when
//    the owner sets them, else as a plain number with two decimals.
// A typed value is applied inside a drag notification, so an attachment reports
// it to the host as one gesture. Message thread only.

#include "ui/AnimationClock.h"
#include "ui/DeferredInlineEditors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class InlineInputCapsule;

class InteractiveSlider : public juce::Slider, public juce::Timer
{
public:
    class InlineEditLabel;

    InteractiveSlider();
    ~InteractiveSlider() override;

    std::function<juce::String (double)> valueFormatter;
    // Gets the trimmed text and the current value; returns the current value for
    // text it cannot use. The slider clamps the result to its range.
    std::function<double (const juce::String&, double)> valueParser;

    void setValueFontHeight (float height);
    void setBoldValueFont (bool shouldBeBold);
    void useJostValueFont(); // wins over bold
    float setSensitivityMultiplier (float multiplier); // kept in 0.1..5; returns the stored value
    void useFastLabelFades();
    void attachNameLabel (juce::Label* label); // null detaches
    void resetReadoutMode();
    void disableValueOverlay();
    void endInlineEditing(); // closes any text entry at once, applying nothing
    // Ends a drag under way as a release would, so that listeners hear its end
    // (an attachment ends the host's gesture); nothing when no drag is open. An
    // owner calls it before it takes its attachment away in the middle of a drag.
    void endDrag();

    bool isEditing() const noexcept { return editing; }
    float getOverlayAlpha() const noexcept { return overlayAlpha; }

    // A plain decimal number: digits, at most one '.' or one ',' (either is the
    // decimal point, not both), and a sign only in front. Read the same way
    // whatever the process's locale. Returns false for anything else.
    static bool parseLenientNumber (const juce::String& text, double& result);

    void setClock (BrenUI::MillisecondClock newClock);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void valueChanged() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double value) override;

    void timerCallback() override;

private:
    enum ReadoutPhase { idle, nameFadingOut, valueFadingIn, holding, valueFadingOut, nameFadingIn };
    static constexpr int readoutAtPress = 0; // the one read-out mode: it starts at the press

    juce::Font valueFont() const;
    juce::uint32 now() const;

    void applyDragSensitivity (bool fine);
    bool dragsByDistance() const;
    bool dragsHorizontally() const;
    float dragDistance (juce::Point<float> position) const;
    void reanchorDrag();

    void startValueReadout();
    void showValueNow();
    void restoreNameLabel();
    void advanceReadout();
    void advanceLabelLessFade();

    void openInlineEditor();
    void openCapsule (juce::Label& label);
    void commitInlineEdit();
    void commitCapsuleText (const juce::String& text);
    void cancelCapsuleEdit();
    void applyTypedValue (double value);

    int readoutMode = readoutAtPress;
    bool overlayEnabled = true;
    bool labelLessFadeStarted = false;
    juce::uint32 labelLessFadeStart = 0; // clock milliseconds
    float overlayAlpha = 0.0f;           // strength of the read-out, 0..1
    bool editing = false;
    std::array<int, 2> dragPixels { 500, 4000 }; // full-range drag, without and with Shift
    float valueFontHeight = 18.0f;
    bool boldValueFont = false;
    float sensitivityMultiplier = 1.0f;
    std::unique_ptr<InlineEditLabel> inlineEditor;
    BrenUI::DeferredInlineEditors retiredEditors;
    juce::Component::SafePointer<InlineInputCapsule> capsule; // deletes itself
    juce::Component::SafePointer<juce::Label> nameLabel;
    juce::String nameText;
    int readoutPhase = idle;
    juce::uint32 phaseStart = 0; // clock milliseconds
    std::array<int, 5> phaseMs { 100, 50, 2500, 100, 50 }; // phases 1 to 5; the third is the hold
    juce::uint32 lastRelease = 0; // clock milliseconds; 0 while the mouse is down
    bool jostValueFont = false;

    // JUCE measures a drag from the press, so a change of sensitivity halfway
    // would move the value by the whole distance so far. At each change of Shift
    // the position handed on to JUCE is offset so that the drag continues from
    // where the value stands.
    double valueAtPress = 0.0;
    juce::Point<float> pressPosition, lastDragPosition, dragOffset;
    bool fineDrag = false;

    BrenUI::MillisecondClock clock = BrenUI::systemMillisecondClock();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};

// A label made for one double-click entry over the control. It closes its own
// editor, discarding the text, when 15 s pass without Return.
class InteractiveSlider::InlineEditLabel : public juce::Label, public juce::Timer
{
public:
    static constexpr int timeoutMs = 15000;

    InlineEditLabel (juce::Colour textColour, float fontHeight, bool bold, bool jost);
    ~InlineEditLabel() override;

    juce::TextEditor* createEditorComponent() override;
    void timerCallback() override;

protected:
    // The framework ends the entry here, on a change of text or a loss of focus
    // of the field, whenever the label is without the keyboard focus; this label
    // lets only a loss that ends the entry do so (ui/TypedEntryFocus.h).
    void textEditorTextChanged (juce::TextEditor&) override;

private:
    juce::Colour textColour;
    float fontHeight;
    bool bold, jost;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineEditLabel)
};
