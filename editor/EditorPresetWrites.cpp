// Saving the live state as a user preset (asking for a name, and before
// overwriting one) and deleting the active slot's user preset, from the preset
// menu's last two rows. Each step that shows a dialog is posted first, so that
// the menu has closed before the dialog opens; each answer finds the editor
// through a safe pointer and does nothing once it is gone.

#include "editor/EditorDialogCalls.h"
#include "editor/KestrelAudioProcessorEditor.h"

#include "ui/EmbeddedDialogHost.h"

namespace
{
using EditorPointer = juce::Component::SafePointer<KestrelAudioProcessorEditor>;

const juce::String invalidNameTitle { "Invalid Name" };
const juce::String invalidNameMessage { "This preset name can't be used. Please choose another name." };
const juce::String saveFailedMessage { "We couldn't save your preset. Please try again." };
const juce::String deleteTitle { "Delete Preset" };

struct Message
{
    juce::String title, text;
};

// The editor's message for a failed save, by result code alone.
Message saveFailure (int code)
{
    switch (code)
    {
        case PresetResult::notAUserPreset:
            return { invalidNameTitle, invalidNameMessage };

        case PresetResult::folderNotCreatable:
        case PresetResult::notWritable:
        case PresetResult::temporaryNotOpened:
        case PresetResult::writeFailed:
        case PresetResult::replaceFailed:
            return { "Preset not saved", saveFailedMessage };

        case PresetResult::notSerialisable:
            return { "Save Failed", saveFailedMessage };

        default:
            return { "Save Failed", {} };
    }
}

void showMessage (juce::Component* parent, const juce::String& title, const juce::String& text)
{
    showConfirmDialog (parent, title, text, "OK", {}, nullptr);
}

// Runs step on the editor later, from the message queue, while it exists.
template <typename Step>
void post (KestrelAudioProcessorEditor* editor, Step step)
{
    juce::MessageManager::callAsync ([safe = EditorPointer (editor), step = std::move (step)]
                                     {
                                         if (auto* e = safe.getComponent())
                                             step (*e);
                                     });
}
} // namespace

//==============================================================================
void KestrelAudioProcessorEditor::savePresetFromMenu()
{
    if (presetMenuCallout != nullptr)
        closePresetMenu();

    closeCallout();

    if (isClosing.load())
        return;

    if (! presetListScanned)
        rescanPresets();

    post (this, [] (KestrelAudioProcessorEditor& e) { e.showSavePresetDialog(); });
}

void KestrelAudioProcessorEditor::showSavePresetDialog()
{
    if (isClosing.load())
        return;

    showPresetNameDialog (this, "Save Preset", "Enter a name for the new preset",
                          suggestedPresetName (slotPresetPaths[(size_t) activeSlot()]),
                          [editor = EditorPointer (this)] (int result, const juce::String& text)
                          {
                              if (editor != nullptr)
                                  editor->presetNameEntered (result, text);
                          });
}

void KestrelAudioProcessorEditor::presetNameEntered (int result, const juce::String& text)
{
    if (result != BrenDialog::DialogResult::confirm)
    {
        repaint();
        return;
    }

    // The name dialog has gone: after a refused name the user starts again.
    const auto name = sanitisePresetName (text);

    if (name.isEmpty())
    {
        showMessage (this, invalidNameTitle, invalidNameMessage);
        repaint();
        return;
    }

    const auto path = juce::String (userFolderName) + "/" + name;

    if (presetManager == nullptr)
        return;

    // Asked of the file system, not of the list: on a file system that ignores
    // letter case, "mine" is the existing "Mine".
    if (const auto existing = presetManager->resolvePresetFile (path);
        existing != juce::File() && existing.existsAsFile())
    {
        showConfirmDialog (this, "Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?", "OVERWRITE",
                           "CANCEL", [editor = EditorPointer (this), path] (int answer)
                           {
                               if (answer == BrenDialog::DialogResult::confirm && editor != nullptr)
                                   editor->overwriteConfirmed (path);
                           });
        return;
    }

    overwriteConfirmed (path);
}

void KestrelAudioProcessorEditor::overwriteConfirmed (const juce::String& path)
{
    saveUserPreset (path);
    repaint();
}

// Holds the state lock from reading the live state to loading the new preset
// back, so that the file and the slot's new baseline agree.
void KestrelAudioProcessorEditor::saveUserPreset (const juce::String& path)
{
    const juce::ScopedLock lock (processor.stateLock);

    if (presetManager == nullptr)
        return;

    const auto result = presetManager->saveUserPreset (path);

    if (result.wasOk())
    {
        rescanPresets();
        loadPreset (path);
        return;
    }

    const auto message = saveFailure (result.code);
    showMessage (this, message.title, message.text);
}

//==============================================================================
// The reference is taken now: the file named in the question is the one
// deleted, even when the active slot changes before the answer.
void KestrelAudioProcessorEditor::requestDeletePreset()
{
    closeCallout();

    if (isClosing.load())
        return;

    if (! presetListScanned)
        rescanPresets();

    const auto cur = slotPresetPaths[(size_t) activeSlot()].trim();

    if (cur.isEmpty())
    {
        post (this, [] (KestrelAudioProcessorEditor& e) { e.showNoPresetSelected(); });
        return;
    }

    if (isNonUserPresetPath (cur))
    {
        post (this, [] (KestrelAudioProcessorEditor& e) { e.showFactoryDeleteRefusal(); });
        return;
    }

    juce::String folder, displayName (cur);
    splitPresetPath (cur, folder, displayName);
    post (this, [displayName, cur] (KestrelAudioProcessorEditor& e) { e.confirmDeletePreset (displayName, cur); });
}

void KestrelAudioProcessorEditor::showNoPresetSelected()
{
    if (! isClosing.load())
        showMessage (this, deleteTitle, "No preset selected. Select a preset to delete.");
}

void KestrelAudioProcessorEditor::showFactoryDeleteRefusal()
{
    showMessage (this, deleteTitle, "Factory presets cannot be deleted.");
}

void KestrelAudioProcessorEditor::confirmDeletePreset (const juce::String& displayName, const juce::String& path)
{
    showConfirmDialog (this, deleteTitle,
                       "Are you sure you want to permanently delete\n\"" + displayName + "\"?", "Delete", "Cancel",
                       [editor = EditorPointer (this), path] (int result)
                       {
                           if (editor != nullptr)
                               editor->deletePresetConfirmed (result, path);
                       });
}

void KestrelAudioProcessorEditor::deletePresetConfirmed (int result, const juce::String& path)
{
    if (result != BrenDialog::DialogResult::confirm)
    {
        repaint();
        return;
    }

    // A file that is already gone counts as deleted.
    if (presetManager == nullptr || ! presetManager->deleteUserPreset (path))
    {
        showMessage (this, deleteTitle, "We couldn't delete this preset. Please try again.");
        return;
    }

    rescanPresets();
    loadPreset (defaultPresetReference);
    repaint();
}
