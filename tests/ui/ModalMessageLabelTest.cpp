// The dialogs' message label: the height it asks for, when its scroll bar
// shows, how the wheel scrolls it, and where a short text sits.

#include "ui/BrenFonts.h"
#include "ui/ModalMessageLabel.h"

#include <gtest/gtest.h>

namespace
{
using Brenmark::ui::ModalMessageLabel;

constexpr float fontHeight = 16.0f; // a line of text is as tall as its font

void setUpLabel (ModalMessageLabel& label, const juce::String& text, int width, int height)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (BrenUI::mediumFontNoFallback (fontHeight));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (width, height);
    label.resized();
}

juce::String lines (int count)
{
    juce::StringArray result;

    for (int i = 1; i <= count; ++i)
        result.add ("Line " + juce::String (i));

    return result.joinIntoString ("\n");
}

// Rows of the label that hold any visible text pixel.
juce::Range<int> paintedRows (ModalMessageLabel& label)
{
    const auto image = label.createComponentSnapshot (label.getLocalBounds(), false);
    int first = -1, last = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth() - ModalMessageLabel::textMargin; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }

    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}

// Scrolls as a wheel would and returns the new scroll position.
double turnWheel (ModalMessageLabel& label, float deltaY, bool smooth)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    details.isSmooth = smooth;
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &label, &label, juce::Time(), {}, juce::Time(), 1, false);
    label.mouseWheelMove (event, details);
    return label.getScrollBar().getCurrentRangeStart();
}
} // namespace

TEST (ModalMessageLabel, PreferredHeightIsTheLinesPlusFourPixels)
{
    ModalMessageLabel label;
    setUpLabel (label, {}, 452, 100);
    EXPECT_EQ (label.preferredHeight (452), 4);

    struct Case
    {
        int lineCount;
        int expected;
    };

    for (const auto& c : { Case { 1, 20 }, Case { 3, 52 }, Case { 10, 164 } })
    {
        label.setText (lines (c.lineCount), juce::dontSendNotification);
        EXPECT_EQ (label.preferredHeight (452), c.expected) << c.lineCount << " lines";
    }

    // A long line wraps into more lines at a narrower width.
    label.setText (juce::String::repeatedString ("word ", 60), juce::dontSendNotification);
    EXPECT_GT (label.preferredHeight (200), label.preferredHeight (452));
}

TEST (ModalMessageLabel, ShortTextIsCentredWithoutAScrollBar)
{
    ModalMessageLabel label;
    setUpLabel (label, "One line.", 452, 100);

    EXPECT_FALSE (label.getScrollBar().isVisible());

    const auto rows = paintedRows (label);
    ASSERT_FALSE (rows.isEmpty());
    // The 16 px line starts at (100 - 16) / 2 = 42; glyphs sit inside it.
    EXPECT_GE (rows.getStart(), 42);
    EXPECT_LE (rows.getEnd(), 58);
}

TEST (ModalMessageLabel, TallTextScrollsByWheelAndBar)
{
    ModalMessageLabel label;
    setUpLabel (label, lines (20), 300, 100); // 20 x 16 + 4 = 324 px of text in 100

    const auto& bar = label.getScrollBar();
    ASSERT_TRUE (bar.isVisible());
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (290, 0, 10, 100));
    EXPECT_EQ (bar.getMaximumRangeLimit(), 324.0);
    EXPECT_EQ (bar.getCurrentRangeSize(), 100.0);
    EXPECT_LT (paintedRows (label).getStart(), 4) << "the first line shows at the top";
    EXPECT_GT (paintedRows (label).getEnd(), 96) << "and the text runs past the bottom";

    EXPECT_EQ (turnWheel (label, -1.0f, false), 140.0);
    EXPECT_EQ (turnWheel (label, -1.0f, false), 224.0) << "clamped at the end: 324 - 100";
    EXPECT_EQ (turnWheel (label, 0.25f, true), 96.0) << "smooth wheels move 512 px per unit";
    EXPECT_EQ (turnWheel (label, 1.0f, false), 0.0);

    turnWheel (label, -2.0f, false);
    // At the end of the range "Line 20" spans 80..96 and the 4 px below it stay empty.
    EXPECT_GT (paintedRows (label).getEnd(), 80);
    EXPECT_LE (paintedRows (label).getEnd(), 96);

    label.setText ("Short again.", juce::dontSendNotification);
    EXPECT_EQ (label.getScrollBar().getCurrentRangeStart(), 0.0) << "a new text starts at the top";
    EXPECT_FALSE (label.getScrollBar().isVisible());
}

TEST (ModalMessageLabel, WheelDoesNothingWhenTheTextFits)
{
    ModalMessageLabel label;
    setUpLabel (label, "Fits.", 300, 100);
    const auto before = paintedRows (label);

    EXPECT_EQ (turnWheel (label, -1.0f, false), 0.0);
    EXPECT_EQ (paintedRows (label), before);
}
