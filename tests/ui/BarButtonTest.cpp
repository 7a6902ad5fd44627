/*
 * Checks how BarButton paints: its fill and caption colours for each style and state, the
 * highlight fade, rounded corners, caption placement and the ellipsis, and that keys never click
 * it. ButtonUnderTest wraps one 160 by 80 button whose clock is a counter the wrapper owns, so a
 * fade advances by exact milliseconds when the test calls timerCallback itself. Colour rows pair a
 * set-up with a highlight amount and the colours expected at two fixed pixels. runColourCases
 * paints a fresh button for each row and allows a difference of 2. The role helper builds set-ups
 * that turn on the role style and set the role, modeIndex and toggle state that painting reads.
 */
#include "ui/BarButton.h"
#include "ui/BrenFonts.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kestrel::test::colourDifference;

// Palette that the expected fills and captions are built from; interpolatedWith gives the blend
// expected at a given highlight amount.
const juce::Colour nearBlack (0xff1c1c1c), charcoal (0xff2d2d2d), darkGrey (0xff383838), grey (0xff4c4c4c),
    lightGrey (0xff8e8e8e), cream (0xfff2f0e9), green (0xff21833c), lightGreen (0xff519d6a), paleGreen (0xff7db68f),
    pink (0xffd368ac), lightPink (0xffdc91c2), white (juce::Colours::white);

// A button whose highlight can be set exactly: the fade runs on this clock.
struct ButtonUnderTest
{
    // Milliseconds that the button's clock returns; tests move it forward before calling
    // timerCallback, so no real time passes.
    juce::uint32 now = 1000;
    BarButton button { "I", BrenUI::boldFontNoFallback (60.0f) };

    ButtonUnderTest()
    {
        // The clock captures this, so a ButtonUnderTest must stay where it was built.
        button.setClock ([this] { return now; });
        button.setBounds (0, 0, 160, 80);
    }

    // Fades to the amount and lets the whole 250 ms pass.
    void setHighlight (float amount)
    {
        button.animateHighlight (amount);
        now += 250;
        // A callback after the full 250 ms lands exactly on the target, as the fade test checks.
        button.timerCallback();
    }

    juce::Image paint()
    {
        return kestrel::test::paintImage (160, 80, [this] (juce::Graphics& g) { button.paintEntireComponent (g, false); });
    }

    // Left of the caption, and the middle of the "I" stem, which at 60 px is
    // wide enough to hold the caption colour unblended.
    juce::Colour fill() { return paint().getPixelAt (20, 40); }
    juce::Colour caption() { return paint().getPixelAt (80, 40); }
};

struct ColourCase
{
    const char* what;
    std::function<void (BarButton&)> setUp;
    float highlight;
    juce::Colour fill, caption;
};

// Builds a fresh button for every row, so no highlight or property carries over from one row to
// the next.
void runColourCases (const std::vector<ColourCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ButtonUnderTest t;
        c.setUp (t.button);
        t.setHighlight (c.highlight);
        // Translucent fills come back through premultiplied pixels: +-2.
        EXPECT_LE (colourDifference (t.fill(), c.fill), 2) << t.fill().toDisplayString (true) << " expected "
                                                           << c.fill.toDisplayString (true);
        EXPECT_LE (colourDifference (t.caption(), c.caption), 2) << t.caption().toDisplayString (true) << " expected "
                                                                 << c.caption.toDisplayString (true);
    }
}

void roleStyle (BarButton& b) { b.setRoleStyle(); }

// Returns a set-up that turns on the role style and sets role, an optional modeIndex and the
// toggle state. A void modeIndex leaves the property unset, as the "clip, no mode" row needs. The
// lambda copies its arguments because it runs after role has returned.
auto role (const char* name, juce::var modeIndex = {}, bool toggled = false)
{
    return [=] (BarButton& b)
    {
        b.setRoleStyle();
        b.getProperties().set ("role", name);
        if (! modeIndex.isVoid())
            b.getProperties().set ("modeIndex", modeIndex);
        b.setToggleState (toggled, juce::dontSendNotification);
    };
}

// Plain style: the fill blends from darkGrey to grey by the highlight, even at 0.001. Toggled,
// active or light text changes only the caption, to cream.
TEST (BarButton, PlainStyleBlendsGreyByAnyHighlight)
{
    const auto nothing = [] (BarButton&) {};
    runColourCases ({
        { "resting", nothing, 0.0f, darkGrey, nearBlack },
        { "a trace of highlight", nothing, 0.001f, darkGrey.interpolatedWith (grey, 0.001f), nearBlack },
        { "half", nothing, 0.5f, darkGrey.interpolatedWith (grey, 0.5f), nearBlack },
        { "full", nothing, 1.0f, grey, nearBlack },
        { "toggled on", [] (BarButton& b) { b.setToggleState (true, juce::dontSendNotification); }, 0.0f, darkGrey, cream },
        { "active", [] (BarButton& b) { b.setActive (true); }, 0.5f, darkGrey.interpolatedWith (grey, 0.5f), cream },
        { "light text", [] (BarButton& b) { b.setLightText (true); }, 0.0f, darkGrey, cream },
    });
}

// Role style drops a tiny highlight: 0.001 leaves charcoal exactly, while 0.5 blends halfway. For
// the clip role, modeIndex picks the palette: 0 reads as off even when toggled, 1 gives green, and
// 2 inverts to a white fill with a green caption. A missing or out-of-range index falls back to
// charcoal, and knee is inverted, so toggle off shows green.
TEST (BarButton, RoleStyleTakesItsPaletteFromTheRoleAndShowsNoTraceOfHighlight)
{
    runColourCases ({
        { "no role, off", roleStyle, 0.0f, charcoal, white },
        { "no role, off, 0.001", roleStyle, 0.001f, charcoal, white },
        { "no role, off, half", roleStyle, 0.5f, charcoal.interpolatedWith (grey, 0.5f), white },
        { "no role, on", role ("", {}, true), 0.0f, green, white },
        { "no role, on, half", role ("", {}, true), 0.5f, green.interpolatedWith (lightGreen, 0.5f), white },
        { "unknown role, on", role ("compressor", {}, true), 1.0f, lightGreen, white },
        { "dialog button", [] (BarButton& b) { b.setRoleStyle(); b.getProperties().set ("isDialogButton", true); },
          0.5f, charcoal.interpolatedWith (pink, 0.5f), white },
        { "clip, Off", role ("clip", 0), 0.5f, charcoal.interpolatedWith (grey, 0.5f), white },
        { "clip, Safe", role ("clip", 1), 0.0f, green, white },
        { "clean, Safe, half", role ("clean", 1), 0.5f, green.interpolatedWith (lightGreen, 0.5f), white },
        { "clip, Aggro", role ("clip", 2), 0.0f, white, green },
        { "clip, Aggro, 0.001", role ("clip", 2), 0.001f, white, green },
        { "clip, Aggro, half", role ("clip", 2), 0.5f, white.interpolatedWith (paleGreen, 0.5f), green },
        { "clip, Aggro, light text", [] (BarButton& b) { role ("clip", 2) (b); b.setLightText (true); }, 0.0f, white, white },
        { "clip, no mode", role ("clip"), 0.0f, charcoal, white },
        { "clip, mode out of range", role ("clip", 7), 0.0f, charcoal, white },
        { "clip, toggled but Off", role ("clip", 0, true), 0.0f, charcoal, white },
        { "knee hard (toggle off)", role ("knee", {}, false), 0.0f, green, white },
        { "knee soft (toggle on)", role ("knee", {}, true), 0.5f, charcoal.interpolatedWith (grey, 0.5f), white },
        { "manual, off", role ("manual"), 0.0f, charcoal, white },
        { "website, on", role ("website", {}, true), 0.5f, pink.interpolatedWith (lightPink, 0.5f), white },
        { "shortcut, active", [] (BarButton& b) { role ("shortcut") (b); b.setActive (true); }, 0.0f, pink, white },
    });
}

TEST (BarButton, DisabledButtonsIgnoreTheHighlight)
{
    // Wraps a set-up so that setEnabled (false) is applied after it.
    const auto disabled = [] (std::function<void (BarButton&)> more)
    {
        return [=] (BarButton& b)
        {
            more (b);
            b.setEnabled (false);
        };
    };
    const auto stateMenu = [] (BarButton& b) { b.getProperties().set ("brenStateMenuButton", true); };

    // Disabled buttons take their resting fill at reduced alpha and a lightGrey caption, whatever
    // the highlight. State menu rows instead keep an opaque fill and a nearBlack caption.
    runColourCases ({
        { "plain", disabled ([] (BarButton&) {}), 0.5f, darkGrey.withAlpha ((juce::uint8) 0x8c), lightGrey },
        { "plain, highlighted", disabled ([] (BarButton&) {}), 1.0f, darkGrey.withAlpha ((juce::uint8) 0x8c), lightGrey },
        { "role style, on", disabled (role ("", {}, true)), 0.5f, charcoal.withAlpha ((juce::uint8) 0x8c), lightGrey },
        { "state menu row", disabled (stateMenu), 0.5f, darkGrey, nearBlack },
        { "state menu row, role style", disabled ([=] (BarButton& b) { stateMenu (b); b.setRoleStyle(); }), 0.001f,
          charcoal, nearBlack },
    });

    // Disabled through a parent.
    ButtonUnderTest t;
    juce::Component parent;
    parent.addAndMakeVisible (t.button);
    // Only the parent is disabled and the button's own flag stays on, yet the button must still
    // paint as disabled.
    parent.setEnabled (false);
    t.setHighlight (1.0f);
    EXPECT_LE (colourDifference (t.fill(), darkGrey.withAlpha ((juce::uint8) 0x8c)), 2);
}

TEST (BarButton, HighlightFadesLinearlyOver250MsFromWhereverItIs)
{
    ButtonUnderTest t;
    const auto expectHighlight = [&] (float amount, const char* when)
    {
        EXPECT_LE (colourDifference (t.fill(), darkGrey.interpolatedWith (grey, amount)), 1) << when;
    };

    // Trace: 100 of 250 ms toward 1 gives 0.4. Turning back at 0.4, the fade to 0 again spans 250
    // ms, so 125 ms later it stands at 0.2, and at 250 ms it reaches 0 and the timer stops.
    t.button.animateHighlight (1.0f);
    EXPECT_TRUE (t.button.isTimerRunning());
    t.now += 100;
    t.button.timerCallback();
    expectHighlight (0.4f, "100 ms into the fade in");

    t.button.animateHighlight (0.0f); // the mouse leaves half way
    t.now += 125;
    t.button.timerCallback();
    expectHighlight (0.2f, "half way back from 0.4");
    EXPECT_TRUE (t.button.isTimerRunning());

    t.now += 125;
    t.button.timerCallback();
    expectHighlight (0.0f, "done");
    EXPECT_FALSE (t.button.isTimerRunning());

    t.button.animateHighlight (7.0f); // clamped
    // A target of 7 is held to 1, and 400 ms, longer than the fade, ends at 1.
    t.now += 400;
    t.button.timerCallback();
    expectHighlight (1.0f, "target above 1");
}

TEST (BarButton, KeysNeverClickIt)
{
    ButtonUnderTest t;
    int clicks = 0;
    t.button.onClick = [&] { ++clicks; };

    // Return, space and escape must all be declined, and none of them may fire onClick.
    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey),
                             juce::KeyPress (juce::KeyPress::escapeKey) })
        EXPECT_FALSE (t.button.keyPressed (key)) << key.getTextDescription();

    EXPECT_EQ (clicks, 0);
}

TEST (BarButton, CornersAreRoundedWhereAsked)
{
    // Radii are given as top-left, top-right, bottom-left, bottom-right; each flag tells whether
    // that corner pixel stays filled, that is, square.
    struct Case { const char* what; float radii[4]; bool topLeft, topRight, bottomLeft, bottomRight; };
    const Case cases[] = {
        { "all 12", { 12, 12, 12, 12 }, false, false, false, false },
        { "left side only", { 12, 0, 12, 0 }, false, true, false, true },
        { "right side only", { 0, 12, 0, 12 }, true, false, true, false },
        { "square", { 0, 0, 0, 0 }, true, true, true, true },
        { "one corner", { 0, 0, 0, 30 }, true, true, true, false },
    };

    for (const auto& c : cases)
    {
        ButtonUnderTest t;
        t.button.setCornerRadii (c.radii[0], c.radii[1], c.radii[2], c.radii[3]);
        const auto image = t.paint();
        // Path edges come out a shade under opaque; a rounded corner leaves its
        // corner pixel empty.
        const auto filled = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 240; };

        EXPECT_EQ (filled (0, 0), c.topLeft) << c.what;
        EXPECT_EQ (filled (159, 0), c.topRight) << c.what;
        EXPECT_EQ (filled (0, 79), c.bottomLeft) << c.what;
        EXPECT_EQ (filled (159, 79), c.bottomRight) << c.what;
        // The middles of the left and top edges must always be filled, so an empty image cannot
        // pass.
        EXPECT_TRUE (filled (0, 40) && filled (80, 0)) << c.what;
    }
}

// The columns that the caption inks on a 300 px button.
juce::Range<int> captionColumns (const juce::Image& image)
{
    // Any pixel further than 16 from darkGrey counts as ink, so the button must be painted plain
    // and unhighlighted. The result is half-open and ends one past the right-most ink column.
    int left = image.getWidth(), right = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (colourDifference (image.getPixelAt (x, y), darkGrey) > 16)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }
    return { left, right + 1 };
}

TEST (BarButton, CaptionSitsByItsJustificationInsideTheInset)
{
    enum Anchor { left, right, centre };
    struct Case { const char* what; juce::Justification justification; bool presetDisplay; int inset; Anchor anchor; };
    // Depending on the anchor, the start must sit at the inset, the end must sit at 300 minus the
    // inset, or both margins must be equal, each within 3 px.
    const Case cases[] = {
        { "left", juce::Justification::centredLeft, false, 0, left },
        { "left, inset 30", juce::Justification::centredLeft, false, 30, left },
        { "right, inset 30", juce::Justification::centredRight, false, 30, right },
        { "centred, inset 30", juce::Justification::centred, false, 30, centre },
        { "preset display: centred whatever the justification", juce::Justification::centredLeft, true, 0, centre },
    };

    for (const auto& c : cases)
    {
        BarButton button ("Default", BrenUI::mediumFont (17.0f));
        button.setBounds (0, 0, 300, 34);
        button.setCornerRadius (0.0f);
        button.setJustification (c.justification);
        button.setTextInset (c.inset);
        button.getProperties().set ("isPresetDisplay", c.presetDisplay);
        const auto ink = captionColumns (kestrel::test::paintImage (300, 34, [&] (juce::Graphics& g) { button.paintEntireComponent (g, false); }));

        // At least 31 columns of ink, so a caption that painted nothing cannot pass the placement
        // check.
        ASSERT_GT (ink.getLength(), 30) << c.what;
        switch (c.anchor)
        {
            case left: EXPECT_NEAR (ink.getStart(), c.inset, 3) << c.what; break;
            case right: EXPECT_NEAR (ink.getEnd(), 300 - c.inset, 3) << c.what; break;
            case centre: EXPECT_NEAR (ink.getStart(), 300 - ink.getEnd(), 3) << c.what; break;
        }
    }
}

TEST (BarButton, TooLongACaptionEndsInAnEllipsis)
{
    BarButton button ("A rather long preset name that cannot possibly fit", BrenUI::mediumFont (17.0f));
    button.setBounds (0, 0, 120, 34);
    button.setCornerRadius (0.0f);
    button.setTextInset (10);
    const auto image = kestrel::test::paintImage (120, 34, [&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });

    // Ink stays inside the inset area, and the last glyphs are the ellipsis'
    // small dots on the baseline: nothing above them in the last columns.
    int right = -1, topOfLastInk = 34;
    // The right-most column with ink must stay within 110, the 120 px width less the 10 px inset.
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 34; ++y)
            if (colourDifference (image.getPixelAt (x, y), darkGrey) > 16)
                right = std::max (right, x);
    // The topmost ink in that column must lie below row 19 of 34, leaving only the low dots of an
    // ellipsis.
    for (int y = 0; y < 34; ++y)
        if (colourDifference (image.getPixelAt (right, y), darkGrey) > 16)
            topOfLastInk = std::min (topOfLastInk, y);

    EXPECT_LE (right, 110);
    EXPECT_GT (topOfLastInk, 19) << "the last glyph sits low: a dot, not a letter";
}
} // namespace
