/*
 * Places an embedded dialog host over its parent and builds the one-shot finish function that
 * closes it. Finish starts the host's closing fade with a teardown callback, delivers the answer,
 * and then tells a DialogParent that the host is closing. The teardown runs when the fade ends: it
 * detaches the host and deletes it. SafePointers let each step notice that a parent, host or
 * content has already been destroyed.
 */
#include "ui/ShowEmbeddedDialog.h"

#include <atomic>
#include <memory>

namespace BrenDialog::detail
{
namespace
{
// Runs when the closing fade has ended.
std::function<void()> makeTeardown (juce::Component::SafePointer<juce::Component> parent,
                                    juce::Component::SafePointer<EmbeddedDialogHost> host)
{
    return [parent, host] {
        // The host may already be gone, for example deleted along with its parent.
        if (host == nullptr)
            return;

        host->setLookAndFeel (nullptr);

        if (auto* p = parent.getComponent())
        {
            if (auto* dialogParent = dynamic_cast<DialogParent*> (p))
                dialogParent->dialogClosed (host.getComponent());

            // Checked again because dialogClosed may have deleted the host.
            if (host != nullptr)
                p->removeChildComponent (host.getComponent());
        }

        delete host.getComponent(); // deletes the content with it
    };
}
} // namespace

void presentHost (juce::Component& parent, EmbeddedDialogHost& host)
{
    parent.addAndMakeVisible (host);
    // Covers the whole parent; toFront (true) also gives it keyboard focus.
    host.setBounds (0, 0, parent.getWidth(), parent.getHeight());
    host.toFront (true);

    if (auto* dialogParent = dynamic_cast<DialogParent*> (&parent))
        dialogParent->dialogOpened (&host);

    host.beginOpen();
}

std::function<void (int)> makeFinish (juce::Component* parent, juce::Component* content, EmbeddedDialogHost* host,
                                      std::function<void (juce::Component*, int)> deliver)
{
    juce::Component::SafePointer<juce::Component> safeParent (parent);
    juce::Component::SafePointer<juce::Component> safeContent (content);
    juce::Component::SafePointer<EmbeddedDialogHost> safeHost (host);
    // Shared by every copy of the returned function; exchange tests and sets the flag in one step,
    // so the first call from any copy wins.
    auto answered = std::make_shared<std::atomic<bool>> (false);

    return [safeParent, safeContent, safeHost, answered, deliver = std::move (deliver)] (int result) {
        if (answered->exchange (true))
            return;

        // The flag is already set, so a result arriving after the parent or host is gone stays
        // ignored for good.
        if (safeHost == nullptr || safeParent == nullptr)
            return;

        safeHost->beginClose (makeTeardown (safeParent, safeHost));

        if (deliver && safeContent != nullptr)
            deliver (safeContent.getComponent(), result);

        // After the answer, which may have opened the next dialog over this one.
        if (auto* dialogParent = dynamic_cast<DialogParent*> (safeParent.getComponent()))
            if (safeHost != nullptr)
                dialogParent->dialogClosing (safeHost.getComponent());
    };
}
} // namespace BrenDialog::detail
