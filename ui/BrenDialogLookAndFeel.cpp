/*
 * Draws the dialogs' text fields as a rounded fill in the editor's own background colour, with a
 * white rounded outline only while the editor or one of its children holds the keyboard focus.
 */
#include "ui/BrenDialogLookAndFeel.h"

namespace BrenDialog
{
void BrenDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                      juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height),
                            textFieldCornerRadius);
}

void BrenDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                   juce::TextEditor& editor)
{
    if (! editor.hasKeyboardFocus (true))
        return;

    g.setColour (juce::Colours::white);
    // The outline is inset half a pixel from each edge so that it follows the same corners as the
    // fill.
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (width - 1), static_cast<float> (height - 1),
                            textFieldCornerRadius, focusOutlineThickness);
}
} // namespace BrenDialog
