#pragma once

// A full-size layer over its parent that dims everything behind it with a black
// backdrop and shows one content component, fading both in and out over 250 ms
// with a smoothstep curve. Hosts can stack over one parent: only one of them,
// normally the topmost, draws the backdrop, and the backdrop is handed over at
// its current level when a host opens above another or closes above another,
// so the dimming never flickers.
//
// The host owns its content. When its parent is deleted while the host still
// sits on it, the host deletes itself with it (content included): an open or
// fading dialog never outlives the component it was shown over.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Brenmark::ui
{
class ModalTransitionHost : public juce::Component,
                            private juce::Timer,
                            private juce::ComponentListener
{
public:
    // Milliseconds, at least as fine as the high-resolution counter.
    using Clock = std::function<double()>;

    static constexpr double fadeMs = 250.0;
    static constexpr int frameIntervalMs = 16;
    static constexpr float fullBackdropAlpha = 0.55f; // black over the parent, fully open

    explicit ModalTransitionHost (juce::Component* content);
    ~ModalTransitionHost() override;

    // Fades the content in and the backdrop up, taking the backdrop over from
    // whichever host over the same parent draws it now.
    void beginOpen();

    // Fades out; onFinished runs once when the fade has ended. A second call
    // while closing is ignored (its callback is dropped).
    void beginClose (std::function<void()> onFinished);

    bool isClosing() const noexcept { return closing; }
    bool ownsBackdropLayer() const noexcept { return ownsBackdrop; }
    float backdropLevel() const noexcept { return backdrop; }

    // Tests replace the clock to step the fades without waiting.
    void setClock (Clock newClock) { clock = std::move (newClock); }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    juce::Component* getContent() const noexcept { return content.get(); }

protected:
    void parentHierarchyChanged() override;

private:
    void componentBeingDeleted (juce::Component& component) override;
    void watchParent (juce::Component* newParent);
    void takeBackdropFrom (ModalTransitionHost& other);

    std::unique_ptr<juce::Component> content;
    std::function<void()> onFinished;
    double fadeStart = 0.0;
    float contentAlphaAtClose = 0.0f;
    float backdropFrom = 0.0f;
    float backdrop = 0.0f; // 0..1
    bool closing = false;
    bool ownsBackdrop = true;

    Clock clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };
    juce::Component::SafePointer<juce::Component> watchedParent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalTransitionHost)
};
} // namespace Brenmark::ui
