/*
 * Base for dialog contents: installs its own look-and-feel with a mid-grey window background and
 * paints a rounded panel that is not opaque.
 */
#include "ui/BrenModalContent.h"

#include "ui/Palette.h"
#include "ui/PanelStyle.h"

namespace BrenDialog
{
BrenModalContent::BrenModalContent()
{
    lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, BrenUI::Palette::midGrey);
    setLookAndFeel (&lookAndFeel);
    setOpaque (false);
}

BrenModalContent::~BrenModalContent()
{
    // Detaches here because the member look-and-feel is destroyed only after this body has run.
    setLookAndFeel (nullptr);
}

void BrenModalContent::paint (juce::Graphics& g)
{
    auto style = BrenUI::defaultPanelStyle();
    style.cornerRadius = cornerRadius;
    BrenUI::drawPanel (g, getLocalBounds().toFloat(), style);
}
} // namespace BrenDialog
