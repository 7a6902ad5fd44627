#pragma once

// Shared by the rescaling editor's tests: a stand-in for the plug-in's editor
// at the base size of 832 x 480, and the interface-size settings file.

#include "ui/RescaleEditor.h"

#include "StandInProcessor.h"

#include <cstdlib>

namespace kestrel::test
{
constexpr int contentWidth = 832;
constexpr int contentHeight = 480;

/** The plug-in's editor in small: its size, and the keys that reach it. */
struct StandInContent : juce::AudioProcessorEditor
{
    explicit StandInContent (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p)
    {
        setSize (contentWidth, contentHeight);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keysReceived.add (key);
        return false;
    }

    juce::Array<juce::KeyPress> keysReceived;
};

/** The settings file, spelled out: the user's configuration folder on Linux. */
inline juce::File interfaceSizeSettingsFile()
{
    return juce::File (juce::String (std::getenv ("HOME"))).getChildFile (".config/Brenmark/Rescale-Kestrel.settings");
}

/** Stores a "percent" text as a properties file the way the editor writes it. */
inline void storePercentText (const juce::String& text)
{
    const auto options = brenRescale::Surface::makeSettingsOptions ("Rescale-Kestrel");
    juce::PropertiesFile settings (interfaceSizeSettingsFile(), options);
    settings.setValue ("percent", text);
    settings.saveIfNeeded();
}

inline juce::String storedPercentText()
{
    const auto options = brenRescale::Surface::makeSettingsOptions ("Rescale-Kestrel");
    const juce::PropertiesFile settings (interfaceSizeSettingsFile(), options);
    return settings.getValue ("percent");
}

inline std::unique_ptr<brenRescale::Editor> makeRescaleEditor (juce::AudioProcessor& processor)
{
    return std::make_unique<brenRescale::Editor> (processor, std::make_unique<StandInContent> (processor), "Kestrel",
                                                  juce::Font (18.0f));
}
} // namespace kestrel::test
