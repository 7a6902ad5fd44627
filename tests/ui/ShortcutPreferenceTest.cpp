// The shared keyboard-shortcut preference: its file, read and written by
// editors, and the live broadcast between the open editors of one format.

#include "ui/ShortcutPreference.h"

#include "StandInProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using brenUiShortcuts::Subscription;
using kestrel::test::NextPluginFormat;
using kestrel::test::StandInProcessor;

// The wrapper types as plain ints, the form in which subscribe and broadcast take a format.
constexpr int vst3 = juce::AudioProcessor::wrapperType_VST3;
constexpr int aax = juce::AudioProcessor::wrapperType_AAX;
constexpr int standalone = juce::AudioProcessor::wrapperType_Standalone;

juce::File settingsFolder()
{
    // The per-user settings folder on Linux, below the test's own HOME.
    return juce::File (juce::String (std::getenv ("HOME"))).getChildFile (".config/Brenmark");
}

class ShortcutPreference : public ::testing::Test
{
protected:
    // Each test starts, and ends, with no settings folder, so nothing carries over from one test
    // to the next.
    void SetUp() override { settingsFolder().deleteRecursively(); }
    void TearDown() override { settingsFolder().deleteRecursively(); }

    static juce::File file() { return brenUiShortcuts::preferenceFile ("Kestrel"); }

    static void store (const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file().getParentDirectory().createDirectory());
        ASSERT_TRUE (file().replaceWithData (bytes.getData(), bytes.getSize()));
    }
};

TEST_F (ShortcutPreference, FileLivesInTheMakersSettingsFolder)
{
    EXPECT_EQ (file(), settingsFolder().getChildFile ("Rescale-Kestrel-Shortcuts.pref"));
}

TEST_F (ShortcutPreference, OnlyExactlyOneDigitAndALineFeedIsAPreference)
{
    struct Case
    {
        const char* bytes;
        size_t size;
        bool valid;
        // The expected cell after the read: 3 for a stored on, 2 for a stored off, and 1, the
        // untouched start, when the bytes are rejected.
        int32_t cell;
    };

    // The cell starts at 1 (on, from the host state): a file that is no
    // preference must leave it alone.
    const Case cases[] = {
        { "1\n", 2, true, 3 },
        { "0\n", 2, true, 2 },
        { "1\r\n", 3, false, 1 },
        { "1", 1, false, 1 },
        { "2\n", 2, false, 1 },
        { "1\n\n", 3, false, 1 },
        { "", 0, false, 1 },
    };

    for (const auto& c : cases)
    {
        // The trace shows the bytes with \n and \r escaped, so a failing case can be told apart.
        SCOPED_TRACE (juce::String (c.bytes, c.size).replace ("\n", "\\n").replace ("\r", "\\r").toStdString());
        store (juce::MemoryBlock (c.bytes, c.size));

        // A fresh cell for each case, so a rejected file can be shown to leave it at 1.
        std::atomic<int32_t> cell { 1 };
        EXPECT_EQ (brenUiShortcuts::readPreference (cell, "Kestrel"), c.valid);
        EXPECT_EQ (cell.load(), c.cell);
    }
}

TEST_F (ShortcutPreference, MissingFileIsNoPreference)
{
    std::atomic<int32_t> cell { 0 };
    // With no file the read fails, and a cell starting at 0 stays 0.
    EXPECT_FALSE (brenUiShortcuts::readPreference (cell, "Kestrel"));
    EXPECT_EQ (cell.load(), 0);
}

TEST_F (ShortcutPreference, WritingCreatesTheFolderAndLeavesTwoBytes)
{
    std::atomic<int32_t> cell { 1 };

    // The write sets the cell to 2 for off (3 for on) and leaves exactly "0\n" or "1\n" in the
    // file, making the folder first.
    ASSERT_TRUE (brenUiShortcuts::writePreference (cell, file(), false));
    EXPECT_EQ (cell.load(), 2);
    EXPECT_EQ (file().loadFileAsString(), "0\n");

    ASSERT_TRUE (brenUiShortcuts::writePreference (cell, file(), true));
    EXPECT_EQ (cell.load(), 3);
    EXPECT_EQ (file().loadFileAsString(), "1\n");

    // One visible entry and no hidden ones, so whatever the write used in passing is gone, whether
    // hidden or not.
    EXPECT_EQ (settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1)
        << "no temporary file left beside the preference";
    EXPECT_EQ (settingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST_F (ShortcutPreference, UnwritableFolderFailsButTheCellStillChanges)
{
    // A file where the settings folder should be: no folder can be made there,
    // whatever the user's rights (root ignores permission bits).
    const auto config = settingsFolder().getParentDirectory();
    ASSERT_TRUE (config.createDirectory());
    // A plain file now stands where the settings folder belongs, so the folder can't be made
    // there.
    ASSERT_TRUE (settingsFolder().replaceWithText ("in the way"));

    std::atomic<int32_t> cell { 1 };
    // The write fails, yet the cell still changes to 2, and the file in the way keeps its text.
    EXPECT_FALSE (brenUiShortcuts::writePreference (cell, file(), false));
    EXPECT_EQ (cell.load(), 2);
    EXPECT_EQ (settingsFolder().loadFileAsString(), "in the way");
    EXPECT_EQ (config.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
}

//==============================================================================
struct Editor
{
    // Starts at 1, like an editor whose setting came from the host state.
    std::atomic<int32_t> cell { 1 };
    Subscription subscription;
};

TEST (ShortcutBroadcast, ReachesOtherEditorsOfTheSameProductAndFormatOnceEachInOrder)
{
    std::vector<const char*> calls;
    // Declared in a different order from the joins below, so the expected call order shows that
    // calls follow the order of joining.
    Editor sender, second, aaxEditor, fourth, standaloneEditor, otherProduct, third;

    const auto join = [&] (Editor& editor, const char* name, const juce::String& product, int format) {
        editor.subscription.subscribe (editor.cell, product, format, [&calls, name] { calls.push_back (name); });
    };

    join (second, "second", "Kestrel", vst3);
    join (sender, "sender", "Kestrel", vst3);
    join (aaxEditor, "aax", "Kestrel", aax);
    join (third, "third", "Kestrel", vst3);
    join (standaloneEditor, "standalone", "Kestrel", standalone);
    join (otherProduct, "other", "Osprey", vst3);
    join (fourth, "fourth", "Kestrel", vst3);

    // The standalone format is refused when it subscribes.
    EXPECT_FALSE (standaloneEditor.subscription.isSubscribed());

    // The sender is named by its cell, and that subscriber is skipped. Only the same product and
    // format are reached, each cell is set to 2 for off, and the callbacks run in join order.
    brenUiShortcuts::broadcast (sender.cell, "Kestrel", vst3, false);

    EXPECT_EQ (calls, (std::vector<const char*> { "second", "third", "fourth" }));
    EXPECT_EQ (second.cell.load(), 2);
    EXPECT_EQ (third.cell.load(), 2);
    EXPECT_EQ (fourth.cell.load(), 2);
    EXPECT_EQ (sender.cell.load(), 1) << "the editor that made the change is not told";
    EXPECT_EQ (aaxEditor.cell.load(), 1);
    EXPECT_EQ (standaloneEditor.cell.load(), 1);
    EXPECT_EQ (otherProduct.cell.load(), 1);

    calls.clear();
    brenUiShortcuts::broadcast (sender.cell, "Kestrel", vst3, true);
    EXPECT_EQ (calls.size(), 3u);
    // The same three are reached again, and an on writes 3.
    EXPECT_EQ (second.cell.load(), 3);
}

TEST (ShortcutBroadcast, AnEditorLeavingDuringTheBroadcastIsNeitherCalledNorRepeated)
{
    std::vector<const char*> calls;
    Editor sender, first, second, third, fourth, fifth;

    first.subscription.subscribe (first.cell, "Kestrel", vst3, [&] {
        calls.push_back ("first");
        // Having been called, first leaves, so the next broadcast skips it.
        first.subscription.unsubscribe();  // itself
    });
    second.subscription.subscribe (second.cell, "Kestrel", vst3, [&] {
        calls.push_back ("second");
        // third leaves before its turn in this broadcast and is not called.
        third.subscription.unsubscribe();  // one still to come
    });
    third.subscription.subscribe (third.cell, "Kestrel", vst3, [&] { calls.push_back ("third"); });
    fourth.subscription.subscribe (fourth.cell, "Kestrel", vst3, [&] {
        calls.push_back ("fourth");
        // second has already been called, so leaving now must not make the broadcast call it again
        // or skip fifth.
        second.subscription.unsubscribe();  // one already called
    });
    fifth.subscription.subscribe (fifth.cell, "Kestrel", vst3, [&] { calls.push_back ("fifth"); });

    brenUiShortcuts::broadcast (sender.cell, "Kestrel", vst3, false);
    EXPECT_EQ (calls, (std::vector<const char*> { "first", "second", "fourth", "fifth" }));
    EXPECT_EQ (third.cell.load(), 1);

    calls.clear();
    brenUiShortcuts::broadcast (sender.cell, "Kestrel", vst3, true);
    // Only fourth and fifth are still subscribed.
    EXPECT_EQ (calls, (std::vector<const char*> { "fourth", "fifth" }));
    EXPECT_EQ (first.cell.load(), 2) << "left before the second broadcast";
}

TEST (ShortcutBroadcast, AClosedEditorIsNoLongerTold)
{
    Editor sender;
    std::atomic<int32_t> cellOfClosedEditor { 1 };
    {
        // Leaving this scope ends the subscription, while the cell outlives it.
        Subscription subscription;
        subscription.subscribe (cellOfClosedEditor, "Kestrel", vst3, [] {});
    }

    brenUiShortcuts::broadcast (sender.cell, "Kestrel", vst3, false);
    EXPECT_EQ (cellOfClosedEditor.load(), 1);
}

//==============================================================================
TEST_F (ShortcutPreference, OpeningEditorsReadTheFileAndJoinUnlessStandalone)
{
    store (juce::MemoryBlock ("0\n", 2));

    const auto open = [] (juce::AudioProcessor::WrapperType format) {
        // NextPluginFormat is held only while the processor is made, so the chosen format applies
        // to that one construction.
        const NextPluginFormat next (format);
        return std::make_unique<StandInProcessor>();
    };

    const auto vst3Processor = open (juce::AudioProcessor::wrapperType_VST3);
    const auto standaloneProcessor = open (juce::AudioProcessor::wrapperType_Standalone);
    Editor vst3Editor, standaloneEditor, sender;
    int standaloneCalls = 0;

    // attachEditor reads the file into the cell and subscribes the editor with its callback unless
    // the processor is standalone.
    brenUiShortcuts::attachEditor (*vst3Processor, vst3Editor.cell, vst3Editor.subscription, [] {});
    brenUiShortcuts::attachEditor (*standaloneProcessor, standaloneEditor.cell, standaloneEditor.subscription,
                                   [&] { ++standaloneCalls; });

    EXPECT_EQ (vst3Editor.cell.load(), 2);
    EXPECT_EQ (standaloneEditor.cell.load(), 2) << "a standalone instance still reads the file";
    EXPECT_TRUE (vst3Editor.subscription.isSubscribed());
    EXPECT_FALSE (standaloneEditor.subscription.isSubscribed());

    // A standalone broadcast reaches nobody, and a VST3 broadcast leaves the standalone editor at
    // 2 from the file, with its callback never called.
    brenUiShortcuts::broadcast (sender.cell, "Kestrel", standalone, true);
    brenUiShortcuts::broadcast (sender.cell, "Kestrel", vst3, true);
    EXPECT_EQ (vst3Editor.cell.load(), 3);
    EXPECT_EQ (standaloneEditor.cell.load(), 2);
    EXPECT_EQ (standaloneCalls, 0);
}
} // namespace
