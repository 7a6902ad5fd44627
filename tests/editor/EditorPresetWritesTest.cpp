// Saving, overwriting and deleting user presets from the editor: the dialogs
// a user sees, the files on disk and the slot afterwards.

#include "EditorPresetTestSupport.h"

#include <algorithm>
#include <thread>

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;

class EditorPresetWrites : public EditorPresetTest
{
public:
    void SetUp() override
    {
        EditorPresetTest::SetUp();
        // Every test starts with Factory/Default on disk, so a fresh slot shows " Default " and a
        // deleted current preset has something to fall back to.
        writePreset ("Factory/Default");
    }

    // Tests write the files they need before calling this.
    void openInWindow()
    {
        open();
        showInWindow();
    }

    // The name is used as typed plus ".bren", with no cleaning, so a test can check what the
    // preset manager made of a typed name, e.g. that "Foo.bren" ends up as "Foo.bren" on disk and
    // not "Foo.bren.bren".
    juce::File userFile (const juce::String& name) { return presets().getUserFolder().getChildFile (name + ".bren"); }

    // The inputGain that a preset file stores.
    float storedInputGain (const juce::File& file)
    {
        // Reads the file as XML and scans its top-level children for the one whose "id" is
        // ids::inputGain, returning its "value" attribute.
        auto xml = juce::XmlDocument::parse (file);
        EXPECT_NE (xml, nullptr) << file.getFullPathName();

        if (xml != nullptr)
            for (auto* param : xml->getChildIterator())
                if (param->getStringAttribute ("id") == ids::inputGain)
                    return (float) param->getDoubleAttribute ("value");

        // Returned when the file does not parse or has no inputGain; it is far from every expected
        // gain, so EXPECT_NEAR fails instead of passing by chance.
        return -1000.0f;
    }
};

//==============================================================================
TEST_F (EditorPresetWrites, SavingANewPresetMakesItTheSlotsCleanPreset)
{
    openInWindow();
    // The edit makes slot 0 dirty, which the display marks with " * " after the name.
    setValue (ids::inputGain, 5.0f);
    ASSERT_EQ (shownPreset(), " Default * ");

    saveAs ("Drum Bus");

    // A name not yet on disk is saved straight away, with no question over the editor.
    EXPECT_EQ (question(), nullptr) << "no question for a new name";
    ASSERT_TRUE (userFile ("Drum Bus").existsAsFile());
    EXPECT_NEAR (storedInputGain (userFile ("Drum Bus")), 5.0f, 1.0e-3f);
    // Both the processor and the editor's own copy of the slot must hold the new reference.
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Drum Bus");
    EXPECT_EQ (inspect->slotPresetPath (0), "User/Drum Bus");
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_EQ (shownPreset(), " Drum Bus ");

    // The editor's list already has the new entry without the test calling rescanPresets.
    const auto& list = inspect->presetList();
    EXPECT_TRUE (std::any_of (list.begin(), list.end(), [] (const PresetListEntry& e) { return e.path == "User/Drum Bus"; }));
}

TEST_F (EditorPresetWrites, AnExistingNameAsksBeforeItIsOverwritten)
{
    // Mine holds inputGain 1 on disk; the file's text is kept to prove that cancelling writes
    // nothing.
    writePreset ("User/Mine", { { "inputGain", "1" } });
    writePreset ("Factory/Warm");
    openInWindow();
    // Slot 0 now holds a dirty Factory preset, so a cancelled overwrite must leave both that path
    // and the dirty flag.
    editor->loadPreset ("Factory/Warm");
    setValue (ids::inputGain, 7.0f);
    const auto before = userFile ("Mine").loadFileAsString();

    saveAs ("Mine");
    auto* ask = question();
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->header.title.getText(), "Overwrite Preset");
    EXPECT_EQ (ask->message.getText(), "\"Mine\" already exists. Overwrite it?");
    EXPECT_EQ (ask->confirmButton.getButtonText(), "OVERWRITE");
    EXPECT_EQ (ask->cancelButton.getButtonText(), "CANCEL");

    answer (ask->cancelButton);
    EXPECT_EQ (userFile ("Mine").loadFileAsString(), before);
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Warm");
    EXPECT_TRUE (processor.isSlotDirty (0));

    // The name dialog is opened again from the start; the second question is answered with
    // OVERWRITE, and 7 must then reach the file.
    saveAs ("Mine");
    ask = question();
    ASSERT_NE (ask, nullptr);
    answer (ask->confirmButton);
    EXPECT_NEAR (storedInputGain (userFile ("Mine")), 7.0f, 1.0e-3f);
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Mine");
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_EQ (shownPreset(), " Mine ");
}

TEST_F (EditorPresetWrites, TypedNamesAreCleanedOrRefused)
{
    struct Case
    {
        const char* typed;
        // savedAs names the file expected in the user folder, or is null when the dialog must
        // refuse the name.
        const char* savedAs;  // null: refused
    };

    // "Foo.bren" loses its extension and is saved as "Foo"; "." and "CON" must be refused wherever
    // the tests run.
    const Case cases[] { { "Foo.bren", "Foo" }, { ".", nullptr }, { "CON", nullptr } };

    openInWindow();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // The count taken before the save proves that a refused name leaves no file behind.
        const auto filesBefore = presets().getUserFolder().getNumberOfChildFiles (juce::File::findFiles);
        saveAs (c.typed);

        if (c.savedAs != nullptr)
        {
            EXPECT_EQ (question(), nullptr);
            EXPECT_TRUE (userFile (c.savedAs).existsAsFile());
            EXPECT_EQ (processor.getSlotPresetPath (0), juce::String ("User/") + c.savedAs);
            // After a save the slot points at the new preset, and the next case saves from there.
            continue;
        }

        auto* refusal = question();
        ASSERT_NE (refusal, nullptr);
        EXPECT_EQ (refusal->header.title.getText(), "Invalid Name");
        EXPECT_EQ (refusal->message.getText(), "This preset name can't be used. Please choose another name.");
        // The refusal offers only its confirm button.
        EXPECT_FALSE (refusal->cancelButton.isVisible());
        EXPECT_EQ (presets().getUserFolder().getNumberOfChildFiles (juce::File::findFiles), filesBefore);
        // The refusal is dismissed before the next case, because dialog<> only looks at the dialog
        // on top.
        answer (refusal->confirmButton);
    }
}

TEST_F (EditorPresetWrites, AFailedSaveSaysSoAndLeavesBothSlotsAsTheyWere)
{
    openInWindow();
    setValue (ids::inputGain, 3.0f);
    // Lets the editor and processor settle the edit before the snapshot below.
    tickBoth();

    // The user folder has become a file.
    ASSERT_TRUE (presets().getUserFolder().deleteRecursively());
    // With a plain file where the user folder should be, writing the preset under it fails.
    ASSERT_TRUE (presets().getUserFolder().replaceWithText ("not a folder"));

    // A snapshot of every parameter and of both slots' path and dirty flag, compared after the
    // failure.
    const auto values = testing_support::allPlainValues (processor.parameters);
    const juce::String paths[] { processor.getSlotPresetPath (0), processor.getSlotPresetPath (1) };
    const bool dirty[] { processor.isSlotDirty (0), processor.isSlotDirty (1) };

    saveAs ("Mine");

    auto* failure = question();
    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->header.title.getText(), "Preset not saved");
    EXPECT_EQ (failure->message.getText(), "We couldn't save your preset. Please try again.");
    EXPECT_EQ (testing_support::allPlainValues (processor.parameters), values);

    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ (processor.getSlotPresetPath (slot), paths[slot]);
        EXPECT_EQ (processor.isSlotDirty (slot), dirty[slot]);
    }

    EXPECT_EQ (shownPreset(), " Default * ");
    answer (failure->confirmButton);

    // Removes the plain file at the user folder's path; every test of the binary shares one home
    // folder.
    presets().getUserFolder().deleteFile();
}

TEST_F (EditorPresetWrites, TheNameDialogOffersTheCurrentPresetsName)
{
    writePresets ({ "Factory/Warm", "User/Drums/Kick" });
    openInWindow();

    // Factory/Default offers "My Preset", not its own name; the others offer the last part of the
    // reference, so "User/Drums/Kick" offers "Kick".
    const std::pair<const char*, const char*> cases[] {
        { "Factory/Default", "My Preset" }, { "Factory/Warm", "Warm" }, { "User/Drums/Kick", "Kick" },
    };

    for (auto [current, offered] : cases)
    {
        SCOPED_TRACE (current);
        editor->loadPreset (current);
        editor->savePresetFromMenu();
        runMessages (50);

        auto* name = dialog<BrenDialog::PresetNameContent>();
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (name->header.title.getText(), "Save Preset");
        EXPECT_EQ (name->message.getText(), "Enter a name for the new preset");
        EXPECT_EQ (name->textField.getText(), offered);
        // The whole suggestion is selected, so typing replaces it.
        EXPECT_EQ (name->textField.getHighlightedText(), offered);
        answer (name->cancelButton);
        EXPECT_EQ (processor.getSlotPresetPath (0), current);
    }
}

//==============================================================================
// From the menu's row, as a user does it.
TEST_F (EditorPresetWrites, DeletingTheCurrentUserPresetAsksThenLoadsTheDefault)
{
    writePreset ("User/Mine", { { "inputGain", "2" } });
    openInWindow();
    editor->loadPreset ("User/Mine");
    // The edit after loading proves that a dirty preset can still be deleted.
    setValue (ids::threshold, -30.0f);

    editor->togglePresetMenu();
    runMessages (300);
    auto* content = inspect->presetMenuContent();
    ASSERT_NE (content, nullptr);
    const auto rows = content->getShownRows();
    // For a user preset, the menu's last row is the one that deletes the current preset.
    ASSERT_EQ (rows.back().kind, PresetMenuRow::deleteCurrentPreset);
    const auto lastRow = (int) rows.size() - 1;
    const auto viewY = content->getList().getViewport()->getViewPositionY();
    // Each row lies 28 pixels below the one before. With lastRow 2 and no scroll, y = 55 + 4 + 56
    // + 14 = 129; subtracting viewY keeps the point on the row when the list is scrolled.
    click (juce::Point<float> (300.0f, (float) (55 + 4 + lastRow * 28 + 14 - viewY)));
    runMessages (50);

    // The click closes the menu before the question appears.
    EXPECT_EQ (inspect->presetMenu(), nullptr);
    auto* ask = question();
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->header.title.getText(), "Delete Preset");
    EXPECT_EQ (ask->message.getText(), "Are you sure you want to permanently delete\n\"Mine\"?");
    EXPECT_EQ (ask->confirmButton.getButtonText(), "DELETE");
    EXPECT_EQ (ask->cancelButton.getButtonText(), "CANCEL");

    answer (ask->confirmButton);
    EXPECT_EQ (question(), nullptr);
    EXPECT_FALSE (userFile ("Mine").exists());
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_EQ (inspect->slotPresetPath (0), "Factory/Default");
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_EQ (shownPreset(), " Default ");
}

TEST_F (EditorPresetWrites, CancellingKeepsThePresetAndAFileAlreadyGoneCountsAsDeleted)
{
    writePreset ("User/Mine");
    openInWindow();
    editor->loadPreset ("User/Mine");

    // Asks about deleting the slot's current preset directly, without going through the menu.
    editor->requestDeletePreset();
    runMessages (50);
    ASSERT_NE (question(), nullptr);
    answer (question()->cancelButton);
    EXPECT_TRUE (userFile ("Mine").existsAsFile());
    EXPECT_EQ (processor.getSlotPresetPath (0), "User/Mine");

    editor->requestDeletePreset();
    runMessages (50);
    ASSERT_NE (question(), nullptr);
    // The file is removed while the question is open; confirming must still count as a deletion,
    // with no failure message.
    ASSERT_TRUE (userFile ("Mine").deleteFile());  // gone behind the question's back
    answer (question()->confirmButton);

    EXPECT_EQ (question(), nullptr) << "no message";
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
    EXPECT_EQ (shownPreset(), " Default ");
}

// A name of 64 characters of four bytes each would need a file name of 261
// bytes; the name is cut, at a character boundary, to what fits in 255.
TEST_F (EditorPresetWrites, ANameLongInBytesIsSavedCutToFitListedLoadedAndDeleted)
{
    // Repeats one character that takes four bytes in UTF-8 n times.
    const auto fourBytes = [] (int n) { return juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\xa0\x80\x8b"), n); };
    // 62 characters are 248 bytes, plus ".bren" gives 253, which fits in 255; 63 characters would
    // give 257, so a 64-character name is cut to 62.
    const auto name = fourBytes (62);
    const auto reference = "User/" + name;
    openInWindow();
    setValue (ids::inputGain, 4.0f);

    saveAs (fourBytes (64));

    EXPECT_EQ (question(), nullptr) << "saved without a message";
    ASSERT_TRUE (userFile (name).existsAsFile());
    EXPECT_EQ ((userFile (name).getFileName().getNumBytesAsUTF8()), (size_t) 253);
    // Exactly one entry in the user folder: no second or partial file was written.
    EXPECT_EQ (presets().getUserFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_TRUE (presets().listPresetFiles().contains (reference));
    EXPECT_EQ (processor.getSlotPresetPath (0), reference);
    EXPECT_FALSE (processor.isSlotDirty (0));
    EXPECT_EQ (shownPreset(), " " + name + " ");

    const auto listed = std::any_of (inspect->presetList().begin(), inspect->presetList().end(),
                                     [&reference] (const PresetListEntry& e) { return e.path == reference; });
    EXPECT_TRUE (listed) << "in the editor's list";

    // Default stores no inputGain, so it loads at 0; the reload back to 4 shows that the cut name
    // still resolves to the saved file.
    editor->loadPreset ("Factory/Default");
    EXPECT_FLOAT_EQ (rawValue (ids::inputGain), 0.0f);
    editor->loadPreset (reference);
    EXPECT_NEAR (rawValue (ids::inputGain), 4.0f, 1.0e-3f);
    EXPECT_EQ (processor.getSlotPresetPath (0), reference);

    editor->requestDeletePreset();
    runMessages (50);
    auto* ask = question();
    ASSERT_NE (ask, nullptr);
    // The question quotes the whole cut name.
    EXPECT_EQ (ask->message.getText(), "Are you sure you want to permanently delete\n\"" + name + "\"?");
    answer (ask->confirmButton);

    EXPECT_EQ (question(), nullptr);
    EXPECT_FALSE (userFile (name).exists());
    EXPECT_FALSE (presets().listPresetFiles().contains (reference));
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Default");
}

TEST_F (EditorPresetWrites, AFailedDeletionSaysSoAndChangesNothing)
{
    writePresets ({ "User/Mine", "User/Other" });
    openInWindow();
    // Slot 0 keeps Other; slot 1 becomes live and gets Mine, edited to make it dirty, so the
    // failure must leave two different slots untouched.
    editor->loadPreset ("User/Other");
    editor->selectSlot (1);
    runMessages (50);
    editor->loadPreset ("User/Mine");
    setValue (ids::threshold, -30.0f);
    tickBoth();

    const auto values = testing_support::allPlainValues (processor.parameters);
    const juce::String paths[] { processor.getSlotPresetPath (0), processor.getSlotPresetPath (1) };
    const bool dirty[] { processor.isSlotDirty (0), processor.isSlotDirty (1) };
    ASSERT_EQ (paths[1], "User/Mine");
    ASSERT_TRUE (dirty[1]);
    const auto listed = presets().listPresetFiles();
    const auto editorList = inspect->presetList().size();
    const auto shown = shownPreset();

    // Every removal now reports failure without touching the disk.
    presets().setFileRemover ([] (const juce::File&) { return false; });
    editor->requestDeletePreset();
    runMessages (50);
    ASSERT_NE (question(), nullptr);
    answer (question()->confirmButton);

    auto* failure = question();
    ASSERT_NE (failure, nullptr);
    EXPECT_EQ (failure->header.title.getText(), "Delete Preset");
    EXPECT_EQ (failure->message.getText(), "We couldn't delete this preset. Please try again.");
    EXPECT_EQ (failure->confirmButton.getButtonText(), "OK");
    EXPECT_FALSE (failure->cancelButton.isVisible());

    EXPECT_TRUE (userFile ("Mine").existsAsFile());
    // Neither the manager's listing nor the editor's list loses the preset.
    EXPECT_EQ (presets().listPresetFiles(), listed);
    EXPECT_EQ (inspect->presetList().size(), editorList);
    EXPECT_EQ (testing_support::allPlainValues (processor.parameters), values);

    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ (processor.getSlotPresetPath (slot), paths[slot]);
        EXPECT_EQ (inspect->slotPresetPath (slot), paths[slot]);
        EXPECT_EQ (processor.isSlotDirty (slot), dirty[slot]);
    }

    answer (failure->confirmButton);
    // Dismissing the message leaves the display as it was before the attempt.
    EXPECT_EQ (shownPreset(), shown);
}
} // namespace

// The host closes the editor in the middle of a flow: nothing that was on its
// way may reach the editor afterwards, and the menu's box goes too (a use
// after free shows in the interface tests' AddressSanitizer run).
TEST_F (EditorPresetWrites, ClosingTheEditorMidFlowLeavesNothingBehind)
{
    writePreset ("User/Mine");

    // Each case stops at a different point of a flow, so that something is pending when the editor
    // is destroyed.
    const std::pair<const char*, std::function<void (KestrelAudioProcessorEditor&)>> cases[] {
        { "menu fading in", [] (auto& e) { e.togglePresetMenu(); } },
        { "name dialog posted", [] (auto& e) { e.savePresetFromMenu(); } },
        { "delete question posted", [] (auto& e) { e.requestDeletePreset(); } },
        { "delete question open", [] (auto& e) { e.requestDeletePreset(); runMessages (100); } },
        { "menu closed from another thread", [] (auto& e)
          {
              e.togglePresetMenu();
              // The close request comes from another thread, and that thread is joined before the
              // editor goes.
              std::thread ([&e] { e.closePresetMenu(); }).join();
          } },
    };

    for (const auto& [what, start] : cases)
    {
        SCOPED_TRACE (what);
        // Each case needs a new editor, because the previous case destroyed its own.
        openInWindow();
        editor->loadPreset ("User/Mine");
        start (*editor);
        // Taken before the editor goes; the SafePointer reads null once the menu's box has been
        // deleted.
        juce::Component::SafePointer<juce::Component> box (inspect->presetMenu());

        // The inspector is dropped before the editor. runMessages then delivers whatever is still
        // queued, so anything that was not cancelled with the editor would run now.
        inspect.reset();
        editor.reset();
        runMessages (100);

        EXPECT_EQ (box.getComponent(), nullptr);
        // None of the flows took effect: the file is still on disk and the slot still holds its
        // preset.
        EXPECT_TRUE (userFile ("Mine").existsAsFile());
        EXPECT_EQ (processor.getSlotPresetPath (0), "User/Mine");
    }
}
