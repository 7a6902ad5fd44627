// Threads meeting on one processor the way hosts make them: automation from an
// audio-like thread, state saves and restores from a host thread, and the
// editor's slot operations on the message thread, all at once. Built and run
// under ThreadSanitizer by scripts/test.sh; the plain build checks that it
// finishes without a deadlock and leaves consistent state.

#include "processor/KestrelAudioProcessor.h"
#include "state/StateClipboard.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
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
} // namespace
