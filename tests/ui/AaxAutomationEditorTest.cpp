// The AAX gesture shield: which presses it takes under the automation
// shortcut, which parameter it reports, and that it exists only under AAX.
// The keyboard and mouse state comes from an injected reader.

#include "ui/AaxAutomationEditor.h"

#include "StandInProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using brenAaxAutomation::automationParameterProperty;
using kestrel::test::NextPluginFormat;
using kestrel::test::StandInProcessor;
namespace vk = brenAaxAutomation::virtualKey;

// Builds three parameters in a fixed order (gain, locked, mix), so their indices are 0, 1 and 2,
// and the constants below depend on that order. locked is not automatable, which is why tagging
// its knob leaves no tag.
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "locked", 1 }, "Locked", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
        juce::AudioParameterFloatAttributes().withAutomatable (false)));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "mix", 1 }, "Mix",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f));
    return layout;
}

constexpr int gainIndex = 0;
constexpr int mixIndex = 2;

/** The keys and buttons held, as the system reports them. */
std::set<int> held;

// Answers the injected key-state query from held: 0x8000, the high bit that means held, for a key
// in the set, and 0 otherwise.
short readHeld (int virtualKeyCode)
{
    return held.count (virtualKeyCode) != 0 ? (short) 0x8000 : (short) 0;
}

/** A knob as the editor builds one: a composite whose pressed child knows
    nothing of parameters. */
struct Knob : juce::Component
{
    Knob() { addAndMakeVisible (face); }
    // The face fills the knob, so a press anywhere on the knob lands on the untagged face, and the
    // shield has to find the tag on its parent.
    void resized() override { face.setBounds (getLocalBounds()); }
    juce::Component face;
};

struct TestEditor : brenAaxAutomation::Editor
{
    // Lays out six controls without overlap, so the centre of each hits only that control. The
    // disabled knob and the panel share the mix tag, and the text field sits inside the panel.
    explicit TestEditor (StandInProcessor& p) : brenAaxAutomation::Editor (p)
    {
        auto& tree = *p.parameters;

        for (auto* c : std::initializer_list<juce::Component*> { &knob, &lockedKnob, &untagged, &strayTag, &disabled, &panel })
            addAndMakeVisible (c);

        knob.setBounds (10, 10, 60, 60);
        lockedKnob.setBounds (80, 10, 60, 60);
        untagged.setBounds (150, 10, 60, 60);
        strayTag.setBounds (220, 10, 60, 60);
        disabled.setBounds (10, 100, 60, 60);
        panel.setBounds (100, 100, 200, 100);
        panel.addAndMakeVisible (textField);
        textField.setBounds (10, 10, 100, 30);

        brenAaxAutomation::tagComponent (knob, tree, "gain");
        brenAaxAutomation::tagComponent (lockedKnob, tree, "locked");
        brenAaxAutomation::tagComponent (disabled, tree, "mix");
        brenAaxAutomation::tagComponent (panel, tree, "mix");
        disabled.setEnabled (false);
        // Set by hand: an index outside the processor's parameter list.
        strayTag.getProperties().set (automationParameterProperty, 7);

        setSize (400, 300);
        setVisible (true);  // as the host shows it; hidden components are never hit
    }

    Knob knob, lockedKnob, untagged, strayTag, disabled;
    juce::Component panel;
    juce::TextEditor textField;
};

// Maps the centre of c into editor coordinates through any parents between the two, such as a knob
// around its face.
juce::Point<int> centreIn (const juce::Component& c, const juce::Component& editor)
{
    return editor.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

class AaxGestureShield : public ::testing::Test
{
protected:
    // held is global, so it is emptied before each test; TearDown removes the reader again.
    void SetUp() override
    {
        held.clear();
        brenAaxAutomation::setKeyStateReader (readHeld);
    }

    void TearDown() override { brenAaxAutomation::setKeyStateReader ({}); }

    // The processor is built while the NextPluginFormat guard for format is alive; the guard ends
    // on return, after construction.
    static std::unique_ptr<StandInProcessor> makeProcessor (juce::AudioProcessor::WrapperType format)
    {
        const NextPluginFormat next (format);
        return std::make_unique<StandInProcessor> (makeLayout());
    }

    /** A left press at an editor point, as the shield receives it. */
    static void press (TestEditor& editor, juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto& shield = *editor.getGestureShield();
        const auto position = shield.getLocalPoint (&editor, at).toFloat();
        const auto now = juce::Time::getCurrentTime();
        // Calls mouseDown directly on the shield, skipping hit testing, so the check is of the
        // shield's own lookup of the control under the point. The event has pressure 1, one click
        // and no drag, with the shield as both the event component and the originating component.
        shield.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &shield, &shield, now, position, now, 1, false));
    }

    // Left button and Ctrl as the mouse event carries them; the Windows key exists only in held.
    static juce::ModifierKeys shortcutMods()
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    }

    // processor is declared first, so it exists when editor is built from it; editor is destroyed
    // first, so it never outlives the processor.
    std::unique_ptr<StandInProcessor> processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    TestEditor editor { *processor };
};

TEST_F (AaxGestureShield, ShortcutIsCtrlAndAWindowsKeyWithOptionalAlt)
{
    struct Case
    {
        std::set<int> keys;
        int expected;
    };

    // expected is 0 without the shortcut, 1 for Ctrl with either Windows key, and 2 when Alt is
    // added. Shift, the right button or the middle button cancels the shortcut; a held left button
    // does not.
    const Case cases[] = {
        { {}, 0 },
        { { vk::control }, 0 },
        { { vk::leftWindows }, 0 },
        { { vk::control, vk::alt }, 0 },
        { { vk::control, vk::leftWindows }, 1 },
        { { vk::control, vk::rightWindows }, 1 },
        { { vk::control, vk::leftWindows, vk::leftButton }, 1 },
        { { vk::control, vk::rightWindows, vk::alt }, 2 },
        { { vk::control, vk::leftWindows, vk::shift }, 0 },
        { { vk::control, vk::leftWindows, vk::alt, vk::shift }, 0 },
        { { vk::control, vk::leftWindows, vk::rightButton }, 0 },
        { { vk::control, vk::leftWindows, vk::middleButton }, 0 },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE ("case " + std::to_string (i));
        held = cases[i].keys;
        EXPECT_EQ (brenAaxAutomation::automationModifiers(), cases[i].expected);
    }

    // Only the high bit means held; the low bit says the key was pressed at
    // some time since the last call.
    brenAaxAutomation::setKeyStateReader ([] (int) { return (short) 1; });
    EXPECT_EQ (brenAaxAutomation::automationModifiers(), 0);
}

TEST_F (AaxGestureShield, ShortcutClickOnABoundControlReportsItsParameter)
{
    auto* shield = editor.getGestureShield();
    ASSERT_NE (shield, nullptr);
    EXPECT_EQ (shield->getBounds(), editor.getLocalBounds()) << "the shield covers the whole editor";

    const auto onKnob = centreIn (editor.knob.face, editor);
    EXPECT_EQ (editor.getComponentAt (onKnob), &editor.knob.face) << "without the shortcut the knob gets the press";

    // Runs once without Alt and once with it; both passes must report gain.
    for (const auto extra : { 0, vk::alt })
    {
        held = { vk::control, vk::leftWindows, vk::leftButton, extra };
        EXPECT_EQ (editor.getComponentAt (onKnob), shield);

        press (editor, onKnob, shortcutMods());
        EXPECT_EQ (editor.getControlParameterIndex (*shield), gainIndex);
        EXPECT_EQ (editor.getControlParameterIndex (editor.knob.face), -1);
        EXPECT_EQ (editor.getControlParameterIndex (editor.knob), -1);
    }

    // A press with the right button also held resets the answer.
    press (editor, onKnob, shortcutMods().withFlags (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (editor.getControlParameterIndex (*shield), -1);

    held = { vk::control, vk::leftWindows, vk::leftButton, vk::shift };
    EXPECT_EQ (editor.getComponentAt (onKnob), &editor.knob.face) << "with Shift the knob gets the press";

    held = { vk::control, vk::leftWindows };
    EXPECT_EQ (editor.getComponentAt (onKnob), &editor.knob.face) << "no left button held";
}

TEST_F (AaxGestureShield, OnlyTaggedEnabledControlsOutsideTextFieldsAreIntercepted)
{
    held = { vk::control, vk::leftWindows, vk::leftButton };
    auto* shield = editor.getGestureShield();

    // untagged and lockedKnob carry no tag, so their faces get the press even while the shortcut
    // is held.
    EXPECT_EQ (editor.getComponentAt (centreIn (editor.untagged.face, editor)), &editor.untagged.face);
    EXPECT_EQ (editor.getComponentAt (centreIn (editor.lockedKnob.face, editor)), &editor.lockedKnob.face)
        << "a parameter that is not automatable leaves its control untagged";
    EXPECT_FALSE (editor.lockedKnob.getProperties().contains (automationParameterProperty));
    EXPECT_EQ (editor.getComponentAt (centreIn (editor.disabled.face, editor)), &editor.disabled.face)
        << "a disabled control is not intercepted";
    EXPECT_EQ (editor.getComponentAt (centreIn (editor.textField, editor)), &editor.textField)
        << "typing into a text field inside a bound panel is never intercepted";

    // The point (150, 80) in the panel lies below the text field, which spans 10 to 40 vertically,
    // so it falls on the panel itself.
    const auto onPanel = editor.getLocalPoint (&editor.panel, juce::Point<int> (150, 80));
    EXPECT_EQ (editor.getComponentAt (onPanel), shield) << "the panel around the text field is bound";
    press (editor, onPanel, shortcutMods());
    EXPECT_EQ (editor.getControlParameterIndex (*shield), mixIndex);

    // A stray index: the shield takes the press but answers -1, which the
    // wrapper ignores.
    const auto onStray = centreIn (editor.strayTag.face, editor);
    EXPECT_EQ (editor.getComponentAt (onStray), shield);
    press (editor, onStray, shortcutMods());
    EXPECT_EQ (editor.getControlParameterIndex (*shield), -1);
}

TEST_F (AaxGestureShield, AModalComponentGetsTheShortcutClick)
{
    held = { vk::control, vk::leftWindows, vk::leftButton };
    const auto onKnob = centreIn (editor.knob.face, editor);

    juce::Component dialog;
    editor.addAndMakeVisible (dialog);
    dialog.setBounds (200, 200, 50, 50);
    // While the dialog is modal the shield does not take the press, even on a knob outside the
    // dialog; once the dialog leaves modal state, the shield takes it again.
    dialog.enterModalState (false);

    EXPECT_EQ (editor.getComponentAt (onKnob), &editor.knob.face);

    dialog.exitModalState (0);
    EXPECT_EQ (editor.getComponentAt (onKnob), editor.getGestureShield());
}

TEST_F (AaxGestureShield, StaysFrontMostAndCoversTheEditor)
{
    juce::Component overlay;
    editor.addAndMakeVisible (overlay);
    // A child added after the shield must still leave the shield last in the child list, that is,
    // in front.
    EXPECT_EQ (editor.getChildren().getLast(), editor.getGestureShield());

    juce::Component dialog;
    editor.addAndMakeVisible (dialog);
    // Even a child brought to the front explicitly ends up behind the shield.
    dialog.toFront (false);
    EXPECT_EQ (editor.getChildren().getLast(), editor.getGestureShield());

    editor.setSize (640, 360);
    // The shield follows the editor's resize to cover the whole new area.
    EXPECT_EQ (editor.getGestureShield()->getBounds(), juce::Rectangle<int> (0, 0, 640, 360));

    editor.removeChildComponent (&overlay);
    editor.removeChildComponent (&dialog);
}

// This test uses no fixture, so it installs and removes the reader itself. The guard lives only in
// the inner block, yet the editor built after it must still act as VST3: no shield, no tags, and
// -1 for every component, including the one with the stray index.
TEST (AaxGestureShieldUnderVst3, NoShieldNoTagsAndNoParameterIndex)
{
    held = { vk::control, vk::leftWindows, vk::leftButton };
    brenAaxAutomation::setKeyStateReader (readHeld);

    std::unique_ptr<StandInProcessor> processor;
    {
        const NextPluginFormat next (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<StandInProcessor> (makeLayout());
    }
    TestEditor editor (*processor);

    EXPECT_EQ (editor.getGestureShield(), nullptr);
    EXPECT_FALSE (editor.knob.getProperties().contains (automationParameterProperty));
    EXPECT_EQ (editor.getComponentAt (centreIn (editor.knob.face, editor)), &editor.knob.face);

    for (auto* c : std::initializer_list<juce::Component*> { &editor, &editor.knob, &editor.knob.face, &editor.strayTag })
        EXPECT_EQ (editor.getControlParameterIndex (*c), -1);

    brenAaxAutomation::setKeyStateReader ({});
}
} // namespace
