/*
 * Shows the editor's confirm dialog and preset-name dialog through showEmbeddedDialog. Each call
 * hands it three callables: a factory that creates the content, a setup step that receives the
 * content, its host and a finish function, and a handler that receives the content and the result.
 * wireButtons gives both contents the same confirm and cancel wiring and host look-and-feel. The
 * name dialog also makes Return confirm and selects its field's text. The caller's onResult is
 * moved into the result handler and is only called when non-empty.
 */
#include "editor/EditorDialogCalls.h"

#include "ui/ConfirmContent.h"
#include "ui/ShowEmbeddedDialog.h"
#include "ui/TextInputContent.h"

namespace
{
using Finish = std::function<void (int)>;

// The buttons answer through finish, and the host draws with the content's
// look-and-feel. Without a content or a host, finish is dropped unused.
template <typename Content>
bool wireButtons (Content* content, juce::Component* host, const Finish& finish)
{
    // Returning false lets the caller skip the rest of its setup; in that case no button answers
    // through finish.
    if (content == nullptr || host == nullptr)
        return false;

    // finish is captured by value, so each button keeps its own copy after wireButtons returns.
    content->confirmButton.onClick = [finish] { finish (BrenDialog::DialogResult::confirm); };
    content->cancelButton.onClick = [finish] { finish (BrenDialog::DialogResult::cancel); };

    auto& lookAndFeel = content->getDialogLookAndFeel();

    // The look-and-feel is only set when the host does not already use the content's.
    if (&host->getLookAndFeel() != &lookAndFeel)
        host->setLookAndFeel (&lookAndFeel);

    return true;
}
} // namespace

void showConfirmDialog (juce::Component* parent,
                        const juce::String& title,
                        const juce::String& message,
                        const juce::String& confirmText,
                        const juce::String& cancelText,
                        std::function<void (int)> onResult)
{
    using BrenDialog::ConfirmContent;

    BrenDialog::showEmbeddedDialog<ConfirmContent> (
        parent,
        [title, message, confirmText, cancelText] {
            // The strings are captured by value, so the factory still holds them after this
            // function has returned.
            return new ConfirmContent (title, message, confirmText, cancelText);
        },
        [] (ConfirmContent* content, juce::Component* host, Finish finish) {
            wireButtons (content, host, finish);
        },
        [onResult = std::move (onResult)] (ConfirmContent*, int result) {
            if (onResult)
                onResult (result);
        });
}

void showPresetNameDialog (juce::Component* parent,
                           const juce::String& title,
                           const juce::String& prompt,
                           const juce::String& initialText,
                           std::function<void (int, const juce::String&)> onResult)
{
    using BrenDialog::PresetNameContent;

    BrenDialog::showEmbeddedDialog<PresetNameContent> (
        parent,
        [title, prompt, initialText] { return new PresetNameContent (title, prompt, initialText); },
        [] (PresetNameContent* content, juce::Component* host, Finish finish) {
            // Without content or host, Return and the field focus are not wired either.
            if (! wireButtons (content, host, finish))
                return;

            content->onReturn = [finish] { finish (BrenDialog::DialogResult::confirm); };

            // Typing replaces the suggested name.
            auto& field = content->textField;
            field.grabKeyboardFocus();
            field.setCaretPosition (0);
            // Selects every character from 0 to the end, so the first keystroke replaces the
            // suggested name.
            field.setHighlightedRegion ({ 0, field.getTotalNumChars() });
        },
        [onResult = std::move (onResult)] (PresetNameContent* content, int result) {
            if (onResult)
                onResult (result, content != nullptr ? content->textField.getText() : juce::String());
        });
}
