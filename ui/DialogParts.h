#pragma once

// The pieces that every dialog content shares: the header row (the brand text
// and the dialog's title, side by side), the message label's style, and the
// dialog buttons (charcoal, white captions, fading towards pink on hover).

#include "ui/BarButton.h"
#include "ui/ModalMessageLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrenDialog
{
constexpr const char* brandText = "Brenmark  |";

constexpr int dialogButtonWidth = 128;
constexpr int dialogButtonHeight = 32;
constexpr int dialogButtonPairWidth = 276;  // confirm, 20 px gap, cancel
constexpr int dialogButtonPairOffset = 148; // from the confirm button's x to the cancel button's
constexpr int dialogButtonBottomGap = 54;   // from the buttons' top to the content's bottom edge

// Width of text set on one line in font, white space at the ends not counted,
// rounded up to whole pixels.
int measureSingleLineTextWidth (const juce::String& text, const juce::Font& font);

// The brand label and the title label of a content's header row.
struct DialogHeader
{
    juce::Label brand;
    juce::Label title;

    // Adds both labels to owner, styled, with the given title.
    void setUp (juce::Component& owner, const juce::String& titleText);

    // The brand label takes its text's width plus 10 px (at most the whole
    // area), the title label the rest.
    void layOut (juce::Rectangle<int> area);
};

// Adds message to owner with the dialogs' message style.
void setUpMessage (juce::Component& owner, Brenmark::ui::ModalMessageLabel& message, const juce::String& text);

// Adds button to owner with the dialog button style and caption.
void setUpDialogButton (juce::Component& owner, BarButton& button, const juce::String& caption);

// A caption as the dialogs show it: upper case, or fallback when text is empty.
juce::String dialogCaption (const juce::String& text, const juce::String& fallback);
} // namespace BrenDialog
