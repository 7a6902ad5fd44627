/*
 * Tests the medium font with fallback against the same embedded face without it. Text the embedded
 * face covers must draw, measure and place glyphs identically in both fonts. Characters it lacks
 * must be drawn by a system face that outlines them. Pixel checks paint white text into a 320 x 40
 * image, while a glyph recorder reports which face drew each character. Characters no font has
 * keep the embedded face's missing-glyph box, and system faces are looked up per character and
 * shared.
 */
#include "ui/BrenFonts.h"
#include "ui/FallbackTypeface.h"

#include "support/GlyphRecorder.h"
#include "ui/ImageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kestrel::test::DrawnGlyph;
using kestrel::test::GlyphRecorder;

// Reads the literal as UTF-8, as the accented, Cyrillic and CJK test texts need.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Noncharacters: no font has a glyph for them, so any face draws its
// missing-glyph box there, as the embedded face alone draws every character it lacks.
juce::String noFontHas (int count)
{
    juce::String text;

    // Worked: count 3 gives U+FDD0, U+FDD1 and U+FDD2, consecutive noncharacters.
    for (int i = 0; i < count; ++i)
        text << juce::String::charToString ((juce::juce_wchar) (0xFDD0 + i));

    return text;
}

constexpr int width = 320, height = 40;

// Both fonts draw into the same text box, 4 px in from each side, so their images line up pixel
// for pixel.
juce::Image drawn (const juce::Font& font, const juce::String& text)
{
    return kestrel::test::paintImage (width, height, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft, false);
    });
}

std::vector<DrawnGlyph> glyphsDrawn (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    // Drawing goes through the recorder, so the result is the list of glyphs with the face that
    // drew each, not pixels.
    GlyphRecorder recorder (image);
    juce::Graphics g (recorder);
    g.setFont (font);
    g.drawText (text, 4, 0, width - 8, height, juce::Justification::centredLeft, false);
    return recorder.glyphs;
}

BrenUI::FallbackTypeface& fallbackFace()
{
    // The fallback font's typeface must be a FallbackTypeface for embeddedFaceHas to be asked.
    auto* face = dynamic_cast<BrenUI::FallbackTypeface*> (BrenUI::montserratMediumWithFallbackTypeface().get());
    EXPECT_NE (face, nullptr);
    return *face;
}

juce::Font withFallback() { return BrenUI::mediumFont (17.0f); }
juce::Font embeddedAlone() { return BrenUI::mediumFontNoFallback (17.0f); }

TEST (FallbackTypeface, TextsTheEmbeddedFaceCoversDrawExactlyAsWithoutFallback)
{
    // Latin, accented Latin, Cyrillic, punctuation, the empty string and a tab, all expected to
    // lie within the embedded face.
    for (const auto& text : { utf8 ("Bass Heavy"), utf8 ("Crème Brûlée 2"), utf8 ("Vocal 10 (warm) - A/B, 50%"),
                              utf8 ("Ёлка"), juce::String(), utf8 ("Tab\there") })
    {
        // A zero pixel difference, equal widths and equal glyph numbers and offsets mean that the
        // fallback changes nothing when no character falls back.
        EXPECT_EQ (kestrel::test::maxPixelDifference (drawn (withFallback(), text), drawn (embeddedAlone(), text)), 0) << text;
        EXPECT_EQ (withFallback().getStringWidthFloat (text), embeddedAlone().getStringWidthFloat (text)) << text;

        juce::Array<int> glyphs, plainGlyphs;
        juce::Array<float> offsets, plainOffsets;
        withFallback().getGlyphPositions (text, glyphs, offsets);
        embeddedAlone().getGlyphPositions (text, plainGlyphs, plainOffsets);
        EXPECT_EQ (glyphs, plainGlyphs) << text;
        EXPECT_EQ (offsets, plainOffsets) << text;
    }

    // The same metrics, so a text box lays out the same lines.
    EXPECT_EQ (withFallback().getAscent(), embeddedAlone().getAscent());
    EXPECT_EQ (withFallback().getDescent(), embeddedAlone().getDescent());
}

TEST (FallbackTypeface, CharactersTheEmbeddedFaceLacksAreDrawnByASystemFaceThatHasThem)
{
    const auto embedded = BrenUI::montserratMediumTypeface();

    for (const auto& text : { utf8 ("Bass 日本語"), utf8 ("低音 Warm"), utf8 ("Mix ベース 2") })
    {
        const auto glyphs = glyphsDrawn (withFallback(), text);
        // One recorded glyph per character, with spaces left out of the count because they record
        // no glyph.
        ASSERT_EQ (glyphs.size(), (size_t) text.removeCharacters (" ").length()) << text;

        for (const auto& glyph : glyphs)
        {
            const auto character = juce::String::charToString (glyph.character);

            // Characters the embedded face has must still come from it, compared by typeface
            // pointer.
            if (fallbackFace().embeddedFaceHas (glyph.character))
            {
                EXPECT_EQ (glyph.face, embedded) << character;
                continue;
            }

            ASSERT_NE (glyph.face, nullptr) << character;
            // A fallback glyph must come from a system face that gives a non-empty outline when
            // asked by character code.
            EXPECT_FALSE (kestrel::test::isEmbeddedFace (glyph.face)) << character << " in " << glyph.face->getName();

            juce::Path outline;
            EXPECT_TRUE (glyph.face->getOutlineForGlyph ((int) glyph.character, outline)) << character;
            EXPECT_FALSE (outline.isEmpty()) << character;
        }

        // Where the embedded face alone draws its boxes, the characters show.
        EXPECT_GT (kestrel::test::maxPixelDifference (drawn (withFallback(), text), drawn (embeddedAlone(), text)), 128) << text;
    }
}

TEST (FallbackTypeface, RunsJoinWhereTheEmbeddedFaceLeavesOff)
{
    const auto latin = utf8 ("Bass ");
    const auto text = latin + utf8 ("日本語") + utf8 (" Mix");

    juce::Array<int> glyphs, latinGlyphs;
    juce::Array<float> offsets, latinOffsets;
    withFallback().getGlyphPositions (text, glyphs, offsets);
    embeddedAlone().getGlyphPositions (latin, latinGlyphs, latinOffsets);

    // Worked: "Bass 日本語 Mix" has 12 characters, so there are 12 glyphs and 13 offsets, the last
    // one marking the end of the text.
    ASSERT_EQ (glyphs.size(), text.length());
    ASSERT_EQ (offsets.size(), text.length() + 1);

    // The Latin run sits exactly where the embedded face puts it, and every
    // character after it takes room of its own.
    for (int i = 0; i <= latin.length(); ++i)
        EXPECT_EQ (offsets[i], latinOffsets[i]) << i;

    // Each character from 日 onwards must advance the offset, so fallback glyphs and the Latin that
    // follows take width rather than overlapping.
    for (int i = latin.length(); i < text.length(); ++i)
        EXPECT_GT (offsets[i + 1], offsets[i]) << i;

    // The measured width equals the end offset of the laid-out run.
    EXPECT_FLOAT_EQ (withFallback().getStringWidthFloat (text), offsets.getLast());
}

TEST (FallbackTypeface, ACharacterNoFontHasKeepsTheEmbeddedBox)
{
    const auto text = "Bass " + noFontHas (3);

    // Noncharacters draw exactly as with the embedded face alone, and every recorded glyph, the
    // boxes included, comes from the embedded face.
    EXPECT_EQ (kestrel::test::maxPixelDifference (drawn (withFallback(), text), drawn (embeddedAlone(), text)), 0);

    for (const auto& glyph : glyphsDrawn (withFallback(), text))
        EXPECT_EQ (glyph.face, BrenUI::montserratMediumTypeface());
}

TEST (FallbackTypeface, WhichCharactersTheEmbeddedFaceHasComesFromItsOwnFile)
{
    auto& face = fallbackFace();

    // ASCII, é and Ж are reported present; 日, ベ and the noncharacter are not.
    for (auto c : { 'A', 'z', '0', ' ', '%' })
        EXPECT_TRUE (face.embeddedFaceHas ((juce::juce_wchar) c)) << c;

    for (juce::juce_wchar c : { 0x00E9, 0x0416 })  // é, Ж
        EXPECT_TRUE (face.embeddedFaceHas (c)) << (int) c;

    for (juce::juce_wchar c : { 0x65E5, 0x30D9, 0xFDD0 })  // 日, ベ, a noncharacter
        EXPECT_FALSE (face.embeddedFaceHas (c)) << (int) c;
}

TEST (FallbackTypeface, SystemFacesAreSharedAndOnlyOutlineFacesThatHaveTheCharacter)
{
    const auto sun = BrenUI::systemTypefaceForCharacter (0x65E5, false);   // 日
    const auto book = BrenUI::systemTypefaceForCharacter (0x672C, false);  // 本

    // Requires a CJK-capable system font; the message names the script that installs one.
    ASSERT_NE (sun, nullptr) << "no font with CJK glyphs: scripts/setup.sh installs one";
    // Pointer equality: 日 and 本 share one face object, and asking again for 日 returns that same
    // object. A noncharacter has no face, so the lookup gives null.
    EXPECT_EQ (sun, book) << "one face, loaded once";
    EXPECT_FALSE (kestrel::test::isEmbeddedFace (sun));
    EXPECT_EQ (BrenUI::systemTypefaceForCharacter (0x65E5, false), sun);

    EXPECT_EQ (BrenUI::systemTypefaceForCharacter (0xFDD0, false), nullptr);
}
} // namespace
