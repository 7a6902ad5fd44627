// The bar button in a real window, with mouse and keys delivered the way the
// window system delivers them (through the peer), so that JUCE's own
// bookkeeping of the mouse decides what counts as a click.

#include "support/WindowTestSupport.h"
#include "ui/BarButton.h"
#include "ui/BrenFonts.h"

#include <gtest/gtest.h>

namespace
{
// The two ends of the plain style's fill. highlight() reports where a painted pixel's red channel
// sits between them, so 0 reads as unlit and 1 as fully lit.
const juce::Colour darkGrey (0xff383838), grey (0xff4c4c4c);

// Parent of the button. It records every key that reaches it and claims each one by returning
// true, so a test can see which keys travelled up from a focused child.
struct Window : juce::Component
{
    juce::Array<juce::KeyPress> keysReceived;

    bool keyPressed (const juce::KeyPress& key) override
    {
        keysReceived.add (key);
        return true;
    }
};

class BarButtonInAWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The button reads its time from now, so a fade advances only when a test moves now and
        // ticks the timer, whatever the wall clock does.
        button.setClock ([this] { return now; });
        button.onClick = [this] { ++clicks; };
        button.onRightClick = [this] (const juce::MouseEvent& e)
        {
            ++rightClicks;
            // Keeps whether the event handed to the handler still carries the right button, which
            // shows the call came from the press itself.
            rightClickWasRightButton = e.mods.isRightButtonDown();
        };

        window.setSize (300, 200);
        window.addAndMakeVisible (button);
        button.setBounds (50, 50, 120, 40);
        peer = kestrel::test::showAsWindow (window, { 100, 100 });
        // Every helper below dereferences peer, so a failed window stops the test here.
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override { window.removeFromDesktop(); }

    // Sends one mouse event at a point in window coordinates. With an empty modifier set it counts
    // as a move, or as a release if a button was held before.
    void mouse (juce::Point<float> position, juce::ModifierKeys buttons = {})
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    // A whole click as the window system delivers it: move onto the button, press with the given
    // button, then release on the same spot. The leading move lets JUCE see the pointer enter
    // before the press.
    void press (juce::ModifierKeys::Flags which)
    {
        mouse (onButton);
        mouse (onButton, juce::ModifierKeys (which));
        mouse (onButton);
    }

    // Lets the running fade finish.
    void finishFade()
    {
        // Advances the button's clock by 250 and ticks once, so the next paint shows the value the
        // fade was heading for.
        now += 250;
        button.timerCallback();
    }

    float highlight()
    {
        // Paints the button alone into an image of its own size and samples near its left edge.
        // For example, a red channel a quarter of the way from darkGrey to grey gives 0.25.
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);
        const auto fill = image.getPixelAt (4, 20);
        // Plain style: dark grey blended towards grey by the highlight.
        return (float) (fill.getRed() - darkGrey.getRed()) / (float) (grey.getRed() - darkGrey.getRed());
    }

    // onButton is the centre of the button's bounds (50 + 60, 50 + 20). offButton lies outside
    // them.
    const juce::Point<float> onButton { 110.0f, 70.0f }, offButton { 20.0f, 20.0f };
    juce::uint32 now = 5000;
    int clicks = 0, rightClicks = 0;
    bool rightClickWasRightButton = false;
    Window window;
    BarButton button { "", BrenUI::mediumFont (15.0f) };
    juce::ComponentPeer* peer = nullptr;
};

TEST_F (BarButtonInAWindow, LeftClickClicks)
{
    press (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (rightClicks, 0);
}

TEST_F (BarButtonInAWindow, RightPressGoesToItsOwnerOnceAndNeverClicks)
{
    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_TRUE (rightClickWasRightButton);
    EXPECT_EQ (clicks, 0);
    // A right press must not leave the button in its held state.
    EXPECT_FALSE (button.isDown());

    finishFade();
    EXPECT_NEAR (highlight(), 1.0f, 0.01f) << "the right press lights the button";

    // Checks that the right press left nothing behind that would make the next left click count
    // for nothing.
    press (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (clicks, 1) << "the next left click is not swallowed";
    EXPECT_EQ (rightClicks, 1);
}

TEST_F (BarButtonInAWindow, RightPressWithoutAHandlerDoesNothing)
{
    button.onRightClick = nullptr;
    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (clicks, 0);
}

TEST_F (BarButtonInAWindow, HighlightFollowsThePointerUnlessTheOwnerLocksIt)
{
    mouse (onButton);
    finishFade();
    EXPECT_NEAR (highlight(), 1.0f, 0.01f);

    mouse (offButton);
    finishFade();
    EXPECT_NEAR (highlight(), 0.0f, 0.01f);

    // The lock is a plain component property. While it is true, the pointer leaving does not dim
    // the button.
    button.getProperties().set ("menuHoverLock", true);
    mouse (onButton);
    finishFade();
    mouse (offButton);
    finishFade();
    EXPECT_NEAR (highlight(), 1.0f, 0.01f) << "locked: leaving keeps the highlight";

    // The owner releases it.
    button.getProperties().set ("menuHoverLock", false);
    // Clearing the lock does not dim the button by itself; the owner has to ask for the fade back
    // to 0.
    button.animateHighlight (0.0f);
    finishFade();
    EXPECT_NEAR (highlight(), 0.0f, 0.01f);
}

TEST_F (BarButtonInAWindow, ReturnTravelsPastAFocusedButtonToItsParent)
{
    button.setWantsKeyboardFocus (true);
    button.grabKeyboardFocus();
    ASSERT_TRUE (button.hasKeyboardFocus (false));

    // Keys go in through the peer, so JUCE offers them to the focused button first. Both keys
    // reaching the window, with no click, shows the button passes them on.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));

    EXPECT_EQ (clicks, 0);
    ASSERT_EQ (window.keysReceived.size(), 2);
    EXPECT_EQ (window.keysReceived[0], juce::KeyPress (juce::KeyPress::returnKey));
}
} // namespace
