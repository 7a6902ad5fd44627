// The editor's hidden developer panel on a real processor: it stays hidden
// whatever the user types or commands; its three pages, page buttons and
// switches; each knob's range, text and binding to its tuning value. Runs under
// Xvfb: the knobs and buttons are driven by mouse events through a window.

#include "EditorWindowFixture.h"
#include "engine/DevTuning.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace kestrel::test;
using ValueText = DevPanelControls::ValueText;

// Searches the knob table by value name. An unknown name records a non-fatal failure and returns
// index 0, so the test goes on against the first knob instead of indexing out of range.
size_t knobIndex (const juce::String& valueName)
{
    for (size_t i = 0; i < DevPanelControls::knobs.size(); ++i)
        if (valueName == DevPanelControls::knobs[i].valueName)
            return i;

    ADD_FAILURE() << "no knob drives " << valueName;
    return 0;
}

// Adds helpers to the editor-window fixture: one shows the hidden panel, and others send raw mouse
// events through the window's peer. The click and drag helpers end with runMessages (5) before the
// test reads any result.
class DevPanelTest : public EditorWindowTest
{
protected:
    // What a developer's own code would do: nothing in the editor does it.
    void revealPanel()
    {
        inspect->devPanel().setVisible (true);
        // Passing false brings the panel to the front without taking keyboard focus from the
        // editor.
        inspect->devPanel().toFront (false);
    }

    juce::Point<float> centreOf (juce::Component& c)
    {
        // Converts the centre of c from its own coordinates into the editor's, which are the
        // coordinates the mouse helper passes to the peer.
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    // Mouse events through the window's peer, as the window system sends them.
    void mouse (juce::Point<float> at, juce::ModifierKeys buttons = {})
    {
        auto* peer = editor->getPeer();
        // A component has no peer until it is on the desktop. Because this helper returns void, a
        // failing assertion returns only from the helper, not from the test.
        ASSERT_NE (peer, nullptr);
        // With no buttons held, the event is a move or a release. With the left-button modifier,
        // it is a press or a drag.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    void click (juce::Component& c)
    {
        const auto at = centreOf (c);
        // Move, press, release, all at one point. The button sees the whole click land on it.
        mouse (at);
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at);
        runMessages (5);
    }

    void dragUp (juce::Component& c, float pixels)
    {
        const auto at = centreOf (c);
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        mouse (at);
        // After the press, ten equal steps move the pointer to the full distance, so the slider
        // gets a run of drag events rather than one jump. For pixels = 40 the steps are 4, 8, … 40
        // px up; a negative value drags down.
        mouse (at, left);
        for (int step = 1; step <= 10; ++step)
            mouse (at.translated (0.0f, -pixels * (float) step / 10.0f), left);
        mouse (at.translated (0.0f, -pixels));
        runMessages (5);
    }
};

//==============================================================================
TEST (DevPanelValueTexts, EachKindOfText)
{
    // Each kind rounds to its shown precision instead of truncating: 7.999 gives "8.00", 0.996
    // gives "100%" and 599.6 gives "600ms". Percent multiplies by 100 and has no upper clamp, so
    // 3.0 gives "300%".
    const struct
    {
        ValueText text;
        double value;
        const char* expected;
    } cases[] {
        { ValueText::twoDecimals, 1.0, "1.00" },
        { ValueText::twoDecimals, 0.03, "0.03" },
        { ValueText::twoDecimals, 7.999, "8.00" },
        { ValueText::twoDecimalsTimes, 1.2, "1.20x" },
        { ValueText::twoDecimalsTimes, 12.0, "12.00x" },
        { ValueText::oneDecimalMs, 0.5, "0.5ms" },
        { ValueText::oneDecimalMs, 80.0, "80.0ms" },
        { ValueText::oneDecimalDb, -18.0, "-18.0dB" },
        { ValueText::oneDecimalDb, 6.0, "6.0dB" },
        { ValueText::percent, 0.35, "35%" },
        { ValueText::percent, 0.004, "0%" },
        { ValueText::percent, 0.996, "100%" },
        { ValueText::percent, 3.0, "300%" },
        { ValueText::wholeMs, 90.4, "90ms" },
        { ValueText::wholeMs, 599.6, "600ms" },
        { ValueText::wholeMs, 2.0, "2ms" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DevPanelControls::formatValue (c.text, c.value), c.expected) << c.value;
}

// Every tuning value has exactly one control: a knob, or one of the two switches.
TEST (DevPanelKnobs, CoverEveryTuningValueOnce)
{
    // Because these are multisets, a value named by two controls appears twice and fails the
    // equality, and so does a control naming a value that does not exist. The two switch names are
    // seeded by hand because they are not in the knob table.
    std::multiset<juce::String> controlled { "DevShapeMatchMod", "DevV3" };
    for (const auto& knob : DevPanelControls::knobs)
        controlled.insert (knob.valueName);

    std::multiset<juce::String> values;
    for (const auto& field : DevTuning::fields)
        values.insert (field.name);

    EXPECT_EQ (controlled, values);
}

//==============================================================================
TEST_F (DevPanelTest, StaysHiddenAfterEveryCommandAndLetterKey)
{
    open();
    showInWindow();
    // Setting the on bit, while keeping the other bits, turns the letter shortcuts on. The letters
    // then really reach their commands, and the count below is meaningful.
    processor.shortcutCell = processor.shortcutCell.load() | brenUiShortcuts::onBit;
    auto& panel = inspect->devPanel();
    ASSERT_FALSE (panel.isVisible());

    const EditorCommand commands[] { EditorCommand::toggleInfoPanel, EditorCommand::switchSlot,
                                     EditorCommand::toggleBypass,    EditorCommand::copySlotToOther,
                                     EditorCommand::toggleMode,      EditorCommand::openPresetMenu,
                                     EditorCommand::nextPreset,      EditorCommand::previousPreset };

    for (auto command : commands)
    {
        // The ids one below and one above are not editor commands. std::hex prints whichever id
        // made the panel appear.
        for (auto id : { (int) command - 1, (int) command, (int) command + 1 })  // and the ids beside it
        {
            editor->handleCommandMessage (id);
            runMessages (10);
            EXPECT_FALSE (panel.isVisible()) << std::hex << id;
        }
    }

    int taken = 0;
    for (auto letter = 'A'; letter <= 'Z'; ++letter)
    {
        // Each letter is pressed with the same key code twice, once typing the uppercase character
        // and once the lowercase one, with no modifiers.
        for (auto typed : { (juce::juce_wchar) letter, (juce::juce_wchar) juce::CharacterFunctions::toLowerCase (letter) })
        {
            if (inspect->keyListener().keyPressed (juce::KeyPress ((int) letter, {}, typed), editor.get()))
                ++taken;

            runMessages (10);
            EXPECT_FALSE (panel.isVisible()) << (char) typed;
        }
    }

    // Six letters in two cases give 12 presses taken. The other 20 letters in both cases, 40
    // presses, must be declined.
    EXPECT_EQ (taken, 12) << "I, A, B, C, M and P in both cases reach their commands";

    for (auto arrow : { juce::KeyPress::leftKey, juce::KeyPress::rightKey })
    {
        // Shift with an arrow must be taken, because it steps through presets, and must still
        // leave the panel hidden.
        EXPECT_TRUE (inspect->keyListener().keyPressed (juce::KeyPress (arrow, juce::ModifierKeys::shiftModifier, 0),
                                                         editor.get()));
        runMessages (10);
        EXPECT_FALSE (panel.isVisible());
    }
}

TEST_F (DevPanelTest, EachPageShowsItsKnobsSwitchesAndPageButtons)
{
    open();
    showInWindow();
    revealPanel();

    // The three pages hold 18 + 18 + 15 = 51 knobs. Only the last page shows the two switches.
    // Previous is disabled on the first page and Next on the last.
    const struct
    {
        int knobs;
        bool switches, previousEnabled, nextEnabled;
        const char* heading;
    } pages[] {
        { 18, false, false, true, "DEV I  ATTACK / DETECTOR / LAW" },
        { 18, false, true, true, "DEV II  RELEASE / COUPLING" },
        { 15, true, true, false, "DEV III  TAIL / LATE RECOVERY" },
    };

    // A knob must be visible exactly when its page field equals the current page, and its label
    // must follow its visibility. The visible knobs are also counted against the page's expected
    // total.
    const auto expectPage = [this, &pages] (int page)
    {
        const auto& expected = pages[page];
        EXPECT_EQ (inspect->dev().getPage(), page);

        int knobs = 0;
        for (size_t i = 0; i < DevPanelControls::knobs.size(); ++i)
        {
            const auto shown = inspect->devKnob (i).isVisible();
            knobs += shown ? 1 : 0;
            EXPECT_EQ (shown, DevPanelControls::knobs[i].page == page) << DevPanelControls::knobs[i].valueName;
            EXPECT_EQ (inspect->devLabel (i).isVisible(), shown) << DevPanelControls::knobs[i].label;
        }

        EXPECT_EQ (knobs, expected.knobs) << "page " << page;
        EXPECT_EQ (inspect->devShape().isVisible(), expected.switches) << "page " << page;
        EXPECT_EQ (inspect->devV3().isVisible(), expected.switches) << "page " << page;
        EXPECT_EQ (inspect->devPreviousPage().isEnabled(), expected.previousEnabled) << "page " << page;
        EXPECT_EQ (inspect->devNextPage().isEnabled(), expected.nextEnabled) << "page " << page;
        EXPECT_EQ (inspect->devHeading().getText(), expected.heading);
    };

    expectPage (0);
    click (inspect->devPreviousPage());  // disabled on the first page
    expectPage (0);

    click (inspect->devNextPage());
    expectPage (1);
    click (inspect->devNextPage());
    expectPage (2);
    click (inspect->devNextPage());  // disabled on the last page
    expectPage (2);

    click (inspect->devPreviousPage());
    expectPage (1);
    click (inspect->devPreviousPage());
    expectPage (0);

    // Turning past either end by code stays on the pages.
    inspect->dev().turnPage (-1);
    // turnPage takes a relative step and clamps it. Minus one from page 0 stays on 0, and plus
    // five from page 0 stops at 2.
    expectPage (0);
    inspect->dev().turnPage (5);
    expectPage (2);

    // A new layout keeps the page.
    editor->setSize (832, 480);
    // setSize skips the layout when the size is unchanged. Calling resized directly makes a layout
    // pass happen in any case.
    editor->resized();
    expectPage (2);
}

TEST_F (DevPanelTest, KnobsSitOnTheGridWithTheirLabelsBelow)
{
    open();
    auto& panel = inspect->devPanel();
    // The panel's place in the editor at its default size.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (240, 72, 576, 328));

    for (int page = 0; page < DevPanelControls::numPages; ++page)
    {
        // Because turnPage is relative, passing the difference lands on the wanted page. Going
        // from page 2 to page 0 passes -2.
        inspect->dev().turnPage (page - inspect->dev().getPage());
        ASSERT_EQ (inspect->dev().getPage(), page);

        for (size_t i = 0; i < DevPanelControls::knobs.size(); ++i)
        {
            auto& knob = inspect->devKnob (i);
            if (! knob.isVisible())
                continue;

            const auto bounds = knob.getBounds();
            // Integer division finds the column, and the next check fails for any x off the grid.
            // For x = 192: (192 − 16) / 88 = 2, and 16 + 176 = 192, so it passes. For x = 200 the
            // column is still 2, so the expected x is 192 and the check fails.
            const auto column = (bounds.getX() - 16) / 88;
            EXPECT_EQ (bounds.getX(), 16 + 88 * column) << DevPanelControls::knobs[i].valueName;
            EXPECT_TRUE (column >= 0 && column < 6) << DevPanelControls::knobs[i].valueName;
            // Rows are 92 px apart: a 64 px knob, an 8 px gap, a 16 px label and 4 px to the next
            // row.
            EXPECT_TRUE (bounds.getY() == 36 || bounds.getY() == 128 || bounds.getY() == 220)
                << DevPanelControls::knobs[i].valueName;
            EXPECT_EQ (bounds.getWidth(), 64);
            EXPECT_EQ (bounds.getHeight(), 64);
            EXPECT_EQ (inspect->devLabel (i).getBounds(), juce::Rectangle<int> (bounds.getX(), bounds.getBottom() + 8, 64, 16))
                << DevPanelControls::knobs[i].label;
        }

        std::vector<juce::Component*> shown;
        for (auto* child : panel.getChildren())
            if (child->isVisible())
                shown.push_back (child);

        // Every visible child of the panel counts here, including labels, switches, page buttons
        // and the heading. Each must lie inside the panel and overlap no other; each pair is
        // checked both ways round.
        for (auto* a : shown)
        {
            EXPECT_TRUE (panel.getLocalBounds().contains (a->getBounds())) << a->getBounds().toString();
            for (auto* b : shown)
            {
                if (a != b)
                {
                    EXPECT_FALSE (a->getBounds().intersects (b->getBounds()))
                        << a->getBounds().toString() << " and " << b->getBounds().toString() << " on page " << page;
                }
            }
        }
    }
}

//==============================================================================
TEST_F (DevPanelTest, EachKnobHasItsTuningValuesRangeAndText)
{
    open();

    for (size_t i = 0; i < DevPanelControls::knobs.size(); ++i)
    {
        const auto* field = DevTuning::findField (DevPanelControls::knobs[i].valueName);
        ASSERT_NE (field, nullptr) << DevPanelControls::knobs[i].valueName;
        auto& knob = inspect->devKnob (i);
        // The knob's range must be the field's range. An interval of 0 makes the knob continuous.
        // The float default is compared to the knob's double value after a cast to float.
        EXPECT_EQ (knob.getMinimum(), (double) field->minimum) << field->name;
        EXPECT_EQ (knob.getMaximum(), (double) field->maximum) << field->name;
        EXPECT_EQ (knob.getInterval(), 0.0) << field->name;
        EXPECT_FLOAT_EQ ((float) knob.getValue(), field->defaultValue) << field->name;
    }

    // Each kind of text on a knob that shows it, at the value's default.
    const std::pair<const char*, const char*> texts[] {
        { "DevAttackCurve", "1.00" },   { "DevAttackHoldMs", "0.5ms" }, { "DevAttackBlend", "70%" },
        { "DevThresholdSplit1", "-18.0dB" }, { "DevKneeWidth", "6.0dB" }, { "DevTailWeight", "1.20x" },
        { "DevMassTauMs", "90ms" },      { "DevAttackReleaseCoupling", "35%" }, { "DevLateTailStart", "55%" },
    };

    for (auto [name, text] : texts)
    {
        auto& knob = inspect->devKnob (knobIndex (name));
        // Uses the knob's own text function at its default value, so each knob is shown to use the
        // kind of text that formatValue produces for it.
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), text) << name;
    }
}

TEST_F (DevPanelTest, ATurnedKnobSetsItsValueWithinTheRangeAndANewEditorShowsIt)
{
    // Setting this before the editor exists checks that a new editor reads the processor's value
    // when it is built.
    processor.setDevValue ("DevMassTauMs", 250.0f);  // set before the editor opens
    open();
    showInWindow();
    revealPanel();

    EXPECT_DOUBLE_EQ (inspect->devKnob (knobIndex ("DevMassTauMs")).getValue(), 250.0);

    auto& knee = inspect->devKnob (knobIndex ("DevKneeWidth"));  // page 0: 0.1 to 18 dB, default 6
    // A 40 px drag raises the value above the default but leaves it below the maximum. The
    // processor must then hold exactly the knob's value, cast to float.
    dragUp (knee, 40.0f);
    EXPECT_GT (knee.getValue(), 6.0);
    EXPECT_LT (knee.getValue(), 18.0);
    EXPECT_EQ (processor.getDevValue ("DevKneeWidth"), (float) knee.getValue());

    // Dragging far past either end pins the value to the exact bounds, 18 and 0.1, in the
    // processor too.
    dragUp (knee, 3000.0f);
    EXPECT_EQ (processor.getDevValue ("DevKneeWidth"), 18.0f);
    dragUp (knee, -6000.0f);
    EXPECT_EQ (processor.getDevValue ("DevKneeWidth"), 0.1f);
    // Starts from the minimum, so any rise proves the knob still moves after being pinned.
    dragUp (knee, 60.0f);
    const auto turned = processor.getDevValue ("DevKneeWidth");
    EXPECT_GT (turned, 0.1f);

    // Only that value moved.
    for (const auto& field : DevTuning::fields)
    {
        if (juce::String (field.name) != "DevKneeWidth" && juce::String (field.name) != "DevMassTauMs")
        {
            EXPECT_EQ (processor.getDevValue (field.name), field.defaultValue) << field.name;
        }
    }

    open();  // the next editor reads what the processor holds
    EXPECT_FLOAT_EQ ((float) inspect->devKnob (knobIndex ("DevKneeWidth")).getValue(), turned);
    EXPECT_DOUBLE_EQ (inspect->devKnob (knobIndex ("DevMassTauMs")).getValue(), 250.0);
}

TEST_F (DevPanelTest, SwitchesStartFromTheirValuesAndSetThemOnClick)
{
    processor.setDevValue ("DevShapeMatchMod", 0.7f);  // above 0.5 reads on
    open();
    showInWindow();
    revealPanel();
    // The switches are only on the last page. A new editor starts on page 0, so a step of two
    // brings them into view for the clicks.
    inspect->dev().turnPage (2);

    auto& shape = inspect->devShape();
    auto& v3 = inspect->devV3();
    EXPECT_TRUE (shape.getToggleState());
    EXPECT_FALSE (v3.getToggleState());

    click (shape);
    EXPECT_FALSE (shape.getToggleState());
    // A click writes exactly 0 or 1, not the 0.7 it started from.
    EXPECT_EQ (processor.getDevValue ("DevShapeMatchMod"), 0.0f);

    click (shape);
    EXPECT_TRUE (shape.getToggleState());
    EXPECT_EQ (processor.getDevValue ("DevShapeMatchMod"), 1.0f);

    click (v3);
    EXPECT_TRUE (v3.getToggleState());
    EXPECT_EQ (processor.getDevValue ("DevV3"), 1.0f);

    open();
    // Both switches stay on in a newly built editor, so the clicks were stored in the processor.
    EXPECT_TRUE (inspect->devShape().getToggleState());
    EXPECT_TRUE (inspect->devV3().getToggleState());
}
} // namespace
