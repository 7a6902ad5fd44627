#pragma once

// The editor's two one-call dialogs, shown inside parent (normally the editor)
// through showEmbeddedDialog. Both return at once; the answer arrives later,
// once, on the message thread: 1 for confirm (the confirm button, or Return),
// 0 for cancel (the cancel button, or Escape). onResult may be empty.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A question or message. Captions show in upper case; an empty cancelText
// leaves a single button.
void showConfirmDialog (juce::Component* parent,
                        const juce::String& title,
                        const juce::String& message,
                        const juce::String& confirmText,
                        const juce::String& cancelText,
                        std::function<void (int result)> onResult);

// The "Save Preset" name dialog. The field opens focused with initialText
// selected, so typing replaces it; Return in the field confirms. onResult gets
// the field's text as it was when the dialog answered, also on cancel: look at
// the result first.
void showPresetNameDialog (juce::Component* parent,
                           const juce::String& title,
                           const juce::String& prompt,
                           const juce::String& initialText,
                           std::function<void (int result, const juce::String& text)> onResult);
