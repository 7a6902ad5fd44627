/*
 * Tracks the row under the mouse by listening to the list's viewed rows component, since that
 * component receives the mouse events. Each move or drag is converted into list coordinates and
 * looked up as a row, and only the old and new rows are repainted. An exit clears the row and
 * calls onHoverEnd.
 */
#include "editor/HoverListBox.h"

namespace BrenDialog
{
HoverListBox::HoverListBox (const juce::String& name, juce::ListBoxModel* rowModel)
    : juce::ListBox (name, rowModel)
{
}

HoverListBox::~HoverListBox()
{
    // Removes the listener only if listenToRows actually added it.
    if (listeningToRows)
        if (auto* rows = getViewport()->getViewedComponent())
            rows->removeMouseListener (this);
}

void HoverListBox::listenToRows()
{
    if (listeningToRows)
        return;

    if (auto* rows = getViewport()->getViewedComponent())
    {
        rows->addMouseListener (this, true);
        listeningToRows = true;
    }
}

void HoverListBox::trackHover (const juce::MouseEvent& event)
{
    // Events come from the rows or their children, so positions are converted into this list's
    // coordinates before the row lookup.
    const auto position = event.getEventRelativeTo (this).getPosition();
    const int row = getRowContainingPosition (position.x, position.y);

    if (row == hoveredRow)
        return;

    const int previous = hoveredRow;
    hoveredRow = row;

    if (previous >= 0)
        repaintRow (previous);

    if (row >= 0)
        repaintRow (row);
}

void HoverListBox::mouseMove (const juce::MouseEvent& event)
{
    trackHover (event);
}

void HoverListBox::mouseDrag (const juce::MouseEvent& event)
{
    trackHover (event);
}

void HoverListBox::mouseExit (const juce::MouseEvent&)
{
    if (hoveredRow != -1)
    {
        const int previous = hoveredRow;
        hoveredRow = -1;
        repaintRow (previous);
    }

    if (onHoverEnd)
        onHoverEnd();
}

void HoverListBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A trackpad's smooth scrolling over the rows is the viewport's own: the
    // rows pass it up to the viewport, and this list only hears it as their
    // listener.
    if (wheel.isSmooth)
        if (auto* rows = getViewport()->getViewedComponent())
            if (event.eventComponent == rows || rows->isParentOf (event.eventComponent))
                return;

    // Other wheel events go to the visible scroll bars. A vertical movement ends the handling, and
    // an event that neither bar took falls back to the default component handling.
    bool used = false;

    if (! juce::approximatelyEqual (wheel.deltaX, 0.0f) && getHorizontalScrollBar().isVisible())
    {
        getHorizontalScrollBar().mouseWheelMove (event, wheel);
        used = true;
    }

    if (! juce::approximatelyEqual (wheel.deltaY, 0.0f) && getVerticalScrollBar().isVisible())
    {
        getVerticalScrollBar().mouseWheelMove (event, wheel);
        return;
    }

    if (! used)
        juce::Component::mouseWheelMove (event, wheel);
}

void HoverListBox::resized()
{
    juce::ListBox::resized();
    // The viewed component may not exist yet at construction, so each resize retries; listenToRows
    // adds the listener only once.
    listenToRows();
}
} // namespace BrenDialog
