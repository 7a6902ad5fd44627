/*
 * Loads each embedded font file once into a typeface, builds fonts from those typefaces by height,
 * and maps any font's family name onto one of them. Each maker prefers the embedded typeface. When
 * that typeface is null, it falls back to a font that only names the family, which JUCE resolves
 * through the default look-and-feel and so back through typefaceForFont. Function-local statics
 * make every typeface on its first call, and a missing resource yields null instead of a crash.
 */
#include "ui/BrenFonts.h"

#include "ui/FallbackTypeface.h"

#include "BinaryData.h"

#include <algorithm>

namespace BrenUI
{
namespace
{
juce::Typeface::Ptr typefaceFromResource (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);

    // JUCE 7 on Linux crashes on font data it cannot read: never hand it none.
    if (data == nullptr || size <= 0)
        return {};

    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, const juce::String& family, int styleFlags, float height)
{
    // A font built on a typeface keeps that typeface; the name-only font is used only when the
    // embedded data could not be read.
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);

    return juce::Font (family, height, styleFlags);
}
} // namespace

const juce::String& montserratName()
{
    static const juce::String name ("Montserrat");
    return name;
}

const juce::String& montserratLightName()
{
    static const juce::String name ("Montserrat Light");
    return name;
}

const juce::String& jostName()
{
    static const juce::String name ("Jost");
    return name;
}

juce::Typeface::Ptr jostBlackTypeface()
{
    // Made once, and a null result is kept as well, so an unreadable resource is not tried again.
    static const auto typeface = typefaceFromResource ("JostBlack_ttf");
    return typeface;
}

juce::Typeface::Ptr montserratBoldTypeface()
{
    static const auto typeface = typefaceFromResource ("MontserratBold_ttf");
    return typeface;
}

juce::Typeface::Ptr montserratLightTypeface()
{
    static const auto typeface = typefaceFromResource ("MontserratLight_ttf");
    return typeface;
}

juce::Typeface::Ptr montserratMediumTypeface()
{
    static const auto typeface = typefaceFromResource ("MontserratMedium_ttf");
    return typeface;
}

juce::Typeface::Ptr montserratMediumWithFallbackTypeface()
{
    static const auto typeface = []() -> juce::Typeface::Ptr
    {
        auto face = montserratMediumTypeface();

        // Without the medium face there is nothing to wrap, so this result stays null too.
        if (face == nullptr)
            return {};

        int size = 0;
        const auto* data = BinaryData::getNamedResource ("MontserratMedium_ttf", size);
        // The raw font data is passed along with the face, and max stops a negative count from
        // reaching the size_t cast.
        return new FallbackTypeface (face, data, (size_t) std::max (0, size));
    }();

    return typeface;
}

juce::Font mediumFont (float height)
{
    return makeFont (montserratMediumWithFallbackTypeface(), montserratName(), juce::Font::plain, height);
}

juce::Font mediumFontNoFallback (float height)
{
    return makeFont (montserratMediumTypeface(), montserratName(), juce::Font::plain, height);
}

juce::Font boldFontNoFallback (float height)
{
    return makeFont (montserratBoldTypeface(), montserratName(), juce::Font::bold, height);
}

juce::Font lightFontNoFallback (float height)
{
    return makeFont (montserratLightTypeface(), montserratLightName(), juce::Font::plain, height);
}

juce::Font jostFont (float height)
{
    return makeFont (jostBlackTypeface(), jostName(), juce::Font::plain, height);
}

EmbeddedTypefaces embeddedTypefaces()
{
    return { montserratMediumTypeface(), montserratBoldTypeface(), montserratLightTypeface(), jostBlackTypeface() };
}

juce::Typeface::Ptr typefaceForFont (const juce::Font& font) { return typefaceForFont (font, embeddedTypefaces()); }

juce::Typeface::Ptr typefaceForFont (const juce::Font& font, const EmbeddedTypefaces& faces)
{
    const auto family = font.getTypefaceName().toLowerCase();

    // Worked cases: "Montserrat Light" gives the light face and a bold "Montserrat" font gives the
    // bold face. "Jost" gives the black face when it exists. "Arial", or "Jost" with no black
    // face, gives the medium face, which may itself be null.
    if (family.contains ("montserrat"))
    {
        // The embedded light face reports its family as "Montserrat" and its
        // style as "Light", so a font copied from it names the style only.
        // A missing face falls through to the next choice.
        const auto light = family.contains ("light") || font.getTypefaceStyle().containsIgnoreCase ("light");

        if (light && faces.light != nullptr)
            return faces.light;

        if (font.isBold() && faces.bold != nullptr)
            return faces.bold;

        return faces.medium;
    }

    if (family.contains ("jost") && faces.jostBlack != nullptr)
        return faces.jostBlack;

    return faces.medium;
}
} // namespace BrenUI
