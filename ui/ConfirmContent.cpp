/*
 * Lays out a dialog made of a header, a message and one or two caption buttons. The constructor
 * sizes it from the message's wrapped height, and resized places the parts within whatever size
 * the host gives.
 */
#include "ui/ConfirmContent.h"

#include "ui/BrenFonts.h"

namespace BrenDialog
{
namespace
{
constexpr int headerRowHeight = 40;
constexpr int messageMarginX = 14;
constexpr int messageWidth = ConfirmContent::contentWidth - 2 * messageMarginX; // 452
constexpr int heightAroundMessage = 112; // header, gaps and the button row
} // namespace

ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& messageText,
                                const juce::String& confirmText, const juce::String& cancelText)
    : confirmButton ({}, BrenUI::mediumFontNoFallback (16.0f)),
      cancelButton ({}, BrenUI::mediumFontNoFallback (16.0f))
{
    header.setUp (*this, title);
    setUpMessage (*this, message, messageText);
    setUpDialogButton (*this, confirmButton, dialogCaption (confirmText, "OK"));
    setUpDialogButton (*this, cancelButton, dialogCaption (cancelText, "CANCEL"));
    // An empty cancel text hides the cancel button, and resized then centres the confirm button
    // alone.
    cancelButton.setVisible (cancelText.isNotEmpty());

    // A message that wants 100 px gives a dialog 212 px high, while one that wants 300 px is
    // capped at 360.
    setSize (contentWidth, juce::jlimit (minHeight, maxHeight, message.preferredHeight (messageWidth) + heightAroundMessage));
}

void ConfirmContent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int top = juce::jmin (h, headerRowHeight);

    header.layOut ({ 12, 6, juce::jmax (0, w - 24), juce::jmax (0, top - 12) });

    // The message height is the smaller of the space below the header and the total height less
    // 100, minus 12. At 212 px that is min(172, 112) - 12 = 100.
    message.setBounds (messageMarginX, top + 6, juce::jmax (0, w - 2 * messageMarginX),
                       juce::jmax (0, juce::jmin (h - top, juce::jmax (0, h - 100)) - 12));

    const int buttonY = h - dialogButtonBottomGap;

    if (cancelButton.isVisible())
    {
        const int x = (w - dialogButtonPairWidth) / 2;
        confirmButton.setBounds (x, buttonY, dialogButtonWidth, dialogButtonHeight);
        cancelButton.setBounds (x + dialogButtonPairOffset, buttonY, dialogButtonWidth, dialogButtonHeight);
    }
    else
    {
        confirmButton.setBounds ((w - dialogButtonWidth) / 2, buttonY, dialogButtonWidth, dialogButtonHeight);
    }
}
} // namespace BrenDialog
