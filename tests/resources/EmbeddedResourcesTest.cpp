// The embedded resources as the plug-in reads them from its binary data: the
// names and their order, the pictures (format, size, the Vintage twins lying
// on their Classic twins, knobs centred, opaque backgrounds) and the typefaces.

#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The factory presets that head the list, in table order (another part of the
// build embeds them; the list holds them once the presets are there).
const char* const factoryPresetFiles[] = {
    "Bass Classic Compression.bren", "Bass Deep And Coloured.bren", "Bass Smooooth Attack.bren",
    "Bass Thicker.bren", "Bass Vintage Tone.bren", "Default.bren", "Drum Overheads Kiss.bren",
    "Drum Overheads Vintage.bren", "Drum Rooms Huuuuge.bren", "Guitar Juice.bren", "Guitar Pinned.bren",
    "Kick Saturated.bren", "Kick Snappy.bren", "Parallel Goodness.bren", "Snare Over The Top.bren",
    "Snare Smack.bren", "Vox Perfect Compression.bren", "Vox Pop And Smooth.bren", "Vox Rock Drive.bren",
};

// One embedded font and the names it must answer to. family and style are what JUCE reports after
// loading, while requestedFamily is checked against the file's own name table, because the two can
// differ: the light weight loads as "Montserrat" but the interface asks for "Montserrat Light".
struct Typeface
{
    const char* file;
    const char* family;          // as JUCE names the loaded typeface
    const char* style;
    const char* requestedFamily; // the family name the interface asks for
};

// Their order is the order they take in the embedded list, where they come before the pictures.
const Typeface typefaces[] = {
    { "JostBlack.ttf",        "Jost",       "Black",  "Jost" },
    { "MontserratBold.ttf",   "Montserrat", "Bold",   "Montserrat" },
    { "MontserratLight.ttf",  "Montserrat", "Light",  "Montserrat Light" },
    { "MontserratMedium.ttf", "Montserrat", "Medium", "Montserrat" },
};

struct Picture
{
    const char* file;
    int width, height;
};

// The sizes are in pixels and are checked against both the PNG header and the decoded image.
const Picture pictures[] = {
    { "SMALL_KNOB_BLACK.png", 128, 128 },       { "KESTREL_BG.png", 1664, 960 },
    { "KESTREL_BG_VINTAGE.png", 1664, 960 },    { "KESTREL_KNOB_BLACK.png", 224, 224 },
    { "KESTREL_KNOB_GREEN.png", 224, 224 },     { "KESTREL_KNOB_YELLOW.png", 224, 224 },
    { "KESTREL_SLIDER_BLACK.png", 148, 82 },    { "KESTREL_SLIDER_GREEN.png", 84, 82 },
    { "KESTREL_SLIDER_YELLOW.png", 84, 82 },
};

// The resource name of a source file: every character that is not a letter or
// a digit becomes "_".
juce::String resourceNameFor (const juce::String& file)
{
    juce::String name;
    // For example, "KESTREL_BG.png" becomes "KESTREL_BG_png" and "Bass Classic Compression.bren"
    // becomes "Bass_Classic_Compression_bren".
    for (auto c : file)
        name += juce::CharacterFunctions::isLetterOrDigit (c) ? c : juce::juce_wchar ('_');
    return name;
}

juce::MemoryBlock resource (const juce::String& file)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceNameFor (file).toRawUTF8(), size);
    // An unknown name gives an empty block, so a missing resource fails the size checks instead of
    // being read.
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

juce::Image picture (const juce::String& file)
{
    const auto bytes = resource (file);
    // An empty or undecodable block gives an invalid image, which the callers check with isValid.
    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
}

uint32_t bigEndian (const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    // Reads an unsigned big-endian number of up to four bytes. For example, the bytes 0x01 0x02
    // read with bytes = 2 give 0x0102 = 258.
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Every family name that a TrueType file declares in its name table: the
// legacy family (name 1) and the typographic family (name 16), Windows
// Unicode records.
juce::StringArray declaredFamilies (const juce::MemoryBlock& font)
{
    const auto* bytes = static_cast<const uint8_t*> (font.getData());
    const auto size = font.getSize();
    juce::StringArray families;

    // offset is tested first, so size - offset cannot wrap around. For example, with size 100,
    // offset 90 and length 16, the length is compared with 10 and refused.
    auto inside = [size] (size_t offset, size_t length) { return offset <= size && length <= size - offset; };

    // The 12-byte offset table holds the table count at byte 4, read below.
    if (! inside (0, 12))
        return families;

    const auto tableCount = bigEndian (bytes + 4, 2);
    // Table records are 16 bytes each and start after that header; the loop stops at the first
    // record that runs past the file.
    for (uint32_t t = 0; t < tableCount && inside (12 + 16 * t, 16); ++t)
    {
        const auto* record = bytes + 12 + 16 * t;
        if (juce::String (reinterpret_cast<const char*> (record), 4) != "name")
            continue;

        // A table record's offset field sits 8 bytes in, after the 4-byte tag and the 4-byte
        // checksum.
        const size_t table = bigEndian (record + 8, 4);
        if (! inside (table, 6))
            return families;

        const auto count = bigEndian (bytes + table + 2, 2);
        // In the name table header, the record count sits at +2 and the string storage offset at
        // +4. The storage offset is relative to the table, so it is added to the table's own
        // offset.
        const size_t strings = table + bigEndian (bytes + table + 4, 2);

        // Name records are 12 bytes each and start at +6.
        for (uint32_t n = 0; n < count && inside (table + 6 + 12 * n, 12); ++n)
        {
            const auto* entry = bytes + table + 6 + 12 * n;
            const auto platform = bigEndian (entry, 2), encoding = bigEndian (entry + 2, 2);
            // The language field at +4 is skipped, so a family is collected in any language.
            const auto nameId = bigEndian (entry + 6, 2);
            const size_t length = bigEndian (entry + 8, 2), offset = strings + bigEndian (entry + 10, 2);

            if (platform != 3 || encoding != 1 || (nameId != 1 && nameId != 16) || ! inside (offset, length))
                continue;

            juce::String text;
            // The strings are UTF-16 big-endian, two bytes a unit; the condition drops an odd
            // trailing byte instead of reading past the string.
            for (size_t i = 0; i + 1 < length; i += 2)
                text += (juce::juce_wchar) bigEndian (bytes + offset + i, 2);
            // A family declared under both name IDs, or in several languages, is kept once.
            families.addIfNotAlreadyThere (text);
        }
    }

    return families;
}
} // namespace

//==============================================================================
TEST (EmbeddedResources, TypefacesAndPicturesCloseTheListInTableOrder)
{
    std::vector<juce::String> tail;
    for (const auto& t : typefaces)
        tail.push_back (t.file);
    for (const auto& p : pictures)
        tail.push_back (p.file);

    // With 4 typefaces and 9 pictures the tail has 13 entries, so the total must be 13, or 32 once
    // the 19 factory presets are embedded.
    const auto total = BinaryData::namedResourceListSize;
    const auto presetCount = (int) std::size (factoryPresetFiles);
    ASSERT_TRUE (total == (int) tail.size() || total == presetCount + (int) tail.size())
        << total << " resources: expected the typefaces and pictures, with or without the factory presets";

    std::vector<juce::String> expected;
    // The presets are put in front only when they are present.
    if (total != (int) tail.size())
        expected.assign (std::begin (factoryPresetFiles), std::end (factoryPresetFiles));
    expected.insert (expected.end(), tail.begin(), tail.end());

    for (int i = 0; i < total; ++i)
    {
        SCOPED_TRACE (expected[(size_t) i]);
        EXPECT_EQ (juce::String (BinaryData::originalFilenames[i]), expected[(size_t) i]);
        // The stored resource name must equal the name that resourceNameFor derives, because
        // lookups go through that derived name.
        EXPECT_EQ (juce::String (BinaryData::namedResourceList[i]), resourceNameFor (expected[(size_t) i]));
        EXPECT_GT (resource (expected[(size_t) i]).getSize(), 0u);
    }
}

TEST (EmbeddedResources, PicturesAreRgbaPngsOfTheirTableSize)
{
    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.file);
        const auto bytes = resource (p.file);
        // 33 bytes cover the 8-byte signature and the whole IHDR chunk: a 4-byte length, a 4-byte
        // type, 13 data bytes and a 4-byte CRC.
        ASSERT_GT (bytes.getSize(), 33u);

        // The file itself: PNG signature, then IHDR with width, height, bit
        // depth 8 and colour type 6 (RGBA).
        const auto* b = static_cast<const uint8_t*> (bytes.getData());
        EXPECT_EQ (juce::MemoryBlock (b, 8), juce::MemoryBlock ("\x89PNG\r\n\x1a\n", 8));
        // The width starts at byte 16, after the signature (8), the chunk length (4) and the chunk
        // type (4); the height follows at 20.
        EXPECT_EQ (bigEndian (b + 16, 4), (uint32_t) p.width);
        EXPECT_EQ (bigEndian (b + 20, 4), (uint32_t) p.height);
        // Bit depth and colour type are the bytes that follow the two 4-byte dimensions.
        EXPECT_EQ (b[24], 8);
        EXPECT_EQ (b[25], 6);

        // And as the interface loads it.
        const auto image = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), p.width);
        EXPECT_EQ (image.getHeight(), p.height);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

// The look-and-feel cross-fades each yellow picture with its twin in the same
// place, so their outlines must match pixel for pixel or the control wobbles.
TEST (EmbeddedResources, YellowTwinsHaveTheShapeOfTheirTwins)
{
    const std::pair<const char*, const char*> twins[] = {
        { "KESTREL_KNOB_YELLOW.png", "KESTREL_KNOB_GREEN.png" },
        { "KESTREL_SLIDER_YELLOW.png", "KESTREL_SLIDER_GREEN.png" },
    };

    for (const auto& [yellowFile, twinFile] : twins)
    {
        SCOPED_TRACE (yellowFile);
        const auto yellow = picture (yellowFile), twin = picture (twinFile);
        // Equal bounds are required first, so the pixel loop never reads the twin outside its own
        // picture.
        ASSERT_EQ (yellow.getBounds(), twin.getBounds());

        int worst = 0;
        for (int y = 0; y < yellow.getHeight(); ++y)
            for (int x = 0; x < yellow.getWidth(); ++x)
                worst = std::max (worst, std::abs ((int) yellow.getPixelAt (x, y).getAlpha()
                                                   - (int) twin.getPixelAt (x, y).getAlpha()));
        // A difference of at most one alpha step out of 255 allows for rounding when the pictures
        // are exported.
        EXPECT_LE (worst, 1);
    }
}

// Knobs are rotated about the picture's centre: a knob off centre would wobble.
TEST (EmbeddedResources, KnobsAreCentredOnTransparentSquares)
{
    for (const auto* file : { "SMALL_KNOB_BLACK.png", "KESTREL_KNOB_BLACK.png", "KESTREL_KNOB_GREEN.png",
                              "KESTREL_KNOB_YELLOW.png" })
    {
        SCOPED_TRACE (file);
        const auto knob = picture (file);
        ASSERT_TRUE (knob.isValid());
        const auto w = knob.getWidth(), h = knob.getHeight();

        // Each corner must be fully transparent, so the rotated square's corners show nothing.
        for (auto corner : { juce::Point<int> (0, 0), { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
            EXPECT_EQ (knob.getPixelAt (corner.x, corner.y).getAlpha(), 0);

        double mass = 0, sumX = 0, sumY = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const double a = knob.getPixelAt (x, y).getAlpha();
                mass += a;
                // Each pixel counts at its centre, x + 0.5, so a perfectly symmetric knob 224 wide
                // has its centroid at exactly 112.
                sumX += a * (x + 0.5);
                sumY += a * (y + 0.5);
            }

        // A fully transparent picture would make the division undefined.
        ASSERT_GT (mass, 0.0);
        // The alpha-weighted centroid may sit at most a quarter pixel from the middle.
        EXPECT_NEAR (sumX / mass, w / 2.0, 0.25);
        EXPECT_NEAR (sumY / mass, h / 2.0, 0.25);
    }
}

// The editor paints nothing under its background.
TEST (EmbeddedResources, BackgroundsAreOpaque)
{
    for (const auto* file : { "KESTREL_BG.png", "KESTREL_BG_VINTAGE.png" })
    {
        SCOPED_TRACE (file);
        const auto background = picture (file);
        ASSERT_TRUE (background.isValid());

        int lowest = 255;
        // The bitmap is read directly, one pixel at a time, with read-only access.
        const juce::Image::BitmapData pixels (background, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                lowest = std::min (lowest, (int) pixels.getPixelColour (x, y).getAlpha());
        // The lowest alpha anywhere in the picture must be fully opaque.
        EXPECT_EQ (lowest, 255);
    }
}

TEST (EmbeddedResources, TypefacesLoadAndNameTheirFamilies)
{
    for (const auto& t : typefaces)
    {
        SCOPED_TRACE (t.file);
        const auto bytes = resource (t.file);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
        // A null typeface means JUCE could not load the embedded bytes as a font.
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), t.family);
        EXPECT_EQ (typeface->getStyle(), t.style);
        EXPECT_TRUE (declaredFamilies (bytes).contains (t.requestedFamily))
            << declaredFamilies (bytes).joinIntoString (", ").toStdString();
    }
}
