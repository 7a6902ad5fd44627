#pragma once

// Small helpers shared by the A/B slot and host-state tests.

#include "engine/KestrelAudioProcessor.h"

#include <gtest/gtest.h>

namespace kestrel::test
{
/** Sets a parameter to a value in its own units, as the editor or a host would. */
inline void setReal (KestrelAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float getReal (KestrelAudioProcessor& p, const char* id)
{
    auto* parameter = p.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** One poller tick, without waiting for the timer. */
inline void tick (KestrelAudioProcessor& p) { p.handleAsyncUpdate(); }

/** Counts the change messages the processor broadcasts, delivered synchronously. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (KestrelAudioProcessor& p) : processor (p) { processor.addChangeListener (this); }
    ~ChangeCounter() override { processor.removeChangeListener (this); }

    int take()
    {
        processor.dispatchPendingMessages();
        return std::exchange (count, 0);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    KestrelAudioProcessor& processor;
    int count = 0;
};

/** The parameter values held by a slot blob, by id. */
inline std::map<juce::String, double> valuesIn (const juce::MemoryBlock& blob)
{
    std::map<juce::String, double> values;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildIterator())
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

    return values;
}

inline std::map<juce::String, double> slotValues (KestrelAudioProcessor& p, int slot)
{
    juce::MemoryBlock blob;
    EXPECT_TRUE (p.getSlotBlob (slot, blob));
    return valuesIn (blob);
}
} // namespace kestrel::test
