/*
 * Runs a dialog layer's open and close fades and passes one backdrop between sibling hosts of a
 * parent. beginOpen takes the backdrop over at its current level and fades up. beginClose hands
 * the backdrop to the topmost other host not closing, disables the content and fades out. A 16 ms
 * timer drives both fades from the replaceable clock and runs the close callback at the end.
 */
#include "ui/ModalTransitionHost.h"

namespace Brenmark::ui
{
namespace
{
// Visits sibling hosts under the same parent, skipping this one; topmostFirst walks from the last
// child, which paints on top. A visitor returning false stops the walk.
template <typename Visit>
void forEachOtherHost (juce::Component& self, bool topmostFirst, Visit&& visit)
{
    auto* parent = self.getParentComponent();

    if (parent == nullptr)
        return;

    const int count = parent->getNumChildComponents();

    for (int n = 0; n < count; ++n)
    {
        auto* child = parent->getChildComponent (topmostFirst ? count - 1 - n : n);

        if (auto* host = dynamic_cast<ModalTransitionHost*> (child); host != nullptr && host != &self)
            if (! visit (*host))
                return;
    }
}

float smoothstep (float t)
{
    return (3.0f - 2.0f * t) * t * t;
}
} // namespace

ModalTransitionHost::ModalTransitionHost (juce::Component* contentToOwn)
    : content (contentToOwn)
{
    setOpaque (false);
    // Clicks on the backdrop stop here, so nothing behind the dialog reacts.
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    // Visible but at alpha 0, so the first open frame fades it in from nothing.
    if (content != nullptr)
    {
        content->setVisible (true);
        addChildComponent (content.get());
        content->setAlpha (0.0f);
    }
}

ModalTransitionHost::~ModalTransitionHost()
{
    stopTimer();
    watchParent (nullptr);
    // The look-and-feel usually belongs to the content: let go of it first.
    setLookAndFeel (nullptr);
    content.reset();
}

void ModalTransitionHost::takeBackdropFrom (ModalTransitionHost& other)
{
    backdropFrom = other.backdrop;
    other.ownsBackdrop = false;
    other.repaint();
}

void ModalTransitionHost::beginOpen()
{
    forEachOtherHost (*this, false, [this] (ModalTransitionHost& other) {
        if (other.ownsBackdrop)
            takeBackdropFrom (other);
        return true;
    });

    ownsBackdrop = true;
    // Starts at the level taken over, or 0 when nothing owned it, and fades from there to 1: from
    // 0.6 it reaches 0.8 halfway.
    backdrop = backdropFrom;
    fadeStart = clock();
    startTimer (frameIntervalMs);
}

void ModalTransitionHost::beginClose (std::function<void()> whenFinished)
{
    if (closing)
        return;

    closing = true;
    onFinished = std::move (whenFinished);
    // Remembered so a close that interrupts an open fades from the alpha already reached, not from
    // 1.
    contentAlphaAtClose = content != nullptr ? content->getAlpha() : 0.0f;
    backdropFrom = backdrop;

    if (ownsBackdrop)
    {
        // The first host from the top that is not closing takes the backdrop at its current level,
        // and this one stops drawing it; if there is none, this host keeps it and fades it to 0.
        forEachOtherHost (*this, true, [this] (ModalTransitionHost& other) {
            if (other.closing)
                return true;

            other.backdrop = backdrop;
            other.backdropFrom = backdrop;
            other.ownsBackdrop = true;
            other.repaint();
            ownsBackdrop = false;
            return false;
        });
    }

    // Its buttons now draw their disabled look.
    if (content != nullptr)
        content->setEnabled (false);

    fadeStart = clock();
    startTimer (frameIntervalMs);
}

void ModalTransitionHost::timerCallback()
{
    // 125 ms into a fade t = 0.5 and smoothstep gives 0.5, so closing content that was at alpha 1
    // draws at 0.5.
    const auto t = static_cast<float> (juce::jlimit (0.0, 1.0, (clock() - fadeStart) / fadeMs));
    const auto s = smoothstep (t);

    if (content != nullptr)
        content->setAlpha (closing ? (1.0f - s) * contentAlphaAtClose : s);

    backdrop = closing ? (1.0f - s) * backdropFrom : backdropFrom + (1.0f - backdropFrom) * s;
    repaint();

    if (t < 1.0f)
        return;

    stopTimer();

    if (closing)
    {
        // May delete this host: nothing may touch a member afterwards.
        auto finished = std::move (onFinished);
        onFinished = nullptr;

        if (finished)
            finished();
    }
}

void ModalTransitionHost::paint (juce::Graphics& g)
{
    if (! ownsBackdrop)
        return;

    // When fully open, the parent is covered with black at 0.55 alpha.
    g.fillAll (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, backdrop) * fullBackdropAlpha));
}

void ModalTransitionHost::parentHierarchyChanged()
{
    // Moves the listener whenever the host changes parent or is removed.
    if (getParentComponent() != watchedParent.getComponent())
        watchParent (getParentComponent());
}

void ModalTransitionHost::watchParent (juce::Component* newParent)
{
    if (auto* old = watchedParent.getComponent())
        old->removeComponentListener (this);

    watchedParent = newParent;

    if (newParent != nullptr)
        newParent->addComponentListener (this);
}

void ModalTransitionHost::componentBeingDeleted (juce::Component& component)
{
    // The parent's destructor has begun and would only orphan its children.
    if (&component == watchedParent.getComponent())
        delete this;
}
} // namespace Brenmark::ui
