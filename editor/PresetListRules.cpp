/*
 * Turns the editor's flat list of preset references into the preset menu's rows and answers the
 * browser's per-reference questions. collectPresetMenuEntries groups and sorts the list, and
 * presetMenuRows takes that result, orders the folders and appends header, preset and action rows.
 * presetMenuHeight counts those rows against the editor's folder map, using PresetCalloutContent's
 * row height, padding and row limit so both agree on the menu's size. The remaining functions each
 * look at one reference, mostly through listedForm and splitPresetPath. No function keeps state
 * between calls.
 */
#include "editor/PresetListRules.h"

#include "state/PresetNames.h"
#include "state/PresetPaths.h"

#include <algorithm>

namespace
{
constexpr int menuRowHeight = BrenDialog::PresetCalloutContent::rowHeight;
// Padding on both sides: 2 × 4 = 8 pixels, so fourteen rows give 14 × 28 + 8 = 400.
constexpr int menuPadding = 2 * BrenDialog::PresetCalloutContent::padding;
constexpr int menuMaxRows = BrenDialog::PresetCalloutContent::maxVisibleRows;
constexpr int menuMaxHeight = menuMaxRows * menuRowHeight + menuPadding;  // 400

const juce::String userFolderPrefix = juce::String (userFolderName) + "/";
const juce::String suggestedNewPresetName { "My Preset" };
const juce::String defaultPresetName { "Default" };

// A slot's reference as the list spells it: trimmed, a bare name in "User".
juce::String listedForm (const juce::String& reference)
{
    const auto t = reference.trim();
    // " Mine " gives "User/Mine", "Factory/Default" stays as it is, and a blank reference stays
    // empty so callers can test for no reference.
    return t.isEmpty() || t.containsChar ('/') ? t : userFolderPrefix + t;
}

bool naturalLowerCaseLess (const juce::String& a, const juce::String& b)
{
    return naturalPresetLess (a.toLowerCase(), b.toLowerCase());
}

PresetMenuRow presetRow (const PresetListEntry& entry, const juce::String& current)
{
    PresetMenuRow row;
    row.kind = PresetMenuRow::preset;
    row.key = entry.path;
    row.label = entry.name;
    // An exact comparison: a current "user/mine" does not tick "User/Mine".
    row.isCurrent = entry.path == current;
    row.isFactory = isNonUserPresetPath (entry.path);
    return row;
}

PresetMenuRow headerRow (const juce::String& folder)
{
    PresetMenuRow row;
    row.kind = PresetMenuRow::folderHeader;
    row.key = folder;
    row.label = folder.toUpperCase();
    return row;
}
} // namespace

//==============================================================================
bool splitPresetPath (const juce::String& path, juce::String& folder, juce::String& name)
{
    const auto slash = path.indexOfChar ('/');

    // Rejects no slash (-1), a leading slash (0) and a slash as the last character, so "Factory/"
    // fails.
    if (slash <= 0 || slash >= path.length() - 1)
        return false;

    auto folderPart = path.substring (0, slash);
    auto namePart = path.fromLastOccurrenceOf ("/", false, false);

    // "A/B/" passes the test above but leaves an empty name here; "A/B/C" gives folder "A" and
    // name "C".
    if (folderPart.isEmpty() || namePart.isEmpty())
        return false;

    folder = std::move (folderPart);
    name = std::move (namePart);
    return true;
}

bool isNonUserPresetPath (const juce::String& path)
{
    // Backslashes count as separators, and the prefix test ignores case, so "user/x" is a user
    // preset.
    const auto t = path.trim().replaceCharacter ('\\', '/');
    return t.containsChar ('/') && ! t.startsWithIgnoreCase (userFolderPrefix);
}

//==============================================================================
PresetMenuGroups collectPresetMenuEntries (const std::vector<PresetListEntry>& presetList)
{
    PresetMenuGroups groups;

    for (const auto& e : presetList)
    {
        juce::String folder, name;

        // Bare names and references that do not split keep their own name and go to the user
        // group.
        if (! splitPresetPath (e.path, folder, name))
        {
            groups.user.push_back (e);
            continue;
        }

        // Keeps the full reference as the key but shows only the part after the last slash.
        PresetListEntry shown { e.path, name, e.isFactory };

        if (folder.equalsIgnoreCase (userFolderName))
            groups.user.push_back (std::move (shown));
        else
            groups.folders[folder].push_back (std::move (shown));
    }

    for (auto it = groups.folders.begin(); it != groups.folders.end();)
        it = it->second.empty() ? groups.folders.erase (it) : std::next (it);

    for (auto& [folder, entries] : groups.folders)
    {
        const auto defaultFirst = folder.equalsIgnoreCase (factoryFolderName);
        std::stable_sort (entries.begin(), entries.end(), [defaultFirst] (const auto& a, const auto& b)
                          { return defaultFirstPresetLess (a.path, a.name, b.path, b.name, defaultFirst); });
    }

    std::stable_sort (groups.user.begin(), groups.user.end(),
                      [] (const auto& a, const auto& b) { return naturalPresetLess (a.path, b.path); });

    // A list with no presets still yields one row, the Default preset.
    if (groups.folders.empty() && groups.user.empty())
        groups.user.push_back ({ defaultPresetReference, defaultPresetName, true });

    return groups;
}

std::vector<PresetMenuRow> presetMenuRows (const PresetMenuGroups& groups, const juce::String& current)
{
    std::vector<juce::String> names;

    for (const auto& folder : groups.folders)
        names.push_back (folder.first);

    std::stable_sort (names.begin(), names.end(), naturalLowerCaseLess);

    const auto factory = std::find_if (names.begin(), names.end(),
                                       [] (const juce::String& n) { return n.equalsIgnoreCase (factoryFolderName); });

    // Moves Factory to the front and keeps the others' order: [Bass, Factory, Keys] becomes
    // [Factory, Bass, Keys].
    if (factory != names.end())
        std::rotate (names.begin(), factory, std::next (factory));

    auto user = groups.user;
    std::stable_sort (user.begin(), user.end(),
                      [] (const auto& a, const auto& b) { return naturalLowerCaseLess (a.path, b.path); });

    // Computed once so that a bare current name ticks its "User/" entry.
    const auto ticked = listedForm (current);
    std::vector<PresetMenuRow> rows;
    rows.reserve (256);

    for (const auto& folder : names)
    {
        rows.push_back (headerRow (folder));

        for (const auto& entry : groups.folders.at (folder))
            rows.push_back (presetRow (entry, ticked));
    }

    // The User header is always added, even with no user presets.
    rows.push_back (headerRow (userFolderName));

    for (const auto& entry : user)
        rows.push_back (presetRow (entry, ticked));

    // Action rows keep an empty key and label; the delete row is added whatever
    // canDeleteCurrentPreset says.
    for (int kind : { PresetMenuRow::separator, PresetMenuRow::savePreset, PresetMenuRow::deleteCurrentPreset })
    {
        PresetMenuRow action;
        action.kind = kind;
        rows.push_back (action);
    }

    return rows;
}

bool canDeleteCurrentPreset (const PresetManager& manager, const juce::String& current)
{
    const auto cur = current.trim();

    if (cur.isEmpty() || isNonUserPresetPath (cur))
        return false;

    const auto file = manager.resolvePresetFile (cur);
    // A default File means the reference did not resolve.
    return file != juce::File() && file.existsAsFile();
}

int presetMenuHeight (const std::vector<PresetMenuRow>& rows, const std::map<juce::String, bool>& folderExpanded)
{
    int shown = 0;
    bool folderOpen = true;  // rows before any header show

    for (const auto& row : rows)
    {
        if (row.kind == PresetMenuRow::folderHeader)
        {
            const auto found = folderExpanded.find (row.folderKey());
            folderOpen = found == folderExpanded.end() || found->second;
        }

        // Headers and action rows always count; presets count only in open folders. A folded
        // Factory with ten presets and an open User with three gives 1 + 1 + 3 + 3 = 8 rows, so 8
        // × 28 + 8 = 232.
        if (row.kind != PresetMenuRow::preset || folderOpen)
            ++shown;
    }

    return shown <= menuMaxRows ? shown * menuRowHeight + menuPadding : menuMaxHeight;
}

//==============================================================================
int indexOfPresetReference (const std::vector<PresetListEntry>& presetList, const juce::String& reference)
{
    const auto wanted = listedForm (reference);

    if (wanted.isEmpty())
        return -1;

    // Exactly first: on a file system that tells letter case apart, User/Mine
    // and User/mine are two presets.
    for (size_t i = 0; i < presetList.size(); ++i)
        if (presetList[i].path == wanted)
            return (int) i;

    // Falls back to the first entry that differs only in letter case.
    for (size_t i = 0; i < presetList.size(); ++i)
        if (presetList[i].path.equalsIgnoreCase (wanted))
            return (int) i;

    return -1;
}

int presetStepTarget (const std::vector<PresetListEntry>& presetList, const juce::String& reference, int direction)
{
    const auto n = (int) presetList.size();

    if (n == 0)
        return -1;

    const auto index = indexOfPresetReference (presetList, reference);
    // With n = 5 and an unknown reference (index -1 counts as 0), "<" gives (5 + 0 - 1) % 5 = 4,
    // the last entry; from index 4, ">" wraps to 0.
    return ((n + juce::jmax (index, 0) + direction) % n + n) % n;
}

juce::String presetDisplayText (const juce::String& reference, bool dirty, bool listEmpty)
{
    if (listEmpty)
        return " " + defaultPresetName + " ";

    auto p = reference.trim();

    if (p.isEmpty())
        p = defaultPresetName;

    juce::String folder, shown (p);
    // When the split fails, shown keeps p, so a bare "Mine" that is dirty reads " Mine * ".
    splitPresetPath (p, folder, shown);

    return " " + shown + (dirty ? " *" : "") + " ";
}

juce::String suggestedPresetName (const juce::String& reference)
{
    const auto cur = reference.trim();

    if (cur.isEmpty() || cur.equalsIgnoreCase (defaultPresetReference))
        return suggestedNewPresetName;

    juce::String folder, name (cur);
    // When the split fails, name stays the whole trimmed reference.
    splitPresetPath (cur, folder, name);
    return name;
}
