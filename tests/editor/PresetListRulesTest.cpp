// The preset browser's rules without a window: references split into folder
// and name, user presets told from the others, the menu's rows and height,
// which presets may be deleted, where "<" and ">" lead, the preset display's
// caption and the name offered for saving.

#include "editor/PresetListRules.h"
#include "processor/KestrelAudioProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Each reference fills both of an entry's first two fields, and its flag comes from
// isNonUserPresetPath itself, so the lists below mark presets by the same rule that
// PresetReferences checks.
std::vector<PresetListEntry> listOf (std::initializer_list<const char*> references)
{
    std::vector<PresetListEntry> list;

    for (const juce::String reference : references)
        list.push_back ({ reference, reference, isNonUserPresetPath (reference) });

    return list;
}

// A row as kind, key, label and tick, for comparing whole menus.
struct Row
{
    int kind;
    juce::String key, label;
    bool isCurrent = false;

    // All four fields take part. Whole-menu comparisons therefore ignore a row's isFactory, which
    // rowsOf drops; FactoryFirstThenFoldersThenTheUsersPresets checks it row by row instead.
    bool operator== (const Row& other) const
    {
        return kind == other.kind && key == other.key && label == other.label && isCurrent == other.isCurrent;
    }
};

// googletest finds this overload next to Row and uses it to print rows in failure messages instead
// of raw bytes.
void PrintTo (const Row& row, std::ostream* os)
{
    *os << "{" << row.kind << ", \"" << row.key << "\", \"" << row.label << "\"" << (row.isCurrent ? ", ticked" : "")
        << "}";
}

// Keeps kind, key, label and tick of each row in order, so a whole menu can be compared with one
// EXPECT_EQ against a list of Rows.
std::vector<Row> rowsOf (const std::vector<PresetMenuRow>& rows)
{
    std::vector<Row> result;

    for (const auto& r : rows)
        result.push_back ({ r.kind, r.key, r.label, r.isCurrent });

    return result;
}

// The separator and the action rows carry no key or label and are never ticked.
const Row separator { PresetMenuRow::separator, {}, {} };
const Row save { PresetMenuRow::savePreset, {}, {} };
const Row deleteRow { PresetMenuRow::deleteCurrentPreset, {}, {} };

Row header (const char* folder, const char* label) { return { PresetMenuRow::folderHeader, folder, label }; }
Row preset (const char* reference, const char* label, bool ticked = false) { return { PresetMenuRow::preset, reference, label, ticked }; }
} // namespace

//==============================================================================
TEST (PresetReferences, SplitIntoFolderAndName)
{
    // When split is empty the split must be refused, and both outputs must keep their "before"
    // values.
    struct Case
    {
        const char* path;
        std::optional<std::pair<const char*, const char*>> split;  // none: refused, both left alone
    };

    // The folder is what comes before the first "/" and the name what comes after the last, so
    // "Factory/Sub/Warm" gives Factory and Warm. An empty part at either end is refused.
    const Case cases[] {
        { "Factory/Default", { { "Factory", "Default" } } },
        { "Factory/Sub/Warm", { { "Factory", "Warm" } } },
        { "User/Drums/Kick", { { "User", "Kick" } } },
        { "User/", std::nullopt },
        { "/Mine", std::nullopt },
        { "Mine", std::nullopt },
        { "", std::nullopt },
        { "User/Drums/", std::nullopt },  // a name after the first "/" but none after the last
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // Seeded with "before" so that a refused split can be seen to write to neither output.
        juce::String folder ("before"), name ("before");
        const auto ok = splitPresetPath (c.path, folder, name);

        if (! c.split.has_value())
        {
            EXPECT_FALSE (ok);
            EXPECT_EQ (folder, "before");
            EXPECT_EQ (name, "before");
            continue;
        }

        EXPECT_TRUE (ok);
        EXPECT_EQ (folder, c.split->first);
        EXPECT_EQ (name, c.split->second);
    }
}

TEST (PresetReferences, UserPresetsAreBareNamesAndTheUserFolderInAnyCase)
{
    // Only bare names and the folder "User" in any letter case count as user presets, after blanks
    // are trimmed and with "\" accepted as a separator. "Userland/Mine" is another folder and so
    // is not a user preset.
    const std::pair<const char*, bool> cases[] {
        { "Factory/Default", true },  { "Drums/Kick", true },       { "Factory\\Warm", true },
        { "User/Mine", false },       { "user/mine", false },       { "USER/Drums/Kick", false },
        { "Mine", false },            { "  User\\Mine  ", false },  { "Userland/Mine", true },
    };

    for (auto [path, nonUser] : cases)
        EXPECT_EQ (isNonUserPresetPath (path), nonUser) << path;
}

//==============================================================================
TEST (PresetMenuRows, FactoryFirstThenFoldersThenTheUsersPresets)
{
    // In no particular order: the menu sorts.
    const auto list = listOf ({ "User/Mine", "Drums/Kick", "Factory/Vocal 10", "Factory/Bass", "Factory/Vocal 2",
                                "Factory/Default" });

    // Factory comes first with Default at its head, then the other folders, then User last. Names
    // sort naturally, so "Vocal 2" precedes "Vocal 10". Headers show the folder upper-cased, and
    // the three action rows close the menu.
    const std::vector<Row> expected {
        header ("Factory", "FACTORY"), preset ("Factory/Default", "Default"), preset ("Factory/Bass", "Bass"),
        preset ("Factory/Vocal 2", "Vocal 2"), preset ("Factory/Vocal 10", "Vocal 10"),
        header ("Drums", "DRUMS"), preset ("Drums/Kick", "Kick"),
        header ("User", "USER"), preset ("User/Mine", "Mine", true),
        separator, save, deleteRow,
    };

    EXPECT_EQ (rowsOf (presetMenuRows (collectPresetMenuEntries (list), "User/Mine")), expected);

    // A bare name is the user preset of that name.
    EXPECT_EQ (rowsOf (presetMenuRows (collectPresetMenuEntries (list), "Mine")), expected);

    // Exactly one row, Factory/Bass, is ticked. Every preset row except the user's own is marked
    // as factory.
    const auto rows = presetMenuRows (collectPresetMenuEntries (list), "Factory/Bass");
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.isCurrent, row.key == "Factory/Bass") << row.key;
        if (row.kind == PresetMenuRow::preset)
        {
            EXPECT_EQ (row.isFactory, row.key != "User/Mine") << row.key;
        }
    }
}

TEST (PresetMenuRows, FoldersInNaturalOrderAndUserPresetsByTheirWholeReference)
{
    const auto list = listOf ({ "Vocals/Lead", "drums/Kick", "Bass 10/Sub", "Bass 2/Sub", "factory/Warm",
                                "User/Zed", "User/Drums/Kick", "User/alpha" });

    // "factory" leads in any case. The other folders sort naturally and case-insensitively, so
    // "Bass 2" comes before "Bass 10" and "drums" before "Vocals". User presets sort by their full
    // reference ("alpha" < "Drums/Kick" < "Zed") but are labelled by the last part only.
    const std::vector<Row> expected {
        header ("factory", "FACTORY"), preset ("factory/Warm", "Warm"),
        header ("Bass 2", "BASS 2"), preset ("Bass 2/Sub", "Sub"),
        header ("Bass 10", "BASS 10"), preset ("Bass 10/Sub", "Sub"),
        header ("drums", "DRUMS"), preset ("drums/Kick", "Kick"),
        header ("Vocals", "VOCALS"), preset ("Vocals/Lead", "Lead"),
        header ("User", "USER"), preset ("User/alpha", "alpha"), preset ("User/Drums/Kick", "Kick"),
        preset ("User/Zed", "Zed"),
        separator, save, deleteRow,
    };

    // "Factory/Default" is not in this list, so no row is ticked.
    EXPECT_EQ (rowsOf (presetMenuRows (collectPresetMenuEntries (list), "Factory/Default")), expected);
}

TEST (PresetMenuRows, AnEmptyFolderOffersTheDefaultUnderUser)
{
    const std::vector<Row> expected {
        header ("User", "USER"), preset ("Factory/Default", "Default", true), separator, save, deleteRow,
    };

    // With no presets at all, the current default is still offered, ticked, under a USER header.
    EXPECT_EQ (rowsOf (presetMenuRows (collectPresetMenuEntries ({}), "Factory/Default")), expected);
}

TEST (PresetMenuHeight, TwentyEightARowShownUpToFourteen)
{
    // Builds F1..Fn under Factory and U1..Un under User, with no current preset. A non-empty
    // folder adds one header, and three action rows follow, so (7, 4) gives 2 + 11 + 3 = 16 rows.
    const auto rowsOfFolders = [] (int factoryPresets, int userPresets)
    {
        std::vector<PresetListEntry> list;
        for (int i = 1; i <= factoryPresets; ++i)
            list.push_back ({ "Factory/F" + juce::String (i), {}, true });
        for (int i = 1; i <= userPresets; ++i)
            list.push_back ({ "User/U" + juce::String (i), {}, false });
        return presetMenuRows (collectPresetMenuEntries (list), {});
    };

    struct Case
    {
        const char* what;
        std::vector<PresetMenuRow> rows;
        std::map<juce::String, bool> folded;
        int height;
    };

    // A single action row with its other fields defaulted. Only the row count matters for height.
    PresetMenuRow action;
    action.kind = PresetMenuRow::savePreset;

    // The height is 28 per shown row plus 8, capped at 14 rows (14 × 28 + 8 = 400); 3 rows give
    // 92. In the folded map, false folds a folder and hides its presets: 16 − 7 leaves 9 rows, 16
    // − 4 leaves 12. The key "factory" matches no folder, so all 16 rows show and the height is
    // capped.
    const Case cases[] {
        { "3 rows", { action, action, action }, {}, 92 },
        { "no presets: USER, Default and the three actions", rowsOfFolders (0, 0), {}, 5 * 28 + 8 },
        { "14 rows", rowsOfFolders (5, 4), {}, 400 },
        { "15 rows", rowsOfFolders (6, 4), {}, 400 },
        { "16 rows", rowsOfFolders (7, 4), {}, 400 },
        { "16 rows, Factory folded", rowsOfFolders (7, 4), { { "Factory", false } }, 9 * 28 + 8 },
        { "16 rows, User folded, Factory open", rowsOfFolders (7, 4), { { "User", false }, { "Factory", true } }, 12 * 28 + 8 },
        { "a folder's state is by its exact name", rowsOfFolders (7, 4), { { "factory", false } }, 400 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presetMenuHeight (c.rows, c.folded), c.height) << c.what;
}

//==============================================================================
TEST (DeleteCurrentPreset, OnlyAUserPresetFileThatExists)
{
    KestrelAudioProcessor processor;  // its presets live in the test's own HOME
    auto& manager = *processor.presetManager;
    const auto user = manager.getUserFolder();
    // User files cover a plain preset, a nested one, and a directory whose name looks like a
    // preset, next to the factory Default.
    ASSERT_TRUE (user.getChildFile ("Mine.bren").replaceWithText ("<PARAMETERS_V2/>"));
    ASSERT_TRUE (user.getChildFile ("Drums").getChildFile ("Kick.bren").create());
    ASSERT_TRUE (user.getChildFile ("Folder.bren").createDirectory());
    ASSERT_TRUE (manager.getFactoryFolder().getChildFile ("Default.bren").existsAsFile());

    // Deletion is offered only when the trimmed reference, or a bare name, resolves to an existing
    // user file. Factory presets, blank references, missing files and directories are refused.
    const std::pair<const char*, bool> cases[] {
        { "User/Mine", true },        { "  User/Mine ", true },      { "Mine", true },
        { "User/Drums/Kick", true },  { "Factory/Default", false },  { "", false },
        { "   ", false },             { "User/Gone", false },        { "User/Folder", false },
    };

    for (auto [current, offered] : cases)
        EXPECT_EQ (canDeleteCurrentPreset (manager, current), offered) << "\"" << current << "\"";
}

//==============================================================================
TEST (PresetStepping, WrapsAtBothEndsInTheListsOrder)
{
    struct Case
    {
        const char* what;
        std::vector<PresetListEntry> list;
        const char* current;
        int direction;
        int target;
    };

    // Steps follow the list's own order, not a sorted order. The pair differs only in letter case.
    const auto three = listOf ({ "Factory/A", "Factory/Default", "User/Z" });
    const auto pair = listOf ({ "Factory/Default", "User/Mine", "User/mine" });

    // Targets are list indices that wrap at both ends. An unknown or empty current acts as index
    // 0, so ">" gives 1 and "<" the last. Matching ignores case and blanks, but an exact match
    // wins: "User/mine" is index 2, so ">" wraps to 0. An empty list gives −1.
    const Case cases[] {
        { "> from the last goes to the first", three, "User/Z", +1, 0 },
        { "< from the last", three, "User/Z", -1, 1 },
        { "< from the first goes to the last", three, "Factory/A", -1, 2 },
        { "> from the middle", three, "Factory/Default", +1, 2 },
        { "another case still finds it", three, "factory/default", +1, 2 },
        { "blanks around it", three, "  User/Z  ", -1, 1 },
        { "unknown: > goes to the second", three, "User/Gone", +1, 1 },
        { "unknown: < goes to the last", three, "User/Gone", -1, 2 },
        { "empty: as the first", three, "", +1, 1 },
        { "two presets a case apart: > from the second", pair, "User/mine", +1, 0 },
        { "two presets a case apart: < from the second", pair, "User/mine", -1, 1 },
        { "two presets a case apart: > from the first", pair, "User/Mine", +1, 2 },
        { "a bare name is the user preset", pair, "Mine", -1, 0 },
        { "one preset", listOf ({ "Factory/Default" }), "Factory/Default", +1, 0 },
        { "no presets", {}, "Factory/Default", +1, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presetStepTarget (c.list, c.current, c.direction), c.target) << c.what;
}

//==============================================================================
TEST (PresetDisplayText, TheNameBetweenBlanksMarkedWhileDirty)
{
    struct Case
    {
        const char* reference;
        bool dirty;
        bool listEmpty;
        const char* shown;
    };

    // The last part of the trimmed name is shown with a blank on each side, and " * " replaces the
    // trailing blank while dirty. An empty reference shows Default. An empty list shows Default
    // even when dirty.
    const Case cases[] {
        { "  User/Mine  ", false, false, " Mine " },
        { "User/Mine", true, false, " Mine * " },
        { "Mine", false, false, " Mine " },
        { "Factory/Sub/Warm", false, false, " Warm " },
        { "", false, false, " Default " },
        { "", true, false, " Default * " },
        { "User/Mine", false, true, " Default " },
        { "User/Mine", true, true, " Default " },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presetDisplayText (c.reference, c.dirty, c.listEmpty), c.shown)
            << "\"" << c.reference << "\"" << (c.dirty ? " dirty" : "") << (c.listEmpty ? " no list" : "");
}

TEST (SuggestedPresetName, ThePresetsOwnNameOrMyPreset)
{
    // The factory Default, in any case and with blanks, and the empty reference all suggest "My
    // Preset". Any other reference offers its last part.
    const std::pair<const char*, const char*> cases[] {
        { "Factory/Default", "My Preset" }, { " factory/DEFAULT ", "My Preset" }, { "", "My Preset" },
        { "Factory/Warm", "Warm" },         { "User/Drums/Kick", "Kick" },         { "Mine", "Mine" },
    };

    for (auto [reference, offered] : cases)
        EXPECT_EQ (suggestedPresetName (reference), offered) << reference;
}
