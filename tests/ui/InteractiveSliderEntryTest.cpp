// Typed entry into the interactive slider, in a real window: the mouse and the
// keys arrive through the window's peer, so focus, modal state and JUCE's own
// double-click detection are the real ones. Both forms of entry (the field over
// a control without a name label, the capsule over the name label) go through
// the same table of ways to end an entry.

#include "support/WindowTestSupport.h"
#include "ui/InlineInputCapsule.h"
#include "ui/InteractiveSlider.h"

#include <gtest/gtest.h>

namespace
{
using kestrel::test::pumpMessages;

struct GestureCounter : juce::Slider::Listener
{
    int begins = 0, ends = 0, changes = 0;
    bool changedOutsideAGesture = false;

    void sliderValueChanged (juce::Slider*) override
    {
        ++changes;
        changedOutsideAGesture = changedOutsideAGesture || begins == ends;
    }

    void sliderDragStarted (juce::Slider*) override { ++begins; }
    void sliderDragEnded (juce::Slider*) override { ++ends; }
};

enum class Ending { returnKey, escapeKey, clickOutside, focusLoss, timeOut };

const char* describe (Ending ending)
{
    switch (ending)
    {
        case Ending::returnKey:    return "Return";
        case Ending::escapeKey:    return "Escape";
        case Ending::clickOutside: return "click outside";
        case Ending::focusLoss:    return "focus loss";
        case Ending::timeOut:      return "15 s";
    }

    return "";
}

class SliderEntryInAWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* slider : { &knob, &fader })
        {
            slider->setClock ([this] { return now; });
            slider->setDoubleClickReturnValue (true, 0.0); // as a parameter attachment does
            slider->addListener (&gestures);
            window.addAndMakeVisible (*slider);
        }

        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setRange (-30.0, 30.0);
        knob.setValue (5.0, juce::dontSendNotification);
        knob.setBounds (20, 20, 64, 64);
        knob.setValueFontHeight (26.0f);
        knob.useJostValueFont();

        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setSliderSnapsToMousePosition (false);
        fader.setRange (-50.0, 0.0);
        fader.setValue (-10.0, juce::dontSendNotification);
        fader.setBounds (200, 20, 40, 200);
        fader.useFastLabelFades();
        fader.disableValueOverlay();

        label.setText ("THRESH", juce::dontSendNotification);
        label.setFont (juce::Font (26.0f));
        label.setColour (juce::Label::textColourId, juce::Colour (0xff1c1c1c));
        label.setInterceptsMouseClicks (false, false);
        label.setBounds (190, 230, 60, 24);
        window.addAndMakeVisible (label);
        fader.attachNameLabel (&label);

        elsewhere.setBounds (300, 250, 80, 24);
        window.addAndMakeVisible (elsewhere);

        window.setSize (400, 300);
        peer = kestrel::test::showAsWindow (window, { 100, 100 });
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        knob.endInlineEditing();
        fader.endInlineEditing();
        window.removeFromDesktop();
    }

    void mouse (juce::Point<float> position, juce::ModifierKeys buttons = {})
    {
        eventTime += 20;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTime);
    }

    void click (juce::Point<float> position)
    {
        mouse (position);
        mouse (position, juce::ModifierKeys::leftButtonModifier);
        mouse (position);
    }

    void doubleClick (juce::Component& target)
    {
        eventTime += 1000; // not counted as a third click of an earlier double-click
        const auto centre = target.getBounds().getCentre().toFloat();
        click (centre);
        click (centre);
    }

    // A text field reports Return, Escape and a loss of focus through the
    // message loop, so each key is followed by the messages it posted.
    // The double-click itself, without the presses that come before it.
    static void secondDoubleClick (InteractiveSlider& slider)
    {
        slider.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                                   &slider, &slider, {}, {}, {}, 2, false));
    }

    void key (int code)
    {
        peer->handleKeyPress (juce::KeyPress (code));
        pumpMessages();
    }

    void moveFocusElsewhere()
    {
        elsewhere.grabKeyboardFocus();
        pumpMessages();
    }

    InteractiveSlider::InlineEditLabel* inlineEditorOf (InteractiveSlider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* editor = dynamic_cast<InteractiveSlider::InlineEditLabel*> (child))
                if (editor->isVisible())
                    return editor;

        return nullptr;
    }

    int inlineEditorsAlive (InteractiveSlider& slider)
    {
        int count = 0;

        for (auto* child : slider.getChildren())
            count += dynamic_cast<InteractiveSlider::InlineEditLabel*> (child) != nullptr ? 1 : 0;

        return count;
    }

    InlineInputCapsule* capsule()
    {
        for (auto* child : window.getChildren())
            if (auto* found = dynamic_cast<InlineInputCapsule*> (child))
                return found;

        return nullptr;
    }

    void resetCounts() { gestures = {}; }

    juce::uint32 now = 200000;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
    GestureCounter gestures;
    juce::Component window;
    InteractiveSlider knob, fader;
    juce::Label label;
    juce::TextEditor elsewhere;
    juce::ComponentPeer* peer = nullptr;
};

//==============================================================================
TEST_F (SliderEntryInAWindow, FieldOverAControlWithoutALabel)
{
    for (auto ending : { Ending::returnKey, Ending::escapeKey, Ending::clickOutside, Ending::focusLoss, Ending::timeOut })
    {
        SCOPED_TRACE (describe (ending));
        knob.setValue (5.0, juce::dontSendNotification);

        doubleClick (knob);
        EXPECT_EQ (knob.getValue(), 5.0) << "the double-click reset stays off";
        ASSERT_TRUE (knob.isEditing());
        auto* editor = inlineEditorOf (knob);
        ASSERT_NE (editor, nullptr);
        auto* field = editor->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << "typing goes straight into the field";
        EXPECT_EQ (field->getText(), "");
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 18, 64, 28)) << "26 px font + 2, centred";
        EXPECT_EQ (editor->getTimerInterval(), 15000);

        // A second double-click while the field is open does nothing.
        secondDoubleClick (knob);
        EXPECT_EQ (inlineEditorOf (knob), editor);

        resetCounts();
        field->insertTextAtCaret ("12,5");

        switch (ending)
        {
            case Ending::returnKey:    key (juce::KeyPress::returnKey); break;
            case Ending::escapeKey:    key (juce::KeyPress::escapeKey); break;
            case Ending::clickOutside: click ({ 150.0f, 150.0f }); break;
            case Ending::focusLoss:    moveFocusElsewhere(); break;
            case Ending::timeOut:      editor->timerCallback(); break;
        }

        EXPECT_FALSE (knob.isEditing());
        EXPECT_EQ (inlineEditorOf (knob), nullptr) << "the field is gone";

        if (ending == Ending::returnKey)
        {
            EXPECT_EQ (knob.getValue(), 12.5);
            EXPECT_EQ (gestures.begins, 1) << "one gesture for the typed value";
            EXPECT_EQ (gestures.ends, 1);
            EXPECT_EQ (gestures.changes, 1);
            EXPECT_FALSE (gestures.changedOutsideAGesture);
        }
        else
        {
            EXPECT_EQ (knob.getValue(), 5.0);
            EXPECT_EQ (gestures.begins, 0);
            EXPECT_EQ (gestures.changes, 0);
        }

        // Either way the control shows its value for 2500 ms.
        EXPECT_EQ (knob.getOverlayAlpha(), 1.0f);
        EXPECT_EQ (knob.getTimerInterval(), 2500);

        // The closed field is deleted later, from the message loop.
        pumpMessages();
        EXPECT_EQ (inlineEditorsAlive (knob), 0);
    }
}

TEST_F (SliderEntryInAWindow, TypedReturnWithTheSameValueAppliesNothing)
{
    doubleClick (knob);
    auto* editor = inlineEditorOf (knob);
    ASSERT_NE (editor, nullptr);
    resetCounts();
    editor->getCurrentTextEditor()->insertTextAtCaret ("5");
    key (juce::KeyPress::returnKey);

    EXPECT_EQ (knob.getValue(), 5.0);
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.changes, 0);
}

TEST_F (SliderEntryInAWindow, CapsuleOverTheNameLabel)
{
    for (auto ending : { Ending::returnKey, Ending::escapeKey, Ending::clickOutside, Ending::focusLoss, Ending::timeOut })
    {
        SCOPED_TRACE (describe (ending));
        fader.setValue (-10.0, juce::dontSendNotification);

        doubleClick (fader);
        EXPECT_EQ (fader.getValue(), -10.0) << "the double-click reset stays off";
        ASSERT_TRUE (fader.isEditing());
        auto* open = capsule();
        ASSERT_NE (open, nullptr);
        EXPECT_EQ (open->getBounds(), juce::Rectangle<int> (188, 226, 64, 32)) << "centred on the label";
        EXPECT_EQ (label.getAlpha(), 0.0f) << "the label hides under the capsule";
        EXPECT_TRUE (label.isVisible());
        EXPECT_TRUE (open->getTextField().hasKeyboardFocus (false));

        // A second double-click while the capsule is open does nothing. (Through
        // the window its first press would land outside the capsule and close it.)
        secondDoubleClick (fader);
        EXPECT_EQ (capsule(), open);

        resetCounts();
        open->getTextField().insertTextAtCaret ("-20,5");

        switch (ending)
        {
            case Ending::returnKey:    key (juce::KeyPress::returnKey); break;
            case Ending::escapeKey:    key (juce::KeyPress::escapeKey); break;
            case Ending::clickOutside: click ({ 150.0f, 150.0f }); break;
            case Ending::focusLoss:    moveFocusElsewhere(); break;
            case Ending::timeOut:
                // The capsule has no time-out of its own: 15 s change nothing
                // and it waits for the user.
                now += 15000;
                open->timerCallback();
                fader.timerCallback();
                EXPECT_EQ (capsule(), open);
                EXPECT_TRUE (fader.isEditing());
                key (juce::KeyPress::escapeKey);
                break;
        }

        EXPECT_FALSE (fader.isEditing());
        ASSERT_EQ (capsule(), open) << "fading out";
        EXPECT_TRUE (open->isFadingOut());

        if (ending == Ending::returnKey)
        {
            EXPECT_EQ (fader.getValue(), -20.5);
            EXPECT_EQ (gestures.begins, 1) << "one gesture for the typed value";
            EXPECT_EQ (gestures.ends, 1);
            EXPECT_EQ (gestures.changes, 1);
            EXPECT_FALSE (gestures.changedOutsideAGesture);

            // The value fades in, holds 2500 ms, then the name returns.
            EXPECT_EQ (label.getText(), "-20.50");
            now += 50;
            fader.timerCallback();
            EXPECT_EQ (label.getAlpha(), 1.0f);
            now += 2500;
            fader.timerCallback();
            now += 50;
            fader.timerCallback();
            now += 50;
            fader.timerCallback();
            EXPECT_EQ (label.getText(), "THRESH");
            EXPECT_EQ (label.getAlpha(), 1.0f);
        }
        else
        {
            EXPECT_EQ (fader.getValue(), -10.0);
            EXPECT_EQ (gestures.begins, 0);
            EXPECT_EQ (gestures.changes, 0);

            // The name fades back in.
            EXPECT_EQ (label.getText(), "THRESH");
            now += 50;
            fader.timerCallback();
            EXPECT_EQ (label.getAlpha(), 1.0f);
        }

        // While the capsule fades out a double-click does nothing; then it goes.
        doubleClick (fader);
        EXPECT_FALSE (fader.isEditing());
        now += 50;
        open->timerCallback();
        EXPECT_EQ (capsule(), nullptr) << "deleted itself";
        pumpMessages();
    }
}

// Some window managers take the X focus from the plug-in's window for a moment
// (openbox does on every click): JUCE then tells the focused field it lost the
// focus, and nothing else has it. With the pointer over the window the entry
// goes on and takes the keyboard back; a click in another window takes the
// focus with the pointer outside, and the entry ends, applying nothing.
TEST_F (SliderEntryInAWindow, TheWindowLosingTheFocusEndsAnEntryOnlyWithThePointerOutside)
{
    for (const bool pointerOverTheWindow : { true, false })
    {
        for (auto* slider : { &knob, &fader })
        {
            SCOPED_TRACE (juce::String (slider == &knob ? "field over the knob" : "capsule over the label")
                          + (pointerOverTheWindow ? ", pointer over the window" : ", pointer elsewhere"));
            // The window spans (100, 100) to (500, 400) on the screen.
            juce::Desktop::setMousePosition (pointerOverTheWindow ? juce::Point<int> (150, 350) : juce::Point<int> (900, 900));
            slider->setValue (-3.0, juce::dontSendNotification);

            doubleClick (*slider);
            ASSERT_TRUE (slider->isEditing());
            auto* field = slider == &knob ? inlineEditorOf (knob)->getCurrentTextEditor() : &capsule()->getTextField();
            ASSERT_NE (field, nullptr);
            field->insertTextAtCaret ("-7");

            peer->handleFocusLoss();
            pumpMessages();

            if (pointerOverTheWindow)
            {
                EXPECT_TRUE (slider->isEditing());
                EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the field took the keyboard back";
                EXPECT_EQ (field->getText(), "-7");
                key (juce::KeyPress::returnKey);
                EXPECT_EQ (slider->getValue(), -7.0);
            }
            else
            {
                EXPECT_FALSE (slider->isEditing());
                EXPECT_EQ (slider->getValue(), -3.0);
            }

            // The capsule fades out and goes.
            if (auto* open = capsule())
            {
                now += 50;
                open->timerCallback();
            }

            pumpMessages();
            EXPECT_EQ (capsule(), nullptr);
            EXPECT_EQ (inlineEditorsAlive (knob), 0);
        }
    }
}

TEST_F (SliderEntryInAWindow, CapsuleReturnWithAnUnchangedNumberStillShowsTheValue)
{
    doubleClick (fader);
    ASSERT_NE (capsule(), nullptr);
    resetCounts();
    capsule()->getTextField().insertTextAtCaret ("-10");
    key (juce::KeyPress::returnKey);

    EXPECT_EQ (gestures.begins, 0) << "nothing applied";
    EXPECT_EQ (label.getText(), "-10.00");
    now += 50;
    fader.timerCallback();
    EXPECT_EQ (label.getAlpha(), 1.0f);
    now += 2499;
    fader.timerCallback();
    EXPECT_EQ (label.getText(), "-10.00") << "held for 2500 ms";
}

TEST_F (SliderEntryInAWindow, EndingTheEntryFromOutsideClosesEverythingAtOnce)
{
    doubleClick (knob);
    ASSERT_NE (inlineEditorOf (knob), nullptr);
    knob.endInlineEditing();
    EXPECT_FALSE (knob.isEditing());
    EXPECT_EQ (inlineEditorsAlive (knob), 0);

    doubleClick (fader);
    ASSERT_NE (capsule(), nullptr);
    resetCounts();
    fader.endInlineEditing();
    EXPECT_EQ (capsule(), nullptr) << "no fade";
    EXPECT_FALSE (fader.isEditing());
    EXPECT_EQ (label.getAlpha(), 1.0f);
    EXPECT_EQ (label.getText(), "THRESH");
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (SliderEntryInAWindow, ASliderDeletedDuringAnEntryTakesItsCapsuleAndFieldWithIt)
{
    auto doomed = std::make_unique<InteractiveSlider>();
    doomed->setBounds (100, 20, 64, 64);
    window.addAndMakeVisible (*doomed);
    doubleClick (*doomed);
    ASSERT_TRUE (doomed->isEditing());
    doomed.reset();

    juce::Label otherLabel;
    otherLabel.setText ("MIX", juce::dontSendNotification);
    otherLabel.setBounds (100, 100, 60, 20);
    window.addAndMakeVisible (otherLabel);
    doomed = std::make_unique<InteractiveSlider>();
    doomed->setBounds (100, 20, 64, 64);
    doomed->attachNameLabel (&otherLabel);
    window.addAndMakeVisible (*doomed);
    doubleClick (*doomed);
    ASSERT_NE (capsule(), nullptr);
    doomed.reset();
    EXPECT_EQ (capsule(), nullptr);

    pumpMessages(); // nothing left to call back into the deleted slider
}
} // namespace
