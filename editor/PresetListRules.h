#pragma once

// The rules behind the editor's preset browser, apart from any component: how
// a preset reference splits into folder and name, which references are user
// presets, how the presets on disk group and order into the preset menu's
// rows, whether the current preset may be deleted, how tall the menu is, which list entry a slot's reference stands for,
// where "<" and ">" go from it, what the preset display reads and which name
// the "Save Preset" dialog offers. The editor (EditorPresets.cpp,
// EditorPresetMenu.cpp, EditorPresetWrites.cpp) calls them with its own list.
//
// Functions of their arguments alone (canDeleteCurrentPreset also looks at
// the disk); any thread.

#include "editor/PresetCalloutContent.h"
#include "state/PresetManager.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** One preset of the editor's list: its reference, a display name and whether it is a factory preset. */
struct PresetListEntry
{
    juce::String path;  // a preset reference, "Factory/Default"
    juce::String name;  // the editor's list: the reference again; the menu: the part after the last "/"
    bool isFactory = false;
};

/** The presets of the menu by folder: every folder but "User" (any case) in
    folders, by exact folder name; the user's presets, and any reference without
    a folder, in user. */
struct PresetMenuGroups
{
    std::map<juce::String, std::vector<PresetListEntry>> folders;
    std::vector<PresetListEntry> user;
};

/** The folder (before the first "/") and the name (after the last "/") of a
    reference; false, with both left as they were, when either would be empty. */
bool splitPresetPath (const juce::String& path, juce::String& folder, juce::String& name);

/** True for a reference with a folder other than "User" (any case). A bare
    name is a user preset. */
bool isNonUserPresetPath (const juce::String& path);

/** The list's entries grouped and ordered for the menu: "Factory" with its
    default preset first, every folder in natural order of the names, the user's
    presets in natural order of their references. An empty list gives the one
    user row Default ("Factory/Default"). */
PresetMenuGroups collectPresetMenuEntries (const std::vector<PresetListEntry>& presetList);

/** The menu's rows: a header and the presets of each folder ("Factory" first,
    the others in natural order), the "User" header and the user's presets, then
    the separator, "Save Preset" and "Delete Current Preset". The preset whose
    reference is current (a bare name standing for "User/" + name) is ticked. */
std::vector<PresetMenuRow> presetMenuRows (const PresetMenuGroups& groups, const juce::String& current);

/** Whether "Delete Current Preset" is offered: only for a user preset whose
    file exists (not a folder). Reads the file system. */
bool canDeleteCurrentPreset (const PresetManager& manager, const juce::String& current);

/** The menu's height in pixels: 28 a row shown (a folded folder's presets are
    not) and 8 of padding, 400 from fifteen rows on. */
int presetMenuHeight (const std::vector<PresetMenuRow>& rows, const std::map<juce::String, bool>& folderExpanded);

/** The list entry that a slot's reference stands for, or -1: the reference
    trimmed, a bare name taken as "User/" + name; an entry spelt exactly so
    first, else the first that differs only in letter case. */
int indexOfPresetReference (const std::vector<PresetListEntry>& presetList, const juce::String& reference);

/** The index that "<" (direction -1) or ">" (+1) loads from the reference,
    wrapping at both ends; an unknown reference counts as the first entry. -1
    for an empty list. */
int presetStepTarget (const std::vector<PresetListEntry>& presetList, const juce::String& reference, int direction);

/** The preset display's caption: the name of the reference (" Default " while
    there is no list), " *" after it while the slot is dirty, a blank each side. */
juce::String presetDisplayText (const juce::String& reference, bool dirty, bool listEmpty);

/** The name that the "Save Preset" dialog offers: the current preset's own
    name, or "My Preset" on the default preset or none. */
juce::String suggestedPresetName (const juce::String& reference);
