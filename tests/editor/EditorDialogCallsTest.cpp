// The editor's dialog calls over a stand-in editor: one or two buttons and
// their captions, the preset-name field selected for typing over, and the
// answers (result, and the name with it) that reach the caller once.

#include "editor/EditorDialogCalls.h"

#include "ui/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kestrel::test;

namespace
{
// The dialog's host over parent, and its content, at index (oldest first).
BrenDialog::EmbeddedDialogHost& hostOf (DialogParentStandIn& parent, size_t index = 0)
{
    // at() throws std::out_of_range when fewer dialogs than index + 1 have been opened over
    // parent, so the test stops there instead of reading past the list.
    return *dynamic_cast<BrenDialog::EmbeddedDialogHost*> (parent.hosts().at (index));
}

template <typename Content>
Content& contentOf (DialogParentStandIn& parent, size_t index = 0)
{
    // Content must be the content type the dialog call built; the host's getContent() is cast to
    // it.
    return *dynamic_cast<Content*> (hostOf (parent, index).getContent());
}
} // namespace

TEST (ShowConfirmDialog, ShowsOneOrTwoButtonsAndAnswersOnce)
{
    // The four ways a case closes the confirmation: clicking either button, or sending Escape or
    // Return to the host.
    enum class Answer { confirmButton, cancelButton, escape, returnKey };

    struct Case
    {
        const char* name;
        juce::String message, confirmText, cancelText;
        // The caption is the button text upper-cased: "Got it" is expected as "GOT IT".
        juce::String confirmCaption;
        std::optional<juce::String> cancelCaption; // none: a single button
        // Content height; its top follows as (480 - height) / 2, so 180 gives 150 and 360 gives
        // 60.
        int height;
        // Content top plus height minus 54: 150 + 180 - 54 = 126, and 60 + 360 - 54 = 306.
        int buttonsY;
        bool scrolls;
        Answer answer;
        // The one value the callback should get: 1 for confirm or Return, 0 for cancel or Escape.
        int result;
    };

    // Content 480 wide, centred in the 832 x 480 editor: x 176. Buttons 54 px
    // above the content's bottom; a pair at 102 and 250, one button at 176.
    const Case cases[] {
        { "message, button", "Saved.", "OK", "", "OK", std::nullopt, 180, 126, false, Answer::confirmButton, 1 },
        { "message, Escape", "Saved.", "Got it", "", "GOT IT", std::nullopt, 180, 126, false, Answer::escape, 0 },
        { "question, cancel", "Overwrite it?", "Overwrite", "Cancel", "OVERWRITE", juce::String ("CANCEL"), 180, 126,
          false, Answer::cancelButton, 0 },
        { "question, Return", "Overwrite it?", "Overwrite", "Keep both", "OVERWRITE", juce::String ("KEEP BOTH"), 180,
          126, false, Answer::returnKey, 1 },
        { "long message scrolls", numberedLines (40), "OK", "", "OK", std::nullopt, 360, 306, true, Answer::confirmButton, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DialogParentStandIn parent;
        std::vector<int> results;
        showConfirmDialog (&parent, "Save Preset", c.message, c.confirmText, c.cancelText,
                           [&results] (int result) { results.push_back (result); });
        parent.advance (250.0);

        auto& host = hostOf (parent);
        auto& content = contentOf<BrenDialog::ConfirmContent> (parent);
        // The host draws with the content's dialog look and feel, as the dialog call wires it.
        EXPECT_EQ (&host.getLookAndFeel(), &content.getDialogLookAndFeel());

        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (176, (480 - c.height) / 2, 480, c.height));
        EXPECT_EQ (content.confirmButton.getButtonText(), c.confirmCaption);
        // With one button the cancel button is hidden, and the confirm button moves to the centre
        // at x 176.
        EXPECT_EQ (content.cancelButton.isVisible(), c.cancelCaption.has_value());
        EXPECT_EQ (content.message.getScrollBar().isVisible(), c.scrolls);

        if (c.cancelCaption)
        {
            EXPECT_EQ (content.cancelButton.getButtonText(), *c.cancelCaption);
            EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (102, c.buttonsY, 128, 32));
            EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (250, c.buttonsY, 128, 32));
        }
        else
        {
            EXPECT_EQ (content.confirmButton.getBounds(), juce::Rectangle<int> (176, c.buttonsY, 128, 32));
        }

        // Each answer is given twice; the single entry expected in results shows that the second
        // one reaches nobody.
        for (int twice = 0; twice < 2; ++twice)
        {
            switch (c.answer)
            {
                case Answer::confirmButton: content.confirmButton.triggerClick(); break;
                case Answer::cancelButton: content.cancelButton.triggerClick(); break;
                case Answer::escape: host.keyPressed (escapeKey); break;
                case Answer::returnKey: host.keyPressed (returnKey); break;
            }

            pumpMessages(); // triggerClick is asynchronous
        }

        EXPECT_EQ (results, std::vector<int> { c.result });
        EXPECT_TRUE (host.isClosing());
    }
}

TEST (ShowConfirmDialog, WithoutAResultCallbackStillCloses)
{
    DialogParentStandIn parent;
    // A null callback: the click still has to close the dialog.
    showConfirmDialog (&parent, "Delete Preset", "Factory presets cannot be deleted.", "OK", "", nullptr);
    parent.advance (250.0);
    auto& content = contentOf<BrenDialog::ConfirmContent> (parent);

    content.confirmButton.triggerClick();
    pumpMessages();
    EXPECT_TRUE (hostOf (parent).isClosing());

    // Another 250 ms on the clock and the closing host is gone from the parent's list.
    parent.advance (250.0);
    EXPECT_TRUE (parent.hosts().empty());

    // With no parent nothing is shown, and the callback must not run; FAIL inside it marks the
    // test failed if it does.
    showConfirmDialog (nullptr, "Delete Preset", "No parent.", "OK", "", [] (int) { FAIL() << "no dialog, no answer"; });
}

TEST (ShowPresetNameDialog, OpensAt224PxWithTheNameSelectedAndAnswersWithTheText)
{
    struct Case
    {
        const char* name;
        juce::String typed;
        enum { returnInField, saveButton, cancelButton, escapeToHost } answer;
        int result;
        juce::String text;
    };

    const Case cases[] {
        { "a letter replaces the name, Return saves", "k", Case::returnInField, 1, "k" },
        { "SAVE with the name as suggested", "", Case::saveButton, 1, "My Preset" },
        { "CANCEL after typing", "Drums", Case::cancelButton, 0, "Drums" },
        { "Escape reaching the host still reports the text", "", Case::escapeToHost, 0, "My Preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DialogParentStandIn parent;
        std::vector<NameResult> results;
        showPresetNameDialog (&parent, "Save Preset", "Enter a name for the new preset", "My Preset",
                              [&results] (int result, const juce::String& text) { results.emplace_back (result, text); });
        // Pending messages are handled before the clock moves, as in the window test.
        pumpMessages();
        parent.advance (250.0);

        auto& host = hostOf (parent);
        auto& content = contentOf<BrenDialog::PresetNameContent> (parent);
        auto& field = content.textField;
        EXPECT_EQ (&host.getLookAndFeel(), &content.getDialogLookAndFeel());
        // 640 x 224 centred in the 832 x 480 editor: x (832 - 640) / 2 = 96, y (480 - 224) / 2 =
        // 128.
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (96, 128, 640, 224));
        EXPECT_EQ (content.confirmButton.getButtonText(), "SAVE");
        EXPECT_EQ (content.confirmButton.getY(), 170);
        EXPECT_EQ (content.cancelButton.getY(), 170);
        // "My Preset" has 9 characters, so the range 0 to 9 covers the whole name.
        EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 9)) << "the whole name is selected";

        for (auto character : c.typed)
            field.keyPressed (juce::KeyPress (character, {}, character));

        EXPECT_EQ (field.getText(), c.typed.isEmpty() ? juce::String ("My Preset") : c.typed);

        for (int twice = 0; twice < 2; ++twice)
        {
            switch (c.answer)
            {
                case Case::returnInField: field.keyPressed (returnKey); break;
                case Case::saveButton: content.confirmButton.triggerClick(); break;
                case Case::cancelButton: content.cancelButton.triggerClick(); break;
                case Case::escapeToHost: host.keyPressed (escapeKey); break;
            }

            pumpMessages();
        }

        // Each case expects a single pair of result and text, even though it answers twice.
        EXPECT_EQ (results, (std::vector<NameResult> { { c.result, c.text } }));
    }
}
