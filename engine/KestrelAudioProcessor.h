#pragma once

// The audio engine: the processor that each host wrapper creates per plug-in
// instance. It owns the parameter state, the signal-path state, the meter values
// and the message-thread poller; the editor and the host reach everything
// through it.

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/MessageThreadPoller.h"
#include "engine/ParameterIds.h"
#include "engine/ParameterLayout.h"
#include "state/PresetManager.h"

#include <array>
#include <atomic>
#include <cstdint>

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
    juce::AudioProcessorValueTreeState parameters;

private:
    std::atomic<bool> recomputeRequested { false };

public:
    Brenmark::rt::MessageThreadPoller poller;
    juce::CriticalSection stateLock;   // recursive; taken before slotLock
    juce::SpinLock slotLock;

private:
    juce::ValueTree defaultParameterState;
    std::atomic<bool> stateChanged { false };

public:
    std::unique_ptr<PresetManager> presetManager;  // the preset library of this instance

private:
    //==============================================================================
    // Signal-path state; sized in prepareToPlay, used by the audio thread only.
    static constexpr int minimumPreparedBlockSize = 8192;
    int preparedBlockSize = 0;        // 0 until prepared: blocks are then only metered
    double currentSampleRate = 0.0;
    juce::AudioBuffer<float> scratch; // dry copy of the block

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

    std::array<juce::String, kestrel::ids::numTracked> trackedIds;
    std::array<juce::RangedAudioParameter*, kestrel::ids::numTracked> trackedParameters {};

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
