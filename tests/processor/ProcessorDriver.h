#pragma once

// A processor as a host drives it: parameters set through the host interface,
// a fixed drift seed so runs repeat exactly, and audio fed in blocks of a chosen
// size as views onto one long buffer.

#include "processor/KestrelAudioProcessor.h"
#include "support/TestSignals.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace kestrel::test
{
using Settings = std::initializer_list<std::pair<const char*, float>>;

struct ProcessorDriver
{
    KestrelAudioProcessor processor;

    explicit ProcessorDriver (Settings settings = {}, double sampleRate = 48000.0, int channels = 2, juce::int64 seed = 1)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor.setBusesLayout (mono);
        }

        for (const auto& [id, value] : settings)
            set (id, value);

        processor.setDriftSeed (seed);
        processor.prepareToPlay (sampleRate, 512);
    }

    // The value in the parameter's own units (dB, ms, choice index, 0/1).
    void set (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Runs the buffer through in blocks of blockSize; afterEachBlock sees the
    // position after each block.
    void process (juce::AudioBuffer<float>& audio, int blockSize, const std::function<void (int)>& afterEachBlock = {})
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, audio.getNumSamples() - start);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
            processor.processBlock (view, midi);

            if (afterEachBlock)
                afterEachBlock (start + length);
        }
    }
};
} // namespace kestrel::test
