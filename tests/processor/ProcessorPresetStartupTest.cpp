// A new plug-in instance sets up the user's preset library and starts on
// "Factory/Default", or on the layout defaults when there is no usable presets
// folder. HOME is a fresh temporary folder for every test binary.

#include "state/PresetTestSupport.h"

#include "processor/KestrelAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace testing_support;

juce::File presetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Brenmark/Kestrel/Presets");
}

TEST (ProcessorPresets, ANewInstanceSetsUpTheLibraryAndStartsOnFactoryDefault)
{
    KestrelAudioProcessor processor;

    ASSERT_NE (processor.presetManager, nullptr);
    EXPECT_EQ (processor.presetManager->getPresetsRoot(), presetsFolder());
    EXPECT_TRUE (presetsFolder().getChildFile ("User").isDirectory());
    EXPECT_TRUE (presetsFolder().getChildFile (".Brenmark-shipped-presets-v1.txt").existsAsFile());
    EXPECT_EQ (processor.presetManager->listPresetFiles().size(), 19);

    // Default.bren holds the layout's defaults (its threshold stored as -10.000001).
    EXPECT_NEAR (plainValue (processor.parameters, "threshold"), -10.000001f, 1.0e-6f);
    EXPECT_EQ (plainValue (processor.parameters, "ratio"), 2.0f);
    EXPECT_EQ (plainValue (processor.parameters, "Attack"), 25.0f);
}

TEST (ProcessorPresets, WithoutAPresetsFolderAnInstanceStartsOnTheLayoutDefaults)
{
    const auto maker = presetsFolder().getParentDirectory().getParentDirectory();
    maker.deleteRecursively();
    writeFile (maker, "a file where the Brenmark folder must be");

    KestrelAudioProcessor processor;

    ASSERT_NE (processor.presetManager, nullptr);
    EXPECT_TRUE (processor.presetManager->listPresetFiles().isEmpty());
    EXPECT_TRUE (PresetManager::shippedPresetSyncFailed);
    EXPECT_EQ (plainValue (processor.parameters, "threshold"), -10.0f);
    EXPECT_EQ (maker.loadFileAsString(), "a file where the Brenmark folder must be");

    maker.deleteFile();
}
} // namespace
