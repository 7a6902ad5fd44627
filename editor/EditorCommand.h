#pragma once

// The editor's keyboard commands. The key listener hands them to the editor's
// handleCommandMessage, which runs them at once; any other identifier does
// nothing there.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

enum class EditorCommand : int
{
    toggleInfoPanel = 0xC3A1, // I: open or close the options panel
    switchSlot = 0xC3A2,      // A: make the other A/B slot live
    toggleBypass = 0xC3A3,    // B: flip "Bypass"
    copySlotToOther = 0xC3A4, // C: copy the live slot into the other slot
    toggleMode = 0xC3A5,      // M: flip "MOD" (Classic and Vintage)
    openPresetMenu = 0xC3AA,  // P: open or close the preset menu
    nextPreset = 0xC3AB,      // Shift + Right arrow
    previousPreset = 0xC3AC,  // Shift + Left arrow
};

/** The command a key stands for, or none: the letters in either case and with
    any modifier, the arrows only with Shift. Says nothing about whether the
    editor takes keys at the moment. */
std::optional<EditorCommand> commandForKey (const juce::KeyPress& key);
