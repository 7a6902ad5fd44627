#pragma once

// A small processor in place of the plug-in's, for toolkit tests: no audio, an
// optional parameter tree, and the plug-in format chosen before construction
// the way a host wrapper chooses it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kestrel::test
{
/** Makes the next processor report the given plug-in format. JUCE keeps the
    choice for every later processor, so it is reset when this goes. */
struct NextPluginFormat
{
    explicit NextPluginFormat (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }

    ~NextPluginFormat()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
};

class StandInProcessor : public juce::AudioProcessor
{
public:
    StandInProcessor() = default;

    /** With a parameter tree made from the layout. */
    explicit StandInProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : parameters (std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "PARAMETERS",
                                                                            std::move (layout)))
    {
    }

    std::unique_ptr<juce::AudioProcessorValueTreeState> parameters;

    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "StandIn"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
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
};
} // namespace kestrel::test
