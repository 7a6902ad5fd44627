#pragma once

// The audio engine: the processor that each host wrapper creates per plug-in
// instance. It owns the parameter state, the signal-path state, the meter values
// and the message-thread poller; the editor and the host reach everything
// through it.

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/DevTuning.h"
#include "engine/MessageThreadPoller.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"
#include "engine/SignalPath.h"
#include "state/PresetManager.h"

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

    // The A/B slots. Slot 0 is A, 1 is B; every slot index is clamped to 0..1.
    // Unless marked otherwise these run on the message thread or a host thread and
    // hold stateLock for their whole run; false means nothing was changed.
    bool isStateA() const noexcept { return activeSlotIsA.load(); }    // any thread, lock-free
    bool isSlotDirty (int slot) const noexcept;                         // any thread, lock-free
    bool hasSlotBaseline (int slot) const noexcept;                     // any thread, lock-free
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

    void ensureSlotBaseline (int slot);
    void captureBaselineFromLive (int slot);
    bool captureBaselineFromSlot (int slot);
    void recomputeSlotDirty (int slot);  // caller holds stateLock

    void markStateChanged();             // any thread, lock-free
    void clearChangeSuppress();          // any thread, lock-free
    void extendChangeSuppress (int milliseconds);
    bool isChangeSuppressed() const;     // any thread, lock-free

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

private:
    std::atomic<uint32_t> dirtyMask[2] { { 0 }, { 0 } };  // bit i: tracked parameter i differs from the baseline
    std::atomic<bool> recomputeRequested { false };

public:
    Brenmark::rt::MessageThreadPoller poller;

private:
    juce::MemoryBlock slotBlob[2];       // guarded by slotLock (inside stateLock)

public:
    juce::CriticalSection stateLock;     // recursive; taken before slotLock
    juce::SpinLock slotLock;

private:
    std::atomic<bool> activeSlotIsA { true };
    juce::ValueTree defaultParameterState;
    juce::String slotPresetPath[2] { defaultPresetReference, defaultPresetReference };

public:
    // Whether the editor's options panel is open; saved with the host state.
    std::atomic<bool> optionsPanelOpen { false };
    // Bit 0: keyboard shortcuts on; bit 1: the value came from the shared preference file.
    std::atomic<int32_t> shortcutCell { 1 };

private:
    std::atomic<bool> slotDirty[2] { { false }, { false } };
    // Read lock-free by parameterChanged while captures rewrite them, hence atomic.
    std::atomic<bool> slotHasBaseline[2] { { false }, { false } };
    std::atomic<float> baselines[2][kestrel::ids::numTracked] {};

    std::array<juce::String, kestrel::ids::numTracked> trackedIds;
    std::array<juce::RangedAudioParameter*, kestrel::ids::numTracked> trackedParameters {};
    // Milliseconds of juce::Time::getMillisecondCounter(); 0 means no window.
    std::atomic<uint32_t> changeSuppressEnd { 0 };
    std::atomic<bool> stateChanged { false };

public:
    std::unique_ptr<PresetManager> presetManager;  // the preset library of this instance

private:
    //==============================================================================
    // Signal-path state; sized in prepareToPlay, used by the audio thread only.
    static constexpr int minimumPreparedBlockSize = 8192;
    int preparedBlockSize = 0;        // 0 until prepared: blocks are then only metered
    double currentSampleRate = 0.0;
    kestrel::dsp::SignalPath signalPath;  // filters, ramps, detectors, limiter, drift and the dry copy

    // The parameter state's raw values, looked up once; null when missing.
    struct RawValues
    {
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* inputGain = nullptr;
        std::atomic<float>* outputGain = nullptr;
        std::atomic<float>* attack = nullptr;
        std::atomic<float>* release = nullptr;
        std::atomic<float>* releaseShape = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* threshold = nullptr;
        std::atomic<float>* ratio = nullptr;
        std::atomic<float>* kneeType = nullptr;
        std::atomic<float>* dualMono = nullptr;
        std::atomic<float>* sidechainHpf = nullptr;
        std::atomic<float>* sidechainLpf = nullptr;
        std::atomic<float>* inputTransformer = nullptr;
        std::atomic<float>* outputTransformer = nullptr;
        std::atomic<float>* character = nullptr;
        std::atomic<float>* limiterMode = nullptr;
        std::atomic<float>* evenSaturation = nullptr;
        std::atomic<float>* oddSaturation = nullptr;
    };
    RawValues raw;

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

    void switchTo (int slot);
    int activeSlot() const noexcept { return isStateA() ? 0 : 1; }
    juce::ValueTree slotTreeFromBlob (const juce::MemoryBlock& blob) const;  // invalid unless of the live type

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrelAudioProcessor)
};
