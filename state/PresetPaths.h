#pragma once

// Preset references and the files they name. A reference is a "/"-separated path
// relative to the presets folder, without extension ("Factory/Default",
// "User/Drums/Kick"); a bare name means a user preset. No reference, however it
// is written, reaches a file outside the presets folder.

#include <juce_core/juce_core.h>

inline constexpr const char* presetFileExtension = ".bren";
inline constexpr const char* factoryFolderName = "Factory";
inline constexpr const char* userFolderName = "User";

/** The preset every instance starts on and every slot refers to at first. */
inline constexpr const char* defaultPresetReference = "Factory/Default";

/** The reference trimmed, or the default reference when that leaves nothing. */
juce::String referenceOrDefault (const juce::String& reference);

/** Trimmed, "\" made "/", leading "/" removed, doubled "/" made single. */
juce::String normalisePresetPath (const juce::String& path);

/** True for a path that the factory-preset sync may write or delete: a relative
    path with a folder and a file name, never inside "User" (any case), never
    leaving the presets folder (no "..", ":" or leading "~"). */
bool isManagedPresetPath (const juce::String& path);

/** folder / relativePath when that lies inside the folder (at any depth), else an
    empty file. A leading "~" (a home folder to the framework) is refused. */
juce::File fileInsideFolder (const juce::File& folder, const juce::String& relativePath);

/** The preset file that a reference names below 'presetsRoot', or an empty file
    when the reference is unusable. A bare name is a user preset and gives its file
    only when that exists; a path gives its file whether or not it exists. The first
    folder "User" or "Factory" is matched ignoring case, as on Windows, and the
    ".bren" extension may be given in any case. */
juce::File resolvePresetReference (const juce::File& presetsRoot, const juce::File& userFolder,
                                   const juce::String& reference);
