/*
 * Paints the panel in the interface's default panel style, with this class's 12-pixel corner
 * radius.
 */
#include "editor/InfoPanel.h"

#include "ui/PanelStyle.h"

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = BrenUI::defaultPanelStyle();
    style.cornerRadius = cornerRadius;
    BrenUI::drawPanel (g, getLocalBounds().toFloat(), style);
}
