// The pointer with two editors open, each in a top-level window of the host's,
// as a user keeps two tracks' Kestrels side by side: hover and the wheel act
// on the editor under the pointer, whichever editor was pressed last, after
// the host moves a window, and where one window lies partly over the other.
// Pointer and wheel go through the X server (XTEST). CTest runs these cases on
// a bare X server and again under openbox.
//
// Every editor's window is a child of a host window somewhere on the screen,
// so each must know where its own host window is: the pointer's place on the
// screen, which decides the component under it, is measured from there.

#include "BareHostFixture.h"

#include <cmath>

namespace
{
using namespace kestrel::test::barehost;
using Steinberg::Vst::ParamID;

// Places in an editor at 100 %, in its own coordinates.
struct Area
{
    int x, y, width, height;
};

constexpr Area presetDisplay { 206, 15, 356, 34 };
constexpr int presetDisplayX = 384, presetDisplayY = 32;
constexpr int inputKnobX = 104, inputKnobY = 184;
constexpr int backgroundX = 600, backgroundY = 450; // the empty plate below the meters

class BareHostPointer : public BareHostEditor
{
protected:
    void SetUp() override
    {
        BareHostEditor::SetUp();

        if (HasFatalFailure())
            return;

        startFakeInput();

        if (HasFatalFailure())
            return;

        for (auto* instance : { &first, &second })
        {
            *instance = makeInstance();
            ASSERT_TRUE ((*instance)->isValid());
        }

        inputOfFirst = first->findParameter (u"Input");
        inputOfSecond = second->findParameter (u"Input");
        ASSERT_NE (inputOfFirst, (ParamID) -1);
        ASSERT_EQ (inputOfFirst, inputOfSecond);
    }

    void TearDown() override
    {
        firstWindow.reset();
        secondWindow.reset();
        first.reset();
        second.reset();

        if (runLoop != nullptr)
            runLoop->runFor (100);

        BareHostEditor::TearDown();
    }

    /** Opens both editors, the first at (0, 0), the second where asked. */
    void openBoth (int secondX, int secondY)
    {
        firstWindow = openEditor (*first, 0, 0);
        secondWindow = openEditor (*second, secondX, secondY);
        ASSERT_NE (firstWindow, nullptr);
        ASSERT_NE (secondWindow, nullptr);
        ASSERT_EQ (secondWindow->getViewSize().getWidth(), 832);
        runLoop->runFor (200);
    }

    /** Where the pointer is now, on the screen. */
    std::pair<int, int> pointer() const
    {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer (display, DefaultRootWindow (display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return { rootX, rootY };
    }

    /** Moves the pointer to a point of an editor in steps of a few pixels, as
        a hand does, serving the host's loop at each. */
    void glideTo (const EditorWindow& window, int x, int y)
    {
        const auto [fromX, fromY] = pointer();
        const auto [toX, toY] = window.toScreen (x, y);
        const auto steps = std::max (1, (int) std::hypot (toX - fromX, toY - fromY) / 12);

        for (int i = 1; i <= steps; ++i)
        {
            input->moveTo (fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
            runLoop->runFor (8);
        }

        runLoop->runFor (60);
    }

    /** A press and release at a point of an editor. */
    void clickAt (const EditorWindow& window, int x, int y)
    {
        glideTo (window, x, y);
        input->press();
        input->release();
        runLoop->runFor (150);
    }

    /** True when X shows this window (or one inside it) at this point of the screen. */
    bool isOnTopAt (::Window window, int screenX, int screenY) const
    {
        const auto root = DefaultRootWindow (display);

        for (auto w = root;;)
        {
            ::Window child = 0;
            int x = 0, y = 0;

            if (! XTranslateCoordinates (display, root, w, screenX, screenY, &x, &y, &child) || child == 0)
                return false;

            if (child == window)
                return true;

            w = child;
        }
    }

    static Picture areaOf (const EditorWindow& window, Area area)
    {
        return window.capture (area.x, area.y, area.width, area.height);
    }

    /** Runs the host's loop until an area of an editor has stayed the same for a while. */
    Picture settledArea (const EditorWindow& window, Area area)
    {
        auto previous = areaOf (window, area);
        auto unchangedSince = std::chrono::steady_clock::now();

        runLoop->runUntil ([&]
        {
            auto current = areaOf (window, area);

            if (current != previous)
            {
                previous = std::move (current);
                unchangedSince = std::chrono::steady_clock::now();
                return false;
            }

            return std::chrono::steady_clock::now() - unchangedSince > 400ms;
        }, 3000);

        return previous;
    }

    /** The pointer comes to rest on the second editor's preset display, coming
        from the first editor: the second lights its display, the first does not. */
    void expectHoverReachesOnlyTheSecond()
    {
        const auto firstBefore = settledArea (*firstWindow, presetDisplay);
        const auto secondBefore = settledArea (*secondWindow, presetDisplay);

        glideTo (*secondWindow, presetDisplayX, presetDisplayY);
        EXPECT_TRUE (runLoop->runUntil ([&] { return areaOf (*secondWindow, presetDisplay) != secondBefore; }, 2000))
            << "the second editor's preset display did not light under the pointer";
        runLoop->runFor (300);
        EXPECT_TRUE (areaOf (*firstWindow, presetDisplay) == firstBefore)
            << "the first editor's preset display changed while the pointer was over the second's";
    }

    /** Five notches of the wheel over the second editor's INPUT turn the
        second instance's Input, never the first's. */
    void expectWheelTurnsOnlyTheSecond()
    {
        const auto firstBefore = first->getParameter (inputOfFirst);
        const auto secondBefore = second->getParameter (inputOfSecond);

        glideTo (*secondWindow, inputKnobX, inputKnobY);
        input->wheel (5, true);

        EXPECT_TRUE (runLoop->runUntil ([&] { return second->getParameter (inputOfSecond) > secondBefore + 0.01; }, 2000))
            << "the wheel over the second editor's INPUT did not turn it";
        runLoop->runFor (200);
        EXPECT_EQ (first->getParameter (inputOfFirst), firstBefore) << "the wheel turned the first editor's INPUT";
        EXPECT_EQ (first->handler.recordOf (inputOfFirst).performed, 0) << "the host recorded edits of the first instance";
    }

    std::unique_ptr<Instance> first, second;
    std::unique_ptr<EditorWindow> firstWindow, secondWindow;
    ParamID inputOfFirst = (ParamID) -1, inputOfSecond = (ParamID) -1;
};

// Side by side, the first editor pressed last: hover and wheel over the
// second reach the second. Then the host moves the second window, and again.
TEST_F (BareHostPointer, HoverAndWheelReachTheEditorUnderThePointer)
{
    openBoth (900, 0);

    clickAt (*firstWindow, backgroundX, backgroundY);
    {
        SCOPED_TRACE ("side by side, after a press in the first editor");
        expectHoverReachesOnlyTheSecond();
        expectWheelTurnsOnlyTheSecond();
    }

    clickAt (*firstWindow, backgroundX, backgroundY);
    secondWindow->moveTo (1000, 300);
    runLoop->runFor (300);
    {
        SCOPED_TRACE ("after the host moved the second window");
        expectHoverReachesOnlyTheSecond();
        expectWheelTurnsOnlyTheSecond();
    }
}

// The second window partly over the first, the first editor pressed last and
// the second window raised by the host afterwards: where they overlap, the
// pointer reaches the second editor, which is the one the user sees there.
TEST_F (BareHostPointer, WhereTwoWindowsOverlapThePointerReachesTheOneOnTop)
{
    // The second editor's INPUT knob at (600 + 104, 100 + 184) on the screen
    // lies inside the first window, between its two meters.
    openBoth (600, 100);
    clickAt (*firstWindow, 300, backgroundY);
    secondWindow->raise();
    runLoop->runFor (300);

    const auto [overlapX, overlapY] = secondWindow->toScreen (inputKnobX, inputKnobY);
    const auto [firstLeft, firstTop] = firstWindow->toScreen (0, 0);
    ASSERT_LT (overlapX - firstLeft, 832) << "the knob is not over the first window: the windows did not overlap";
    ASSERT_LT (overlapY - firstTop, 480);
    ASSERT_TRUE (isOnTopAt (secondWindow->getWindow(), overlapX, overlapY))
        << "the second window is not on top where the windows overlap";

    expectWheelTurnsOnlyTheSecond();
}
} // namespace
