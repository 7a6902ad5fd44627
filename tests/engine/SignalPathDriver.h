#pragma once

// The signal path driven directly, without a processor: parameters set by their
// identifiers into one block's BlockParameters, a fixed drift seed so runs repeat
// exactly, and audio fed in blocks of a chosen size as views onto one long
// buffer. Blocks longer than the prepared size are split the way the processor
// splits them.

#include "engine/BlockParameterFields.h"
#include "engine/SignalPath.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace kestrel::test
{
using Settings = std::initializer_list<std::pair<const char*, float>>;

struct SignalPathDriver
{
    static constexpr int preparedSize = 8192;  // the processor's smallest prepared block

    dsp::SignalPath path;
    dsp::BlockParameters parameters;
    float gainReductionDb[2] { 0.0f, 0.0f };  // the applied gain of the last block, per channel

    explicit SignalPathDriver (Settings settings = {}, double sampleRate = 48000.0, int channels = 2, juce::int64 seed = 1)
    {
        for (const auto& [id, value] : settings)
            set (id, value);

        path.setDriftSeed (seed);
        path.prepare (sampleRate, preparedSize, channels, parameters);
    }

    // The value in the parameter's own units (dB, ms, choice index, 0/1), as the
    // processor reads it from its parameter state.
    void set (const char* id, float value)
    {
        auto* field = dsp::findBlockParameter (parameters, id);
        ASSERT_NE (field, nullptr) << id;
        *field = value;
    }

    // Runs the buffer through in blocks of blockSize; afterEachBlock sees the
    // position after each block.
    void process (juce::AudioBuffer<float>& audio, int blockSize, const std::function<void (int)>& afterEachBlock = {})
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, audio.getNumSamples() - start);

            for (int offset = 0; offset < length; offset += preparedSize)
            {
                juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start + offset,
                                               std::min (preparedSize, length - offset));
                path.process (view, parameters, gainReductionDb);
            }

            if (afterEachBlock)
                afterEachBlock (start + length);
        }
    }
};
} // namespace kestrel::test
