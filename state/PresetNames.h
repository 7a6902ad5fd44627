#pragma once

// Names of presets: the cleaner for a name that the user types for a new preset,
// and the two orders in which preset lists are sorted (the manifest and the
// editor's menus use the natural order; the editor's list can put the default
// preset first).

#include <juce_core/juce_core.h>

/** The longest preset name, in characters. */
inline constexpr int maxPresetNameLength = 64;

/** The longest preset name in UTF-8 bytes: Linux and macOS allow 255 bytes for a
    file name, and the name's file adds ".bren". 64 characters of a script that
    takes three or four bytes each would not fit. */
inline constexpr int maxPresetNameBytes = 255 - 5;

/** The typed name made safe as a file name on every platform: reserved characters
    and control characters become blanks, runs of blanks shrink to one, a ".bren"
    ending and trailing dots and blanks go, the length is cut to 64 characters
    and, at a character boundary, to what fits in a file name (250 bytes). Empty when the name cannot be used (empty, "." or "..", or a device name such
    as CON, NUL, COM1 or LPT9, with or without an extension). */
juce::String sanitisePresetName (const juce::String& typed);

/** Natural preset order: digit runs by value ("Preset 2" before "Preset 10"),
    letters ignoring case. */
bool naturalPresetLess (const juce::String& a, const juce::String& b);

/** The editor's list order: with 'defaultFirst' on, the entry whose path is
    "Factory/Default" (any case) comes before every other; otherwise, and between
    all other entries, natural order of the names. */
bool defaultFirstPresetLess (const juce::String& pathA, const juce::String& nameA,
                             const juce::String& pathB, const juce::String& nameB,
                             bool defaultFirst);
