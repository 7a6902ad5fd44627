#pragma once

// Where the toolkit keeps its per-user settings: the interface size and the
// keyboard-shortcut preference live in the maker's folder inside the user's
// application-data folder (%APPDATA%\Brenmark on Windows, ~/.config/Brenmark
// on Linux).

#include <juce_data_structures/juce_data_structures.h>

namespace BrenUI
{
/** Properties-file options for one of the toolkit's per-user files, all alike
    but for the name and suffix: in the maker's folder, per user, stored as XML,
    written 3 s after a change unless saved sooner. */
juce::PropertiesFile::Options userSettingsOptions (const juce::String& applicationName,
                                                   const juce::String& filenameSuffix);

/** The file named by a set of per-user properties-file options: the user's
    application-data folder, then the options' folder name, then the
    application name with its suffix. On Windows this is the options' own
    default file; on Linux JUCE's default would put the folder straight into
    the home folder, so the path is built here instead. */
juce::File userSettingsFile (const juce::PropertiesFile::Options& options);
} // namespace BrenUI
