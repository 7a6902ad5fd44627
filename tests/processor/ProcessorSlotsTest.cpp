// The processor as the owner of the A/B slots and the host state: its parameter
// listener and poller tick drive the dirty tracking and the change messages, its
// slot operations and state functions reach the slots, and the host hears of a
// restored bypass. The slot rules themselves are tested in tests/state.

#include "processor/KestrelAudioProcessor.h"
#include "processor/ProcessorDriver.h"
#include "state/PresetTestSupport.h"
#include "state/SlotTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kestrel::test::getReal;
using kestrel::test::setReal;

// Counts the change messages the processor broadcasts, delivered synchronously.
struct ChangeCounter : juce::ChangeListener
{
    // Registers on construction and unregisters on destruction, so the processor keeps no pointer
    // to a counter that has gone.
    explicit ChangeCounter (KestrelAudioProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~ChangeCounter() override { processor.removeChangeListener (this); }

    int take()
    {
        // Delivers any change message the processor has queued, synchronously on this thread, so
        // the count below includes it.
        processor.dispatchPendingMessages();
        // Returns the count and resets it, so each take reports only the messages since the
        // previous take.
        return std::exchange (count, 0);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    KestrelAudioProcessor& processor;
    int count = 0;
};

// What the host hears about parameter changes.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Keeps every index and value in arrival order, so a test can search for one exact pair.
        changes.push_back ({ index, value });
    }

    // Required by the listener interface; these tests do not look at processor-wide changes.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};

//==============================================================================
TEST (ProcessorSlots, ParameterChangesReachTheSlotsAndTheTickBroadcastsOnce)
{
    KestrelAudioProcessor p;
    ChangeCounter changes (p);
    // The first tick and take clear whatever construction left pending, so later counts start from
    // zero.
    p.handleAsyncUpdate();
    changes.take();

    setReal (p, "threshold", -30.0f);
    EXPECT_TRUE (p.isSlotDirty (0)) << "at once, from the processor's parameter listener";
    EXPECT_EQ (changes.take(), 0) << "nothing is sent from the changing thread";

    // A second change before any tick, so the tick below has two changes to report and still sends
    // one message.
    setReal (p, "threshold", -31.0f);
    p.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 1) << "one message per tick, however many changes";

    // kneeType is outside the tracked set, so the slot stays dirty as it was and the tick has
    // nothing new to send.
    setReal (p, "kneeType", 0.0f);
    p.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 0) << "an untracked parameter flips nothing";

    setReal (p, "threshold", -10.0f);  // back to the baseline at display precision
    p.handleAsyncUpdate();
    // Back at the baseline, the slot is clean again, and that flip from dirty to clean is itself
    // worth one message.
    EXPECT_FALSE (p.isSlotDirty (0));
    EXPECT_EQ (changes.take(), 1);
}

TEST (ProcessorSlots, SlotOperationsActOnTheLiveParameters)
{
    KestrelAudioProcessor p;
    // Both values are set while A is active, before B has ever been live.
    setReal (p, "Bypass", 1.0f);
    setReal (p, "ratio", 6.0f);

    p.switchToStateB();
    // After the switch ratio returns to 2, but Bypass keeps A's 1, so the switch does not replace
    // the bypass the way it replaces ratio.
    EXPECT_FALSE (p.isStateA());
    EXPECT_FLOAT_EQ (getReal (p, "ratio"), 2.0f) << "B holds the start state";
    EXPECT_FLOAT_EQ (getReal (p, "Bypass"), 1.0f);

    // copySlot takes the source first and the destination second; because B is the active slot,
    // the copied values go live at once.
    ASSERT_TRUE (p.copySlot (0, 1));
    EXPECT_FLOAT_EQ (getReal (p, "ratio"), 6.0f) << "the active slot B took A's values";

    // Only the active slot B takes the path, and A keeps the path it got at startup.
    p.setActiveSlotPresetPath ("User/Mine");
    EXPECT_EQ (p.getSlotPresetPath (1), "User/Mine");
    EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Default");
}

TEST (ProcessorSlots, StateFunctionsCarryBothSlotsAndTellTheHostTheBypass)
{
    KestrelAudioProcessor saved;
    setReal (saved, "threshold", -24.0f);
    // The saved state ends with B active: A holds threshold -24, and B holds Mix 0.5 and Bypass 1.
    saved.switchToStateB();
    setReal (saved, "Mix", 0.5f);
    setReal (saved, "Bypass", 1.0f);

    juce::MemoryBlock state;
    saved.getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    KestrelAudioProcessor restored;
    HostListener host;
    restored.addListener (&host);
    ChangeCounter changes (restored);
    // These clear construction's pending message, so the count checked at the end comes from the
    // restore alone.
    restored.handleAsyncUpdate();
    changes.take();

    restored.setStateInformation (state.getData(), (int) state.getSize());
    // host is declared after restored and is destroyed first, so it is removed here while both
    // still exist.
    restored.removeListener (&host);

    EXPECT_FALSE (restored.isStateA());
    EXPECT_FLOAT_EQ (getReal (restored, "Mix"), 0.5f);
    EXPECT_FLOAT_EQ (getReal (restored, "Bypass"), 1.0f);

    const auto bypassIndex = restored.parameters.getParameter ("Bypass")->getParameterIndex();
    // The value is the normalised 1.0, so the pair matches only if the host was told the bypass is
    // fully on.
    EXPECT_NE (std::find (host.changes.begin(), host.changes.end(), std::pair { bypassIndex, 1.0f }), host.changes.end())
        << "the host hears of the restored bypass";

    restored.switchToStateA();
    // A's threshold shows that the restore brought back the resting slot as well as the active
    // one.
    EXPECT_FLOAT_EQ (getReal (restored, "threshold"), -24.0f);

    restored.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 1);
}

// A stored value that the framework reads as NaN or infinity, through each way a
// stored state reaches the live parameters: refused, so every parameter keeps
// the value it had (a NaN Global Mix made the whole output NaN) and the sound
// stays finite.
TEST (ProcessorSlots, StoredValuesThatAreNoFiniteNumbersNeverReachTheSound)
{
    using namespace kestrel::test;
    using testing_support::presetText;

    // A state blob from the processor itself with Mix replaced by the text.
    const auto slotBlobWith = [] (KestrelAudioProcessor& p, const char* text)
    {
        juce::MemoryBlock blob;
        // Always reads slot 0; each way makes both slots alike first, so this serves as the blob
        // for either slot.
        EXPECT_TRUE (p.getSlotBlob (0, blob));
        return withValueText (blob, "Mix", text);
    };

    const auto putOnClipboard = [] (const juce::MemoryBlock& blob)
    {
        auto& clipboard = getStateClipboard();
        // The record is filled under the clipboard's lock, so no other thread reads it half
        // written.
        const juce::ScopedLock lock (clipboard.lock);
        clipboard.blob = blob;
        clipboard.presetPath = "User/Pasted";
        clipboard.hasBaseline = false;
        clipboard.baseline.assign (17, 0.5f);
    };

    const struct { const char* what; std::function<void (KestrelAudioProcessor&, const char*)> apply; } ways[] = {
        { "paste into the active slot", [&] (auto& p, auto* text) {
              putOnClipboard (slotBlobWith (p, text));
              kestrel::pasteClipboardToSlot (p.getSlots(), 0); } },
        { "paste into the resting slot and switch to it", [&] (auto& p, auto* text) {
              // The slot that is not live; pasting there reaches the sound only through the switch
              // that follows.
              const auto resting = p.isStateA() ? 1 : 0;
              putOnClipboard (slotBlobWith (p, text));
              kestrel::pasteClipboardToSlot (p.getSlots(), resting);
              resting == 0 ? p.switchToStateA() : p.switchToStateB(); } },
        { "load into the active slot", [&] (auto& p, auto* text) { p.loadSlotFromBlob (0, slotBlobWith (p, text)); } },
        { "apply to the live state", [&] (auto& p, auto* text) { p.applyActiveSlotBlob (slotBlobWith (p, text)); } },
        { "host state with it in both slots", [] (auto& p, auto* text) {
              juce::MemoryBlock state;
              p.getStateInformation (state);
              // The host state is decoded to XML so the Mix text can be changed in each slot, then
              // encoded back and restored.
              auto document = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

              for (auto* slot : { "STATE_A", "STATE_B" })
                  setValueTextInSlot (*document, slot, "Mix", text);

              juce::AudioProcessor::copyXmlToBinary (*document, state);
              p.setStateInformation (state.getData(), (int) state.getSize()); } },
        { "preset file", [] (auto& p, auto* text) {
              testing_support::ScratchFolder scratch;
              // The file also asks for threshold -40. Because threshold must still read -30, the
              // whole file is refused, not only its Mix.
              const auto file = testing_support::writeFile (scratch.folder.getChildFile ("Bad.bren"),
                                                            presetText ({ { "threshold", "-40" }, { "Mix", text } }));
              p.presetManager->loadPresetFile (file); } },
    };

    for (const auto& way : ways)
    {
        // A fresh processor for each way, so a value that got through one way cannot hide in the
        // next.
        ProcessorDriver d ({ { "Mix", 0.4f }, { "threshold", -30.0f }, { "EvenSaturation", 40.0f } });
        ASSERT_TRUE (d.processor.copySlot (0, 1));  // both slots alike

        // All four texts are tried in turn on the same processor, and each must leave everything
        // where the previous one left it.
        for (auto* text : { "nan", "-nan", "inf", "-inf" })
        {
            SCOPED_TRACE (juce::String (way.what) + ", Mix=" + text);
            way.apply (d.processor, text);

            EXPECT_FLOAT_EQ (getReal (d.processor, "Mix"), 0.4f);
            EXPECT_FLOAT_EQ (getReal (d.processor, "threshold"), -30.0f);

            // Both slots' stored blobs are checked as well, so a bad value kept in storage, and
            // heard only later, would still fail.
            for (int slot = 0; slot < 2; ++slot)
            {
                juce::MemoryBlock stored;
                ASSERT_TRUE (d.processor.getSlotBlob (slot, stored)) << slot;
                EXPECT_FLOAT_EQ (valueInBlob (stored, "Mix"), 0.4f) << slot;
            }

            auto audio = noise (2, 4096, 0.5f);
            // 4096 samples in blocks of 512 give eight blocks, so any NaN that reached the
            // parameters has several blocks to spread through the output.
            d.process (audio, 512);
            int notFinite = 0;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    notFinite += std::isfinite (audio.getSample (ch, i)) ? 0 : 1;

            EXPECT_EQ (notFinite, 0) << "output samples";
        }
    }

    // The clipboard is shared, so the pasted record is cleared before other tests can meet it.
    clearClipboard();
}

TEST (ProcessorSlots, ReleasingResourcesDropsAPendingChangeMessage)
{
    KestrelAudioProcessor p;
    ChangeCounter changes (p);
    p.handleAsyncUpdate();
    changes.take();

    // Setting slot 1's own baseline leaves its values as they were, but the info change still
    // makes a change message due.
    p.setSlotPresetInfo (1, "User/Other", true, true, p.getSlotBaseline (1));  // a change message is due
    p.releaseResources();
    // The tick runs after the release and finds nothing to send.
    p.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 0);
}
} // namespace
