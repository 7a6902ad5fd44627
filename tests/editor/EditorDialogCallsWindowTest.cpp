// The preset-name dialog in a real window: the field has the keyboard focus
// with the name selected, and keys arrive as the window system delivers them.

#include "editor/EditorDialogCalls.h"

#include "ui/DialogTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrel::test;

TEST (PresetNameDialogInAWindow, TypingReplacesTheNameEscapeStaysInTheFieldReturnSaves)
{
    DialogParentStandIn window;
    auto* peer = showAsWindow (window, { 100, 100 });
    ASSERT_NE (peer, nullptr);

    std::vector<NameResult> results;
    showPresetNameDialog (&window, "Save Preset", "Enter a name for the new preset", "My Preset",
                          [&results] (int result, const juce::String& text) { results.emplace_back (result, text); });
    pumpMessages();
    window.advance (250.0);

    auto* host = dynamic_cast<BrenDialog::EmbeddedDialogHost*> (window.hosts().at (0));
    auto& field = dynamic_cast<BrenDialog::PresetNameContent*> (host->getContent())->textField;
    // hasKeyboardFocus (false) asks about the field itself, not a child of it.
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 9));

    // A shifted 'V' is the first key, so it replaces the selected name rather than adding to it.
    peer->handleKeyPress (juce::KeyPress ('V', juce::ModifierKeys::shiftModifier, 'V'));
    peer->handleKeyPress (juce::KeyPress ('x', {}, 'x'));
    EXPECT_EQ (field.getText(), "Vx");

    // Escape goes to the focused field first, which keeps it, so the host sees no Escape.
    peer->handleKeyPress (escapeKey);
    pumpMessages();
    EXPECT_TRUE (results.empty()) << "the focused field keeps Escape";
    EXPECT_FALSE (host->isClosing());

    peer->handleKeyPress (returnKey);
    // The second Return comes after the dialog has answered and adds no result.
    peer->handleKeyPress (returnKey);
    EXPECT_EQ (results, (std::vector<NameResult> { { 1, "Vx" } }));

    window.advance (250.0);
    EXPECT_TRUE (window.hosts().empty());
    window.removeFromDesktop();
}
