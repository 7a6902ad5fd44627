/*
 * Builds the parts that every dialog content shares: the header row's two labels, the message
 * label, the dialog buttons and the text of their captions. DialogHeader::setUp must run before
 * layOut, because layOut sizes the brand label from the text and font that setUp gave it.
 */
#include "ui/DialogParts.h"

#include "ui/BrenFonts.h"
#include "ui/Palette.h"

#include <cmath>

namespace BrenDialog
{
namespace
{
constexpr float headerFontHeight = 16.0f;
constexpr float messageFontHeight = 16.0f;
constexpr float buttonFontHeight = 16.0f;
constexpr float buttonCornerRadius = 12.0f;
constexpr int brandPaddingPx = 10;
// Wide enough that addCurtailedLineOfText never cuts the text short, so the measure covers the
// whole string.
constexpr float unlimitedLineWidth = 1.0e10f;

void styleHeaderLabel (juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, BrenUI::Palette::cream);
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

int measureSingleLineTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    // The last argument keeps an ellipsis off, so the glyphs are exactly the text's own.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, unlimitedLineWidth, false);
    // For example, a bounding box 83.2 px wide gives 84.
    return static_cast<int> (std::ceil (glyphs.getBoundingBox (0, -1, false).getWidth()));
}

void DialogHeader::setUp (juce::Component& owner, const juce::String& titleText)
{
    owner.addAndMakeVisible (brand);
    styleHeaderLabel (brand, brandText, BrenUI::boldFontNoFallback (headerFontHeight));

    owner.addAndMakeVisible (title);
    styleHeaderLabel (title, titleText, BrenUI::mediumFontNoFallback (headerFontHeight));
}

void DialogHeader::layOut (juce::Rectangle<int> area)
{
    // For example, brand text measuring 90 px gets a 100 px label; in an area only 80 px wide the
    // brand takes all 80 and the title gets zero width.
    const int brandWidth = juce::jmin (area.getWidth(),
                                       measureSingleLineTextWidth (brand.getText(), brand.getFont()) + brandPaddingPx);

    brand.setBounds (area.getX(), area.getY(), brandWidth, area.getHeight());
    // The title starts where the brand ends and takes the width that is left.
    title.setBounds (area.getX() + brandWidth, area.getY(), area.getWidth() - brandWidth, area.getHeight());
}

void setUpMessage (juce::Component& owner, Brenmark::ui::ModalMessageLabel& message, const juce::String& text)
{
    owner.addAndMakeVisible (message);
    message.setText (text, juce::dontSendNotification);
    // Messages quote preset names, whatever their characters: with fallback.
    message.setFont (BrenUI::mediumFont (messageFontHeight));
    // Also lays the text out again in the font just set.
    message.setColour (juce::Label::textColourId, juce::Colours::white);
    message.setJustificationType (juce::Justification::centred);
}

void setUpDialogButton (juce::Component& owner, BarButton& button, const juce::String& caption)
{
    owner.addAndMakeVisible (button);
    button.setButtonText (caption);
    button.setFont (BrenUI::mediumFontNoFallback (buttonFontHeight));
    button.setLightText (true);
    button.setRoleStyle();
    button.setCornerRadius (buttonCornerRadius);
    button.getProperties().set ("isDialogButton", true);
}

juce::String dialogCaption (const juce::String& text, const juce::String& fallback)
{
    // The fallback is returned as given and is not upper-cased: "save" gives "SAVE", while "" with
    // fallback "Ok" gives "Ok".
    return text.isEmpty() ? fallback : text.toUpperCase();
}
} // namespace BrenDialog
