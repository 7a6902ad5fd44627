#include "ui/FallbackTypeface.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <utility>

namespace BrenUI
{
namespace
{
// JUCE's FreeType typefaces number their glyphs by character code (at most
// 0x10FFFF), which leaves the bits above for the slot of the face.
constexpr int glyphBits = 21;
constexpr int glyphMask = (1 << glyphBits) - 1;
constexpr int maxSystemFaces = 1000;  // 1000 << 21 still fits a positive int

std::vector<juce::juce_wchar> charactersInFontFile (const void* data, size_t size)
{
    std::vector<juce::juce_wchar> characters;
    FT_Library library = nullptr;

    if (data == nullptr || size == 0 || FT_Init_FreeType (&library) != 0)
        return characters;

    FT_Face face = nullptr;

    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        // JUCE reads the face through its Unicode character map too.
        if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0)
        {
            FT_UInt glyphIndex = 0;

            for (auto c = FT_Get_First_Char (face, &glyphIndex); glyphIndex != 0; c = FT_Get_Next_Char (face, c, &glyphIndex))
                characters.push_back ((juce::juce_wchar) c);
        }

        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    std::sort (characters.begin(), characters.end());
    characters.erase (std::unique (characters.begin(), characters.end()), characters.end());
    return characters;
}

// Line breaks, tabs and other controls are the layout's business, never a
// reason to look for another font.
bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

juce::String fontconfigString (FcPattern* font, const char* property)
{
    FcChar8* value = nullptr;

    if (FcPatternGetString (font, property, 0, &value) != FcResultMatch || value == nullptr)
        return {};

    return juce::String::fromUTF8 (reinterpret_cast<const char*> (value));
}

bool fontconfigFlag (FcPattern* font, const char* property, bool fallback)
{
    FcBool value = FcFalse;

    if (FcPatternGetBool (font, property, 0, &value) != FcResultMatch)
        return fallback;

    return value == FcTrue;
}

// fontconfig's configuration of our own, never the process's current one: a
// host may use and change that one, and a plug-in must not tear it down.
struct SystemFaces
{
    ~SystemFaces()
    {
        // The typefaces are JUCE's and need none of fontconfig's objects.
        if (config != nullptr)
            FcConfigDestroy (config);
    }

    std::mutex lock;
    bool initialised = false;
    FcConfig* config = nullptr;
    std::map<std::pair<juce::juce_wchar, bool>, juce::Typeface::Ptr> byCharacter;  // null results too
    std::map<juce::String, juce::Typeface::Ptr> byFamilyAndStyle;
};

SystemFaces& systemFaces()
{
    static SystemFaces faces;
    return faces;
}

// Needs the lock held. JUCE finds system fonts by family and style in its own
// list of the font folders; a font it did not list (a collection file, say)
// comes back nameless and is passed over.
juce::Typeface::Ptr loadFace (SystemFaces& faces, const juce::String& family, const juce::String& style)
{
    const auto key = family + "\n" + style;

    if (auto found = faces.byFamilyAndStyle.find (key); found != faces.byFamilyAndStyle.end())
        return found->second;

    auto face = juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, 16.0f));

    if (face != nullptr && ! face->getName().equalsIgnoreCase (family))
        face = nullptr;

    faces.byFamilyAndStyle[key] = face;
    return face;
}

juce::Typeface::Ptr findSystemFace (SystemFaces& faces, juce::juce_wchar character, bool bold)
{
    auto* pattern = FcPatternCreate();
    auto* characterSet = FcCharSetCreate();
    FcCharSetAddChar (characterSet, (FcChar32) character);
    FcPatternAddCharSet (pattern, FC_CHARSET, characterSet);
    // The embedded faces are sans-serif; so should a stand-in be where one has it.
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
    FcPatternAddInteger (pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    FcPatternAddBool (pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool (pattern, FC_COLOR, FcFalse);
    FcConfigSubstitute (faces.config, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    juce::Typeface::Ptr result;
    FcResult sortResult = FcResultNoMatch;

    // The fonts in order of preference; the first one that really has the
    // character, draws outlines and is not a colour font wins.
    if (auto* sorted = FcFontSort (faces.config, pattern, FcTrue, nullptr, &sortResult))
    {
        for (int i = 0; i < sorted->nfont && result == nullptr; ++i)
        {
            auto* font = sorted->fonts[i];
            FcCharSet* fontCharacters = nullptr;

            if (FcPatternGetCharSet (font, FC_CHARSET, 0, &fontCharacters) != FcResultMatch
                || ! FcCharSetHasChar (fontCharacters, (FcChar32) character))
                continue;

            if (! fontconfigFlag (font, FC_OUTLINE, false) || fontconfigFlag (font, FC_COLOR, false))
                continue;

            const auto family = fontconfigString (font, FC_FAMILY);

            if (family.isNotEmpty())
                result = loadFace (faces, family, fontconfigString (font, FC_STYLE));
        }

        FcFontSetDestroy (sorted);
    }

    FcCharSetDestroy (characterSet);
    FcPatternDestroy (pattern);
    return result;
}
} // namespace

juce::Typeface::Ptr systemTypefaceForCharacter (juce::juce_wchar character, bool bold)
{
    auto& faces = systemFaces();
    const std::lock_guard<std::mutex> guard (faces.lock);

    if (! faces.initialised)
    {
        faces.initialised = true;
        faces.config = FcInitLoadConfigAndFonts();
    }

    if (faces.config == nullptr)
        return nullptr;

    const auto key = std::make_pair (character, bold);

    if (auto found = faces.byCharacter.find (key); found != faces.byCharacter.end())
        return found->second;

    auto face = findSystemFace (faces, character, bold);
    faces.byCharacter[key] = face;
    return face;
}

//==============================================================================
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr embeddedFace, const void* fontFileData, size_t fontFileDataSize)
    // A style of its own: JUCE's glyph cache tells fonts apart by family,
    // style and height alone, and would otherwise hand a glyph drawn through
    // this typeface to the embedded face's fonts of the same height.
    : juce::Typeface (embeddedFace->getName(), embeddedFace->getStyle() + " Fallback"),
      embedded (std::move (embeddedFace)),
      embeddedCharacters (charactersInFontFile (fontFileData, fontFileDataSize)),
      bold (style.containsIgnoreCase ("bold") || style.containsIgnoreCase ("black"))
{
}

float FallbackTypeface::getAscent() const { return embedded->getAscent(); }
float FallbackTypeface::getDescent() const { return embedded->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return embedded->getHeightToPointsFactor(); }
bool FallbackTypeface::isHinted() const { return embedded->isHinted(); }

bool FallbackTypeface::embeddedFaceHas (juce::juce_wchar character) const
{
    return std::binary_search (embeddedCharacters.begin(), embeddedCharacters.end(), character);
}

int FallbackTypeface::sourceFor (juce::juce_wchar character)
{
    if (isControl (character) || embeddedFaceHas (character))
        return 0;

    const std::lock_guard<std::mutex> guard (lock);

    if (auto found = sourceOfCharacter.find (character); found != sourceOfCharacter.end())
        return found->second;

    int source = 0;  // no system face has it either: the embedded face's box

    if (auto face = systemTypefaceForCharacter (character, bold))
    {
        const auto slot = std::find (systemFaces.begin(), systemFaces.end(), face);

        if (slot != systemFaces.end())
            source = (int) (slot - systemFaces.begin()) + 1;
        else if ((int) systemFaces.size() < maxSystemFaces)
        {
            systemFaces.push_back (face);
            source = (int) systemFaces.size();
        }
    }

    sourceOfCharacter[character] = source;
    return source;
}

juce::Typeface::Ptr FallbackTypeface::faceInSlot (int source) const
{
    if (source == 0)
        return embedded;

    const std::lock_guard<std::mutex> guard (lock);
    return source > 0 && source <= (int) systemFaces.size() ? systemFaces[(size_t) source - 1] : nullptr;
}

int FallbackTypeface::encodeGlyph (int source, int glyph)
{
    if (source == 0 || glyph < 0 || glyph > glyphMask)
        return glyph;

    return (source << glyphBits) | glyph;
}

juce::Typeface::Ptr FallbackTypeface::faceForGlyph (int glyphNumber) const
{
    return faceInSlot (glyphNumber < 0 ? 0 : glyphNumber >> glyphBits);
}

bool FallbackTypeface::embeddedFaceCovers (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (sourceFor (p.getAndAdvance()) != 0)
            return false;

    return true;
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    if (embeddedFaceCovers (text))
        return embedded->getStringWidth (text);

    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // The common case, and the one that must not change by a pixel: the
    // embedded face lays out the whole text, kerning and all.
    if (embeddedFaceCovers (text))
    {
        embedded->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }

    auto runStart = text.getCharPointer();
    auto runSource = sourceFor (*runStart);

    xOffsets.add (0.0f);
    float x = 0.0f;

    const auto layOutRun = [&] (juce::CharPointer_UTF8 start, juce::CharPointer_UTF8 end, int source)
    {
        auto face = faceInSlot (source);

        if (face == nullptr)
        {
            face = embedded;
            source = 0;
        }

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face->getGlyphPositions (juce::String (start, end), runGlyphs, runOffsets);

        for (int i = 0; i < runGlyphs.size() && i + 1 < runOffsets.size(); ++i)
        {
            glyphs.add (encodeGlyph (source, runGlyphs.getUnchecked (i)));
            xOffsets.add (x + runOffsets.getUnchecked (i + 1));
        }

        if (! runOffsets.isEmpty())
            x += runOffsets.getLast();
    };

    auto p = runStart;

    while (! p.isEmpty())
    {
        const auto here = p;
        const auto source = sourceFor (p.getAndAdvance());

        if (source != runSource)
        {
            layOutRun (runStart, here, runSource);
            runStart = here;
            runSource = source;
        }
    }

    layOutRun (runStart, p, runSource);
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (auto face = faceForGlyph (glyphNumber))
        return face->getOutlineForGlyph (glyphNumber < 0 ? glyphNumber : glyphNumber & glyphMask, path);

    return false;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                         float fontHeight)
{
    if (auto face = faceForGlyph (glyphNumber))
        return face->getEdgeTableForGlyph (glyphNumber < 0 ? glyphNumber : glyphNumber & glyphMask, transform, fontHeight);

    return nullptr;
}
} // namespace BrenUI
