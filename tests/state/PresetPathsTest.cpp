// Preset references: how a reference becomes a file, and which paths the
// factory-preset sync may touch. No reference may reach outside the presets folder.

#include "PresetTestSupport.h"

#include "state/PresetPaths.h"

#include <gtest/gtest.h>

namespace
{
using namespace testing_support;

// A reference may use either slash, repeated or leading slashes, surrounding blanks and a ".bren"
// suffix in any case. The Factory and User folder names match without regard to case. References
// that climb with "..", carry a colon or start with "~" after the leading slashes are gone resolve
// to no file.
TEST (PresetPaths, ReferencesResolveToFilesInsideThePresetsFolder)
{
    ScratchFolder scratch;
    const auto root = scratch.folder.getChildFile ("Presets");
    const auto user = root.getChildFile ("User");
    // Only this file exists. The bare name "My Preset" resolves because of it, while "Missing"
    // does not; references naming a folder resolve whether or not the file is there.
    writeFile (user.getChildFile ("My Preset.bren"), "x");

    // Expected: the file's path relative to the presets folder; empty for no file.
    const struct { const char* reference; const char* expected; } cases[] = {
        { "Factory/Default", "Factory/Default.bren" },
        { "Factory/Default.bren", "Factory/Default.bren" },
        { "Factory//Default.bren", "Factory/Default.bren" },
        { "/Factory/Default", "Factory/Default.bren" },
        { "///Factory///Default", "Factory/Default.bren" },
        { " \\User\\\\My Preset.BREN ", "User/My Preset.bren" },
        { "user/My Preset", "User/My Preset.bren" },
        { "FACTORY/Default", "Factory/Default.bren" },
        { "User/Drums/Kick", "User/Drums/Kick.bren" },
        { "Other/Sub/Deep", "Other/Sub/Deep.bren" },
        { "User/", "User/.bren" },
        { "My Preset", "User/My Preset.bren" },      // a bare name is a user preset...
        { "My Preset.bren", "User/My Preset.bren" },
        { "Missing", "" },                           // ...and only when it exists
        { "", "" },
        { "   ", "" },
        { ".bren", "" },
        { "../x", "" },
        { "User/../Factory/Default", "" },
        { "Factory/..", "" },
        { "C:/x", "" },
        { "Factory/a:b", "" },
        { "~/x", "" },
        { "~root/x", "" },
        { "~x", "" },
        { "/~/x", "" },
    };

    for (const auto& c : cases)
    {
        const auto file = resolvePresetReference (root, user, c.reference);
        // A default juce::File means "no file". It maps to an empty string so that it compares
        // with the empty expectations.
        const auto relative = file == juce::File() ? juce::String() : file.getRelativePathFrom (root);
        EXPECT_EQ (relative, c.expected) << "\"" << c.reference << "\"";

        if (file != juce::File())
        {
            // This check goes beyond the expected text: any file that is returned must lie below
            // the presets folder.
            EXPECT_TRUE (file.isAChildOf (root)) << c.reference;
        }
    }
}

// With no presets folder and no user folder, every reference gives no file, an absolute path
// included.
TEST (PresetPaths, WithoutAPresetsFolderNothingResolves)
{
    for (auto* reference : { "Factory/Default", "User/x", "x", "/etc/passwd" })
        EXPECT_EQ (resolvePresetReference (juce::File(), juce::File(), reference), juce::File()) << reference;
}

// normalisePresetPath turns backslashes into slashes, trims blanks and removes leading and
// repeated slashes. It keeps "..", drive letters and "~", which isManagedPresetPath then refuses.
// A managed path has a folder other than User (in any case) and ends in a file name, so "x.bren"
// and "Factory/" are not managed.
TEST (PresetPaths, OnlySafeFactoryPathsAreManaged)
{
    const struct { const char* path; const char* normalised; bool managed; } cases[] = {
        { "Factory/Default.bren", "Factory/Default.bren", true },
        { "  \\Factory\\\\X.bren ", "Factory/X.bren", true },
        { "//Other/Sub/x.bren", "Other/Sub/x.bren", true },
        { "/etc/x.bren", "etc/x.bren", true },  // relative once the slash is gone: inside the folder
        { "User/Mine.bren", "User/Mine.bren", false },
        { "user/Mine.bren", "user/Mine.bren", false },
        { "x.bren", "x.bren", false },
        { "Factory/", "Factory/", false },
        { "", "", false },
        { "../x.bren", "../x.bren", false },
        { "Factory/../../x.bren", "Factory/../../x.bren", false },
        { "C:/x.bren", "C:/x.bren", false },
        { "~/x.bren", "~/x.bren", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (normalisePresetPath (c.path), c.normalised) << c.path;
        // isManagedPresetPath is given the raw path, not the normalised one, so it must do its own
        // normalising.
        EXPECT_EQ (isManagedPresetPath (c.path), c.managed) << c.path;
    }
}
} // namespace
