#pragma once

// The plug-in's parameters without a plug-in instance: a silent processor that
// holds nothing but a parameter state built from the parameter layout. Tools and
// tests use it to check, complete or write preset trees exactly as an instance
// would, without the side effects of constructing one (it never touches the
// presets folder). It is never handed to a host.

#include <juce_audio_processors/juce_audio_processors.h>

class OfflineParameterState final : public juce::AudioProcessor
{
public:
    OfflineParameterState();

    /** The parameter state, with the same layout and tree type as an instance's. */
    juce::AudioProcessorValueTreeState parameters;

    //==============================================================================
    const juce::String getName() const override { return "Kestrel parameters"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OfflineParameterState)
};
