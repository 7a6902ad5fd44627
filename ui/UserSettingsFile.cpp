#include "ui/UserSettingsFile.h"

namespace Brenmark::ui
{
juce::File userSettingsFile (const juce::PropertiesFile::Options& options)
{
   #if JUCE_MAC || JUCE_IOS
    return options.getDefaultFile();
   #else
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile (options.folderName);

    return options.filenameSuffix.startsWithChar ('.')
               ? folder.getChildFile (options.applicationName).withFileExtension (options.filenameSuffix)
               : folder.getChildFile (options.applicationName + "." + options.filenameSuffix);
   #endif
}
} // namespace Brenmark::ui
