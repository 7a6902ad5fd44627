#pragma once

// The A/B state menu: the four rows that pop up when the user right-clicks "A"
// or "B". The editor makes a new menu for every opening, wires each row to one
// of its slot operations and hands the menu to a call-out box, which owns and
// deletes it. A click on an enabled row runs the row's action and then asks the
// owner to close the menu, whether the action succeeded or not.
//
// Message thread only.

#include "ui/BarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace BrenDialog
{
class BrenStateMenu : public juce::Component
{
public:
    static constexpr int width = 160;
    static constexpr int height = 128;  // four rows of rowHeight
    static constexpr int rowHeight = 32;

    /** copyRowText: "Copy A to B" or "Copy B to A". "Paste state" can be clicked
        only when pasteEnabled. */
    BrenStateMenu (const juce::String& copyRowText, bool pasteEnabled, std::function<void()> onCopyToOther,
                   std::function<void()> onCopyState, std::function<void()> onPasteState,
                   std::function<void()> onReset, std::function<void()> onClose);
    ~BrenStateMenu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // The rows fill the menu, so together they are its rounded panel; the menu
    // itself paints only behind the joins between them.
    BarButton copyRow, copyStateRow, pasteStateRow, resetRow;
    std::function<void()> onClose;

    void setUpRow (BarButton& row, std::function<void()> action, bool roundTop, bool roundBottom);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrenStateMenu)
};
} // namespace BrenDialog
