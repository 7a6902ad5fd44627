// Threads meeting on one processor the way hosts make them: automation from an
// audio-like thread, state saves and restores from a host thread, and the
// editor's slot operations on the message thread, all at once. Built and run
// under ThreadSanitizer by scripts/test.sh; the plain build checks that it
// finishes without a deadlock and leaves consistent state.

#include "processor/KestrelAudioProcessor.h"
#include "state/ParameterCompare.h"
#include "state/SlotTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace kestrel::test;

/** One poller tick, without waiting for the timer. */
void tick (KestrelAudioProcessor& p) { p.handleAsyncUpdate(); }

TEST (SlotThreads, AutomationStateAndSlotOperationsRunTogether)
{
    KestrelAudioProcessor p;
    KestrelAudioProcessor other;
    std::atomic<bool> stop { false };

    std::vector<juce::RangedAudioParameter*> automated;
    for (auto* id : { "threshold", "Attack", "Release", "ratio", "Mix", "HPF_SC", "Bypass", "kneeType" })
        automated.push_back (p.parameters.getParameter (id));

    // Automation: what a host's audio thread does under automation.
    std::thread automation ([&] {
        juce::Random random (1);
        while (! stop.load())
            for (auto* parameter : automated)
                parameter->setValueNotifyingHost (random.nextFloat());
    });

    // Project saves and reloads on a host thread.
    std::thread host ([&] {
        juce::MemoryBlock state;
        for (int i = 0; i < 300; ++i)
        {
            p.getStateInformation (state);
            p.setStateInformation (state.getData(), (int) state.getSize());
        }
    });

    // The editor's operations on this (the message) thread.
    for (int i = 0; i < 300; ++i)
    {
        switch (i % 6)
        {
            case 0: p.switchToStateB(); break;
            case 1: p.switchToStateA(); break;
            case 2: p.copySlot (0, 1); break;
            case 3: kestrel::copySlotToClipboard (p.getSlots(), i % 2); break;
            case 4: kestrel::pasteClipboardToSlot (other.getSlots(), 1); kestrel::pasteClipboardToSlot (p.getSlots(), 1); break;
            case 5: p.resetSlotToDefault (1); break;
        }

        tick (p);
    }

    host.join();
    stop = true;
    automation.join();
    tick (p);

    // Whatever the interleaving, the slots end up readable and the tracking settles.
    juce::MemoryBlock blob;
    EXPECT_TRUE (p.getSlotBlob (0, blob));
    EXPECT_TRUE (p.getSlotBlob (1, blob));
    EXPECT_FALSE (p.isChangeSuppressed());

    {
        const juce::ScopedLock lock (p.stateLock);
        p.captureBaselineFromLive (p.isStateA() ? 0 : 1);
    }
    tick (p);
    EXPECT_FALSE (p.isSlotDirty (p.isStateA() ? 0 : 1));
}

// A copy to the clipboard while the host restores one project state after
// another: whatever the timing, the record holds one state, never the blob of
// one beside the reference or baseline of the other.
TEST (SlotThreads, ACopyDuringHostRestoresHoldsOneWholeState)
{
    clearClipboard();
    KestrelAudioProcessor p;

    // Two project states; in each both slots hold the same preset, clean.
    struct ProjectState
    {
        const char* reference;
        float thresholdDb;
        juce::MemoryBlock data;
    };
    ProjectState states[] { { "User/Low", -40.0f, {} }, { "User/High", -5.0f, {} } };

    for (auto& state : states)
    {
        setReal (p, "threshold", state.thresholdDb);
        p.setActiveSlotPresetPath (state.reference);
        ASSERT_TRUE (p.copySlot (0, 1));
        p.getStateInformation (state.data);
    }

    const auto thresholdIndex = kestrel::trackedIndexOf ("threshold");
    ASSERT_GE (thresholdIndex, 0);
    auto* threshold = p.parameters.getParameter ("threshold");

    std::atomic<bool> stop { false };
    std::thread host ([&] {
        while (! stop.load())
            for (auto& state : states)
                p.setStateInformation (state.data.getData(), (int) state.data.getSize());
    });

    int mixed = 0;
    auto& clipboard = getStateClipboard();

    for (int i = 0; i < 400; ++i)
    {
        ASSERT_TRUE (kestrel::copySlotToClipboard (p.getSlots(), i % 2));

        const juce::ScopedLock lock (clipboard.lock);
        const auto* state = clipboard.presetPath == states[0].reference ? &states[0]
                          : clipboard.presetPath == states[1].reference ? &states[1]
                                                                        : nullptr;
        ASSERT_NE (state, nullptr) << clipboard.presetPath;
        ASSERT_EQ (clipboard.baseline.size(), (size_t) kestrel::ids::numTracked);

        const auto blobAgrees = std::abs (valueInBlob (clipboard.blob, "threshold") - state->thresholdDb) < 0.01f;
        const auto baselineAgrees = std::abs (clipboard.baseline[(size_t) thresholdIndex]
                                              - threshold->convertTo0to1 (state->thresholdDb)) < 1.0e-4f;

        if (! blobAgrees || ! baselineAgrees)
            ++mixed;
    }

    stop = true;
    host.join();
    tick (p);

    EXPECT_EQ (mixed, 0) << "records that mixed two project states";
}
} // namespace
