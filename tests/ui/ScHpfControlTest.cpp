// The sidechain high-pass box, driven by hand-made mouse events against an
// owner that records what the box writes and how it brackets it.

#include "ui/ScHpfControl.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using kestrel::test::leftButton;
using kestrel::test::leftButtonWithShift;
using kestrel::test::mouseEvent;
using kestrel::test::RepaintCounter;

// The fill the test expects while the filter is off, and the one the box fades to once a cutoff is
// set; every colour check below is exact, so both must match the box's own fills.
const juce::Colour charcoal (0xff2d2d2d), green (0xff21833c);

// Stands in for the editor: holds the cutoff and counts the gestures.
struct Owner
{
    // What the box reads through the getter callback and what its setter overwrites; tests seed it
    // to choose the starting cutoff.
    float hz = 0.0f;
    // begins and ends count the gesture brackets and writes counts setter calls, so a test can
    // check that each write sits inside one bracket.
    int begins = 0, ends = 0, writes = 0;
    bool wroteOutsideGesture = false;

    void install (ScHpfControl& box)
    {
        // The four callbacks go in this order: read the cutoff, write it, open a gesture, close
        // it.
        box.setCallbacks ([this] { return hz; },
                          [this] (float value)
                          {
                              hz = value;
                              ++writes;
                              // A write counts as outside a gesture when every begin so far
                              // already has its end, so begins equals ends at that moment; once
                              // set, the flag stays set.
                              wroteOutsideGesture = wroteOutsideGesture || begins == ends;
                          },
                          [this] { ++begins; },
                          [this] { ++ends; });
    }
};

class ScHpfBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box = std::make_unique<ScHpfControl>();
        // The box takes its time from the fixture's now, so fades are stepped by adding to now
        // instead of waiting.
        box->setClock ([this] { return now; });
        box->setBounds (0, 0, 128, 32);
        owner.install (*box);
    }

    // A drag from the middle of the box, each step measured from the press.
    void drag (std::initializer_list<juce::Point<float>> offsets, juce::ModifierKeys mods = leftButton)
    {
        const juce::Point<float> press { 64.0f, 16.0f };
        // The last point given to mouseEvent is the press position, and every drag event carries
        // it, so the box can measure each step from the press.
        box->mouseDown (mouseEvent (*box, press, mods, press));

        for (auto offset : offsets)
            box->mouseDrag (mouseEvent (*box, press + offset, mods, press));

        // The release happens at the last offset with no buttons held, so offsets must hold at
        // least one step.
        box->mouseUp (mouseEvent (*box, press + *(offsets.end() - 1), {}, press));
    }

    juce::uint32 now = 50000;
    Owner owner;
    // Declared after owner, so it is destroyed first and its destructor can still reach the
    // owner's callbacks.
    std::unique_ptr<ScHpfControl> box;
};

TEST_F (ScHpfBox, DragsAtPointFourHertzPerPixelAndPointTwoWithShift)
{
    struct Case { float startHz; float dx, dy; bool shift; float expectedHz; const char* what; };
    // Up and right raise the cutoff, down and left lower it, at 0.4 Hz per pixel (0.2 with Shift),
    // starting from 10 Hz when off. For example, 240 + 100 x 0.4 = 280 is clamped to 250, and 100
    // − 100 x 0.4 = 60.
    const Case cases[] = {
        { 0.0f, 0, -25, false, 20.0f, "from off 25 px up: 10 + 25 x 0.4" },
        { 0.0f, 24, 0, true, 15.0f, "from off 24 px right with Shift: 14.8" },
        { 0.0f, 0, 3, false, 0.0f, "from off any net move down stays off" },
        { 0.0f, -1, 0, false, 0.0f, "from off any net move left stays off" },
        { 100.0f, 0, 250, false, 0.0f, "from 100 Hz 250 px down asks for 0 Hz: off" },
        { 100.0f, 0, 100, false, 60.0f, "" },
        { 240.0f, 100, 0, false, 250.0f, "never above 250 Hz" },
        { 120.0f, 3, 0, true, 121.0f, "120.6 rounds to 121" },
        { 120.0f, 10, 10, false, 120.0f, "right and down cancel" },
    };

    for (const auto& c : cases)
    {
        // Each case sets its own start, so the cases do not depend on each other.
        owner.hz = c.startHz;
        drag ({ { c.dx, c.dy } }, c.shift ? leftButtonWithShift : leftButton);
        EXPECT_EQ (owner.hz, c.expectedHz) << c.what;
    }

    // Each case's single drag must open and close exactly one gesture.
    EXPECT_EQ (owner.begins, (int) std::size (cases));
    EXPECT_EQ (owner.ends, owner.begins);
    EXPECT_FALSE (owner.wroteOutsideGesture);
}

TEST_F (ScHpfBox, ADragMeasuresFromThePressSoItCanComeBackOn)
{
    owner.hz = 100.0f;
    // Each step is measured from the press: 50 px down gives 80 Hz, 250 px down gives off, and 100
    // px down gives 60 Hz, so the filter comes back on after passing through off.
    drag ({ { 0, 50 }, { 0, 250 }, { 0, 100 } });

    EXPECT_EQ (owner.hz, 60.0f) << "off at 250 px below the press, 60 Hz back at 100 px below";
    // One write per drag step; the press and the release write nothing.
    EXPECT_EQ (owner.writes, 3);
    EXPECT_EQ (owner.begins, 1) << "one gesture for the whole drag";
    EXPECT_EQ (owner.ends, 1);
}

TEST_F (ScHpfBox, WheelStepsOneHertz)
{
    struct Case { float startHz; float deltaX, deltaY; float expectedHz; const char* what; };
    // Positive deltaY raises the cutoff by 1 Hz and negative lowers it. From off, one step up
    // gives 11 Hz, and 10 − 1 falls below the 10 Hz floor, so it turns off. A purely horizontal
    // deltaX lowers.
    const Case cases[] = {
        { 250.0f, 0.0f, 0.1f, 250.0f, "up at the top stays at 250 Hz" },
        { 0.0f, 0.0f, 0.1f, 11.0f, "up from off: 11 Hz" },
        { 0.0f, 0.0f, -0.1f, 0.0f, "down from off stays off" },
        { 10.0f, 0.0f, -0.1f, 0.0f, "down from 10 Hz: off" },
        { 100.0f, 0.1f, 0.0f, 99.0f, "a purely horizontal move lowers" },
    };

    for (const auto& c : cases)
    {
        owner.hz = c.startHz;
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = c.deltaX;
        wheel.deltaY = c.deltaY;
        box->mouseWheelMove (mouseEvent (*box, { 64, 16 }), wheel);
        EXPECT_EQ (owner.hz, c.expectedHz) << c.what;
    }

    // Each wheel move is bracketed in a gesture of its own.
    EXPECT_EQ (owner.begins, (int) std::size (cases));
    EXPECT_EQ (owner.ends, owner.begins);
    EXPECT_FALSE (owner.wroteOutsideGesture);
}

TEST_F (ScHpfBox, DoubleClickTurnsTheFilterOffInsideAGesture)
{
    owner.hz = 120.0f;

    // JUCE delivers a double-click as press, release, press, release, double-click.
    const juce::Point<float> at { 64.0f, 16.0f };
    box->mouseDown (mouseEvent (*box, at, leftButton, at));
    box->mouseUp (mouseEvent (*box, at, {}, at));
    // The second press carries a click count of 2, as JUCE gives it.
    box->mouseDown (mouseEvent (*box, at, leftButton, at, 2));
    box->mouseUp (mouseEvent (*box, at, {}, at, 2));
    box->mouseDoubleClick (mouseEvent (*box, at, {}, at, 2));

    EXPECT_EQ (owner.hz, 0.0f);
    // Three gestures: one for each press-and-release pair and one for the double-click itself.
    EXPECT_EQ (owner.begins, 3);
    EXPECT_EQ (owner.ends, 3);
    EXPECT_FALSE (owner.wroteOutsideGesture);
}

TEST_F (ScHpfBox, ABoxDestroyedMidDragClosesItsGesture)
{
    owner.hz = 50.0f;
    box->mouseDown (mouseEvent (*box, { 64, 16 }, leftButton, { 64, 16 }));
    // A drag 10 px up writes inside the open gesture; the button stays held when the box is
    // destroyed.
    box->mouseDrag (mouseEvent (*box, { 64, 6 }, leftButton, { 64, 16 }));
    ASSERT_EQ (owner.begins, 1);
    ASSERT_EQ (owner.ends, 0);

    box.reset();
    // The destructor closes the gesture that the drag left open.
    EXPECT_EQ (owner.ends, 1);

    // After a completed drag the destructor adds nothing.
    Owner other;
    {
        ScHpfControl another;
        other.install (another);
        another.mouseDown (mouseEvent (another, { 5, 5 }, leftButton, { 5, 5 }));
        another.mouseUp (mouseEvent (another, { 5, 5 }, {}, { 5, 5 }));
    }
    EXPECT_EQ (other.begins, 1);
    EXPECT_EQ (other.ends, 1);
}

TEST_F (ScHpfBox, SetValueSendsWholeHertzOrOff)
{
    struct Case { float requested, sent; };
    // Below 10 Hz, negative values and NaN all send off (0); values above 250 are clamped to 250,
    // and the rest are rounded to whole hertz, so 119.6 becomes 120.
    const Case cases[] = {
        { 9.99f, 0.0f }, { 10.0f, 10.0f }, { 250.4f, 250.0f }, { 251.0f, 250.0f }, { 119.6f, 120.0f },
        { -5.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
    {
        box->setValue (c.requested);
        EXPECT_EQ (owner.hz, c.sent) << "requested " << c.requested;
    }

    // Here the setter is called with no begin or end around it.
    EXPECT_EQ (owner.begins, 0) << "setValue opens no gesture of its own";
}

TEST_F (ScHpfBox, Captions)
{
    EXPECT_EQ (ScHpfControl::captionFor (0.0f), "SC HPF: OFF");
    // Anything below the 10 Hz floor is captioned as off.
    EXPECT_EQ (ScHpfControl::captionFor (9.99f), "SC HPF: OFF");
    EXPECT_EQ (ScHpfControl::captionFor (10.0f), "SC HPF: 10hz");
    EXPECT_EQ (ScHpfControl::captionFor (120.0f), "SC HPF: 120hz");
    EXPECT_EQ (ScHpfControl::captionFor (250.0f), "SC HPF: 250hz");
}

TEST_F (ScHpfBox, ChangesFromElsewhereShowWithinOneTickAndFadeOver250Ms)
{
    EXPECT_EQ (box->getCaption(), "SC HPF: OFF");
    EXPECT_EQ (box->getFillColour(), charcoal);

    // Automation sets 120 Hz while nobody touches the box.
    owner.hz = 120.0f;
    // A tick polls the getter: the caption changes at once, and the fill starts its 250 ms fade
    // from the old colour.
    box->timerCallback();
    EXPECT_EQ (box->getCaption(), "SC HPF: 120hz");
    EXPECT_EQ (box->getFillColour(), charcoal) << "the fade starts from the old colour";

    now += 125; // half way in time is half way on the smoothstep curve
    box->timerCallback();
    EXPECT_EQ (box->getFillColour(), charcoal.interpolatedWith (green, 0.5f));

    now += 125;
    box->timerCallback();
    EXPECT_EQ (box->getFillColour(), green);

    // The painted box shows the fill.
    juce::Image image (juce::Image::ARGB, 128, 32, true);
    {
        juce::Graphics g (image);
        box->paint (g);
    }
    // A point near the left edge, halfway down, lies in the fill; the corner stays transparent
    // because the image starts clear.
    EXPECT_EQ (image.getPixelAt (6, 16), green);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";

    // A double-click turns it off: caption and charcoal fade back.
    box->mouseDoubleClick (mouseEvent (*box, { 64, 16 }));
    EXPECT_EQ (box->getCaption(), "SC HPF: OFF");
    now += 250;
    box->timerCallback();
    EXPECT_EQ (box->getFillColour(), charcoal);
}

TEST_F (ScHpfBox, IdleBoxDoesNotRepaint)
{
    auto& repaints = RepaintCounter::attachTo (*box);
    owner.hz = 80.0f;
    box->timerCallback();
    EXPECT_GT (repaints.count, 0) << "a change repaints";

    // Twenty 16 ms ticks make 320 ms, which is past the 250 ms fade.
    for (int i = 0; i < 20; ++i)
    {
        now += 16;
        box->timerCallback();
    }

    repaints.count = 0;
    now += 16;
    box->timerCallback();
    EXPECT_EQ (repaints.count, 0) << "once the fades are over, nothing is drawn again";
}

TEST (ScHpfBoxWithoutCallbacks, ReadsAsOffAndSkipsTheMissingOnes)
{
    ScHpfControl box;
    // Empty functions: the box must skip every missing callback without calling it.
    box.setCallbacks ({}, {}, {}, {});
    box.mouseDown (mouseEvent (box, { 5, 5 }, leftButton, { 5, 5 }));
    box.mouseDrag (mouseEvent (box, { 5, 0 }, leftButton, { 5, 5 }));
    box.mouseUp (mouseEvent (box, { 5, 0 }, {}, { 5, 5 }));
    box.mouseDoubleClick (mouseEvent (box, { 5, 5 }));
    box.mouseWheelMove (mouseEvent (box, { 5, 5 }), juce::MouseWheelDetails {});
    // With no getter, the box reads its cutoff as off.
    EXPECT_EQ (box.getCaption(), "SC HPF: OFF");
}
} // namespace
