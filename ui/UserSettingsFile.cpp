/*
 * Builds the shared options for the toolkit's per-user properties files and resolves the path they
 * name. Only the name and suffix differ between files; the file is written three seconds after a
 * change.
 */
#include "ui/UserSettingsFile.h"

namespace BrenUI
{
juce::PropertiesFile::Options userSettingsOptions (const juce::String& applicationName,
                                                   const juce::String& filenameSuffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = filenameSuffix;
    options.folderName = "Brenmark";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File userSettingsFile (const juce::PropertiesFile::Options& options)
{
   #if JUCE_MAC || JUCE_IOS
    return options.getDefaultFile();
   #else
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile (options.folderName);

    // A suffix with a leading dot is treated as an extension. Name "Kestrel" with suffix
    // "settings" or ".settings" gives Kestrel.settings either way.
    return options.filenameSuffix.startsWithChar ('.')
               ? folder.getChildFile (options.applicationName).withFileExtension (options.filenameSuffix)
               : folder.getChildFile (options.applicationName + "." + options.filenameSuffix);
   #endif
}
} // namespace BrenUI
