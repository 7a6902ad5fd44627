#pragma once

// The interface-size setting as the user's settings file holds it, written and
// read by hand: the host's side knows the file only by where it lives, in the
// test's fresh home folder.

#include <juce_data_structures/juce_data_structures.h>

namespace kestrel::test
{
inline const juce::Rectangle<int> sizeAt100Percent { 832, 480 };

inline juce::File interfaceSizeSettingsFile()
{
    return juce::File ("~/.config/Brenmark/Rescale-Kestrel.settings");
}

inline juce::PropertiesFile::Options interfaceSizeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-Kestrel";
    options.filenameSuffix = "settings";
    options.folderName = "Brenmark";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

inline void storeInterfaceSize (const juce::String& percent)
{
    juce::PropertiesFile settings (interfaceSizeSettingsFile(), interfaceSizeSettingsOptions());
    settings.setValue ("percent", percent);
    settings.saveIfNeeded();
}

inline juce::String storedInterfaceSize()
{
    const juce::PropertiesFile settings (interfaceSizeSettingsFile(), interfaceSizeSettingsOptions());
    return settings.getValue ("percent");
}
} // namespace kestrel::test
