// Dialogs over the editor, from the editor's side: its stack of dialog hosts
// and the backdrop handed over between them, the bypass dimming giving way to
// a dialog, a focused field that keeps the focus through the editor's
// refreshes, one result per dialog, and the editor deleted while dialogs,
// panels, flashes and menus are still fading (a use after free there shows in
// the interface tests' AddressSanitizer run).

#include "EditorWindowFixture.h"
#include "ui/ConfirmContent.h"
#include "ui/ShowEmbeddedDialog.h"
#include "ui/TextInputContent.h"
#include "ui/TransparentCalloutLaf.h"

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;

class EditorDialogs : public EditorWindowTest
{
public:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        open();
        showInWindow();
    }

    // A confirmation over the editor, its buttons wired as the editor's dialog
    // calls wire them; its results land in results.
    void showConfirm (std::vector<int>& results)
    {
        BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
            editor.get(), [] { return new BrenDialog::ConfirmContent ("Question", "Sure?", "OK", "Cancel"); },
            [] (BrenDialog::ConfirmContent* content, juce::Component* host, std::function<void (int)> finish)
            {
                content->confirmButton.onClick = [finish] { finish (1); };
                content->cancelButton.onClick = [finish] { finish (0); };
                host->setLookAndFeel (&content->getDialogLookAndFeel());
            },
            [&results] (BrenDialog::ConfirmContent*, int result) { results.push_back (result); });
    }

    juce::TextEditor* showNameDialog()
    {
        juce::TextEditor* field = nullptr;
        BrenDialog::showEmbeddedDialog<BrenDialog::PresetNameContent> (
            editor.get(), [] { return new BrenDialog::PresetNameContent ("Save Preset", "Enter a name", "Mine"); },
            [&field] (BrenDialog::PresetNameContent* content, juce::Component*, std::function<void (int)> finish)
            {
                content->onReturn = [finish] { finish (1); };
                content->textField.grabKeyboardFocus();
                field = &content->textField;
            },
            {});
        // On a loaded machine the window's own focus event may still be on its
        // way, and JUCE hands the focus to the editor when it arrives: give it
        // back to the field until it stays there.
        if (field != nullptr)
        {
            const auto settled = juce::Time::getMillisecondCounter() + 100;
            runMessagesUntil ([field, settled]
                              {
                                  if (! field->hasKeyboardFocus (false))
                                      field->grabKeyboardFocus();
                                  return juce::Time::getMillisecondCounter() >= settled && field->hasKeyboardFocus (false);
                              },
                              3000);
        }

        return field;
    }

    Brenmark::ui::ModalTransitionHost* host (int index)
    {
        std::vector<Brenmark::ui::ModalTransitionHost*> hosts;
        for (auto* c : editor->getChildren())
            if (auto* h = dynamic_cast<Brenmark::ui::ModalTransitionHost*> (c))
                hosts.push_back (h);
        return index < (int) hosts.size() ? hosts[(size_t) index] : nullptr;
    }
};

//==============================================================================
TEST_F (EditorDialogs, EachDialogGivesOneResult)
{
    struct Row
    {
        const char* what;
        std::function<void (EditorDialogs&)> act;
        int result;
    };

    const Row rows[] {
        { "Escape", [] (EditorDialogs& t) { t.key (juce::KeyPress (juce::KeyPress::escapeKey)); }, 0 },
        { "Return", [] (EditorDialogs& t) { t.key (juce::KeyPress (juce::KeyPress::returnKey)); }, 1 },
        { "Ctrl+Return",
          [] (EditorDialogs& t) { t.key (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)); },
          1 },
        { "Escape, then Return during the fade-out",
          [] (EditorDialogs& t)
          {
              t.key (juce::KeyPress (juce::KeyPress::escapeKey));
              t.key (juce::KeyPress (juce::KeyPress::returnKey));
          },
          0 },
        { "confirm clicked twice",
          [] (EditorDialogs& t)
          {
              auto* content = dynamic_cast<BrenDialog::ConfirmContent*> (t.host (0)->getContent());
              t.click (content->confirmButton);
              t.click (content->confirmButton);
          },
          1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        std::vector<int> results;
        showConfirm (results);
        runMessages (300);
        ASSERT_EQ (inspect->openDialogCount(), 1);

        row.act (*this);
        runMessages (500);

        EXPECT_EQ (results, std::vector<int> { row.result });
        EXPECT_EQ (inspect->openDialogCount(), 0);
        EXPECT_EQ (inspect->topDialogHost(), nullptr);
        EXPECT_EQ (host (0), nullptr);
        EXPECT_LT (rawValue (ids::bypass), 0.5f);  // no key went on to the editor's commands
    }
}

TEST_F (EditorDialogs, StackedDialogsDimOnceAndHandTheBackdropDown)
{
    std::vector<int> lower, upper;
    showConfirm (lower);
    runMessages (300);
    // A loaded machine ends the fade-in late: the first dialog at its full level.
    runMessagesUntil ([this] { auto* h = host (0); return h != nullptr && h->backdropLevel() >= 1.0f; }, 3000);
    showConfirm (upper);
    runMessages (30);

    ASSERT_EQ (inspect->openDialogCount(), 2);
    auto* first = host (0);
    auto* second = host (1);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (inspect->topDialogHost(), second);
    EXPECT_EQ (editor->getChildren().getLast(), second);  // the newest is on top of everything
    EXPECT_FALSE (first->ownsBackdropLayer());
    EXPECT_TRUE (second->ownsBackdropLayer());
    EXPECT_GE (second->backdropLevel(), 0.99f);  // went on from the first one's full level

    // The editor's own refreshes keep the newest on top.
    editor->toggleHelpPanel();
    setValue (ids::character, 1.0f);
    inspect->tick();
    EXPECT_EQ (editor->getChildren().getLast(), second);

    // Closing the upper one hands the backdrop down at its level: steady dimming.
    key (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (first->ownsBackdropLayer());
    EXPECT_GE (first->backdropLevel(), 0.99f);
    runMessagesUntil ([this] { return inspect->openDialogCount() == 1; }, 3000);
    ASSERT_EQ (inspect->openDialogCount(), 1);
    EXPECT_EQ (inspect->topDialogHost(), first);
    EXPECT_EQ (editor->getChildren().getLast(), first);
    EXPECT_GE (first->backdropLevel(), 0.99f);

    key (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessagesUntil ([this] { return inspect->openDialogCount() == 0; }, 3000);
    EXPECT_EQ (inspect->openDialogCount(), 0);
    EXPECT_EQ (lower, std::vector<int> { 0 });
    EXPECT_EQ (upper, std::vector<int> { 0 });
}

// While a dialog is open its backdrop alone dims the editor. As the last one
// closes, the dimming follows "Bypass" as it is then: after a message on a
// bypassed plug-in it dims again, and a switch made behind the dialog counts.
TEST_F (EditorDialogs, TheDimmingFollowsBypassOnceTheLastDialogCloses)
{
    struct Case
    {
        const char* name;
        bool bypassedBefore;
        int switchWhileOpen;  // -1 none, else the new "Bypass"
        int dialogs;
        bool dimmedAfter;
    };

    const Case cases[] {
        { "bypassed", true, -1, 1, true },
        { "not bypassed", false, -1, 1, false },
        { "switched on behind the dialog", false, 1, 1, true },
        { "switched off behind the dialog", true, 0, 1, false },
        { "two stacked, bypassed", true, -1, 2, true },
    };

    auto& dimming = inspect->dimming();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setValue (ids::bypass, c.bypassedBefore ? 1.0f : 0.0f);
        inspect->tick();
        runMessagesUntil ([&dimming] { return ! dimming.isAnimating(); }, 3000);
        ASSERT_EQ (dimming.isVisible(), c.bypassedBefore);

        std::vector<int> results;
        for (int i = 0; i < c.dialogs; ++i)
            showConfirm (results);

        EXPECT_FALSE (dimming.isVisible());  // at once: the dialog's backdrop alone dims
        EXPECT_FALSE (dimming.isAnimating());

        if (c.switchWhileOpen >= 0)
        {
            setValue (ids::bypass, (float) c.switchWhileOpen);
            inspect->tick();
            EXPECT_FALSE (dimming.isVisible());
        }

        runMessages (30);

        for (int left = c.dialogs; left > 0; --left)
        {
            key (juce::KeyPress (juce::KeyPress::escapeKey));

            // It starts to fade in under the last dialog as that one begins to fade out.
            EXPECT_EQ (dimming.isVisible(), left == 1 && c.dimmedAfter) << left << " open";
            runMessagesUntil ([this, left] { return inspect->openDialogCount() == left - 1; }, 3000);
            ASSERT_EQ (inspect->openDialogCount(), left - 1);
        }

        runMessagesUntil ([&dimming] { return ! dimming.isAnimating(); }, 3000);
        inspect->tick();
        EXPECT_EQ (dimming.isVisible(), c.dimmedAfter);

        if (c.dimmedAfter)
        {
            EXPECT_FLOAT_EQ (dimming.getAlpha(), 0.8f);
        }

        EXPECT_EQ (results, std::vector<int> ((size_t) c.dialogs, 0));
    }
}

// From the dialog's backdrop to the dimming without the editor lighting up in
// between: the darkness over the editor, the two black layers together, never
// falls below the dialog's own while the dialog fades out and the dimming fades
// in. Frame by frame, on the dialog's clock.
TEST_F (EditorDialogs, ClosingADialogOverABypassedEditorNeverLightsItUp)
{
    setValue (ids::bypass, 1.0f);
    inspect->tick();
    std::vector<int> results;
    showConfirm (results);

    juce::Component::SafePointer<Brenmark::ui::ModalTransitionHost> dialog (host (0));
    ASSERT_NE (dialog, nullptr);
    double now = 1.0e12;  // long after its fade-in began
    dialog->setClock ([&now] { return now; });
    dialog->timerCallback();
    ASSERT_FLOAT_EQ (dialog->backdropLevel(), 1.0f);

    auto& dimming = inspect->dimming();
    const auto darkness = [&]
    {
        const auto backdrop = dialog != nullptr ? dialog->backdropLevel() * Brenmark::ui::ModalTransitionHost::fullBackdropAlpha : 0.0f;
        const auto dim = dimming.isVisible() ? dimming.getAlpha() : 0.0f;
        return 1.0f - (1.0f - backdrop) * (1.0f - dim);
    };

    const auto underTheDialog = darkness();
    EXPECT_NEAR (underTheDialog, 0.55f, 1.0e-6f);
    auto last = underTheDialog;
    key (juce::KeyPress (juce::KeyPress::escapeKey));

    for (int frame = 0; frame < 40 && (dialog != nullptr || dimming.isAnimating()); ++frame)
    {
        now += 1000.0 / 60.0;

        if (dialog != nullptr)
            dialog->timerCallback();  // deletes the dialog after its last frame

        if (dimming.isAnimating())
            dimming.timerCallback();

        last = darkness();
        EXPECT_GE (last, underTheDialog - 1.0e-5f) << "frame " << frame;
    }

    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (inspect->openDialogCount(), 0);
    EXPECT_NEAR (last, 0.8f, 1.0e-5f);
}

TEST_F (EditorDialogs, AFocusedFieldKeepsTheFocusThroughTheEditorsRefreshes)
{
    auto* field = showNameDialog();
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (field->hasKeyboardFocus (false));

    setValue (ids::bypass, 1.0f);  // the dimming refresh restacks
    inspect->tick();
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    setValue (ids::character, 1.0f);  // the character refresh restacks
    inspect->tick();
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    setValue (ids::inputGain, 5.0f);  // a change message refreshes and restacks
    tickBoth();
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    editor->toggleHelpPanel();
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    key (letterKey ('x'));
    EXPECT_EQ (field->getText(), "Minex");  // typing still goes into the field
}

TEST_F (EditorDialogs, OpeningADialogGivesItTheFocus)
{
    std::vector<int> results;
    showConfirm (results);
    auto* top = inspect->topDialogHost();
    ASSERT_NE (top, nullptr);
    EXPECT_TRUE (top->hasKeyboardFocus (true));
}

//==============================================================================
// Deletes the editor while things over it are still moving; nothing may
// touch it afterwards (AddressSanitizer sees it when it does).
TEST (EditorDialogTeardown, EditorDeletedMidFade)
{
    struct Case
    {
        const char* what;
        std::function<void (KestrelAudioProcessorEditor&, std::vector<int>&)> start;
    };

    const auto confirm = [] (KestrelAudioProcessorEditor& e, std::vector<int>& results)
    {
        BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
            &e, [] { return new BrenDialog::ConfirmContent ("Question", "Sure?", "OK", "Cancel"); },
            [] (BrenDialog::ConfirmContent* content, juce::Component* host, std::function<void (int)> finish)
            {
                content->confirmButton.onClick = [finish] { finish (1); };
                host->setLookAndFeel (&content->getDialogLookAndFeel());
            },
            [&results] (BrenDialog::ConfirmContent*, int result) { results.push_back (result); });
    };

    const Case cases[] {
        { "dialog fading in", [confirm] (auto& e, auto& r) { confirm (e, r); runMessages (60); } },
        { "dialog fading out",
          [confirm] (auto& e, auto& r)
          {
              confirm (e, r);
              runMessages (300);
              e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
              runMessages (60);
          } },
        { "two dialogs handing the backdrop over",
          [confirm] (auto& e, auto& r)
          {
              confirm (e, r);
              runMessages (100);
              confirm (e, r);
              runMessages (60);
              e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
          } },
        { "panels and a click flash fading",
          [] (auto& e, auto&)
          {
              e.setOptionsPanelVisible (true);
              e.toggleHelpPanel();
              runMessages (40);
              e.toggleHelpPanel();
              e.setOptionsPanelVisible (false);
              e.handleCommandMessage (static_cast<int> (EditorCommand::nextPreset));
          } },
        { "a call-out menu fading out",
          [] (auto& e, auto&)
          {
              auto content = std::make_unique<juce::Component>();
              content->setSize (160, 128);
              auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), { 600, 15, 34, 34 }, &e);
              box.setLookAndFeel (&BrenDialog::transparentCalloutLaf());
              box.addComponentListener (&e);
              KestrelEditorInspector (e).setStateMenu (&box);
              runMessages (40);
              e.closeCallout();
              runMessages (60);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KestrelAudioProcessor processor;
        std::vector<int> results;
        {
            KestrelAudioProcessorEditor editor (processor);
            editor.setTopLeftPosition (20, 20);
            editor.addToDesktop (0);
            editor.setVisible (true);
            runMessages (20);
            c.start (editor, results);
        }

        runMessages (400);  // every timer and deferred call that outlived the editor
        EXPECT_LE (results.size(), 1u);
    }
}
} // namespace
