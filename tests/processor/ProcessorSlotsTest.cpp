// The processor as the owner of the A/B slots and the host state: its parameter
// listener and poller tick drive the dirty tracking and the change messages, its
// slot operations and state functions reach the slots, and the host hears of a
// restored bypass. The slot rules themselves are tested in tests/state.

#include "processor/KestrelAudioProcessor.h"
#include "state/SlotTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kestrel::test::getReal;
using kestrel::test::setReal;

// Counts the change messages the processor broadcasts, delivered synchronously.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (KestrelAudioProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~ChangeCounter() override { processor.removeChangeListener (this); }

    int take()
    {
        processor.dispatchPendingMessages();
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
        changes.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};

//==============================================================================
TEST (ProcessorSlots, ParameterChangesReachTheSlotsAndTheTickBroadcastsOnce)
{
    KestrelAudioProcessor p;
    ChangeCounter changes (p);
    p.handleAsyncUpdate();
    changes.take();

    setReal (p, "threshold", -30.0f);
    EXPECT_TRUE (p.isSlotDirty (0)) << "at once, from the processor's parameter listener";
    EXPECT_EQ (changes.take(), 0) << "nothing is sent from the changing thread";

    setReal (p, "threshold", -31.0f);
    p.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 1) << "one message per tick, however many changes";

    setReal (p, "kneeType", 0.0f);
    p.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 0) << "an untracked parameter flips nothing";

    setReal (p, "threshold", -10.0f);  // back to the baseline at display precision
    p.handleAsyncUpdate();
    EXPECT_FALSE (p.isSlotDirty (0));
    EXPECT_EQ (changes.take(), 1);
}

TEST (ProcessorSlots, SlotOperationsActOnTheLiveParameters)
{
    KestrelAudioProcessor p;
    setReal (p, "Bypass", 1.0f);
    setReal (p, "ratio", 6.0f);

    p.switchToStateB();
    EXPECT_FALSE (p.isStateA());
    EXPECT_FLOAT_EQ (getReal (p, "ratio"), 2.0f) << "B holds the start state";
    EXPECT_FLOAT_EQ (getReal (p, "Bypass"), 1.0f);

    ASSERT_TRUE (p.copySlot (0, 1));
    EXPECT_FLOAT_EQ (getReal (p, "ratio"), 6.0f) << "the active slot B took A's values";

    p.setActiveSlotPresetPath ("User/Mine");
    EXPECT_EQ (p.getSlotPresetPath (1), "User/Mine");
    EXPECT_EQ (p.getSlotPresetPath (0), "Factory/Default");
}

TEST (ProcessorSlots, StateFunctionsCarryBothSlotsAndTellTheHostTheBypass)
{
    KestrelAudioProcessor saved;
    setReal (saved, "threshold", -24.0f);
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
    restored.handleAsyncUpdate();
    changes.take();

    restored.setStateInformation (state.getData(), (int) state.getSize());
    restored.removeListener (&host);

    EXPECT_FALSE (restored.isStateA());
    EXPECT_FLOAT_EQ (getReal (restored, "Mix"), 0.5f);
    EXPECT_FLOAT_EQ (getReal (restored, "Bypass"), 1.0f);

    const auto bypassIndex = restored.parameters.getParameter ("Bypass")->getParameterIndex();
    EXPECT_NE (std::find (host.changes.begin(), host.changes.end(), std::pair { bypassIndex, 1.0f }), host.changes.end())
        << "the host hears of the restored bypass";

    restored.switchToStateA();
    EXPECT_FLOAT_EQ (getReal (restored, "threshold"), -24.0f);

    restored.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 1);
}

TEST (ProcessorSlots, ReleasingResourcesDropsAPendingChangeMessage)
{
    KestrelAudioProcessor p;
    ChangeCounter changes (p);
    p.handleAsyncUpdate();
    changes.take();

    p.setSlotPresetInfo (1, "User/Other", true, true, p.getSlotBaseline (1));  // a change message is due
    p.releaseResources();
    p.handleAsyncUpdate();
    EXPECT_EQ (changes.take(), 0);
}
} // namespace
