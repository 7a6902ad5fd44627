#pragma once

// What a dialog's parent component offers the dialog framework. The plug-in's
// editor implements it: showEmbeddedDialog tells it when a dialog host has been
// added (before the fade-in), when a host begins its fade-out (its answer has
// just been delivered) and when a host is finished with (after the fade-out,
// just before the host is removed and deleted). A parent that is not a
// DialogParent still shows dialogs; it simply hears nothing.
//
// DialogStack is the bookkeeping such a parent keeps: the hosts over it, oldest
// first. While it is not empty a dialog is open (or still fading out), and the
// parent's own keyboard commands must not act behind it.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace BrenDialog
{
class DialogParent
{
public:
    virtual ~DialogParent() = default;

    virtual void dialogOpened (juce::Component* host) = 0;
    // Whatever the parent shows in place of a dialog may start to fade in under
    // the one fading out now, rather than pop in after it.
    virtual void dialogClosing (juce::Component* host) { juce::ignoreUnused (host); }
    virtual void dialogClosed (juce::Component* host) = 0;
};

class DialogStack
{
public:
    // Puts host on top.
    void push (juce::Component* host);

    // Drops host and every entry whose component no longer exists, keeping the
    // order of the others.
    void remove (juce::Component* host);

    // The newest host that still exists, or null.
    juce::Component* top() const;

    // Entries on the stack, a deleted host included until the next remove.
    int openDialogCount() const noexcept { return static_cast<int> (hosts.size()); }
    bool isEmpty() const noexcept { return hosts.empty(); }

    // Whether a host on the stack still exists and has not begun to fade out.
    bool hasDialogStillOpen() const;

    // For the parent's destructor: every host that still exists loses its
    // look-and-feel, leaves its parent and is deleted with its content.
    void deleteAll();

private:
    std::vector<juce::Component::SafePointer<juce::Component>> hosts;
};
} // namespace BrenDialog
