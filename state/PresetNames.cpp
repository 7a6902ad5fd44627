/*
 * Cleans a typed preset name into one usable as a file name, and orders preset lists.
 * sanitisePresetName works in a fixed order: extension, reserved characters, blank runs, trailing
 * dots and blanks, then the length cut. It trims again after the cut, because cutting can expose a
 * new trailing dot or blank. Both comparators end in natural order.
 */
#include "state/PresetNames.h"

#include "state/PresetPaths.h"

namespace
{
bool isReservedInFileNames (juce::juce_wchar c) noexcept
{
    // Codes below 32 are the control characters. The quoted set holds the characters Windows
    // refuses in file names, slash and backslash included.
    return c < 32 || juce::String ("\"*/:<>?\\|").containsChar (c);
}

juce::String withoutTrailingDotsAndBlanks (const juce::String& text)
{
    return text.trimCharactersAtEnd (". ").trim();
}

// The longest start of the text, in whole characters, that stays within both limits.
juce::String withinNameLimits (const juce::String& text)
{
    auto bytes = 0;
    auto characters = 0;
    auto p = text.getCharPointer();

    // Example: 64 characters of four bytes each stop at 62. The 63rd would raise the count to 252,
    // over the 250 limit, so the loop breaks before counting it.
    for (; ! p.isEmpty() && characters < maxPresetNameLength; ++p, ++characters)
    {
        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (*p);

        if (bytes > maxPresetNameBytes)
            break;
    }

    // p stands on the first character left out, so the copy ends on a character boundary.
    return juce::String (text.getCharPointer(), p);
}

bool isRefusedName (const juce::String& text)
{
    return text.isEmpty() || text == "." || text == "..";
}

// Names that Windows keeps for devices, whatever extension follows them.
bool isDeviceName (const juce::String& text)
{
    const auto stem = text.toUpperCase().upToFirstOccurrenceOf (".", false, false);

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    // stem[3] is the fourth character, so "COM1" and "lpt9.txt" match but "COM0" and "COM10" do
    // not.
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && stem[3] >= '1' && stem[3] <= '9';
}
} // namespace

juce::String sanitisePresetName (const juce::String& typed)
{
    auto text = typed.trim();

    // Example: "  My:Preset?.bren " trims to "My:Preset?.bren" and loses the extension. The loop
    // below makes it "My Preset ", which trims to "My Preset".
    if (text.endsWithIgnoreCase (presetFileExtension))
        text = text.dropLastCharacters (juce::String (presetFileExtension).length()).trim();

    juce::String cleaned;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        cleaned += isReservedInFileNames (*p) ? juce::juce_wchar (' ') : *p;

    text = cleaned.trim();

    while (text.contains ("  "))
        text = text.replace ("  ", " ");

    text = withoutTrailingDotsAndBlanks (text.trim());

    if (isRefusedName (text))
        return {};

    if (const auto cut = withinNameLimits (text); cut != text)
    {
        // A cut can end on a dot or blank again. Trimming those can leave nothing, which is
        // refused below.
        text = withoutTrailingDotsAndBlanks (cut.trim());

        if (isRefusedName (text))
            return {};
    }

    return isDeviceName (text) ? juce::String() : text;
}

bool naturalPresetLess (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false) < 0;
}

bool defaultFirstPresetLess (const juce::String& pathA, const juce::String& nameA,
                             const juce::String& pathB, const juce::String& nameB,
                             bool defaultFirst)
{
    if (defaultFirst)
    {
        const auto aIsDefault = pathA.equalsIgnoreCase (defaultPresetReference);
        const auto bIsDefault = pathB.equalsIgnoreCase (defaultPresetReference);

        // Only a pair with exactly one default entry is decided here; two default entries fall
        // through to name order.
        if (aIsDefault != bIsDefault)
            return aIsDefault;
    }

    return naturalPresetLess (nameA, nameB);
}
