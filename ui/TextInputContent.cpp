/*
 * Builds the text-entry dialog contents and lays them out from top to bottom: header row, message,
 * text field, then the button pair at the bottom. The constructor styles the field and, for a
 * single-line field, routes Return from the editor's returnHandler to onReturn.
 * TextInputContent::resized lets the field take all the height left over.
 * PresetNameContent::resized gives the field a fixed height and centres the message and field
 * vertically. Both layouts share layOutHeader and layOutButtons, which only read the current size.
 */
#include "ui/TextInputContent.h"

#include "ui/BrenFonts.h"
#include "ui/Palette.h"

namespace BrenDialog
{
namespace
{
constexpr float fieldFontHeight = 16.0f;
constexpr int headerRowHeight = 48;
constexpr int sideMargin = 12;
constexpr int fieldMargin = 24;

void styleTextField (BrenDialogTextEditor& field, bool singleLine, const juce::String& initialText)
{
    // The second argument turns word wrap on with multi-line. A single-line field neither wraps
    // nor takes Return as a new line, so Return reaches returnPressed instead.
    field.setMultiLine (! singleLine, ! singleLine);
    field.setReturnKeyStartsNewLine (! singleLine);

    // What the user types, a preset name in Japanese say, is drawn whatever
    // its characters: the one font with fallback.
    field.setFont (BrenUI::mediumFont (fieldFontHeight));
    field.setText (initialText, true);

    field.setColour (juce::TextEditor::backgroundColourId, BrenUI::Palette::charcoal);
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    // The look-and-feel draws the focus outline itself.
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::highlightColourId, BrenUI::Palette::pink.withAlpha (static_cast<juce::uint8> (0x42)));
    field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    field.setColour (juce::CaretComponent::caretColourId, BrenUI::Palette::pink);

    // The field's scroll bars belong to its internal viewport.
    for (auto* child : field.getChildren())
    {
        // Only the internal viewport is recoloured; the field's other children are left alone.
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
        {
            for (auto* bar : { &viewport->getVerticalScrollBar(), &viewport->getHorizontalScrollBar() })
            {
                bar->setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x80)));
                bar->setColour (juce::ScrollBar::trackColourId, BrenUI::Palette::darkGrey);
            }
        }
    }

    field.setJustification (juce::Justification::centred);
}
} // namespace

// Only the constructor sets a returnHandler, and only for a single-line field; without one, the
// base class handles Return.
void BrenDialogTextEditor::returnPressed()
{
    if (returnHandler)
        returnHandler();
    else
        juce::TextEditor::returnPressed();
}

TextInputContent::TextInputContent (const juce::String& title, const juce::String& messageText,
                                    const juce::String& initialText, bool isSingleLine)
    : confirmButton ({}, BrenUI::mediumFontNoFallback (16.0f)),
      cancelButton ({}, BrenUI::mediumFontNoFallback (16.0f)),
      singleLine (isSingleLine)
{
    header.setUp (*this, title);
    setUpMessage (*this, message, messageText);

    addAndMakeVisible (textField);
    styleTextField (textField, singleLine, initialText);

    // The lambda reads onReturn when Return is pressed, so the dialog's wiring can set it after
    // construction.
    if (singleLine)
        textField.returnHandler = [this] {
            if (onReturn)
                onReturn();
        };

    // The confirm label starts empty; PresetNameContent sets it to "SAVE".
    setUpDialogButton (*this, confirmButton, {});
    setUpDialogButton (*this, cancelButton, "CANCEL");

    setSize (defaultWidth, defaultHeight);
}

int TextInputContent::layOutHeader (int rowHeight)
{
    // The row is capped by the component's height. With rowHeight 48 the header gets y 6 and
    // height 36, inset 12 pixels from each side.
    const int top = juce::jmin (getHeight(), rowHeight);
    header.layOut ({ sideMargin, 6, juce::jmax (0, getWidth() - 2 * sideMargin), juce::jmax (0, top - 12) });
    return top;
}

void TextInputContent::layOutButtons()
{
    // The pair is centred horizontally, and its top sits a fixed distance above the bottom edge.
    const int x = (getWidth() - dialogButtonPairWidth) / 2;
    const int y = getHeight() - dialogButtonBottomGap;
    confirmButton.setBounds (x, y, dialogButtonWidth, dialogButtonHeight);
    cancelButton.setBounds (x + dialogButtonPairOffset, y, dialogButtonWidth, dialogButtonHeight);
}

void TextInputContent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int top = layOutHeader (headerRowHeight);

    const int preferred = message.preferredHeight (w - 2 * sideMargin);
    // The message row is kept between 40 and 80 pixels, then cut to the height left below the
    // header. A preferred height of 20 gives 40; 100 gives 80.
    const int row = juce::jmin (juce::jlimit (40, 80, preferred + 12), h - top);
    message.setBounds (sideMargin, top + 6, juce::jmax (0, w - 2 * sideMargin), juce::jmax (0, row - 12));

    const int remaining = h - top - row;
    // The field takes what is left, less 84 pixels for the buttons. At 640x384 with a 40-pixel
    // row: top 48, remaining 296, field at y 94, 212 high.
    textField.setBounds (fieldMargin, top + 6 + row, juce::jmax (0, w - 2 * fieldMargin), juce::jmax (0, remaining - 84));

    layOutButtons();
}

PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& messageText,
                                      const juce::String& initialName)
    : TextInputContent (title, messageText, initialName, true)
{
    confirmButton.setButtonText ("SAVE");
    setSize (contentWidth, contentHeight);
}

void PresetNameContent::resized()
{
    constexpr int fieldHeight = 32;
    constexpr int heightBesideFreeSpace = 94; // gaps, the field and the button row

    const int w = getWidth();
    const int h = getHeight();
    const int top = layOutHeader (headerRowHeight);

    const int preferred = message.preferredHeight (w - 2 * sideMargin);
    // Unlike the base layout, this row is not capped by the height.
    const int row = juce::jlimit (36, 48, preferred + 12);
    // Half the spare height moves the message and field down so the group sits centred. At height
    // 224 with top 48 and row 36: (224 - 48 - 36 - 94) / 2 = 23.
    const int freeSpace = juce::jmax (0, (h - top - row - heightBesideFreeSpace) / 2);

    message.setBounds (sideMargin, freeSpace + top + 6, juce::jmax (0, w - 2 * sideMargin), juce::jmax (0, row - 12));
    textField.setBounds (fieldMargin, row + top + 8 + freeSpace, juce::jmax (0, w - 2 * fieldMargin), fieldHeight);

    layOutButtons();
}
} // namespace BrenDialog
