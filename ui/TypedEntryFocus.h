#pragma once

// The keyboard focus of a typed entry (a value typed into a knob or fader) in
// a plug-in's window, whatever the window manager does with the X focus.
//
// Some window managers (openbox in its default configuration, for one) focus
// the host's top-level window on every click, so the plug-in's own window
// loses the X focus and gets it back during the double-click that opens an
// entry. JUCE tells the focused component of each loss, remembers it, and on
// the way back gives the focus to the component it remembered, without a word
// to the one that has it since. When the loss came just before the field
// opened, that is the editor or a button clicked before, and the field is left
// without the keyboard. So:
//
//  - a field that opens takes the keyboard and makes the window remember it
//    (takeKeyboard), so that a focus coming back returns to the field;
//  - a field's loss of focus ends its entry only when another component took
//    the focus (a click elsewhere in the editor, Tab), or when the window lost
//    it while the pointer was outside (a click in another window). While the
//    pointer is over the window the entry stays open and takes the keyboard
//    back.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrenUI::TypedEntryFocus
{
/** Gives the keyboard focus to the field of an entry that opens, and makes its
    window remember the field as the component to give the focus back to. */
void takeKeyboard (juce::TextEditor& field);

/** For a field of an open entry that was told it lost the focus: true when the
    entry should end. When it should not and the field is without the focus,
    the field takes the keyboard back. */
bool lossEndsEntry (juce::TextEditor& field);
} // namespace BrenUI::TypedEntryFocus
