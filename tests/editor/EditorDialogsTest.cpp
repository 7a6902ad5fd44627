// Dialogs shown over the plug-in's editor: the editor hears them open and
// close and counts them, and an editor closed while a dialog fades takes the
// dialog with it (a dialog left behind to use the deleted editor shows in the
// interface tests' AddressSanitizer run).

#include "EditorWindowFixture.h"
#include "ui/ConfirmContent.h"
#include "ui/ShowEmbeddedDialog.h"

#include <gtest/gtest.h>

namespace
{
using namespace kestrel::test;

// Shows a two-button question over the editor; answers land in results.
// Returns the dialog's host, whose clock the test then drives.
Brenmark::ui::ModalTransitionHost* ask (KestrelAudioProcessorEditor& editor, std::vector<int>& results,
                                        std::function<void (int)>& finish, double& now)
{
    BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
        &editor, [] { return new BrenDialog::ConfirmContent ("Delete Preset", "Delete it?", "Delete", "Cancel"); },
        [&finish] (BrenDialog::ConfirmContent* content, juce::Component* host, std::function<void (int)> f) {
            content->confirmButton.onClick = [f] { f (1); };
            content->cancelButton.onClick = [f] { f (0); };
            host->setLookAndFeel (&content->getDialogLookAndFeel());
            finish = f;
        },
        [&results] (BrenDialog::ConfirmContent*, int result) { results.push_back (result); });

    for (auto* child : editor.getChildren())
        if (auto* host = dynamic_cast<Brenmark::ui::ModalTransitionHost*> (child))
        {
            // The fade began on the real clock a moment ago; from here on the test moves it.
            now = juce::Time::getMillisecondCounterHiRes();
            host->setClock ([&now] { return now; });
            return host;
        }

    return nullptr;
}

class EditorDialogs : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        open();
        showInWindow();
    }

    void step (juce::Component::SafePointer<Brenmark::ui::ModalTransitionHost>& host, double ms)
    {
        now += ms;
        if (host != nullptr)
            host->timerCallback();
    }

    std::vector<int> results;
    std::function<void (int)> finish;
    double now = 0.0;
};
} // namespace

TEST_F (EditorDialogs, TheEditorCountsADialogUntilItHasFadedOut)
{
    juce::Component::SafePointer<Brenmark::ui::ModalTransitionHost> host (ask (*editor, results, finish, now));
    ASSERT_NE (host, nullptr);

    EXPECT_EQ (inspect->openDialogCount(), 1);
    EXPECT_EQ (host->getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), host.getComponent())
        << "the dialog lies above everything else in the editor";
    EXPECT_TRUE (host->hasKeyboardFocus (true));

    step (host, 250.0);
    EXPECT_TRUE (host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (results, std::vector<int> { 0 });

    step (host, 125.0);
    EXPECT_EQ (inspect->openDialogCount(), 1) << "still counted while it fades out";
    step (host, 125.0);
    EXPECT_EQ (host, nullptr);
    EXPECT_EQ (inspect->openDialogCount(), 0);
}

TEST_F (EditorDialogs, ClosingTheEditorMidFadeTakesTheDialogWithIt)
{
    for (bool answered : { false, true })
    {
        SCOPED_TRACE (answered ? "during the fade-out" : "during the fade-in");
        if (editor == nullptr)
        {
            open();
            showInWindow();
        }
        results.clear();
        juce::Component::SafePointer<Brenmark::ui::ModalTransitionHost> host (ask (*editor, results, finish, now));
        ASSERT_NE (host, nullptr);
        juce::Component::SafePointer<juce::Component> content (host->getContent());

        step (host, 100.0);
        if (answered)
            finish (1);

        TearDown();
        EXPECT_EQ (host, nullptr);
        EXPECT_EQ (content, nullptr);

        finish (0);
        EXPECT_EQ (results, answered ? std::vector<int> { 1 } : std::vector<int> {}) << "no answer once the editor is gone";
    }
}
