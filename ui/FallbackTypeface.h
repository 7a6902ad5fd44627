#pragma once

// An embedded typeface that draws the characters it lacks with a system
// typeface that has them, so that a preset named in Japanese or Chinese shows
// its name rather than a row of missing-glyph boxes.
//
// JUCE 7's per-glyph fallback never fires on Linux: its FreeType typeface maps
// a character the face lacks onto the face's own missing-glyph box. This
// typeface splits a text into runs: characters the embedded face has (known
// from the font file's own character map) go to that face exactly as they
// would without this wrapper, so a text it covers draws the same to the pixel;
// each other character goes to the typeface that fontconfig picks for it
// (outline fonts only: JUCE draws outlines, so colour emoji stay boxes).
// Only a character the embedded face lacks costs a look-up, once per character.
//
// Glyph numbers carry the face that draws them: the embedded face's own below
// 2^21 (JUCE numbers FreeType glyphs by character code), a system face's with
// that face's slot above it.
//
// Used from any thread that measures or draws text (in practice the message
// thread); the look-ups are locked.

#include <juce_graphics/juce_graphics.h>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace BrenUI
{
class FallbackTypeface : public juce::Typeface
{
public:
    /** The embedded face, and the font file it was made from, which tells which
        characters it has. Prefers bold system faces when the embedded one is bold. */
    FallbackTypeface (juce::Typeface::Ptr embedded, const void* fontFileData, size_t fontFileDataSize);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    bool isHinted() const override;

    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

    /** Whether the embedded face has a glyph of its own for the character. */
    bool embeddedFaceHas (juce::juce_wchar character) const;

    /** The face that draws one of this typeface's glyph numbers: the embedded
        one or a system face; null for a number this typeface never gave out. */
    juce::Typeface::Ptr faceForGlyph (int glyphNumber) const;

    juce::Typeface::Ptr getEmbeddedFace() const { return embedded; }

private:
    // Which face draws a character: 0 the embedded one, n the system face in
    // slot n - 1.
    int sourceFor (juce::juce_wchar character);
    bool embeddedFaceCovers (const juce::String& text);
    juce::Typeface::Ptr faceInSlot (int source) const;
    static int encodeGlyph (int source, int glyph);

    juce::Typeface::Ptr embedded;
    std::vector<juce::juce_wchar> embeddedCharacters;  // ascending
    bool bold;

    mutable std::mutex lock;  // guards the two below
    std::vector<juce::Typeface::Ptr> systemFaces;
    std::unordered_map<juce::juce_wchar, int> sourceOfCharacter;  // characters the embedded face lacks

    JUCE_DECLARE_NON_COPYABLE (FallbackTypeface)
};

/** The system typeface that fontconfig picks for a character (a sans-serif one
    where it can, of the weight asked for), outline fonts only and no colour
    fonts, loaded through JUCE; null when no such font has the character or JUCE
    cannot load the one that has. Faces are shared: each is loaded once. */
juce::Typeface::Ptr systemTypefaceForCharacter (juce::juce_wchar character, bool bold);
} // namespace BrenUI
