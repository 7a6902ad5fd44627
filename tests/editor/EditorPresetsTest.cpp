// Loading presets into the live slot from the editor, stepping with "<" and
// ">", and the preset display, on a real processor and its presets folder.

#include "EditorPresetTestSupport.h"

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;

// What the processor tells its host of a change of its own (not of a parameter).
class HostDisplayListener : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++calls;
        last = details;
    }

    int calls = 0;
    ChangeDetails last;
};

class EditorPresets : public EditorPresetTest
{
public:
    void openInWindow()
    {
        open();
        showInWindow();
    }

    juce::MemoryBlock slotBlob (int slot)
    {
        juce::MemoryBlock blob;
        EXPECT_TRUE (processor.getSlotBlob (slot, blob));
        return blob;
    }
};

// The live slot takes the preset; "Bypass" stays as the user left it, whatever
// the file says; the other slot keeps everything it had.
TEST_F (EditorPresets, ALoadGoesIntoTheLiveSlotAndLeavesBypassAndTheOtherSlot)
{
    for (const bool bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "bypassed" : "not bypassed");
        clearPresets();
        writePreset ("Factory/Default");
        writePreset ("User/Loud", { { "inputGain", "6" }, { "Bypass", bypassed ? "0" : "1" }, { "SafeLimiterMode", "2" },
                                    { "ratio", "7" } });

        processor.switchToStateA();
        openInWindow();

        // Slot A edited away from its preset, then B made live.
        setValue (ids::threshold, -20.0f);
        tickBoth();
        ASSERT_TRUE (processor.isSlotDirty (0));
        editor->selectSlot (1);
        setValue (ids::bypass, bypassed ? 1.0f : 0.0f);
        tickBoth();
        const auto slotABefore = slotBlob (0);
        const auto slotAPath = processor.getSlotPresetPath (0);

        HostDisplayListener host;
        processor.addListener (&host);
        editor->loadPreset ("User/Loud");
        processor.removeListener (&host);

        // The host hears that the program changed (names and values may all have).
        EXPECT_EQ (host.calls, 1);
        EXPECT_TRUE (host.last.programChanged);
        EXPECT_TRUE (host.last.parameterInfoChanged);

        EXPECT_EQ (rawValue (ids::bypass) > 0.5f, bypassed);
        EXPECT_NEAR (rawValue (ids::inputGain), 6.0f, 1.0e-3f);
        EXPECT_EQ (inspect->slotPresetPath (1), "User/Loud");
        EXPECT_EQ (processor.getSlotPresetPath (1), "User/Loud");
        EXPECT_FALSE (processor.isSlotDirty (1));
        EXPECT_EQ (inspect->limiterMode().getButtonText(), "AGGRO");
        EXPECT_EQ (inspect->ratioLabel().getText(), "SMASH");
        EXPECT_EQ (inspect->busyCount(), 0);
        EXPECT_FALSE (inspect->presetLoading());

        // The display flashes, and shows the name from the next tick on.
        EXPECT_TRUE (inspect->presetLoadFlash().isAnimating());
        EXPECT_EQ (inspect->presetLoadFlash().getBounds(), inspect->presetDisplay().getBounds());
        EXPECT_TRUE (inspect->presetDisplayRefreshPending());
        EXPECT_EQ (shownPreset(), " Loud ");

        EXPECT_EQ (slotBlob (0), slotABefore);
        EXPECT_EQ (processor.getSlotPresetPath (0), slotAPath);
        EXPECT_TRUE (processor.isSlotDirty (0));
        EXPECT_EQ (inspect->slotPresetPath (0), "Factory/Default");

        // An edit marks it.
        setValue (ids::attack, 40.0f);
        EXPECT_EQ (shownPreset(), " Loud * ");

        inspect.reset();
        editor.reset();
        runMessages (0);
    }
}

TEST_F (EditorPresets, APresetThatCannotBeReadChangesNothingAndSaysSo)
{
    writePreset ("Factory/Default");
    writePreset ("User/Mine", { { "inputGain", "3" } });
    ASSERT_TRUE (presets().getUserFolder().getChildFile ("Folder.bren").createDirectory());
    testing_support::writeFile (presets().getUserFolder().getChildFile ("Broken.bren"), "<PARAMETERS_V2><PARAM id=");
    openInWindow();
    editor->loadPreset ("User/Mine");
    setValue (ids::outputGain, -2.0f);  // an edit after it: the slot is dirty
    ASSERT_EQ (shownPreset(), " Mine * ");

    for (auto* reference : { "User/Missing", "User/Folder", "User/Broken" })
    {
        SCOPED_TRACE (reference);
        const auto values = testing_support::allPlainValues (processor.parameters);
        const auto baseline = processor.getSlotBaseline (0);

        HostDisplayListener host;
        processor.addListener (&host);
        editor->loadPreset (reference);
        processor.removeListener (&host);
        EXPECT_EQ (host.calls, 0);
        runMessages (50);

        auto* message = question();
        ASSERT_NE (message, nullptr);
        EXPECT_EQ (message->header.title.getText(), "Preset not loaded");
        EXPECT_EQ (message->message.getText(), "We couldn't load this preset. Please try again.");
        EXPECT_EQ (message->confirmButton.getButtonText(), "OK");
        EXPECT_FALSE (message->cancelButton.isVisible());

        EXPECT_EQ (testing_support::allPlainValues (processor.parameters), values);
        EXPECT_EQ (processor.getSlotBaseline (0), baseline);
        EXPECT_EQ (processor.getSlotPresetPath (0), "User/Mine");
        EXPECT_EQ (inspect->slotPresetPath (0), "User/Mine");
        EXPECT_TRUE (processor.isSlotDirty (0));
        EXPECT_EQ (shownPreset(), " Mine * ");
        EXPECT_EQ (inspect->busyCount(), 0);

        answer (message->confirmButton);
        EXPECT_EQ (question(), nullptr);
    }
}

TEST_F (EditorPresets, APresetThatChangesTheCharacterCrossFadesOneThatKeepsItJumps)
{
    writePreset ("Factory/Default", { { "MOD", "0" } });
    writePreset ("User/Vintage", { { "MOD", "1" } });
    writePreset ("User/Vintage Too", { { "MOD", "1" }, { "inputGain", "2" } });
    openInWindow();
    ASSERT_FALSE (rawValue (ids::character) > 0.5f);

    editor->loadPreset ("User/Vintage");
    EXPECT_TRUE (inspect->crossFadeRunning());
    EXPECT_TRUE (inspect->backgroundLayer().isAnimating());
    EXPECT_EQ (inspect->mode().getButtonText(), "VINTAGE");

    runMessages (400);
    ASSERT_FLOAT_EQ (inspect->modeAmount(), 1.0f);

    editor->loadPreset ("User/Vintage Too");
    EXPECT_FALSE (inspect->crossFadeRunning());
    EXPECT_FALSE (inspect->backgroundLayer().isAnimating());
    EXPECT_FLOAT_EQ (inspect->backgroundLayer().getOpacity(), 1.0f);
    EXPECT_FLOAT_EQ (inspect->modeAmount(), 1.0f);
}

//==============================================================================
TEST_F (EditorPresets, ArrowsStepThroughTheListAndWrap)
{
    writePresets ({ "Factory/A", "Factory/Default", "User/Z" });
    openInWindow();
    editor->loadPreset ("User/Z");

    const std::pair<BarButton*, const char*> steps[] {
        { &inspect->next(), "Factory/A" },       // from the last to the first
        { &inspect->prev(), "User/Z" },          // and back
        { &inspect->prev(), "Factory/Default" },
        { &inspect->prev(), "Factory/A" },
    };

    for (auto [button, expected] : steps)
    {
        click (*button);
        runMessages (10);
        EXPECT_EQ (inspect->slotPresetPath (0), expected);
        EXPECT_EQ (processor.getSlotPresetPath (0), expected);
    }

    // From a preset the list does not know, ">" goes to the second entry.
    inspect->setSlotPresetPath (0, "User/Gone");
    ASSERT_TRUE (key (shiftArrow (juce::KeyPress::rightKey)));
    EXPECT_EQ (inspect->slotPresetPath (0), "Factory/Default");
}

// A preset deleted from disk behind the editor's back, or one that cannot be
// read, fails once: the message, the slot and the display as they were. The
// next press in the same direction goes past it instead of failing again.
TEST_F (EditorPresets, StepsGoPastAPresetThatVanishedOrCannotBeRead)
{
    const std::pair<const char*, std::function<bool (const juce::File&)>> breakages[] {
        { "deleted", [] (const juce::File& file) { return file.deleteFile(); } },
        { "garbage", [] (const juce::File& file) { return file.replaceWithText ("\x01\x02 not a preset"); } },
    };

    for (const auto& [name, breakFile] : breakages)
    {
        SCOPED_TRACE (name);
        clearPresets();
        writePresets ({ "Factory/A", "Factory/B", "Factory/C" });
        openInWindow();
        ASSERT_TRUE (editor->loadPreset ("Factory/A"));
        ASSERT_TRUE (breakFile (presets().resolvePresetFile ("Factory/B")));

        click (inspect->next());
        runMessages (50);
        auto* message = question();
        ASSERT_NE (message, nullptr);
        EXPECT_EQ (message->header.title.getText(), "Preset not loaded");
        EXPECT_EQ (inspect->slotPresetPath (0), "Factory/A");
        EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/A");
        EXPECT_EQ (shownPreset(), " A ");
        answer (message->confirmButton);
        // The closing dialog takes clicks until it has faded out (later on a loaded machine).
        ASSERT_TRUE (runMessagesUntil ([this] { return inspect->openDialogCount() == 0; }, 3000));

        click (inspect->next());
        runMessages (50);
        EXPECT_EQ (question(), nullptr) << "the message only once";
        EXPECT_EQ (inspect->slotPresetPath (0), "Factory/C");
        EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/C");
        EXPECT_EQ (shownPreset(), " C ");
    }
}

// Any load puts the steps back on the current preset: after a failed step, the
// current preset chosen again from the menu steps onto the broken one again.
TEST_F (EditorPresets, ALoadAfterAFailedStepStepsFromTheCurrentPresetAgain)
{
    writePresets ({ "Factory/A", "Factory/B", "Factory/C" });
    openInWindow();
    ASSERT_TRUE (editor->loadPreset ("Factory/A"));
    ASSERT_TRUE (presets().resolvePresetFile ("Factory/B").replaceWithText ("garbage"));

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE (attempt);
        editor->stepPreset (+1);
        runMessages (50);
        auto* message = question();
        ASSERT_NE (message, nullptr);
        answer (message->confirmButton);
        ASSERT_TRUE (editor->loadPreset ("Factory/A"));
    }

    // Back from the broken one: "<" there goes to the preset before it.
    editor->stepPreset (+1);
    runMessages (50);
    ASSERT_NE (question(), nullptr);
    answer (question()->confirmButton);
    editor->stepPreset (-1);
    EXPECT_EQ (question(), nullptr);
    EXPECT_EQ (inspect->slotPresetPath (0), "Factory/A");
}

// Where the file system tells letter case apart, User/Mine and User/mine are
// two presets: ">" from either goes on to the entry after it, never loads the
// same one again.
TEST_F (EditorPresets, TwoPresetsThatDifferOnlyInCaseAreStepsApart)
{
    writePresets ({ "Factory/Default", "User/Mine", "User/mine" });
    openInWindow();
    const auto list = inspect->presetList();
    ASSERT_EQ (list.size(), 3u);
    ASSERT_EQ (list[0].path, "Factory/Default");

    for (size_t i : { 1u, 2u })
    {
        SCOPED_TRACE (list[i].path);
        editor->loadPreset (list[i].path);
        editor->stepPreset (+1);
        EXPECT_EQ (inspect->slotPresetPath (0), list[(i + 1) % 3].path);
        editor->loadPreset (list[i].path);
        editor->stepPreset (-1);
        EXPECT_EQ (inspect->slotPresetPath (0), list[i - 1].path);
    }
}

//==============================================================================
TEST_F (EditorPresets, TheDisplayShowsTheSlotsPresetByName)
{
    writePresets ({ "Factory/Default", "User/Mine" });
    openInWindow();

    struct Case
    {
        const char* slotPath;
        const char* kept;  // the editor's reference after a rescan
        const char* shown;
    };

    const Case cases[] {
        { "  User/Mine  ", "  User/Mine  ", " Mine " },
        { "Mine", "Mine", " Mine " },                   // a bare name is the user preset
        { "user/mine", "user/mine", " mine " },
        { "User/Gone", "Factory/Default", " Default " },
        { "", "Factory/Default", " Default " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slotPath);
        inspect->setSlotPresetPath (0, c.slotPath);
        editor->rescanPresets();
        EXPECT_EQ (inspect->slotPresetPath (0), c.kept);
        editor->updatePresetDisplay();
        EXPECT_EQ (inspect->presetDisplay().getButtonText(), c.shown);
    }

    inspect->setSlotPresetPath (0, "User/Mine");
    inspect->setPresetManager (nullptr);
    editor->rescanPresets();
    editor->updatePresetDisplay();
    EXPECT_EQ (inspect->presetDisplay().getButtonText(), " Default ");
    editor->stepPreset (+1);
    EXPECT_EQ (inspect->slotPresetPath (0), "User/Mine") << "no list, no step";
}
} // namespace
