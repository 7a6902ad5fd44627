#pragma once

// The interface's typefaces, embedded in the plug-in: Montserrat medium, bold
// and light and Jost black, and the font makers that hand them out by height.
// Every text of the interface is set in one of them; fonts that name another
// family are mapped onto them by typefaceForFont (through BrenGlobalLNF).
//
// A font made by a maker carries its typeface. A font that only names a family
// is resolved by JUCE through the default look-and-feel, which is why editors
// hold a GlobalLookAndFeelScope (BrenGlobalLNF.h) from before their first
// component until their last is gone.
//
// The typefaces and names are made on first use, from any thread.

#include <juce_graphics/juce_graphics.h>

namespace BrenUI
{
// Family names that fonts ask for.
const juce::String& montserratName();      // "Montserrat"
const juce::String& montserratLightName(); // "Montserrat Light"
const juce::String& jostName();            // "Jost"

// Null when the embedded data is missing or unreadable.
juce::Typeface::Ptr jostBlackTypeface();
juce::Typeface::Ptr montserratBoldTypeface();
juce::Typeface::Ptr montserratLightTypeface();
juce::Typeface::Ptr montserratMediumTypeface();

// Montserrat Medium that draws the characters it lacks (Japanese, Chinese, ...)
// with a system typeface that has them (FallbackTypeface.h). Null when
// Montserrat Medium is.
juce::Typeface::Ptr montserratMediumWithFallbackTypeface();

// Heights in pixels. mediumFont is the one font with fallback, for texts that
// the user names (preset names, typed names); the others draw a character
// their face lacks as the face's missing-glyph box. Change nothing on a made
// font but its height: changing its style flags drops the embedded typeface.
juce::Font mediumFont (float height);
juce::Font mediumFontNoFallback (float height); // the interface's default text font
juce::Font boldFontNoFallback (float height);
juce::Font lightFontNoFallback (float height);
juce::Font jostFont (float height);

struct EmbeddedTypefaces
{
    juce::Typeface::Ptr medium, bold, light, jostBlack;
};

EmbeddedTypefaces embeddedTypefaces();

// The embedded typeface for a font, by the family it names: Montserrat Light,
// Bold or Medium for "Montserrat" families, Jost Black for "Jost", Medium for
// anything else. Null only when no suitable typeface could be made.
juce::Typeface::Ptr typefaceForFont (const juce::Font& font);
juce::Typeface::Ptr typefaceForFont (const juce::Font& font, const EmbeddedTypefaces& faces);
} // namespace BrenUI
