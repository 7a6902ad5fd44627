/*
 * Checks the font layer. Four embedded typefaces are each built once and shared. Font makers pin
 * one of them at a given height. typefaceForFont maps any font's family and style onto an embedded
 * face, falling back in a fixed order when a face is missing. The look and feel built on these
 * faces must still hand out a typeface when medium is absent. GlobalLookAndFeelScope installs that
 * look and feel as JUCE's default while any scope lives and counts the live scopes. When the last
 * scope ends it puts back the default it found, or leaves a non-embedded default if that one was
 * deleted in the meantime.
 */
#include "ui/BrenFonts.h"
#include "ui/BrenGlobalLNF.h"

#include <gtest/gtest.h>

namespace
{
using BrenUI::jostBlackTypeface;
using BrenUI::montserratBoldTypeface;
using BrenUI::montserratLightTypeface;
using BrenUI::montserratMediumTypeface;

TEST (BrenFonts, EmbeddedTypefacesAreMadeFromOurFiles)
{
    // Each entry pairs a typeface with the family and style its file must report.
    struct Face { juce::Typeface::Ptr typeface; const char* family; const char* style; };
    const Face faces[] = {
        { montserratMediumTypeface(), "Montserrat", "Medium" },
        { montserratBoldTypeface(), "Montserrat", "Bold" },
        { montserratLightTypeface(), "Montserrat", "Light" },
        { jostBlackTypeface(), "Jost", "Black" },
    };

    for (const auto& face : faces)
    {
        // ASSERT ends the loop at the first missing face, since the next two lines dereference it.
        ASSERT_NE (face.typeface, nullptr) << face.family << " " << face.style;
        EXPECT_EQ (face.typeface->getName(), face.family);
        EXPECT_EQ (face.typeface->getStyle(), face.style);
    }

    // Made once: every call hands out the same object.
    EXPECT_EQ (montserratMediumTypeface(), montserratMediumTypeface());
    EXPECT_EQ (BrenUI::montserratName(), "Montserrat");
    // The light name joins family and style into one family string, which typefaceForFont also
    // accepts.
    EXPECT_EQ (BrenUI::montserratLightName(), "Montserrat Light");
    EXPECT_EQ (BrenUI::jostName(), "Jost");
}

TEST (BrenFonts, MakersCarryTheEmbeddedTypefaceAtTheAskedHeight)
{
    struct Maker { const char* name; juce::Font font; juce::Typeface::Ptr expected; };
    const Maker makers[] = {
        { "mediumFont", BrenUI::mediumFont (15.0f), BrenUI::montserratMediumWithFallbackTypeface() },
        { "mediumFontNoFallback", BrenUI::mediumFontNoFallback (15.0f), montserratMediumTypeface() },
        { "boldFontNoFallback", BrenUI::boldFontNoFallback (15.0f), montserratBoldTypeface() },
        { "lightFontNoFallback", BrenUI::lightFontNoFallback (15.0f), montserratLightTypeface() },
        { "jostFont", BrenUI::jostFont (15.0f), jostBlackTypeface() },
    };

    for (const auto& maker : makers)
    {
        EXPECT_EQ (maker.font.getTypefacePtr(), maker.expected) << maker.name;
        EXPECT_FLOAT_EQ (maker.font.getHeight(), 15.0f) << maker.name;
        // A copy at another height keeps the face.
        EXPECT_EQ (maker.font.withHeight (26.0f).getTypefacePtr(), maker.expected) << maker.name;
    }

    EXPECT_TRUE (BrenUI::boldFontNoFallback (16.0f).isBold());
    // A zero height is not rejected; the font comes back at the smallest height JUCE allows.
    EXPECT_FLOAT_EQ (BrenUI::mediumFont (0.0f).getHeight(), 0.1f) << "JUCE's lower height limit";
}

TEST (BrenFonts, FontsAreMappedOntoTheEmbeddedTypefacesByFamily)
{
    struct Case { juce::Font font; juce::Typeface::Ptr expected; const char* what; };
    // From these cases, the family match ignores case, and Light wins over a bold flag. Italic is
    // ignored, a Montserrat font with style Light counts as light, and every other family,
    // including JUCE's default, goes to medium.
    const Case cases[] = {
        { juce::Font ("Montserrat Light", 15.0f, juce::Font::plain), montserratLightTypeface(), "Montserrat Light" },
        { juce::Font ("montserrat light", 15.0f, juce::Font::bold), montserratLightTypeface(), "light before bold" },
        { juce::Font ("Montserrat", "Light", 15.0f), montserratLightTypeface(), "Montserrat, style Light" },
        { juce::Font ("Montserrat", 15.0f, juce::Font::bold), montserratBoldTypeface(), "bold Montserrat" },
        { juce::Font ("Montserrat", 15.0f, juce::Font::plain), montserratMediumTypeface(), "Montserrat" },
        { juce::Font ("Montserrat", 15.0f, juce::Font::italic), montserratMediumTypeface(), "italic Montserrat" },
        { juce::Font ("Jost", 26.0f, juce::Font::plain), jostBlackTypeface(), "Jost" },
        { juce::Font ("JOST Black", 26.0f, juce::Font::bold), jostBlackTypeface(), "Jost, any case and style" },
        { juce::Font ("Arial", 15.0f, juce::Font::plain), montserratMediumTypeface(), "Arial" },
        { juce::Font ("Arial", 15.0f, juce::Font::bold), montserratMediumTypeface(), "bold Arial" },
        { juce::Font (15.0f), montserratMediumTypeface(), "JUCE's default sans-serif" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BrenUI::typefaceForFont (c.font), c.expected) << c.what;
}

TEST (BrenFonts, AMissingTypefaceFallsThroughToTheNextChoice)
{
    // Each copy of the face set has one member set to null and is passed to the two-argument
    // typefaceForFont, leaving the shared faces untouched.
    const auto all = BrenUI::embeddedTypefaces();
    auto noLight = all, noBold = all, noJost = all, noMedium = all;
    noLight.light = nullptr;
    noBold.bold = nullptr;
    noJost.jostBlack = nullptr;
    noMedium.medium = nullptr;

    struct Case { juce::Font font; const BrenUI::EmbeddedTypefaces& faces; juce::Typeface::Ptr expected; const char* what; };
    // The fallback order these cases show: with light missing, a bold request gets bold and
    // anything else gets medium. Missing bold or Jost gives medium. With medium missing, a light
    // request still gets light, but a family only medium would serve gets null.
    const Case cases[] = {
        { juce::Font ("Montserrat Light", 15.0f, juce::Font::plain), noLight, all.medium, "light missing" },
        { juce::Font ("Montserrat Light", 15.0f, juce::Font::bold), noLight, all.bold, "light missing, bold" },
        { juce::Font ("Montserrat", 15.0f, juce::Font::bold), noBold, all.medium, "bold missing" },
        { juce::Font ("Jost", 15.0f, juce::Font::plain), noJost, all.medium, "Jost missing" },
        { juce::Font ("Montserrat Light", 15.0f, juce::Font::plain), noMedium, all.light, "only medium missing" },
        { juce::Font ("Arial", 15.0f, juce::Font::plain), noMedium, nullptr, "nothing to give" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BrenUI::typefaceForFont (c.font, c.faces), c.expected) << c.what;
}

TEST (BrenFonts, WithoutMediumTheLookAndFeelHandsOutJucesOwnTypefaceRatherThanNone)
{
    auto faces = BrenUI::embeddedTypefaces();
    faces.medium = nullptr;
    // The look and feel takes a face set, so a missing medium can be tried without touching the
    // real faces.
    BrenGlobalLNF lookAndFeel (faces);
    juce::LookAndFeel_V4 plain;
    const juce::Font arial ("Arial", 15.0f, juce::Font::plain);

    const auto typeface = lookAndFeel.getTypefaceForFont (arial);

    ASSERT_NE (typeface, nullptr);
    // Where the mapping gives null, the look and feel hands out what LookAndFeel_V4 gives for the
    // same font. The two are compared by name.
    EXPECT_EQ (typeface->getName(), plain.getTypefaceForFont (arial)->getName());
    // Families that still have a face keep getting it from the embedded set.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font ("Jost", 15.0f, juce::Font::plain)), jostBlackTypeface());
}

// A pointer to JUCE's current default, so tests can compare by identity.
juce::LookAndFeel* currentDefault() { return &juce::LookAndFeel::getDefaultLookAndFeel(); }

TEST (GlobalLookAndFeelScope, FontsWithoutATypefaceComeOutEmbeddedWhileAScopeIsHeld)
{
    auto* jucesDefault = currentDefault();
    // Resolved once before: JUCE caches the result by family and style.
    const auto before = juce::Font (15.0f).getTypefacePtr();
    // This baseline gives the later checks meaning: the default font must not resolve to the
    // embedded medium face without a scope.
    ASSERT_NE (before, montserratMediumTypeface());

    {
        BrenUI::GlobalLookAndFeelScope scope;

        EXPECT_NE (dynamic_cast<BrenGlobalLNF*> (currentDefault()), nullptr);
        // The same font was resolved just above, so this passes only if installing the scope drops
        // JUCE's cached typeface.
        EXPECT_EQ (juce::Font (15.0f).getTypefacePtr(), montserratMediumTypeface());
        EXPECT_EQ (juce::Font ("Montserrat", 15.0f, juce::Font::bold).getTypefacePtr(), montserratBoldTypeface());
        EXPECT_EQ (juce::Font ("Arial", 12.0f, juce::Font::plain).getTypefacePtr(), montserratMediumTypeface());

        // What JUCE's own components draw with.
        juce::Label label ("label", "text");
        EXPECT_EQ (label.getLookAndFeel().getLabelFont (label).getTypefacePtr(), montserratMediumTypeface());
        juce::TextButton button ("button");
        EXPECT_EQ (button.getLookAndFeel().getTextButtonFont (button, 24).getTypefacePtr(), montserratMediumTypeface());
    }

    // Leaving the scope restores the exact default object and a count of zero. The default font
    // again resolves to something other than the embedded face, so the cache is dropped on the way
    // out as well.
    EXPECT_EQ (currentDefault(), jucesDefault);
    EXPECT_EQ (BrenUI::GlobalLookAndFeelScope::activeScopes(), 0);
    EXPECT_NE (juce::Font (15.0f).getTypefacePtr(), montserratMediumTypeface());
}

TEST (GlobalLookAndFeelScope, OnlyTheLastScopeRestoresTheDefaultItFound)
{
    juce::LookAndFeel_V4 hostDefault;
    // A host's own default look and feel, set before any scope exists.
    juce::LookAndFeel::setDefaultLookAndFeel (&hostDefault);

    auto first = std::make_unique<BrenUI::GlobalLookAndFeelScope>();
    auto* global = currentDefault();
    auto second = std::make_unique<BrenUI::GlobalLookAndFeelScope>();

    // The second scope reuses the look and feel already installed rather than putting in another.
    EXPECT_EQ (currentDefault(), global) << "a second editor shares the one default";
    EXPECT_EQ (BrenUI::GlobalLookAndFeelScope::activeScopes(), 2);

    // Ending the first scope while the second lives leaves the global look and feel and its fonts
    // in place.
    first.reset();
    EXPECT_EQ (currentDefault(), global);
    EXPECT_EQ (juce::Font (15.0f).getTypefacePtr(), montserratMediumTypeface());

    second.reset();
    EXPECT_EQ (currentDefault(), &hostDefault);

    // Clears JUCE's default so that hostDefault, a local, is not left installed after the test.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (GlobalLookAndFeelScope, ADefaultDeletedMeanwhileGivesJucesOwnBack)
{
    auto hostDefault = std::make_unique<juce::LookAndFeel_V4>();
    juce::LookAndFeel::setDefaultLookAndFeel (hostDefault.get());

    {
        BrenUI::GlobalLookAndFeelScope scope;
        // The host default is destroyed while the scope still holds it as the one to restore.
        hostDefault.reset();
    }

    // The scope does not leave its own look and feel behind, and the default it leaves still
    // resolves a plain font.
    EXPECT_EQ (dynamic_cast<BrenGlobalLNF*> (currentDefault()), nullptr);
    EXPECT_NE (juce::Font (15.0f).getTypefacePtr(), nullptr);
}
} // namespace
