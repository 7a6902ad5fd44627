#pragma once

// The plug-in's processor: the object that each host wrapper creates per plug-in
// instance. A thin owner: it holds the parameter state, the A/B slots, the host
// state, the preset library, the signal path, the meter values, the developer
// tuning values, the locks and the message-thread poller, and forwards its slot,
// state and tuning operations to them. The editor and the host reach everything
// through it.

#include "engine/DevTuning.h"
#include "engine/ParameterTable.h"
#include "engine/SignalPath.h"
#include "processor/MessageThreadPoller.h"
#include "state/AbSlots.h"
#include "state/HostState.h"
#include "state/ParameterLayout.h"
#include "state/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class KestrelAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster,
                              public juce::AsyncUpdater,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    KestrelAudioProcessor();
    ~KestrelAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;  // host thread
    void releaseResources() override;                                      // host thread
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;  // audio thread
    using juce::AudioProcessor::processBlock;  // the double-precision one stays the framework's

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void handleAsyncUpdate() override;                                               // message thread
    void parameterChanged (const juce::String& parameterID, float newValue) override; // any thread, lock-free

    //==============================================================================
    // Meter reads: any thread, lock-free. Channel 0 is the left value; any other
    // channel reads the right one.
    float getOutputPeakDb (int channel) const noexcept;
    float getGainReductionDb (int channel) const noexcept;
    int32_t getMeterBlockCount() const noexcept { return meterBlockCount.load (std::memory_order_relaxed); }

    //==============================================================================
    // Developer tuning values (message thread, no lock). The signal path does not
    // read them; only the developer panel shows and edits them.
    void setDevValue (const juce::String& name, float value) noexcept { devTuning.set (name, value); }
    float getDevValue (const juce::String& name) const noexcept { return devTuning.get (name); }
    void setDevFlag (const juce::String& name, bool on) noexcept { setDevValue (name, on ? 1.0f : 0.0f); }
    bool getDevFlag (const juce::String& name) const noexcept { return getDevValue (name) > 0.5f; }
    float* findDevField (const juce::String& name) noexcept { return devTuning.find (name); }

    // The input drift is seeded randomly at every prepareToPlay; a fixed seed makes
    // renders repeat exactly (tests, offline comparisons). Call before prepareToPlay.
    void setDriftSeed (juce::int64 seed) { signalPath.setDriftSeed (seed); }

    // The A/B slots (see state/AbSlots.h). Slot 0 is A, 1 is B; every slot index is
    // clamped to 0..1. Unless marked otherwise these run on the message thread or a
    // host thread and hold stateLock for their whole run; false means nothing was
    // changed.
    bool isStateA() const noexcept { return slots.isStateA(); }                        // any thread, lock-free
    bool isSlotDirty (int slot) const noexcept { return slots.isSlotDirty (slot); }     // any thread, lock-free
    bool hasSlotBaseline (int slot) const noexcept { return slots.hasSlotBaseline (slot); }  // any thread, lock-free
    juce::String getSlotPresetPath (int slot) const { return slots.getSlotPresetPath (slot); }
    std::vector<float> getSlotBaseline (int slot) const { return slots.getSlotBaseline (slot); }
    void setSlotPresetInfo (int slot, const juce::String& presetPath, bool dirty, bool hasBaseline,
                            const std::vector<float>& baseline)
    {
        slots.setSlotPresetInfo (slot, presetPath, dirty, hasBaseline, baseline);
    }
    void setActiveSlotPresetPath (const juce::String& presetPath) { slots.setActiveSlotPresetPath (presetPath); }

    bool getSlotBlob (int slot, juce::MemoryBlock& out) { return slots.getSlotBlob (slot, out); }
    bool isValidSlotBlob (const juce::MemoryBlock& blob) const { return slots.isValidSlotBlob (blob); }
    bool loadSlotFromBlob (int slot, const juce::MemoryBlock& blob) { return slots.loadSlotFromBlob (slot, blob); }
    bool applyActiveSlotBlob (const juce::MemoryBlock& blob) { return slots.applyActiveSlotBlob (blob); }
    void snapshotLiveState (juce::MemoryBlock& out) { slots.snapshotLiveState (out); }

    void switchToStateA() { slots.switchToStateA(); }
    void switchToStateB() { slots.switchToStateB(); }
    bool copySlot (int from, int to) { return slots.copySlot (from, to); }
    bool resetSlotToDefault (int slot) { return slots.resetSlotToDefault (slot); }

    void ensureSlotBaseline (int slot) { slots.ensureSlotBaseline (slot); }
    void captureBaselineFromLive (int slot) { slots.captureBaselineFromLive (slot); }
    bool captureBaselineFromSlot (int slot) { return slots.captureBaselineFromSlot (slot); }
    void recomputeSlotDirty (int slot) { slots.recomputeSlotDirty (slot); }  // caller holds stateLock

    void markStateChanged() { slots.markStateChanged(); }                   // any thread, lock-free
    void clearChangeSuppress() { slots.clearChangeSuppress(); }             // any thread, lock-free
    void extendChangeSuppress (int milliseconds) { slots.extendChangeSuppress (milliseconds); }
    bool isChangeSuppressed() const { return slots.isChangeSuppressed(); }  // any thread, lock-free

    /** The slots themselves, for the state clipboard's copy and paste. */
    kestrel::AbSlots& getSlots() noexcept { return slots; }

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;
    Brenmark::rt::MessageThreadPoller poller;   // its callback runs handleAsyncUpdate
    juce::CriticalSection stateLock;            // recursive; taken before slotLock
    juce::SpinLock slotLock;                    // guards the two slot blobs

    // Whether the editor's options panel is open; saved with the host state.
    std::atomic<bool> optionsPanelOpen { false };
    // Bit 0: keyboard shortcuts on; bit 1: the value came from the shared preference file.
    std::atomic<int32_t> shortcutCell { 1 };

private:
    kestrel::AbSlots slots { parameters, stateLock, slotLock, [this] { poller.raise(); } };
    kestrel::HostState hostState { parameters, slots, stateLock, optionsPanelOpen, shortcutCell };
    juce::ValueTree defaultParameterState;  // the layout defaults, taken before any preset is applied

public:
    std::unique_ptr<PresetManager> presetManager;  // the preset library of this instance

private:
    //==============================================================================
    // Signal-path state; sized in prepareToPlay, used by the audio thread only.
    static constexpr int minimumPreparedBlockSize = 8192;
    int preparedBlockSize = 0;        // 0 until prepared: blocks are then only metered
    double currentSampleRate = 0.0;
    kestrel::dsp::SignalPath signalPath;  // filters, ramps, detectors, limiter, drift and the dry copy

    // The parameter state's raw value for each field of the signal path's block
    // parameters (engine/BlockParameterFields.h), looked up once; null when missing.
    std::array<std::atomic<float>*, kestrel::ids::numParameters> rawValues {};

    DevTuning devTuning;

    kestrel::dsp::BlockParameters readParameters() const noexcept;  // any thread, lock-free

    //==============================================================================
    // Meter values, written by the audio thread only.
    static constexpr float meterFloorDb = -100.0f;
    static constexpr float maxGainReductionDb = -80.0f;
    std::atomic<float> outputPeakDb[2] { { meterFloorDb }, { meterFloorDb } };
    std::atomic<float> gainReductionDb[2] { { 0.0f }, { 0.0f } };
    std::atomic<int32_t> meterBlockCount { 0 };

    void resetMeters() noexcept;
    void processCompressorBlock (juce::AudioBuffer<float>& buffer) noexcept;  // audio thread
    void processMeteringOnly (juce::AudioBuffer<float>& buffer) noexcept;     // audio thread
    void publishMeters (const juce::AudioBuffer<float>& buffer, int numChannels,
                        float leftReductionDb, float rightReductionDb) noexcept;  // audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrelAudioProcessor)
};
