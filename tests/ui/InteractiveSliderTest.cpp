// The interactive slider without a window: typed-text parsing (also under a
// German numeric locale), drag sensitivity with and without Shift, and the
// value read-out's timeline, stepped with the test's clock.

#include "ui/InteractiveSlider.h"

#include "support/GermanNumericLocale.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
using kestrel::test::leftButton;
using kestrel::test::leftButtonWithShift;
using kestrel::test::mouseEvent;

//==============================================================================
// Typed text. The slider runs from -30 to 30 and stands at 7, so a text that
// is refused leaves 7.
struct TypedCase
{
    const char* text;
    double expected;
};

// The starting value for every typed-text check. A refused text must hand this back, so it is also
// the expected result of each invalid row.
constexpr double unchanged = 7.0;

// Each row goes through getValueFromText against a -30..30 range. Valid texts are cut towards zero
// at two decimals and clamped, so "-1.239" gives -1.23 and "-1000.999" gives -30. A second
// separator, a unit, an exponent, a stray sign, inner space or no digit at all yields unchanged.
const TypedCase typedCases[] = {
    { "0.29", 0.29 },       // cut after two decimals, not 0.28 through 0.29 x 100
    { "12,5", 12.5 },       // a lone comma is the decimal point
    { "+3", 3.0 },
    { "-1.239", -1.23 },    // towards zero
    { "1.234", 1.23 },
    { "0,295", 0.29 },
    { "  4.5 ", 4.5 },
    { "5.", 5.0 },
    { ".5", 0.5 },
    { "-0", 0.0 },
    { "99", 30.0 },         // above the maximum: the maximum
    { "-1000.999", -30.0 },
    { "1.2.3", unchanged },
    { "1,2.3", unchanged },
    { "1,2,3", unchanged },
    { "5dB", unchanged },
    { "1e3", unchanged },
    { ".", unchanged },
    { ",", unchanged },
    { "-", unchanged },
    { "+-3", unchanged },
    { "3-", unchanged },
    { "1 000", unchanged },
    { "", unchanged },
    { "   ", unchanged },
};

// Both locale tests share this, so the same table must pass whether or not the C library reads a
// decimal comma. localeName only labels failures.
void expectTypedTable (const char* localeName)
{
    InteractiveSlider slider;
    slider.setRange (-30.0, 30.0);
    // dontSendNotification keeps the setup from reaching listeners. The value 7 is what refused
    // texts are checked against.
    slider.setValue (unchanged, juce::dontSendNotification);

    for (const auto& c : typedCases)
        EXPECT_DOUBLE_EQ (slider.getValueFromText (c.text), c.expected) << '"' << c.text << "\" under " << localeName;

    // The formatter always shows two decimals. -0.001 rounds to zero and must print without a
    // minus sign.
    EXPECT_EQ (slider.getTextFromValue (12.5), "12.50") << localeName;
    EXPECT_EQ (slider.getTextFromValue (-0.001), "0.00") << "no negative zero, " << localeName;
}

TEST (InteractiveSliderText, TypedNumbersWithoutAParser)
{
    expectTypedTable ("the C locale");
}

TEST (InteractiveSliderText, TypedNumbersUnderAGermanNumericLocale)
{
    // Held for the whole test so the German numeric locale stays in force while the table runs.
    // Its members report whether it was skipped, built and switched on.
    kestrel::test::GermanNumericLocale german;

    // The test is skipped rather than failed when the locale object reports a reason it cannot be
    // set up.
    if (german.skipReason)
        GTEST_SKIP() << *german.skipReason;

    ASSERT_TRUE (german.built) << "localedef could not build de_DE";
    ASSERT_TRUE (german.active);
    // These strtod checks prove that number reading really changed: "12.5" now stops at the point
    // and reads 12. A pass of the table afterwards shows the slider's parsing does not follow the
    // locale.
    ASSERT_EQ (std::strtod ("12,5", nullptr), 12.5) << "the C library now reads a decimal comma";
    ASSERT_EQ (std::strtod ("12.5", nullptr), 12.0) << "...and stops at a decimal point";

    expectTypedTable ("de_DE");
}

TEST (InteractiveSliderText, ParserAndFormatterOfTheOwner)
{
    InteractiveSlider slider;
    // Step 1 over 0..7. The owner's parser result is still clamped, so 100 becomes 7.
    slider.setRange (0.0, 7.0, 1.0);
    slider.setValue (2.0, juce::dontSendNotification);

    juce::String seenText;
    double seenCurrent = -1.0;
    // The parser records its arguments so the test can check it receives trimmed text and the
    // current value. "big" is out of range, "nan" is not a number, and any other text keeps the
    // current value.
    slider.valueParser = [&] (const juce::String& text, double current)
    {
        seenText = text;
        seenCurrent = current;
        return text == "big" ? 100.0 : (text == "nan" ? std::nan ("") : current);
    };
    slider.valueFormatter = [] (double v) { return "#" + juce::String (v, 0); };

    EXPECT_EQ (slider.getValueFromText ("  big "), 7.0) << "clamped to the range";
    EXPECT_EQ (seenText, "big") << "the parser gets the trimmed text";
    EXPECT_EQ (seenCurrent, 2.0);
    // A NaN from the parser is refused, and the current value 2 is kept.
    EXPECT_EQ (slider.getValueFromText ("nan"), 2.0);
    EXPECT_EQ (slider.getValueFromText (""), 2.0) << "empty text never reaches the parser";
    EXPECT_EQ (slider.getTextFromValue (3.0), "#3");
}

//==============================================================================
// Drags. A 1000-wide range makes the pixels easy to read: one full-range drag
// is the slider's drag sensitivity in pixels.
class SliderDrag : public ::testing::Test
{
protected:
    // A 1000-wide range starting at 500 leaves room to move both ways. RotaryVerticalDrag makes
    // vertical mouse movement change the value.
    void SetUp() override
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (0.0, 1000.0);
        slider.setBounds (0, 0, 64, 64);
        slider.setValue (500.0, juce::dontSendNotification);
    }

    void press (juce::ModifierKeys mods)
    {
        // The press position is also the event's mouse-down position, so every later drag measures
        // its distance from pressAt.
        slider.mouseDown (mouseEvent (slider, pressAt, mods, pressAt));
    }

    // Moves to pixels above the press.
    void dragTo (float pixelsUp, juce::ModifierKeys mods)
    {
        // Subtracting from y moves up, since screen y grows downwards. Upward moves raise the
        // value in these tests.
        slider.mouseDrag (mouseEvent (slider, pressAt - juce::Point<float> (0.0f, pixelsUp), mods, pressAt));
    }

    void release (float pixelsUp)
    {
        const auto at = pressAt - juce::Point<float> (0.0f, pixelsUp);
        // The release carries no modifiers, so Shift held during a drag does not outlive it.
        slider.mouseUp (mouseEvent (slider, at, {}, pressAt));
    }

    const juce::Point<float> pressAt { 32.0f, 40.0f };
    InteractiveSlider slider;
};

TEST_F (SliderDrag, SensitivityScalesAndShiftIsEightTimesFiner)
{
    // requested is what the caller asks for, and stored is what setSensitivityMultiplier returns
    // after limiting it. pixels and shiftPixels are the drag lengths for the full range.
    struct Case { float requested, stored; int pixels, shiftPixels; };
    // 0.05 is raised to 0.1 and 10 is cut to 5. At 1.0 a full-range drag takes 500 px, and Shift
    // makes it 4000, so 0.1 gives 50 and 400.
    const Case cases[] = {
        { 0.05f, 0.1f, 50, 400 },
        { 1.0f, 1.0f, 500, 4000 },
        { 10.0f, 5.0f, 2500, 20000 },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (slider.setSensitivityMultiplier (c.requested), c.stored);

        for (bool shift : { false, true })
        {
            const auto mods = shift ? leftButtonWithShift : leftButton;
            const auto pixels = shift ? c.shiftPixels : c.pixels;
            // Reset before each drag so the expected value is measured from 500.
            slider.setValue (500.0, juce::dontSendNotification);

            press (mods);
            // Sensitivity is read after the press, since Shift held at mouse-down selects the fine
            // setting.
            EXPECT_EQ (slider.getMouseDragSensitivity(), pixels) << c.requested << (shift ? " with Shift" : "");

            dragTo (10.0f, mods);
            // A 10 px drag moves 1000 x 10 / pixels: at multiplier 1 that is 20 without Shift and
            // 2.5 with it.
            EXPECT_NEAR (slider.getValue(), 500.0 + 1000.0 * 10.0 / pixels, 1e-6)
                << c.requested << (shift ? " with Shift" : "");
            release (10.0f);
        }
    }
}

TEST_F (SliderDrag, ShiftPressedOrReleasedMidDragContinuesFromTheCurrentValue)
{
    for (auto style : { juce::Slider::RotaryVerticalDrag, juce::Slider::LinearVertical })
    {
        slider.setSliderStyle (style);
        slider.setSliderSnapsToMousePosition (false); // as the editor's faders
        slider.setValue (500.0, juce::dontSendNotification);

        press (leftButton);
        dragTo (100.0f, leftButton);
        // 100 px at 500 px per range is 0.2 of 1000, so 500 becomes 700.
        EXPECT_NEAR (slider.getValue(), 700.0, 1e-6);

        // Shift goes down without a move: the value stays (an absolute drag
        // would jump back to 500 + 100 / 4000 of the range).
        dragTo (100.0f, leftButtonWithShift);
        EXPECT_NEAR (slider.getValue(), 700.0, 1e-6);
        // 40 more pixels with Shift, at 4000 px per range, add 1000 x 40 / 4000 = 10.
        dragTo (140.0f, leftButtonWithShift);
        EXPECT_NEAR (slider.getValue(), 710.0, 1e-6);

        // Shift comes up: coarse again from 710.
        dragTo (140.0f, leftButton);
        EXPECT_NEAR (slider.getValue(), 710.0, 1e-6);
        // 50 px without Shift add 1000 x 50 / 500 = 100, giving 810.
        dragTo (190.0f, leftButton);
        EXPECT_NEAR (slider.getValue(), 810.0, 1e-6);

        // Back down past the press.
        dragTo (-10.0f, leftButton);
        // From 190 px to -10 px is 200 px down, and 1000 x 200 / 500 = 400 off 810 leaves 410.
        EXPECT_NEAR (slider.getValue(), 410.0, 1e-6);
        release (-10.0f);
    }
}

TEST_F (SliderDrag, AFineDragThatStartsWithShiftStaysFine)
{
    press (leftButtonWithShift);
    dragTo (80.0f, leftButtonWithShift);
    // 80 px with Shift, at 4000 px per range, add 20.
    EXPECT_NEAR (slider.getValue(), 520.0, 1e-6);
    release (80.0f);

    press (leftButton);
    // The same 80 px without Shift add 160 to 500.
    dragTo (80.0f, leftButton);
    EXPECT_NEAR (slider.getValue(), 680.0, 1e-6) << "the next drag starts coarse again";
    release (80.0f);
}

//==============================================================================
// The read-out, stepped with the test's clock.
class SliderReadout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slider reads time through this clock, so wait can advance it by exact milliseconds.
        slider.setClock ([this] { return now; });
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setSliderSnapsToMousePosition (false);
        slider.setRange (-50.0, 0.0);
        slider.setValue (-12.5, juce::dontSendNotification);
        slider.setBounds (0, 0, 40, 200);
        // The label starts with a name, so the test can see when the read-out replaces it with the
        // value and when it returns.
        label.setText ("THRESH", juce::dontSendNotification);
    }

    void press()   { slider.mouseDown (mouseEvent (slider, { 20, 100 }, leftButton, { 20, 100 })); }
    void release() { slider.mouseUp (mouseEvent (slider, { 20, 100 }, {}, { 20, 100 })); }

    // Each step advances the clock and then runs the timer callback once by hand, so the slider
    // sees exactly ms milliseconds pass.
    void wait (juce::uint32 ms)
    {
        now += ms;
        slider.timerCallback();
    }

    void expectLabel (const char* text, float alpha, const char* when)
    {
        EXPECT_EQ (label.getText(), text) << when;
        EXPECT_NEAR (label.getAlpha(), alpha, 0.01f) << when;
    }

    juce::uint32 now = 1000000;
    InteractiveSlider slider;
    juce::Label label;
};

TEST_F (SliderReadout, NameLabelGivesWayToTheValueWhileHeldAndFor2500MsAfter)
{
    // Each row gives the lengths in ms of four stages: name out, value in, value out, name in.
    // useFastLabelFades is expected to make all of them 50.
    struct Fades { bool fast; juce::uint32 nameOut, valueIn, valueOut, nameIn; };

    for (const auto& fades : { Fades { false, 100, 50, 100, 50 }, Fades { true, 50, 50, 50, 50 } })
    {
        SCOPED_TRACE (fades.fast ? "fast label fades" : "normal label fades");
        // Detaching and reattaching with the value reset starts each round from an idle label.
        slider.attachNameLabel (nullptr);
        slider.setValue (-12.5, juce::dontSendNotification);
        slider.attachNameLabel (&label);

        if (fades.fast)
            slider.useFastLabelFades();

        press();
        expectLabel ("THRESH", 1.0f, "pressed");
        // Half the name fade should leave alpha at 0.5. The second wait covers the remainder, e.g.
        // 100 / 2 = 50, then 50.
        wait (fades.nameOut / 2);
        expectLabel ("THRESH", 0.5f, "name half faded");
        wait (fades.nameOut - fades.nameOut / 2);
        // At the end of the name fade the text switches to the two-decimal value at alpha 0.
        expectLabel ("-12.50", 0.0f, "name gone, value comes");
        wait (fades.valueIn);
        expectLabel ("-12.50", 1.0f, "value fully shown");

        // While the button is held, the read-out has no time limit.
        wait (60000);
        expectLabel ("-12.50", 1.0f, "held for a minute: the value stays");

        // A value change during the read-out shows in the label.
        slider.setValue (-20.0, juce::sendNotificationSync);
        EXPECT_EQ (label.getText(), "-20.00");

        release();
        // After the release the value stays for 2500 ms. At 2499 ms it is still fully shown, and
        // the extra 1 ms reaches the end of the hold before the fade-out stage.
        wait (2499);
        expectLabel ("-20.00", 1.0f, "just before the hold ends");
        wait (1);
        wait (fades.valueOut);
        expectLabel ("THRESH", 0.0f, "value faded out");
        wait (fades.nameIn);
        expectLabel ("THRESH", 1.0f, "name back");
        // Once the name is back the timer stops, so an idle slider gets no callbacks.
        EXPECT_FALSE (slider.isTimerRunning());

        // Idle: a change from elsewhere leaves the name alone.
        slider.setValue (-30.0, juce::sendNotificationSync);
        EXPECT_EQ (label.getText(), "THRESH");
    }
}

TEST_F (SliderReadout, APressDuringTheHoldExtendsItAndOneDuringTheFadeStartsOver)
{
    slider.attachNameLabel (&label);
    press();
    // The normal 100 ms name fade and 50 ms value fade, so the value is fully up before the
    // release.
    wait (100);
    wait (50);
    release();
    // 2000 ms is still inside the 2500 ms hold.
    wait (2000);

    press(); // still holding: the value stays up
    expectLabel ("-12.50", 1.0f, "second press during the hold");
    release();
    wait (2000);
    // Two seconds after the second release are inside a fresh 2500 ms hold, showing the hold
    // restarted rather than continued.
    expectLabel ("-12.50", 1.0f, "the hold counts from the second release");
    wait (500);
    // 500 ms ends the new hold, and 50 more enter the value fade-out.
    wait (50);
    EXPECT_LT (label.getAlpha(), 1.0f) << "fading out";

    press(); // during the fade: the name comes back first
    expectLabel ("THRESH", 1.0f, "press during the fade-out");
}

TEST_F (SliderReadout, WithoutALabelTheValueShowsInsideTheControl)
{
    // With no label attached, the read-out is an overlay drawn in the control itself, and its
    // alpha starts at 0.
    EXPECT_EQ (slider.getOverlayAlpha(), 0.0f);

    press();
    EXPECT_EQ (slider.getOverlayAlpha(), 1.0f);
    // While pressed the overlay is fully shown and no timer runs, since nothing changes until the
    // release.
    EXPECT_FALSE (slider.isTimerRunning());

    release();
    EXPECT_EQ (slider.getOverlayAlpha(), 1.0f);
    EXPECT_EQ (slider.getTimerInterval(), 2500) << "the value stays 2500 ms after the release";

    // After the hold the timer switches to 33 ms steps. Halfway at 250 ms and gone at 500 ms means
    // a 500 ms linear fade.
    wait (2500);
    EXPECT_EQ (slider.getTimerInterval(), 33);
    wait (250);
    EXPECT_NEAR (slider.getOverlayAlpha(), 0.5f, 1e-6f);
    wait (250);
    EXPECT_EQ (slider.getOverlayAlpha(), 0.0f);
    EXPECT_FALSE (slider.isTimerRunning());
}
} // namespace

namespace
{
// Paints into a transparent ARGB image of the slider's size. The Graphics object is scoped to this
// function, so drawing is finished before the image is returned.
juce::Image paintSlider (InteractiveSlider& slider)
{
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    juce::Graphics g (image);
    slider.paint (g);
    return image;
}

// Rows in which two images differ.
juce::Range<int> differingRows (const juce::Image& a, const juce::Image& b)
{
    // -1 marks that no differing pixel has been found yet.
    int first = -1, last = -1;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                first = first < 0 ? y : first;
                last = y;
            }

    // The end is one past the last differing row, and identical images give an empty range.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

TEST_F (SliderReadout, TheValueIsDrawnInABandAcrossTheMiddleUnlessTheOverlayIsOff)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setBounds (0, 0, 120, 120);
    // White text makes the value's pixels differ from the plain paint.
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    const auto plain = paintSlider (slider);

    press();
    const auto withValue = paintSlider (slider);
    const auto rows = differingRows (plain, withValue);

    // 18 px font: a band of 24 px centred in 120.
    EXPECT_FALSE (rows.isEmpty()) << "the value is drawn";
    // Every changed row must lie within 48..72, the 24 px band centred in 120 px.
    EXPECT_GE (rows.getStart(), 48);
    EXPECT_LE (rows.getEnd(), 72);
    release();

    // With the overlay disabled, a press must leave the painted image identical to the plain one.
    slider.disableValueOverlay();
    press();
    EXPECT_TRUE (differingRows (plain, paintSlider (slider)).isEmpty()) << "overlay off";
    release();
}
} // namespace
