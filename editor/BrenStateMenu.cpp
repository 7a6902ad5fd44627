#include "editor/BrenStateMenu.h"

#include "ui/BrenFonts.h"
#include "ui/Palette.h"

namespace BrenDialog
{
namespace
{
constexpr float rowFontHeight = 18.0f;
constexpr float outerCornerRadius = 12.0f;
constexpr int rowTextInset = 16;
} // namespace

BrenStateMenu::BrenStateMenu (const juce::String& copyRowText, bool pasteEnabled,
                              std::function<void()> onCopyToOther, std::function<void()> onCopyState,
                              std::function<void()> onPasteState, std::function<void()> onReset,
                              std::function<void()> closeMenu)
    : copyRow (copyRowText, BrenUI::mediumFontNoFallback (rowFontHeight)),
      copyStateRow ("Copy state", BrenUI::mediumFontNoFallback (rowFontHeight)),
      pasteStateRow ("Paste state", BrenUI::mediumFontNoFallback (rowFontHeight)),
      resetRow ("Reset to default", BrenUI::mediumFontNoFallback (rowFontHeight)),
      onClose (std::move (closeMenu))
{
    setOpaque (false);

    setUpRow (copyRow, std::move (onCopyToOther), true, false);
    setUpRow (copyStateRow, std::move (onCopyState), false, false);
    setUpRow (pasteStateRow, std::move (onPasteState), false, false);
    setUpRow (resetRow, std::move (onReset), false, true);

    pasteStateRow.setEnabled (pasteEnabled);
}

// Members go in reverse order: the close request first, then the rows with
// their actions.
BrenStateMenu::~BrenStateMenu() = default;

void BrenStateMenu::setUpRow (BarButton& row, std::function<void()> action, bool roundTop, bool roundBottom)
{
    addAndMakeVisible (row);
    row.setLightText (true);
    row.setJustification (juce::Justification::centredLeft);
    row.setTextInset (rowTextInset);

    const auto top = roundTop ? outerCornerRadius : 0.0f;
    const auto bottom = roundBottom ? outerCornerRadius : 0.0f;
    row.setCornerRadii (top, top, bottom, bottom);

    // The action may close or replace the menu itself; the close request then
    // finds no menu and does nothing.
    row.onClick = [menu = juce::Component::SafePointer<BrenStateMenu> (this), action = std::move (action)]
    {
        if (action)
            action();

        if (menu != nullptr)
            if (auto close = menu->onClose)
                close();
    };

    row.getProperties().set ("brenStateMenuButton", true);
}

// Scaled by 75 or 150 percent, a join between two rows can fall inside a
// screen pixel; both rows then cover it only partly and the page behind shows
// through as a light line. A strip in the rows' colour under each join keeps
// the panel whole.
void BrenStateMenu::paint (juce::Graphics& g)
{
    g.setColour (BrenUI::Palette::darkGrey);

    for (auto* row : { &copyStateRow, &pasteStateRow, &resetRow })
        if (row->getHeight() > 0)
            g.fillRect (0, row->getY() - 1, getWidth(), 2);
}

void BrenStateMenu::resized()
{
    auto y = 0;

    for (auto* row : { &copyRow, &copyStateRow, &pasteStateRow, &resetRow })
    {
        const auto h = juce::jmin (rowHeight, juce::jmax (0, getHeight() - y));
        row->setBounds (0, y, getWidth(), h);
        y += h;
    }
}
} // namespace BrenDialog
