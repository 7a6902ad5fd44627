// The text-entry dialogs: the layout of the name dialog and of the general
// form, and which of Return, Ctrl+Return and Escape answer, and how.

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrel::test;
using juce::Rectangle;

namespace
{
BrenDialog::EmbeddedDialogHost& onlyHost (DialogParentStandIn& parent)
{
    // The tests here open a single dialog, so index 0 is its host.
    return *dynamic_cast<BrenDialog::EmbeddedDialogHost*> (parent.hosts().at (0));
}

template <typename Content>
Content& contentOf (DialogParentStandIn& parent)
{
    return *dynamic_cast<Content*> (onlyHost (parent).getContent());
}

// This plain letter key types into a field and is a key no dialog takes as an answer.
const juce::KeyPress letterX { 'x', {}, 'x' };
} // namespace

TEST (PresetNameContent, LayoutAtItsOwnSize)
{
    BrenDialog::PresetNameContent content ("Save Preset", "Enter a name for the new preset", "My Preset");

    // Header row 48, message row 36, free space (224 - 48 - 36 - 94) / 2 = 23.
    EXPECT_EQ (content.getBounds(), Rectangle<int> (0, 0, 640, 224));
    // Message y is 48 + 23 + (36 - 24) / 2 = 77, the label centred in its row.
    EXPECT_EQ (content.message.getBounds(), Rectangle<int> (12, 77, 616, 24));
    EXPECT_EQ (content.textField.getBounds(), Rectangle<int> (24, 115, 592, 32));
    // Two 128 px buttons with a 20 px gap are 276 wide, so they start at (640 - 276) / 2 = 182.
    EXPECT_EQ (content.confirmButton.getBounds(), Rectangle<int> (182, 170, 128, 32));
    EXPECT_EQ (content.cancelButton.getBounds(), Rectangle<int> (330, 170, 128, 32));
    EXPECT_EQ (content.confirmButton.getButtonText(), "SAVE");
    EXPECT_EQ (content.cancelButton.getButtonText(), "CANCEL");
    EXPECT_EQ (content.textField.getText(), "My Preset");
    EXPECT_FALSE (content.textField.isMultiLine());
    // A single-line field lets Return confirm.
    EXPECT_TRUE (content.acceptsReturnKey());
}

TEST (TextInputContent, MultiLineLayoutAtItsOwnSize)
{
    BrenDialog::TextInputContent content ("Notes", "Write something", "", false);

    // Header row 48, message row 40 (one line needs 20 + 12 < 40), the field
    // takes what is left above the 84 px kept for the buttons.
    EXPECT_EQ (content.getBounds(), Rectangle<int> (0, 0, 640, 384));
    EXPECT_EQ (content.message.getBounds(), Rectangle<int> (12, 54, 616, 28));
    EXPECT_EQ (content.textField.getBounds(), Rectangle<int> (24, 94, 592, 212));
    // The buttons are centred as in the name dialog, 182 and 330.
    EXPECT_EQ (content.confirmButton.getBounds(), Rectangle<int> (182, 330, 128, 32));
    EXPECT_EQ (content.cancelButton.getBounds(), Rectangle<int> (330, 330, 128, 32));
    EXPECT_TRUE (content.textField.isMultiLine());
    // A multi-line field keeps Return for new lines, so the content does not accept it.
    EXPECT_FALSE (content.acceptsReturnKey());
}

TEST (PresetNameDialog, OpensWithTheNameSelectedSoTypingReplacesIt)
{
    DialogParentStandIn parent;
    std::vector<NameResult> results;
    showPresetName (&parent, "My Preset", results);
    auto& field = contentOf<BrenDialog::PresetNameContent> (parent).textField;

    // The range 0..9 covers all nine characters of the name, so the first key typed replaces it.
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 9));

    EXPECT_TRUE (field.keyPressed (letterX));
    EXPECT_EQ (field.getText(), "x");
    // Typing alone never answers.
    EXPECT_TRUE (results.empty());
}

TEST (PresetNameDialog, ReturnInTheFieldConfirmsOnceWithTheText)
{
    DialogParentStandIn parent;
    std::vector<NameResult> results;
    showPresetName (&parent, "My Preset", results);
    parent.advance (250.0);
    auto& field = contentOf<BrenDialog::PresetNameContent> (parent).textField;

    field.keyPressed (letterX);
    // The second Return to the field, and a Return reaching the host after the answer, add
    // nothing. The host still reports the key as handled.
    EXPECT_TRUE (field.keyPressed (returnKey)) << "the field answers Return itself";
    field.keyPressed (returnKey);
    EXPECT_TRUE (onlyHost (parent).keyPressed (returnKey)) << "swallowed while closing";

    // One result, holding the typed text "x".
    EXPECT_EQ (results, (std::vector<NameResult> { { 1, "x" } }));
}

TEST (PresetNameDialog, EscapeReachingTheHostCancelsWithTheText)
{
    DialogParentStandIn parent;
    std::vector<NameResult> results;
    showPresetName (&parent, "My Preset", results);

    // Escape answers even during the fade-in, carrying the untouched starting text.
    EXPECT_TRUE (onlyHost (parent).keyPressed (escapeKey));
    EXPECT_EQ (results, (std::vector<NameResult> { { 0, "My Preset" } }));
}

TEST (PresetNameDialog, TheFieldKeepsEscapeForItself)
{
    DialogParentStandIn parent;
    std::vector<NameResult> results;
    showPresetName (&parent, "My Preset", results);
    auto& field = contentOf<BrenDialog::PresetNameContent> (parent).textField;

    // The field consumes Escape, so the dialog neither answers nor starts closing.
    EXPECT_TRUE (field.keyPressed (escapeKey)) << "consumed, so it never travels on to the host";
    pumpMessages();
    EXPECT_TRUE (results.empty());
    EXPECT_FALSE (onlyHost (parent).isClosing());
}

TEST (TextInputDialog, MultiLineTakesReturnAsANewLineAndConfirmsOnCtrlReturn)
{
    DialogParentStandIn parent;
    std::vector<int> results;

    BrenDialog::showEmbeddedDialog<BrenDialog::TextInputContent> (
        &parent, [] { return new BrenDialog::TextInputContent ("Notes", "Write", "ab", false); },
        [] (BrenDialog::TextInputContent* content, juce::Component* host, std::function<void (int)> finish) {
            // The buttons are wired and onReturn confirms, so Ctrl+Return is expected to reach
            // finish (1) through onReturn.
            wireButtons (content->confirmButton, content->cancelButton, *content, host, finish);
            content->onReturn = [finish] { finish (1); };
        },
        [&results] (BrenDialog::TextInputContent*, int result) { results.push_back (result); });

    auto& host = onlyHost (parent);
    auto& field = contentOf<BrenDialog::TextInputContent> (parent).textField;
    // With the caret at the end, Return appends a newline after "ab".
    field.setCaretPosition (2);

    EXPECT_TRUE (field.keyPressed (returnKey));
    EXPECT_EQ (field.getText(), "ab\n");
    // For multi-line content the host does not take a plain Return.
    EXPECT_FALSE (host.keyPressed (returnKey)) << "a plain Return is not the host's to take";
    EXPECT_TRUE (results.empty());

    // The field passes Ctrl+Return on, and the host answers it with 1.
    EXPECT_FALSE (field.keyPressed (ctrlReturnKey)) << "the field lets Ctrl+Return travel on to the host";
    EXPECT_TRUE (host.keyPressed (ctrlReturnKey));
    EXPECT_EQ (results, std::vector<int> { 1 });
}
