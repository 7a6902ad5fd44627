// Names that users type for presets, and the orders preset lists are sorted in.

#include "state/PresetNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Each case pairs a typed name with what sanitisePresetName must return, and an empty result means
// the name is refused. Blanks run together and are trimmed, and forbidden characters become
// blanks. A ".bren" suffix in any case is dropped, and so are trailing dots. The result is then
// held to 64 characters and to 250 bytes of UTF-8.
TEST (PresetNames, TypedNamesAreCleanedOrRefused)
{
    const juce::String seventyLetters = juce::String::repeatedString ("abcdefghij", 7);
    const juce::String sixtyThreeAndMore = juce::String::repeatedString ("x", 63) + " yz";
    // Two bytes each in UTF-8, so 70 of them make only 140 bytes, and just the 64-character cap
    // applies.
    const auto accented = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 70);  // "é" x 70

    // A file name holds at most 255 bytes, ".bren" included: 250 for the name.
    const auto fourBytes = [] (int n) { return juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\xa0\x80\x8b"), n); };
    // Three bytes each, so the first 64 make 192 bytes, and again the character cap decides.
    const auto threeBytes = juce::String::repeatedString (juce::String::fromUTF8 ("\xe6\x97\xa5"), 70);  // "日" x 70

    // Reserved device names are refused whatever their case and whatever follows the first dot.
    // That covers con, aux, nul, prn, and com or lpt with a single digit from 1 to 9. "com0",
    // "COM10", "LPT" and words that merely start with "Con" pass unchanged.
    const struct { juce::String typed; juce::String expected; } cases[] = {
        { "  My: Preset?.bren  ", "My Preset" },
        { "a   b", "a b" },
        { "a\tb\nc", "a b c" },
        { "a/b\\c|d", "a b c d" },
        { "\"<*>\"", "" },
        { "Kick.BREN", "Kick" },
        { "Name.", "Name" },
        { "Name . . .", "Name" },
        { "...", "" },
        { ".", "" },
        { "..", "" },
        { "", "" },
        { "   ", "" },
        { "con", "" },
        { "CON.txt", "" },
        { "aux.bren", "" },
        { "Nul", "" },
        { "prn.x.y", "" },
        { "Com1", "" },
        { "lpt9.mid", "" },
        { "com0", "com0" },
        { "COM10", "COM10" },
        { "LPT", "LPT" },
        { "Concert", "Concert" },
        { "Console Vox", "Console Vox" },
        { juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e 2"), juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e 2") },
        { seventyLetters, seventyLetters.substring (0, 64) },
        { sixtyThreeAndMore, juce::String::repeatedString ("x", 63) },  // cut at 64, then the trailing blank goes
        { accented, accented.substring (0, 64) },                          // characters, not bytes
        { threeBytes, threeBytes.substring (0, 64) },                      // 192 bytes fit
        { fourBytes (64), fourBytes (62) },                                // 248 bytes; 63 would be 252
        { "a" + fourBytes (63), "a" + fourBytes (62) },                    // 249 bytes
        { "ab" + fourBytes (62), "ab" + fourBytes (62) },                  // exactly 250 bytes
        { fourBytes (62) + " " + fourBytes (1), fourBytes (62) },          // cut by bytes, then the blank goes
        { fourBytes (62) + "." + fourBytes (1), fourBytes (62) },          // and the dot
    };

    // The typed text goes into the failure message because many expected values are empty and
    // would not tell the cases apart.
    for (const auto& c : cases)
        EXPECT_EQ (sanitisePresetName (c.typed), c.expected) << "\"" << c.typed << "\"";
}

// Digit runs compare by value, so "2" sorts before "10". Letters compare without case, so "beta"
// follows "Alpha" although lower-case letters come after upper-case ones by code point.
TEST (PresetNames, NaturalOrderComparesNumbersByValueAndIgnoresCase)
{
    std::vector<juce::String> names { "Preset 10", "preset 2", "beta", "Preset 1", "Alpha", "Vox 3", "vox 21" };
    // naturalPresetLess serves std::sort as its strict weak ordering.
    std::sort (names.begin(), names.end(), naturalPresetLess);

    const std::vector<juce::String> expected { "Alpha", "beta", "Preset 1", "preset 2", "Preset 10", "Vox 3", "vox 21" };
    EXPECT_EQ (names, expected);
}

// With the flag set, only the entry at "factory/default" is lifted to the front, although its
// folder is written in lower case. "User/Default", shown as "Default 2", keeps its natural place.
// With the flag cleared, all five entries fall in natural order, with "Bass 9" before "Bass 10".
TEST (PresetNames, TheDefaultPresetCanComeFirst)
{
    struct Entry { juce::String path, name; };
    const std::vector<Entry> entries { { "User/Zeta", "Zeta" }, { "factory/default", "Default" },
                                       { "Factory/Bass 10", "Bass 10" }, { "Factory/Bass 9", "Bass 9" },
                                       { "User/Default", "Default 2" } };

    auto namesSorted = [&entries] (bool defaultFirst) {
        auto sorted = entries;
        // stable_sort keeps entries the comparator finds equal in their given order, so the
        // expected lists depend on the comparator alone.
        std::stable_sort (sorted.begin(), sorted.end(), [defaultFirst] (const Entry& a, const Entry& b) {
            return defaultFirstPresetLess (a.path, a.name, b.path, b.name, defaultFirst);
        });

        // Only the names are compared, as a StringArray so a failure prints the whole order.
        juce::StringArray names;
        for (const auto& e : sorted)
            names.add (e.name);
        return names;
    };

    EXPECT_EQ (namesSorted (true), juce::StringArray ({ "Default", "Bass 9", "Bass 10", "Default 2", "Zeta" }));
    EXPECT_EQ (namesSorted (false), juce::StringArray ({ "Bass 9", "Bass 10", "Default", "Default 2", "Zeta" }));
}
} // namespace
