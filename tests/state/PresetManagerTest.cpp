// The preset library on disk: folders, the factory presets and their manifest
// across several constructions, listing, and what happens when the disk is in
// the way. Failure fixtures hold even for root (who ignores permission bits): a
// file where a folder must be, a non-empty folder where a file must be.

#include "PresetTestSupport.h"

#include "state/OfflineParameterState.h"
#include "state/PresetManager.h"
#include "state/TemporaryFileWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using namespace testing_support;

// The nineteen factory preset file names, in the order the tests expect `listPresetFiles` to
// return them and the manifest to list them.
const char* const shippedFiles[] = {
    "Bass Classic Compression.bren", "Bass Deep And Coloured.bren", "Bass Smooooth Attack.bren", "Bass Thicker.bren",
    "Bass Vintage Tone.bren", "Default.bren", "Drum Overheads Kiss.bren", "Drum Overheads Vintage.bren",
    "Drum Rooms Huuuuge.bren", "Guitar Juice.bren", "Guitar Pinned.bren", "Kick Saturated.bren", "Kick Snappy.bren",
    "Parallel Goodness.bren", "Snare Over The Top.bren", "Snare Smack.bren", "Vox Perfect Compression.bren",
    "Vox Pop And Smooth.bren", "Vox Rock Drive.bren",
};

juce::String shippedManifest()
{
    juce::String text;

    for (auto* file : shippedFiles)
        text << "Factory/" << file << "\n";

    return text;
}

// Each test gets a fresh scratch application data folder, so every path here starts out absent.
// The presets root is derived from that folder as Brenmark/Kestrel/Presets, and the manifest is a
// dot file directly inside the root.
struct PresetLibrary : ::testing::Test
{
    OfflineParameterState offline;
    ScratchFolder appData;
    juce::File root = appData.folder.getChildFile ("Brenmark/Kestrel/Presets");
    juce::File factory = root.getChildFile ("Factory");
    juce::File user = root.getChildFile ("User");
    juce::File manifest = root.getChildFile (".Brenmark-shipped-presets-v1.txt");

    // Makes a new manager on each call, so calling this twice stands for a first run and a later
    // run. Several tests drop the result, because constructing the manager already syncs the
    // factory presets.
    std::unique_ptr<PresetManager> construct()
    {
        return std::make_unique<PresetManager> (offline.parameters, "Kestrel", appData.folder);
    }

    // Compares the file on disk byte for byte with the embedded data shipped under the same name.
    bool factoryPresetIsShipped (const char* file) const
    {
        const auto bytes = shippedPresetData (file);
        return fileMatchesBytes (factory.getChildFile (file), bytes.data, bytes.size);
    }

    void expectEveryFactoryPresetShipped() const
    {
        for (auto* file : shippedFiles)
            EXPECT_TRUE (factoryPresetIsShipped (file)) << file;
    }
};

//==============================================================================
TEST_F (PresetLibrary, FirstRunWritesTheFoldersTheFactoryPresetsAndTheManifest)
{
    // The sync flag is static and outlives each test, so it is set to true first to show that a
    // successful first run clears it.
    PresetManager::shippedPresetSyncFailed = true;
    const auto library = construct();

    EXPECT_EQ (library->getPresetsRoot(), root);
    EXPECT_EQ (library->getFactoryFolder(), factory);
    EXPECT_EQ (library->getUserFolder(), user);
    EXPECT_TRUE (user.isDirectory());
    expectEveryFactoryPresetShipped();

    EXPECT_EQ (manifest.loadFileAsString(), shippedManifest());
    EXPECT_FALSE (PresetManager::shippedPresetSyncFailed);

    // Nothing else: no temporary files anywhere.
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 19);
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);

    juce::StringArray expected;
    for (auto* file : shippedFiles)
        expected.add ("Factory/" + juce::String (file).dropLastCharacters (5));
    EXPECT_EQ (library->listPresetFiles(), expected);
    EXPECT_EQ (library->resolvePresetFile ("Factory/Default"), factory.getChildFile ("Default.bren"));
}

TEST_F (PresetLibrary, ALaterRunRewritesNoFactoryPreset)
{
    construct();

    // Any rewrite on the second construction would replace this old timestamp, so an unchanged
    // time shows the file was left alone.
    const juce::Time longAgo (2001, 0, 1, 12, 0);

    for (auto* file : shippedFiles)
        ASSERT_TRUE (factory.getChildFile (file).setLastModificationTime (longAgo));

    construct();

    for (auto* file : shippedFiles)
        EXPECT_EQ (factory.getChildFile (file).getLastModificationTime(), longAgo) << file;

    EXPECT_EQ (manifest.loadFileAsString(), shippedManifest());
    EXPECT_FALSE (PresetManager::shippedPresetSyncFailed);
}

TEST_F (PresetLibrary, EditedOrDeletedFactoryPresetsComeBackAndNothingElseIsTouched)
{
    construct();

    // Two presets are overwritten and one is deleted, and all three should be restored. Files the
    // manifest never named, in User, in Other and in Factory, must survive.
    writeFile (factory.getChildFile ("Kick Snappy.bren"), "edited by the user");
    writeFile (factory.getChildFile ("Default.bren"), "edited by the user");
    ASSERT_TRUE (factory.getChildFile ("Guitar Juice.bren").deleteFile());
    const auto mine = writeFile (user.getChildFile ("My Preset.bren"), "mine");
    const auto other = writeFile (root.getChildFile ("Other/Loose.bren"), "other");
    const auto extra = writeFile (factory.getChildFile ("Extra.bren"), "not shipped, never listed in a manifest");

    const auto library = construct();

    expectEveryFactoryPresetShipped();
    EXPECT_EQ (mine.loadFileAsString(), "mine");
    EXPECT_EQ (other.loadFileAsString(), "other");
    EXPECT_TRUE (extra.existsAsFile());
    EXPECT_FALSE (PresetManager::shippedPresetSyncFailed);

    // A preset loaded after the repair is the shipped one.
    ASSERT_TRUE (library->loadPresetFile (library->resolvePresetFile ("Factory/Kick Snappy")));
    // The shipped Kick Snappy preset sets ratio to 4, so reading that value shows the restored
    // bytes are the ones loaded.
    EXPECT_EQ (plainValue (offline.parameters, "ratio"), 4.0f);
}

TEST_F (PresetLibrary, AnOldManifestDeletesOnlyFactoryPresetsNoLongerShipped)
{
    construct();

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto old = writeFile (factory.getChildFile ("Old.bren"), "shipped by an earlier version");
    const auto oldDeep = writeFile (factory.getChildFile ("Sub/Older.bren"), "shipped by an earlier version");
    const juce::File keep[] = {
        writeFile (user.getChildFile ("Mine.bren"), "user"),
        writeFile (root.getChildFile ("Other/Keep.bren"), "other folder"),
        writeFile (factory.getChildFile ("notes.txt"), "not a preset"),
        writeFile (root.getParentDirectory().getChildFile ("x.bren"), "outside the presets folder"),
        writeFile (home.getChildFile ("x.bren"), "in the home folder"),
        writeFile (appData.folder.getChildFile ("abs.bren"), "at an absolute path"),
    };

    const auto absolute = appData.folder.getChildFile ("abs.bren").getFullPathName();
    // Of all these entries, only Old.bren and the backslash, padded and double-separated
    // Sub/Older.bren are deleted. Entries that escape Factory, use CR or CRLF endings, point
    // outside the root, at the home folder or an absolute path, name a file that is not a preset,
    // are still shipped, or are missing all leave the disk as it was.
    writeFile (manifest, "Factory/Old.bren\r\nUser/Mine.bren\n../x.bren\rC:/x.bren\n\nFactory/../User/Mine.bren\n"
                         "~/x.bren\n" + absolute + "\nOther/Keep.bren\nFactory/notes.txt\nFactory/Default.bren\n"
                         "  \\Factory\\\\Sub\\Older.bren  \nFactory/Missing.bren\n");

    // The sync rewrites the manifest to the shipped list, so the old entries are not acted on
    // again.
    construct();

    EXPECT_FALSE (old.exists());
    EXPECT_FALSE (oldDeep.exists());

    for (const auto& file : keep)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

    expectEveryFactoryPresetShipped();
    EXPECT_EQ (manifest.loadFileAsString(), shippedManifest());
    EXPECT_FALSE (PresetManager::shippedPresetSyncFailed);
    // Removes the file this test put in the real home folder.
    home.getChildFile ("x.bren").deleteFile();
}

TEST_F (PresetLibrary, AFolderInPlaceOfAFactoryPresetStopsDeletionsAndTheManifest)
{
    construct();

    const auto blocked = factory.getChildFile ("Bass Thicker.bren");
    ASSERT_TRUE (blocked.deleteFile());
    // The preset's path becomes a non-empty folder, which can't be replaced by a file even as
    // root.
    writeFile (blocked.getChildFile ("inside.txt"), "a folder where a preset must be");
    ASSERT_TRUE (factory.getChildFile ("Kick Snappy.bren").deleteFile());
    const auto old = writeFile (factory.getChildFile ("Old.bren"), "shipped by an earlier version");
    const auto previousManifest = shippedManifest() + "Factory/Old.bren\n";
    writeFile (manifest, previousManifest);

    // Called directly to read the per-category failure counts in the report.
    const auto report = PresetManager::syncShippedPresets (root, shippedPresetList());

    EXPECT_EQ (report.writeFailures, 1);
    EXPECT_EQ (report.missingResources, 0);
    EXPECT_EQ (report.deleteFailures, 0);
    EXPECT_FALSE (report.manifestWritten);
    EXPECT_TRUE (PresetManager::shippedPresetSyncFailed);

    EXPECT_TRUE (blocked.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (factoryPresetIsShipped ("Kick Snappy.bren")) << "the others are still written";
    // One write failure is enough to stop all deletions and keep the previous manifest, while the
    // other presets are still written.
    EXPECT_TRUE (old.existsAsFile()) << "nothing is deleted after a failure";
    EXPECT_EQ (manifest.loadFileAsString(), previousManifest);

    // Only presets and the folder in the way: no temporary files.
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 20);

    // The next sync that succeeds clears the flag again.
    ASSERT_TRUE (blocked.deleteRecursively());
    // With the folder gone the same call succeeds, clears the flag, writes the manifest and only
    // then deletes Old.bren.
    EXPECT_FALSE (PresetManager::syncShippedPresets (root, shippedPresetList()).failed());
    EXPECT_FALSE (PresetManager::shippedPresetSyncFailed);
    EXPECT_FALSE (old.exists());
}

TEST_F (PresetLibrary, AReadOnlyFactoryPresetThatDiffersIsAFailure)
{
    // Root ignores the read-only bit, so this fixture could not produce a failure there.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes whatever the permission bits say";

    construct();

    const auto locked = writeFile (factory.getChildFile ("Snare Smack.bren"), "edited");
    ASSERT_TRUE (locked.setReadOnly (true));
    const auto old = writeFile (factory.getChildFile ("Old.bren"), "old");
    // The manifest names Old.bren, so a sync that succeeded would delete it and rewrite the
    // manifest.
    writeFile (manifest, "Factory/Old.bren\n");

    // Writing over the read-only preset fails, so Old.bren and the manifest must both stay as they
    // were.
    construct();

    EXPECT_EQ (locked.loadFileAsString(), "edited");
    EXPECT_TRUE (old.existsAsFile());
    EXPECT_EQ (manifest.loadFileAsString(), "Factory/Old.bren\n");
    EXPECT_TRUE (PresetManager::shippedPresetSyncFailed);
    // Restores write permission once the checks are done.
    locked.setReadOnly (false);
}

TEST_F (PresetLibrary, AFileInPlaceOfThePresetsFolderLeavesEverythingAlone)
{
    // The presets root is a file, so neither folder can be created under it.
    const auto blocker = writeFile (root, "a file where the presets folder must be");

    const auto library = construct();

    EXPECT_TRUE (PresetManager::shippedPresetSyncFailed);
    EXPECT_EQ (blocker.loadFileAsString(), "a file where the presets folder must be");
    // Only the blocking file remains beside the root: nothing was created next to it.
    EXPECT_EQ (root.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
    EXPECT_TRUE (library->listPresetFiles().isEmpty());
    EXPECT_FALSE (library->resolvePresetFile ("Factory/Default").exists());
    EXPECT_FALSE (library->ensureDefaultPreset());
    // Saving fails with code 2 here, while an empty application data folder gives code 1 for the
    // same call.
    EXPECT_EQ (library->saveUserPreset ("User/x").code, 2);
    EXPECT_FALSE (library->loadPresetFile (library->resolvePresetFile ("Factory/Default")));
}

TEST_F (PresetLibrary, AFileInPlaceOfTheFactoryFolderFailsTheSyncButNotUserPresets)
{
    // Only Factory is blocked. User can still be created, so user presets keep working while the
    // manifest is never written.
    writeFile (factory, "a file where the factory folder must be");

    const auto library = construct();

    EXPECT_TRUE (PresetManager::shippedPresetSyncFailed);
    EXPECT_FALSE (manifest.exists());
    EXPECT_EQ (library->saveUserPreset ("User/Still Works").code, 0);
    EXPECT_EQ (library->listPresetFiles(), juce::StringArray ({ "User/Still Works" }));

    const auto report = PresetManager::syncShippedPresets (root, shippedPresetList());
    // Every shipped preset counts as a write failure when its folder can't exist.
    EXPECT_EQ (report.writeFailures, 19);
    EXPECT_FALSE (report.manifestWritten);
}

TEST_F (PresetLibrary, WithoutAnApplicationDataFolderNothingIsCreated)
{
    // An empty application data folder must not lead to a folder at the file system root.
    const juce::File fileSystemRootFolder ("/Brenmark");
    const auto existedBefore = fileSystemRootFolder.exists();

    // Built directly because the fixture's `construct` always passes the scratch folder.
    PresetManager library { offline.parameters, "Kestrel", juce::File() };

    EXPECT_EQ (library.getPresetsRoot(), juce::File());
    EXPECT_EQ (fileSystemRootFolder.exists(), existedBefore);
    EXPECT_EQ (library.resolvePresetFile ("Factory/Default"), juce::File());
    EXPECT_TRUE (library.listPresetFiles().isEmpty());
    EXPECT_EQ (library.saveUserPreset ("User/x").code, 1);
    // `savePresetFile` on an empty file returns code 2, while `saveUserPreset` without a root
    // returns code 1.
    EXPECT_EQ (library.savePresetFile (juce::File()).code, 2);

    const auto report = PresetManager::syncShippedPresets (juce::File(), shippedPresetList());
    // An empty root counts as one write failure, not one per preset.
    EXPECT_EQ (report.writeFailures, 1);
    EXPECT_TRUE (PresetManager::shippedPresetSyncFailed);
}

TEST_F (PresetLibrary, UnusableShippedEntriesFailTheSync)
{
    construct();

    juce::StringPairArray shipped;
    shipped.set ("Default.bren", "Factory/Default.bren");
    shipped.set ("Nowhere.bren", "Factory/Nowhere.bren");  // no embedded bytes
    shipped.set ("Kick Snappy.bren", "User/Kick Snappy.bren");  // never written into User
    // Of these four entries, only Default is usable. Nowhere has no embedded bytes and counts as a
    // missing resource. The User target and the "../" target are refused as write failures, so
    // nothing is written outside Factory.
    shipped.set ("Snare Smack.bren", "../Snare Smack.bren");

    const auto report = PresetManager::syncShippedPresets (root, shipped);
    EXPECT_EQ (report.missingResources, 1);
    EXPECT_EQ (report.writeFailures, 2);
    EXPECT_FALSE (report.manifestWritten);
    EXPECT_TRUE (PresetManager::shippedPresetSyncFailed);
    EXPECT_FALSE (user.getChildFile ("Kick Snappy.bren").exists());
    EXPECT_FALSE (root.getParentDirectory().getChildFile ("Snare Smack.bren").exists());
    // The manifest from the fixture's earlier successful sync is kept.
    EXPECT_EQ (manifest.loadFileAsString(), shippedManifest());
}

TEST_F (PresetLibrary, LaterEnsureDefaultCallsOnlyReport)
{
    const auto library = construct();  // the first call in the process happened here or earlier

    // True here because the construction above already wrote Default.bren.
    ASSERT_TRUE (library->ensureDefaultPreset());

    const auto defaultPreset = factory.getChildFile ("Default.bren");
    ASSERT_TRUE (defaultPreset.deleteFile());
    ASSERT_TRUE (factory.getChildFile ("Guitar Juice.bren").deleteFile());

    // Later calls only report that the preset is missing: neither deleted preset is written back.
    EXPECT_FALSE (library->ensureDefaultPreset());
    EXPECT_FALSE (defaultPreset.exists());
    EXPECT_FALSE (factory.getChildFile ("Guitar Juice.bren").exists());
}

//==============================================================================
TEST_F (PresetLibrary, ListingFindsPresetsInSubFoldersInAnyCase)
{
    const auto library = construct();

    // Removes the factory presets so the listing holds only the files written below.
    for (auto* file : shippedFiles)
        factory.getChildFile (file).deleteFile();

    writeFile (root.getChildFile ("Loose.bren"), "directly in the presets folder");
    writeFile (user.getChildFile ("Sub/Deep.bren"), "x");
    writeFile (user.getChildFile ("X.BREN"), "x");
    writeFile (user.getChildFile ("b.bren"), "x");
    writeFile (user.getChildFile ("A.bren"), "x");
    writeFile (user.getChildFile ("notes.txt"), "x");
    writeFile (root.getChildFile ("Other/c.Bren"), "x");
    user.getChildFile ("Folder.bren").createDirectory();
    writeFile (temporaryFileBeside (user.getChildFile ("Interrupted.bren")), "a save that never finished");

    // Matching ".bren" ignores case, so X.BREN and c.Bren are listed, and the results are sorted
    // without regard to case. Files directly in the root, other extensions, a folder named like a
    // preset and an unfinished temporary save are all left out.
    EXPECT_EQ (library->listPresetFiles(),
               juce::StringArray ({ "Other/c", "User/A", "User/b", "User/Sub/Deep", "User/X" }));
}
//==============================================================================
TEST_F (PresetLibrary, OnlyUserPresetsAreDeletedAndAMissingOneCountsAsGone)
{
    const auto library = construct();
    writeFile (user.getChildFile ("Mine.bren"), "x");
    writeFile (user.getChildFile ("Drums/Kick.bren"), "x");
    user.getChildFile ("Folder.bren").createDirectory();

    // Each case gives a reference, the expected return of `deleteUserPreset` and a file that must
    // still exist afterwards. A reference without a folder prefix, one never saved, or one that
    // names no file still reports the preset as gone. Only a Factory reference returns false.
    const struct { const char* reference; bool gone; juce::File kept; } cases[] = {
        { "User/Mine", true, {} },
        { "User/Drums/Kick", true, {} },
        { "Mine", true, {} },                                          // already deleted above
        { "User/Never Saved", true, {} },
        { "User/../Factory/Default", true, factory.getChildFile ("Default.bren") },  // names no file
        { "User/Folder", true, user.getChildFile ("Folder.bren") },    // a folder is left alone
        { "Factory/Default", false, factory.getChildFile ("Default.bren") },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (library->deleteUserPreset (c.reference), c.gone) << c.reference;

        // A default-constructed File means the case has nothing that must survive.
        if (c.kept != juce::File())
            EXPECT_TRUE (c.kept.exists()) << c.reference;
    }

    EXPECT_FALSE (user.getChildFile ("Mine.bren").exists());
    EXPECT_FALSE (user.getChildFile ("Drums/Kick.bren").exists());
}

TEST_F (PresetLibrary, AFailedDeletionReportsItAndKeepsTheFile)
{
    const auto library = construct();
    const auto mine = writeFile (user.getChildFile ("Mine.bren"), "mine");
    juce::Array<juce::File> asked;
    // The injected remover records each file it is given and always fails, so nothing is really
    // removed.
    library->setFileRemover ([&asked] (const juce::File& file)
                             {
                                 asked.add (file);
                                 return false;
                             });

    EXPECT_FALSE (library->deleteUserPreset ("User/Mine"));
    // The remover was asked exactly once, for the resolved user file, and its failure is what
    // makes `deleteUserPreset` return false.
    EXPECT_EQ (asked, juce::Array<juce::File> { mine });
    EXPECT_EQ (mine.loadFileAsString(), "mine");
}
} // namespace
