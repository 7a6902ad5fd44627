#pragma once

// showEmbeddedDialog: the one way the plug-in shows a question or a message.
// The dialog is a layer inside the parent (no window of its own, no modal
// loop): the call returns at once, and the answer arrives later on the message
// thread, exactly once, at the start of the 250 ms fade-out.
//
//   makeContent  creates the content (null: nothing is shown);
//   wire         connects the content's controls to finish, the dialog's
//                one-shot result function (run after the fade-in has begun);
//   onResult     receives the content and the result code (0 cancel, 1 confirm).
//
// Only the first call of finish counts, from any copy; a result after the
// parent or the host is gone is ignored, and onResult is not called once the
// content is gone. A dialog opened from onResult stacks above the closing one.
//
// Message thread only.

#include "ui/DialogParent.h"
#include "ui/EmbeddedDialogHost.h"

#include <functional>

namespace BrenDialog
{
namespace detail
{
// Adds host over parent, tells a DialogParent, and starts the fade-in.
void presentHost (juce::Component& parent, EmbeddedDialogHost& host);

// The finish function shared by the host's keys and the content's buttons.
std::function<void (int)> makeFinish (juce::Component* parent, juce::Component* content, EmbeddedDialogHost* host,
                                      std::function<void (juce::Component* content, int result)> deliver);
} // namespace detail

template <typename Content>
void showEmbeddedDialog (juce::Component* parent,
                         std::function<Content*()> makeContent,
                         std::function<void (Content*, juce::Component* host, std::function<void (int)> finish)> wire,
                         std::function<void (Content*, int)> onResult)
{
    if (parent == nullptr || ! makeContent)
        return;

    auto* content = makeContent();

    if (content == nullptr)
        return;

    auto* host = new EmbeddedDialogHost (content, {});

    std::function<void (juce::Component*, int)> deliver;

    if (onResult)
        deliver = [onResult] (juce::Component* c, int result) { onResult (static_cast<Content*> (c), result); };

    auto finish = detail::makeFinish (parent, content, host, std::move (deliver));
    host->setResultCallback (finish);

    detail::presentHost (*parent, *host);

    if (wire)
        wire (content, host, finish);
}
} // namespace BrenDialog
