/*
 * Draws the label's text from its own centred, word-wrapped juce::TextLayout. That layout bakes in
 * width, font and colour, so it is rebuilt on resize, text change and colour change. resized sizes
 * a child scroll bar's range from the laid-out height, and paint offsets the text by the bar's
 * position or centres text that fits.
 */
#include "ui/ModalMessageLabel.h"

#include <cmath>

namespace Brenmark::ui
{
namespace
{
// Large enough that the layout never cuts lines off; the real height comes from the line bounds.
constexpr float maxLayoutHeight = 1.0e7f;

int layoutWidthFor (int labelWidth)
{
    // Leaves textMargin free at the right, but never less than 1 px, so a 10 px label still lays
    // out at 1 px.
    return juce::jmax (1, labelWidth - ModalMessageLabel::textMargin);
}

// Height of the bounding box of the laid-out lines, in whole pixels.
int heightOfLines (const juce::TextLayout& layout)
{
    if (layout.getNumLines() == 0)
        return 0;

    auto bounds = layout.getLine (0).getLineBounds();

    for (int i = 1; i < layout.getNumLines(); ++i)
        bounds = bounds.getUnion (layout.getLine (i).getLineBounds());

    return static_cast<int> (std::ceil (bounds.getHeight()));
}
} // namespace

ModalMessageLabel::ModalMessageLabel()
{
    setEditable (false);
    // A scale of 1 keeps Label from squeezing the text horizontally.
    setMinimumHorizontalScale (1.0f);

    scrollBar.setAutoHide (true);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80)));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    scrollBar.setSingleStepSize (20.0);
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);
}

ModalMessageLabel::~ModalMessageLabel()
{
    scrollBar.removeListener (this);
}

juce::TextLayout ModalMessageLabel::makeLayout (int labelWidth) const
{
    juce::AttributedString text;
    text.append (getText(), getFont(), findColour (juce::Label::textColourId));
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout result;
    result.createLayout (text, static_cast<float> (layoutWidthFor (labelWidth)), maxLayoutHeight);
    return result;
}

int ModalMessageLabel::preferredHeight (int width) const
{
    return heightOfLines (makeLayout (width)) + heightPadding;
}

int ModalMessageLabel::textHeight() const
{
    return heightOfLines (layout);
}

void ModalMessageLabel::layOut()
{
    layout = makeLayout (getWidth());
}

void ModalMessageLabel::resized()
{
    layOut();

    const int h = getHeight();
    const int contentHeight = textHeight() + heightPadding;

    scrollBar.setBounds (getWidth() - scrollBarWidth, 0, scrollBarWidth, h);
    // Text needing 300 px in a 200 px label gives a range of 0..300 with 200 visible, so it
    // scrolls by up to 100 px; text that fits gives a range equal to the height.
    scrollBar.setRangeLimits (0.0, static_cast<double> (juce::jmax (contentHeight, h)), juce::dontSendNotification);
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), static_cast<double> (h), juce::dontSendNotification);
    // Auto-hide shows the bar exactly when the text does not fit; say so anyway.
    scrollBar.setVisible (contentHeight > h);
}

void ModalMessageLabel::paint (juce::Graphics& g)
{
    const int layoutWidth = layoutWidthFor (getWidth());
    const auto height = static_cast<float> (textHeight());

    g.reduceClipRegion (0, 0, juce::jmax (0, getWidth() - textMargin), getHeight());

    // Scrolled text starts above the top by the bar's offset; fitting text is centred, so 100 px
    // of text in a 200 px label starts at y 50.
    const float y = scrollBar.isVisible()
                        ? -static_cast<float> (scrollBar.getCurrentRangeStart())
                        : juce::jmax (0.0f, (static_cast<float> (getHeight()) - height) / 2.0f);

    layout.draw (g, { 0.0f, y, static_cast<float> (layoutWidth), height });
}

void ModalMessageLabel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! scrollBar.isVisible())
        return;

    // A positive deltaY scrolls towards the top; a non-smooth delta of 0.1 moves 14 px.
    const double step = wheel.isSmooth ? smoothWheelStepPx : wheelStepPx;
    scrollBar.setCurrentRangeStart (scrollBar.getCurrentRangeStart() - wheel.deltaY * step);
    repaint();
}

void ModalMessageLabel::scrollBarMoved (juce::ScrollBar*, double)
{
    repaint();
}

void ModalMessageLabel::textWasChanged()
{
    // Back to the top before resizing, so a new text never opens part-way down.
    scrollBar.setCurrentRangeStart (0.0, juce::dontSendNotification);
    resized(); // lays the new text out and sizes the scroll range to it
    repaint();
}

void ModalMessageLabel::colourChanged()
{
    // The colour lives in the layout's attributed string, so the layout must be rebuilt.
    layOut();
    repaint();
}
} // namespace Brenmark::ui
