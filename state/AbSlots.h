#pragma once

// The A/B slots of one plug-in instance: two complete parameter states, one of
// them live (the parameter state's own values), each with a preset reference, a
// baseline and a dirty flag. The processor owns one and forwards its slot
// operations here; the host state reads and writes both slots through it, and
// the state clipboard copies and pastes through it.
//
// Locks, always in this order: the state lock (recursive), the slot lock (spin
// lock, only around blob copies and swaps), the parameter state's own lock. Both
// locks belong to the owner. Unless marked otherwise, an operation holds the
// state lock for its whole run; false means nothing was changed.
//
// Any thread that changes a tracked parameter calls parameterChanged (lock-free);
// the owner's message-thread tick then calls update().

#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestrel
{
class AbSlots
{
public:
    /** 'requestUpdate' must make the owner call update() on the message thread
        soon (any thread, lock-free, no allocation: it runs on the audio thread). */
    AbSlots (juce::AudioProcessorValueTreeState& parameterState, juce::CriticalSection& stateLock,
             juce::SpinLock& slotLock, std::function<void()> requestUpdate);

    /** The start of an instance: both slots hold the live state under the default
        preset reference, slot A active, the tracked parameters looked up, 'listener'
        registered for each of them, and both baselines taken from the live state. */
    void startFromLiveState (juce::AudioProcessorValueTreeState::Listener& listener);

    /** Removes the listener that startFromLiveState registered. */
    void stopListening (juce::AudioProcessorValueTreeState::Listener& listener);

    /** The owner's state lock, for a caller that reads several fields of one
        slot and must not see a restore land between them. */
    juce::CriticalSection& getStateLock() const noexcept { return stateLock; }

    //==============================================================================
    bool isStateA() const noexcept { return activeSlotIsA.load(); }  // any thread, lock-free
    int activeSlot() const noexcept { return isStateA() ? 0 : 1; }    // any thread, lock-free
    bool isSlotDirty (int slot) const noexcept;                        // any thread, lock-free
    bool hasSlotBaseline (int slot) const noexcept;                    // any thread, lock-free
    juce::String getSlotPresetPath (int slot) const;
    std::vector<float> getSlotBaseline (int slot) const;
    void setSlotPresetInfo (int slot, const juce::String& presetPath, bool dirty, bool hasBaseline,
                            const std::vector<float>& baseline);
    void setActiveSlotPresetPath (const juce::String& presetPath);

    bool getSlotBlob (int slot, juce::MemoryBlock& out);
    bool isValidSlotBlob (const juce::MemoryBlock& blob) const;
    bool loadSlotFromBlob (int slot, const juce::MemoryBlock& blob);
    bool applyActiveSlotBlob (const juce::MemoryBlock& blob);
    void snapshotLiveState (juce::MemoryBlock& out);

    void switchToStateA();
    void switchToStateB();
    bool copySlot (int from, int to);
    bool resetSlotToDefault (int slot);

    /** Gives a slot a blob with its reference, dirty flag and baseline, as a paste
        from the state clipboard does. False, and nothing changed, when the slot
        refuses the blob. */
    bool pasteSlot (int slot, const juce::MemoryBlock& blob, const juce::String& presetPath, bool dirty,
                    bool hasBaseline, const std::vector<float>& baseline);

    void ensureSlotBaseline (int slot);
    void captureBaselineFromLive (int slot);
    bool captureBaselineFromSlot (int slot);
    void recomputeSlotDirty (int slot);  // caller holds the state lock

    void markStateChanged();             // any thread, lock-free
    void clearChangeSuppress();          // any thread, lock-free
    void extendChangeSuppress (int milliseconds);
    bool isChangeSuppressed() const;     // any thread, lock-free

    /** The millisecond counter that change-suppress windows are measured on:
        juce::Time::getMillisecondCounter() unless replaced. It wraps after 49.7
        days. Tests replace it, before any other thread uses the slots. */
    using MillisecondClock = std::function<juce::uint32()>;
    void setClock (MillisecondClock newClock) { clock = std::move (newClock); }

    //==============================================================================
    /** A tracked parameter changed: updates the active slot's dirty bit at once
        unless a change-suppress window is open, and always asks for an update.
        Any thread, lock-free, no allocation. */
    void parameterChanged (const juce::String& parameterID);

    /** Message thread, once per tick of the owner's poller: recomputes the active
        slot's dirty state when a parameter change asked for it. True when a slot's
        flag, path or baseline changed since the last call: the owner then tells
        its listeners. */
    bool update();

    /** Forgets a pending "state changed" (the owner stops notifying). */
    void clearStateChanged() noexcept { stateChanged.store (false); }

    //==============================================================================
    // For the host state, which holds the state lock throughout.

    /** Writes the live state into the active slot's stored blob (under the slot lock). */
    void refreshActiveSlotBlob();

    /** A copy of a slot's stored blob, taken under the slot lock (for the active
        slot, what was stored at the last switch or refresh). */
    juce::MemoryBlock getStoredBlob (int slot) const;

    /** Swaps both stored blobs with the given ones under the slot lock. */
    void swapStoredBlobs (juce::MemoryBlock& blobA, juce::MemoryBlock& blobB);

    /** Makes a slot the active one without touching the live state. */
    void setActiveSlot (int slot) noexcept;

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection& stateLock;
    juce::SpinLock& slotLock;
    std::function<void()> requestUpdate;

    std::atomic<uint32_t> dirtyMask[2] { { 0 }, { 0 } };  // bit i: tracked parameter i differs from the baseline
    std::atomic<bool> recomputeRequested { false };
    juce::MemoryBlock slotBlob[2];                        // guarded by slotLock (inside stateLock)
    std::atomic<bool> activeSlotIsA { true };
    juce::String slotPresetPath[2];

    std::atomic<bool> slotDirty[2] { { false }, { false } };
    // Read lock-free by parameterChanged while captures rewrite them, hence atomic.
    std::atomic<bool> slotHasBaseline[2] { { false }, { false } };
    std::atomic<float> baselines[2][ids::numTracked] {};

    std::array<juce::String, ids::numTracked> trackedIds;
    std::array<juce::RangedAudioParameter*, ids::numTracked> trackedParameters {};
    // The open change-suppress window: its start in clock milliseconds in the
    // upper 32 bits, its length in milliseconds in the lower ones; 0 when there is
    // none. Start and length rather than an end, so that the test is an unsigned
    // difference that holds across the counter's wrap; a window found over is
    // cleared (by the reader too, hence mutable), so that the counter coming
    // round again cannot reopen it.
    mutable std::atomic<uint64_t> changeSuppressWindow { 0 };
    MillisecondClock clock { [] { return juce::Time::getMillisecondCounter(); } };
    std::atomic<bool> stateChanged { false };

    void switchTo (int slot);
    juce::ValueTree slotTreeFromBlob (const juce::MemoryBlock& blob) const;  // invalid unless of the live type, all values finite

    JUCE_DECLARE_NON_COPYABLE (AbSlots)
};
} // namespace kestrel
