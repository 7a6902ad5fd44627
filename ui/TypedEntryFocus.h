#pragma once

// The keyboard focus of a typed entry (a value typed into a knob or fader) in
// a plug-in's window, whatever the window manager does with the X focus.
//
// Some window managers (openbox in its default configuration, for one) focus
// the host's top-level window on every click, so the plug-in's own window
// loses the X focus and gets it back during a double-click. JUCE reports each
// loss to the focused component, and on the way back restores the focus to
// whichever component held it at the loss: when the loss came just before the
// double-click opened the entry, that is the editor, and the entry's field is
// left without the keyboard, silently. Two rules keep the entry working:
//
//  - a field's loss of focus ends its entry only when another component took
//    the focus (a click elsewhere in the editor, Tab), or when the window lost
//    it while the pointer was outside (a click in another window). While the
//    pointer is over the window the entry stays open and takes the keyboard
//    back;
//  - when the window system hands the focus back to the editor, an open
//    entry inside it takes the keyboard (giveKeyboardBack).
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrenUI::TypedEntryFocus
{
/** Marks a field as the field of an open typed entry, or no longer. */
void setOpen (juce::TextEditor& field, bool isOpen);

/** For a field of an open entry that was told it lost the focus: true when the
    entry should end. When it should not and the field is without the focus,
    the field takes the keyboard back. */
bool lossEndsEntry (juce::TextEditor& field);

/** Gives the keyboard to the field of an open entry inside root that lacks it;
    true when there was one. */
bool giveKeyboardBack (juce::Component& root);
} // namespace BrenUI::TypedEntryFocus
