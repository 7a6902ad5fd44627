#pragma once

// The editor in a window over a presets folder that each test lays out itself
// (the factory presets that the processor wrote are cleared first), with the
// dialogs over the editor read and answered the way a user does.

#include "EditorWindowFixture.h"
#include "state/PresetTestSupport.h"

#include "ui/ConfirmContent.h"
#include "ui/EmbeddedDialogHost.h"
#include "ui/TextInputContent.h"

namespace kestrel::test
{
class EditorPresetTest : public EditorWindowTest
{
public:
    PresetManager& presets() { return *processor.presetManager; }

    void SetUp() override
    {
        EditorWindowTest::SetUp();
        clearPresets();
    }

    // Every test of the binary shares one home folder: each starts from an
    // empty presets folder with its "Factory" and "User" folders.
    void clearPresets()
    {
        const auto root = presets().getPresetsRoot();
        ASSERT_TRUE (root.isDirectory());

        for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false))
            child.deleteRecursively();

        ASSERT_TRUE (presets().getFactoryFolder().createDirectory());
        ASSERT_TRUE (presets().getUserFolder().createDirectory());
    }

    // A preset file for the reference; parameters it leaves out load at their defaults.
    juce::File writePreset (const juce::String& reference, testing_support::ParamTexts params = {})
    {
        const auto file = presets().resolvePresetFile (reference);
        EXPECT_NE (file, juce::File()) << reference;
        return testing_support::writeFile (file, testing_support::presetText (params));
    }

    void writePresets (std::initializer_list<const char*> references)
    {
        for (auto* reference : references)
            writePreset (reference);
    }

    //==============================================================================
    // The dialog on top, if it is a Content.
    template <typename Content>
    Content* dialog()
    {
        if (auto* host = dynamic_cast<BrenDialog::EmbeddedDialogHost*> (inspect->topDialogHost()))
            if (! host->isClosing())
                return dynamic_cast<Content*> (host->getContent());

        return nullptr;
    }

    BrenDialog::ConfirmContent* question() { return dialog<BrenDialog::ConfirmContent>(); }

    // A button of a dialog, clicked; then the fades run out.
    void answer (juce::Button& button)
    {
        button.triggerClick();
        runMessages (300);
    }

    // "Save Preset" from the menu, the name typed over the suggestion and saved.
    void saveAs (const juce::String& name)
    {
        editor->savePresetFromMenu();
        runMessages (50);
        auto* content = dialog<BrenDialog::PresetNameContent>();
        ASSERT_NE (content, nullptr);
        content->textField.setText (name, false);
        answer (content->confirmButton);
    }

    juce::String shownPreset()
    {
        tickBoth();
        return inspect->presetDisplay().getButtonText();
    }
};
} // namespace kestrel::test
