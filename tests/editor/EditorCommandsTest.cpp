// The editor's keyboard commands and button clicks, through a real window:
// which keys act and when they must not, the limiter-mode cycle, the click
// flash, the shortcut switch and the web-page buttons.

#include "EditorWindowFixture.h"
#include "ui/ConfirmContent.h"
#include "ui/ShowEmbeddedDialog.h"

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;

//==============================================================================
// The key rule alone.
TEST (EditorKeys, LettersInEitherCaseArrowsOnlyWithShift)
{
    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier),
        alt (juce::ModifierKeys::altModifier);

    struct Row
    {
        juce::KeyPress key;
        std::optional<EditorCommand> command;
    };

    // Ctrl+B maps to bypass, but Ctrl+D maps to nothing, because D is not a command letter.
    // Return, Escape, Space, plain arrows and Shift+Up also map to no command.
    const Row rows[] {
        { letterKey ('i'), EditorCommand::toggleInfoPanel },  { letterKey ('I', shift), EditorCommand::toggleInfoPanel },
        { letterKey ('a'), EditorCommand::switchSlot },       { letterKey ('A', shift), EditorCommand::switchSlot },
        { letterKey ('b'), EditorCommand::toggleBypass },     { letterKey ('B', shift), EditorCommand::toggleBypass },
        { letterKey ('c'), EditorCommand::copySlotToOther },  { letterKey ('C', shift), EditorCommand::copySlotToOther },
        { letterKey ('p'), EditorCommand::openPresetMenu },   { letterKey ('P', shift), EditorCommand::openPresetMenu },
        { letterKey ('m'), EditorCommand::toggleMode },       { letterKey ('M', shift), EditorCommand::toggleMode },
        // Modifiers make no difference, also where the text is a control character.
        { letterKey ('b', ctrl), EditorCommand::toggleBypass }, { letterKey ('m', alt), EditorCommand::toggleMode },
        { shiftArrow (juce::KeyPress::rightKey), EditorCommand::nextPreset },
        { shiftArrow (juce::KeyPress::leftKey), EditorCommand::previousPreset },
        { juce::KeyPress (juce::KeyPress::rightKey), std::nullopt },
        { juce::KeyPress (juce::KeyPress::leftKey), std::nullopt },
        { juce::KeyPress (juce::KeyPress::upKey, shift, 0), std::nullopt },
        { letterKey ('x'), std::nullopt },
        { letterKey ('d', ctrl), std::nullopt },
        { juce::KeyPress (juce::KeyPress::returnKey, none, '\r'), std::nullopt },
        { juce::KeyPress (juce::KeyPress::escapeKey, none, 0x1b), std::nullopt },
        { juce::KeyPress (juce::KeyPress::spaceKey, none, ' '), std::nullopt },
    };

    for (const auto& row : rows)
        EXPECT_EQ (commandForKey (row.key), row.command) << row.key.getTextDescription();
}

//==============================================================================
class EditorCommands : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        // Every test starts with an editor shown in a window, so keys and clicks reach a real
        // peer.
        open();
        showInWindow();
    }

    // The raw bypass value counts as on above 0.5.
    bool bypassed() { return rawValue (ids::bypass) > 0.5f; }

    // Lets a running click flash run out, so that the next one is seen.
    void endFlash()
    {
        // Drives the flash's timer by hand instead of waiting for it. The cap of 60 steps ends the
        // loop even if a flash never stops.
        for (int i = 0; i < 60 && inspect->clickFlash().isAnimating(); ++i)
            inspect->clickFlash().timerCallback();
    }
};

TEST_F (EditorCommands, KeysActOnTheEditor)
{
    // Each form of the letter toggles bypass once: lowercase turns it on, Shift+B turns it off,
    // and Ctrl+B turns it on again.
    ASSERT_TRUE (key (letterKey ('b')));
    EXPECT_TRUE (bypassed());
    ASSERT_TRUE (key (letterKey ('B', juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (bypassed());
    ASSERT_TRUE (key (letterKey ('b', juce::ModifierKeys::ctrlModifier)));  // as X11 sends Ctrl+B
    EXPECT_TRUE (bypassed());

    ASSERT_TRUE (key (letterKey ('m')));
    EXPECT_GT (rawValue (ids::character), 0.5f);

    ASSERT_TRUE (key (letterKey ('i')));
    EXPECT_TRUE (inspect->infoPanel().isVisible());
    EXPECT_EQ (inspect->plus().getButtonText(), "-");
    ASSERT_TRUE (key (letterKey ('I', juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (inspect->infoPanel().isVisible());
    EXPECT_EQ (inspect->plus().getButtonText(), "+");
    EXPECT_FALSE (processor.optionsPanelOpen.load());

    // "C" copies the live slot, edits included, into the other; "A" switches to it.
    setValue (ids::inputGain, 7.5f);
    ASSERT_TRUE (key (letterKey ('c')));
    ASSERT_TRUE (key (letterKey ('a')));
    EXPECT_FALSE (processor.isStateA());
    EXPECT_TRUE (inspect->slotB().isActive());
    EXPECT_FALSE (inspect->slotA().isActive());
    // Slot B holds 7.5, so the copy carried the edit that was made on A just before it.
    EXPECT_NEAR (rawValue (ids::inputGain), 7.5f, 1.0e-3f);
    ASSERT_TRUE (key (letterKey ('A', juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (processor.isStateA());
    EXPECT_TRUE (inspect->slotA().isActive());

    // Shift + arrow acts as a click on the arrow button: its flash shows.
    endFlash();
    ASSERT_TRUE (key (shiftArrow (juce::KeyPress::rightKey)));
    // The flash takes the bounds of the button that the key stands for.
    EXPECT_EQ (inspect->clickFlash().getBounds(), inspect->next().getBounds());
    EXPECT_TRUE (inspect->clickFlash().isAnimating());
    endFlash();
    ASSERT_TRUE (key (shiftArrow (juce::KeyPress::leftKey)));
    EXPECT_EQ (inspect->clickFlash().getBounds(), inspect->prev().getBounds());

    EXPECT_FALSE (key (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FALSE (key (letterKey ('x')));
}

TEST_F (EditorCommands, NoKeyActsWhereItCannotApply)
{
    struct Row
    {
        const char* situation;
        std::function<void()> enter, leave;
    };

    std::vector<int> results;
    std::function<void (int)> finish;

    // Each row sets up one situation and undoes it afterwards, so the rows run in turn on the same
    // editor.
    const Row rows[] {
        { "shortcuts off",
          [this] { processor.shortcutCell = 0; },
          [this] { processor.shortcutCell = 1; } },
        { "a dialog open",
          [&]
          {
              BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
                  editor.get(), [] { return new BrenDialog::ConfirmContent ("Question", "Sure?", "OK", "Cancel"); },
                  [&finish] (BrenDialog::ConfirmContent*, juce::Component*, std::function<void (int)> f) { finish = f; },
                  [&results] (BrenDialog::ConfirmContent*, int r) { results.push_back (r); });
              runMessages (20);
          },
          [&]
          {
              // Closes the dialog with result 0, the only result recorded. The fading-out row
              // passes no result callback, so its result of 1 is never recorded.
              finish (0);
              runMessages (400);
              ASSERT_EQ (inspect->openDialogCount(), 0);
          } },
        { "a dialog fading out",
          [&]
          {
              BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
                  editor.get(), [] { return new BrenDialog::ConfirmContent ("Question", "Sure?", "OK", "Cancel"); },
                  [&finish] (BrenDialog::ConfirmContent*, juce::Component*, std::function<void (int)> f) { finish = f; },
                  {});
              // The wait lets the dialog finish appearing. finish (1) then starts its fade, and
              // the keys below arrive while it fades.
              runMessages (300);
              finish (1);
          },
          [&] { runMessages (400); } },
        { "a slider's typed entry open",
          [this]
          {
              const auto centre = inspect->inputGain().getBounds().getCentre().toFloat();
              click (centre);
              click (centre);  // a double-click opens the entry field
              runMessages (20);
              auto* focused = juce::Component::getCurrentlyFocusedComponent();
              // A double-click on the slider must leave a text editor with the keyboard focus.
              ASSERT_NE (dynamic_cast<juce::TextEditor*> (focused), nullptr);
          },
          [this]
          {
              // Closes the entry and gives focus back to the editor, so the next row's keys reach
              // it.
              inspect->inputGain().endInlineEditing();
              editor->grabKeyboardFocus();
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.situation);
        row.enter();

        // The state is read after the situation is set up, so only the keys can change it.
        const auto bypassBefore = bypassed();
        const auto modeBefore = rawValue (ids::character);
        endFlash();

        for (auto k : { letterKey ('b', juce::ModifierKeys::ctrlModifier), letterKey ('m', juce::ModifierKeys::ctrlModifier),
                        letterKey ('i', juce::ModifierKeys::ctrlModifier), letterKey ('a', juce::ModifierKeys::ctrlModifier),
                        shiftArrow (juce::KeyPress::rightKey) })
        {
            // The editor's key listener must decline each key. Each key is then also sent through
            // the window to whichever component has the focus.
            EXPECT_FALSE (inspect->keyListener().keyPressed (k, editor.get())) << k.getTextDescription();
            key (k);  // and as the window delivers it, to whoever has the focus
        }

        EXPECT_EQ (bypassed(), bypassBefore);
        EXPECT_EQ (rawValue (ids::character), modeBefore);
        EXPECT_FALSE (inspect->infoPanel().isVisible());
        EXPECT_TRUE (processor.isStateA());
        EXPECT_FALSE (inspect->clickFlash().isAnimating());

        row.leave();
    }

    // Only the first dialog row recorded a result.
    EXPECT_EQ (results, std::vector<int> { 0 });
}

TEST_F (EditorCommands, ALetterTypedIntoAFieldStaysThere)
{
    const auto centre = inspect->inputGain().getBounds().getCentre().toFloat();
    click (centre);
    click (centre);
    runMessages (20);
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (field, nullptr);

    key (letterKey ('b'));
    // The field keeps the typed letter, and bypass stays off.
    EXPECT_EQ (field->getText(), "b");
    EXPECT_FALSE (bypassed());
}

//==============================================================================
TEST_F (EditorCommands, LimiterButtonStepsOffSafeAggroOffOneGesturePerClick)
{
    editor->setOptionsPanelVisible (true);
    runMessages (300);
    setValue (ids::limiterMode, 0.0f);
    // Starts from OFF, with the button updated by a tick before the first click.
    inspect->tick();

    GestureCounter gestures;
    processor.addListener (&gestures);
    const auto limiterIndex = parameter (ids::limiterMode).getParameterIndex();

    // Four clicks go 0 → 1 → 2 → 0 → 1, so the wrap from AGGRO back to OFF and onward is covered.
    const std::pair<int, const char*> steps[] { { 1, "SAFE" }, { 2, "AGGRO" }, { 0, "OFF" }, { 1, "SAFE" } };
    int clicks = 0;

    for (auto [index, caption] : steps)
    {
        click (inspect->limiterMode());
        ++clicks;

        // At once, before any tick.
        EXPECT_EQ (inspect->limiterMode().getButtonText(), caption);
        EXPECT_EQ ((int) inspect->limiterMode().getProperties()["modeIndex"], index);
        EXPECT_EQ ((int) rawValue (ids::limiterMode), index);
        // Each click adds exactly one gesture start and one gesture end.
        EXPECT_EQ (gestures.begins.size(), clicks);
        EXPECT_EQ (gestures.ends.size(), clicks);
        inspect->tick();
        EXPECT_EQ (inspect->limiterMode().getButtonText(), caption);
    }

    // Every gesture was on the limiter-mode parameter.
    for (auto i : gestures.begins)
        EXPECT_EQ (i, limiterIndex);

    processor.removeListener (&gestures);
}

TEST_F (EditorCommands, ModeButtonFlipsTheCharacterInOneGesture)
{
    editor->setOptionsPanelVisible (true);
    runMessages (300);

    GestureCounter gestures;
    processor.addListener (&gestures);

    click (inspect->mode());
    EXPECT_GT (rawValue (ids::character), 0.5f);
    click (inspect->mode());
    EXPECT_LT (rawValue (ids::character), 0.5f);
    EXPECT_EQ (gestures.begins.size(), 2);
    EXPECT_EQ (gestures.ends.size(), 2);
    processor.removeListener (&gestures);
}

TEST_F (EditorCommands, EveryButtonButThePresetDisplayFlashesOnce)
{
    editor->setOptionsPanelVisible (true);
    editor->toggleHelpPanel();
    runMessages (300);
    auto& flash = inspect->clickFlash();

    // Plus closes the info panel, so both panels are reopened before each button. The button being
    // clicked must be visible.
    for (auto* button : { &inspect->plus(), &inspect->bypass(), &inspect->prev(), &inspect->next(),
                          &inspect->slotB(), &inspect->slotA(), &inspect->knee(), &inspect->trafoIn(),
                          &inspect->limiterMode(), &inspect->manual(), &inspect->website(), &inspect->shortcuts() })
    {
        SCOPED_TRACE (button->getButtonText());

        if (! inspect->infoPanel().isVisible())
            editor->setOptionsPanelVisible (true);
        if (! inspect->helpPanel().isVisible())
            editor->toggleHelpPanel();
        runMessages (0);

        endFlash();
        ASSERT_FALSE (flash.isVisible());
        click (*button);

        EXPECT_EQ (flash.getParentComponent(), button->getParentComponent());
        EXPECT_EQ (flash.getBounds(), button->getBounds());
        EXPECT_TRUE (flash.isVisible());

        // 60 ms up to 0.4, 260 ms down, once: then it is gone.
        float peak = 0.0f;
        int ticks = 0;
        // One tick is counted as 1/60 s. The expected 320 ms is 60 ms up plus 260 ms down; the ±40
        // ms tolerance allows 17 to 21 ticks.
        for (; ticks < 60 && flash.isAnimating(); ++ticks)
        {
            flash.timerCallback();
            peak = juce::jmax (peak, flash.getAlpha());
        }
        EXPECT_NEAR (peak, 0.4f, 0.01f);
        EXPECT_NEAR (ticks * 1000.0f / 60.0f, 320.0f, 40.0f);
        EXPECT_FALSE (flash.isVisible());
    }

    endFlash();
    click (inspect->presetDisplay());
    // Clicking the preset display neither shows nor starts the flash.
    EXPECT_FALSE (flash.isVisible());
    EXPECT_FALSE (flash.isAnimating());
}

TEST_F (EditorCommands, WebButtonsOpenTheMakersPages)
{
    editor->toggleHelpPanel();
    runMessages (300);

    click (inspect->manual());
    click (inspect->website());
    // The pages are recorded in click order: the manual first, then the website. Each must start
    // with the maker's site, and the two must differ.
    ASSERT_EQ (openedPages.size(), 2);
    EXPECT_TRUE (openedPages[0].startsWith (JucePlugin_ManufacturerWebsite));
    EXPECT_TRUE (openedPages[0].endsWith ("/manuals/"));
    EXPECT_TRUE (openedPages[1].startsWith (JucePlugin_ManufacturerWebsite));
    EXPECT_NE (openedPages[0], openedPages[1]);
}

TEST_F (EditorCommands, ShortcutSwitchWritesThePreferenceAndTellsOtherEditors)
{
    KestrelAudioProcessor otherProcessor;
    KestrelAudioProcessorEditor other (otherProcessor);
    // A second processor and editor that are never shown must still follow the switch.
    KestrelEditorInspector otherInspect (other);
    editor->toggleHelpPanel();
    runMessages (300);

    const auto file = brenUiShortcuts::preferenceFile (brenUiShortcuts::productName);

    click (inspect->shortcuts());
    EXPECT_FALSE (inspect->shortcuts().getToggleState());
    // Turning shortcuts off writes "0\n" to the file, clears bit 0 in the other processor, turns
    // the other editor's switch off and makes B go untaken. Turning them on writes "1\n" and
    // reverses each of these.
    EXPECT_EQ (file.loadFileAsString(), "0\n");
    EXPECT_EQ (otherProcessor.shortcutCell.load() & 1, 0);
    EXPECT_FALSE (otherInspect.shortcuts().getToggleState());
    EXPECT_FALSE (key (letterKey ('b')));

    click (inspect->shortcuts());
    EXPECT_TRUE (inspect->shortcuts().getToggleState());
    EXPECT_EQ (file.loadFileAsString(), "1\n");
    EXPECT_TRUE (otherInspect.shortcuts().getToggleState());
    EXPECT_TRUE (key (letterKey ('b')));
}
} // namespace
