#pragma once

// The A/B slots and the host state as the processor owns them, without a
// processor: a parameter state of the layout, the two locks, the slots, the
// host state and the two flags that travel with it. The owner's poller is
// replaced by tick(), which the tests call directly. The helpers below it serve
// the processor's and the editor's slot tests too.

#include "state/AbSlots.h"
#include "state/HostState.h"
#include "state/OfflineParameterState.h"
#include "state/StateClipboard.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace kestrel::test
{
struct SlotOwner : juce::AudioProcessorValueTreeState::Listener
{
    OfflineParameterState offline;
    juce::AudioProcessorValueTreeState& parameters = offline.parameters;
    juce::CriticalSection stateLock;
    juce::SpinLock slotLock;
    std::atomic<bool> optionsPanelOpen { false };
    std::atomic<int32_t> shortcutCell { 1 };

    std::atomic<int> updateRequests { 0 };  // raises of the owner's poller
    int changeMessages = 0;                 // change messages the owner would have sent

    AbSlots slots { parameters, stateLock, slotLock, [this] { ++updateRequests; } };
    HostState hostState { parameters, slots, stateLock, optionsPanelOpen, shortcutCell };

    SlotOwner() { slots.startFromLiveState (*this); }
    ~SlotOwner() override { slots.stopListening (*this); }

    void parameterChanged (const juce::String& parameterID, float) override { slots.parameterChanged (parameterID); }

    /** One tick of the owner's poller. */
    void tick()
    {
        if (slots.update())
            ++changeMessages;
    }

    /** The change messages sent since the last call. */
    int takeChangeMessages() { return std::exchange (changeMessages, 0); }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock state;
        hostState.write (state);
        return state;
    }

    void loadState (const juce::MemoryBlock& state) { hostState.read (state.getData(), (int) state.getSize()); }
};

/** Sets a parameter to a value in its own units, as the editor or a host would.
    The owner is anything with a parameter state named parameters: a SlotOwner
    or a processor. */
template <typename Owner>
void setReal (Owner& owner, const char* id, float value)
{
    auto* parameter = owner.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

template <typename Owner>
float getReal (Owner& owner, const char* id)
{
    auto* parameter = owner.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** The process-wide clipboard as a new process has it: nothing copied. */
inline void clearClipboard()
{
    auto& clipboard = getStateClipboard();
    const juce::ScopedLock lock (clipboard.lock);
    clipboard.blob.reset();
    clipboard.presetPath = {};
    clipboard.dirty = clipboard.hasBaseline = false;
    clipboard.baseline.clear();
}

/** The real value of a parameter in a slot blob, or NaN when it is not there. */
inline float valueInBlob (const juce::MemoryBlock& blob, const juce::String& id)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return (float) param->getDoubleAttribute ("value");

    return std::numeric_limits<float>::quiet_NaN();
}

/** The parameter values held by a slot blob, by id. */
inline std::map<juce::String, double> valuesIn (const juce::MemoryBlock& blob)
{
    std::map<juce::String, double> values;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* param : xml->getChildIterator())
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

    return values;
}

/** A copy of a slot blob with the "value" of one parameter replaced by a text,
    as a damaged or foreign state might carry it. */
inline juce::MemoryBlock withValueText (const juce::MemoryBlock& blob, const juce::String& id, const juce::String& text)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    EXPECT_NE (xml, nullptr);

    if (xml == nullptr)
        return {};

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            param->setAttribute ("value", text);

    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

/** In a host state document, replaces the "value" of one parameter in the
    slot blob of "STATE_A" or "STATE_B" by a text. */
inline void setValueTextInSlot (juce::XmlElement& document, const char* slotTag, const juce::String& id,
                                const juce::String& text)
{
    auto* slot = document.getChildByName (slotTag);
    ASSERT_NE (slot, nullptr) << slotTag;
    auto* encoded = slot->getFirstChildElement();
    ASSERT_NE (encoded, nullptr) << slotTag;

    juce::MemoryBlock blob;
    ASSERT_TRUE (blob.fromBase64Encoding (encoded->getText())) << slotTag;
    encoded->setText (withValueText (blob, id, text).toBase64Encoding());
}

inline std::map<juce::String, double> slotValues (AbSlots& slots, int slot)
{
    juce::MemoryBlock blob;
    EXPECT_TRUE (slots.getSlotBlob (slot, blob));
    return valuesIn (blob);
}
} // namespace kestrel::test
