// Dialogs in a real window, with keys delivered the way the window system
// delivers them (to the focused component first, then up through its parents).

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

using namespace kestrel::test;

namespace
{
// Window content that records every key reaching it, and how many dialogs its stack held at that
// moment. It then declines the key by returning false.
class DialogWindow : public DialogParentStandIn
{
public:
    bool keyPressed (const juce::KeyPress& key) override
    {
        keysReachingParent.add (key);
        dialogsOpenAtKey.add (stack.openDialogCount());
        return false;
    }

    juce::Array<juce::KeyPress> keysReachingParent;
    juce::Array<int> dialogsOpenAtKey;
};

class DialogsInAWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Putting the window on the desktop gives it a real peer, so keys and focus take the real
        // route. Without a peer the fixture stops.
        peer = showAsWindow (window, { 100, 100 });
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override { window.removeFromDesktop(); }

    // The peer gives the key to the focused component first and then to its parents.
    void key (const juce::KeyPress& k) { peer->handleKeyPress (k); }

    BrenDialog::EmbeddedDialogHost& host (size_t index = 0)
    {
        // at() throws when fewer than index + 1 hosts are children of the window.
        return *dynamic_cast<BrenDialog::EmbeddedDialogHost*> (window.hosts().at (index));
    }

    DialogWindow window;
    juce::ComponentPeer* peer = nullptr;
};

// Whether the white focus outline shows on the left edge of the field.
bool outlineShows (juce::TextEditor& field)
{
    const auto image = field.createComponentSnapshot (field.getLocalBounds(), false);
    // Samples the middle of the left column of a snapshot; a brightness above 0.9 counts as the
    // white outline.
    return image.getPixelAt (0, field.getHeight() / 2).getBrightness() > 0.9f;
}
} // namespace

TEST_F (DialogsInAWindow, EscapeInTheFocusedNameFieldKeepsTheDialogOpen)
{
    std::vector<NameResult> results;
    showPresetName (&window, "My Preset", results);
    // Moves the hand-set clock 250 ms and steps every fading host before the focus is checked.
    window.advance (250.0);
    auto& field = dynamic_cast<BrenDialog::PresetNameContent*> (host().getContent())->textField;
    ASSERT_TRUE (field.hasKeyboardFocus (false));

    // showPresetName selected the whole name, so the typed key replaces it.
    key (juce::KeyPress ('k', {}, 'k'));
    EXPECT_EQ (field.getText(), "k") << "the selected name is replaced";

    // Escape goes to the focused field, which keeps it, so no result arrives and the host is not
    // closing.
    key (escapeKey);
    pumpMessages();
    EXPECT_TRUE (results.empty());
    EXPECT_FALSE (host().isClosing());

    // The first Return finishes with 1, and the closing dialog takes the second, so only one
    // result arrives. None of the keys reaches the parent.
    key (returnKey);
    key (returnKey);
    EXPECT_EQ (results, (std::vector<NameResult> { { 1, "k" } }));
    EXPECT_TRUE (window.keysReachingParent.isEmpty());
}

TEST_F (DialogsInAWindow, TheFieldOutlineShowsOnlyWhileItHasTheFocus)
{
    std::vector<NameResult> results;
    showPresetName (&window, "My Preset", results);
    window.advance (250.0);
    auto& field = dynamic_cast<BrenDialog::PresetNameContent*> (host().getContent())->textField;

    ASSERT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_TRUE (outlineShows (field));

    // Focusing the host takes focus from the field, so the outline goes. Escape is then answered
    // by the host, which cancels with the untouched name.
    host().grabKeyboardFocus();
    ASSERT_FALSE (field.hasKeyboardFocus (true));
    EXPECT_FALSE (outlineShows (field));

    key (escapeKey);
    EXPECT_EQ (results, (std::vector<NameResult> { { 0, "My Preset" } })) << "outside the field Escape cancels";
}

TEST_F (DialogsInAWindow, TheHostAnswersEscapeAndReturnAndLetsOtherKeysGoOn)
{
    std::vector<int> results;
    showConfirm (&window, "Overwrite it?", "Overwrite", "Cancel", results);
    ASSERT_TRUE (host().hasKeyboardFocus (false));

    // What the parent does with these is its own affair; the parent's
    // dialog stack tells it that a dialog is open.
    key (juce::KeyPress ('b', {}, 'b'));
    ASSERT_EQ (window.keysReachingParent.size(), 1);
    EXPECT_EQ (window.dialogsOpenAtKey[0], 1);

    // Return confirms. The Escape and the letter after it arrive while the dialog is closing and
    // go no further: there is no second result and the parent sees no new key.
    key (returnKey);
    key (escapeKey);
    key (juce::KeyPress ('b', {}, 'b'));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_EQ (window.keysReachingParent.size(), 1) << "a closing dialog swallows every key";

    // After the clock moves on, the host is removed from the window and from the parent's stack.
    window.advance (250.0);
    EXPECT_TRUE (window.hosts().empty());
    EXPECT_EQ (window.stack.openDialogCount(), 0);
}
