// The rescaling editor inside a host's window on a 1920 x 1200 display, with
// mouse and keys delivered through the window's peer: choosing a size in the
// menu, a host that refuses a size, and the keys while the menu is open. The
// clocks are stepped by hand; each tick is a direct timer call.

#include "ui/RescaleEditor.h"

#include "support/WindowTestSupport.h"
#include "RescaleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kestrel::test;
using Surface = brenRescale::Surface;

/** The host's view that holds the editor. A cooperative host resizes its
    window to the size the editor asks for; a refusing one keeps its size. */
struct HostView : juce::Component, juce::ComponentListener
{
    explicit HostView (bool followsEditor) : follows (followsEditor) {}

    void componentMovedOrResized (juce::Component& editor, bool, bool wasResized) override
    {
        if (follows && wasResized)
            setSize (editor.getWidth(), editor.getHeight());
    }

    bool follows;
};

class RescaleSurfaceInAWindow : public ::testing::Test
{
protected:
    void SetUp() override { interfaceSizeSettingsFile().getParentDirectory().deleteRecursively(); }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            host->removeChildComponent (editor.get());
            editor->removeComponentListener (host.get());
        }

        editor.reset();
        host.reset();
        interfaceSizeSettingsFile().getParentDirectory().deleteRecursively();
    }

    /** Opens the editor in a host window, as the host does, and lets it settle
        at the stored size. */
    void open (bool hostFollows)
    {
        editor = makeRescaleEditor (processor);
        surface().setClock ({ [this] { return nowMs; }, [this] { return (double) nowMs; } });

        host = std::make_unique<HostView> (hostFollows);
        host->setBounds (40, 40, editor->getWidth(), editor->getHeight());
        host->addAndMakeVisible (*editor);
        editor->addComponentListener (host.get());
        host->addToDesktop (0);
        host->setVisible (true);
        peer = host->getPeer();
        ASSERT_NE (peer, nullptr);
        ASSERT_TRUE (surface().isShowing());

        tick();
        tick();
        ASSERT_EQ (surface().getPendingPercent(), 0) << "the opening size is confirmed";
    }

    Surface& surface() { return editor->getSurface(); }

    /** One 200 ms tick of the surface. */
    void tick (juce::uint32 elapsedMs = 200)
    {
        nowMs += elapsedMs;
        surface().timerCallback();
    }

    /** Lets a running menu fade finish. */
    void finishFade()
    {
        nowMs += 250;
        surface().timerCallback();
    }

    void mouse (juce::Point<float> position, juce::ModifierKeys buttons = {})
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                eventTime += 300);
    }

    juce::Point<float> centreOf (juce::Component& c)
    {
        return host->getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat());
    }

    void pressAndRelease (juce::Point<float> at)
    {
        mouse (at);
        mouse (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        mouse (at);
    }

    void openMenu()
    {
        pressAndRelease (centreOf (surface().getResizeButton()));
        ASSERT_EQ (surface().getMenuState(), 1) << "fading in";
        finishFade();
        ASSERT_EQ (surface().getMenuState(), 2);
    }

    Surface::Row& row (const juce::String& text)
    {
        for (auto& r : surface().getMenu()->rows)
            if (r->getName() == text)
                return *r;

        ADD_FAILURE() << "no row " << text;
        return *surface().getMenu()->rows.front();
    }

    juce::StringArray rowTexts()
    {
        juce::StringArray texts;

        for (auto& r : surface().getMenu()->rows)
            texts.add (r->getName());

        return texts;
    }

    StandInProcessor processor;
    std::unique_ptr<HostView> host;
    std::unique_ptr<brenRescale::Editor> editor;
    juce::ComponentPeer* peer = nullptr;
    juce::uint32 nowMs = juce::Time::getMillisecondCounter();
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

TEST_F (RescaleSurfaceInAWindow, ChosenSizeIsStoredAfterTwoConfirmingTicks)
{
    open (true);
    EXPECT_EQ (surface().getCurrentPercent(), 100);
    EXPECT_FALSE (interfaceSizeSettingsFile().exists()) << "the opening size is not written";

    openMenu();
    EXPECT_EQ (rowTexts(), juce::StringArray ({ "75%", "100%", "150%", "200%" })) << "every size fits 1920 x 1200";
    EXPECT_TRUE (row ("100%").isSelected());
    EXPECT_FALSE (row ("200%").isSelected());

    for (auto& r : surface().getMenu()->rows)
        EXPECT_TRUE (r->isEnabled()) << r->getName();

    pressAndRelease (centreOf (row ("200%")));
    EXPECT_EQ (surface().getMenuState(), 3) << "the menu fades out";
    EXPECT_EQ (surface().getPendingPercent(), 200);

    EXPECT_EQ (editor->getBounds().getWidth(), 1664);
    EXPECT_EQ (editor->getBounds().getHeight(), 960);
    EXPECT_EQ (host->getWidth(), 1664);
    EXPECT_EQ (surface().getContent().getBounds(), juce::Rectangle<int> (0, 0, contentWidth, contentHeight))
        << "the content keeps its size";
    EXPECT_EQ (surface().getContent().getTransform(), juce::AffineTransform::scale (2.0f));

    tick();
    EXPECT_EQ (surface().getPendingPercent(), 200);
    EXPECT_FALSE (interfaceSizeSettingsFile().exists()) << "one confirming tick is not enough";

    tick();
    EXPECT_EQ (surface().getPendingPercent(), 0);
    EXPECT_EQ (surface().getCurrentPercent(), 200);
    EXPECT_EQ (surface().getStoredPercent(), 200);
    EXPECT_EQ (storedPercentText(), "200");

    finishFade();
    EXPECT_EQ (surface().getMenuState(), 0);
    EXPECT_EQ (surface().getMenuBox(), nullptr);

    // A new editor opens at the stored size.
    const auto next = makeRescaleEditor (processor);
    EXPECT_EQ (next->getWidth(), 1664);
    EXPECT_EQ (next->getHeight(), 960);
}

TEST_F (RescaleSurfaceInAWindow, RefusingHostGetsTheOldSizeBackAfterOneAndAHalfSeconds)
{
    storePercentText ("100");
    const auto fileBefore = interfaceSizeSettingsFile().loadFileAsString();

    open (false);
    surface().applyPercent (200, true);  // as the 200% row does
    EXPECT_EQ (editor->getWidth(), 1664);
    EXPECT_EQ (host->getWidth(), contentWidth) << "the host keeps its window";

    tick (1499);
    EXPECT_EQ (surface().getPendingPercent(), 200) << "still waiting for the host";
    EXPECT_EQ (editor->getWidth(), 1664);

    tick (1);
    EXPECT_EQ (surface().getPendingPercent(), 0);
    EXPECT_EQ (surface().getCurrentPercent(), 100);
    EXPECT_EQ (editor->getWidth(), contentWidth) << "the last confirmed size is asked for again";
    EXPECT_EQ (editor->getHeight(), contentHeight);

    tick();
    tick();
    EXPECT_EQ (surface().getStoredPercent(), 100);
    EXPECT_EQ (interfaceSizeSettingsFile().loadFileAsString(), fileBefore) << "nothing written for a refused size";
}

TEST_F (RescaleSurfaceInAWindow, EscapeClosesTheMenuAndOtherKeysPassThrough)
{
    open (true);
    openMenu();
    auto& content = static_cast<StandInContent&> (surface().getContent());

    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), surface().getMenuBox())
        << "the open menu has the keyboard focus";

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();  // a button clicks by a posted message
    EXPECT_EQ (surface().getMenuState(), 2) << "Return chooses nothing";
    EXPECT_EQ (surface().getPendingPercent(), 0);
    EXPECT_EQ (editor->getWidth(), contentWidth);
    EXPECT_EQ (content.keysReceived, juce::Array<juce::KeyPress> ({ juce::KeyPress (juce::KeyPress::returnKey) }))
        << "Return passes on to the editor";

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (surface().getMenuState(), 3);
    EXPECT_EQ (content.keysReceived.size(), 1) << "Escape is consumed";

    finishFade();
    EXPECT_EQ (surface().getMenuState(), 0);
    EXPECT_EQ (surface().getMenuBox(), nullptr);
    EXPECT_EQ (surface().getPendingPercent(), 0);
    EXPECT_FALSE (interfaceSizeSettingsFile().exists());
}

TEST_F (RescaleSurfaceInAWindow, ResizeButtonTogglesTheMenuAndItsReleaseDoesNotReopenIt)
{
    open (true);
    openMenu();

    // The open menu is modal: the press on the button is a click outside it.
    const auto onButton = centreOf (surface().getResizeButton());
    mouse (onButton);
    mouse (onButton, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (surface().getMenuState(), 3);

    // The menu leaves its modal state before the hand moves on and lets go.
    pumpMessages();
    mouse (onButton.translated (1.0f, 0.0f), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    mouse (onButton.translated (1.0f, 0.0f));
    EXPECT_EQ (surface().getMenuState(), 3) << "the release does not open the menu again";

    // Pressed again while fading out, it fades back in with the same rows.
    const auto* box = surface().getMenuBox();
    pressAndRelease (onButton);
    EXPECT_EQ (surface().getMenuState(), 1);
    EXPECT_EQ (surface().getMenuBox(), box);
    finishFade();
    EXPECT_EQ (surface().getMenuState(), 2);
}
} // namespace
