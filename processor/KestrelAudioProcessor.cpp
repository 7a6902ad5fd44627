#include "processor/KestrelAudioProcessor.h"

#include "engine/BlockParameterFields.h"
#include "state/PresetPaths.h"

#include <cmath>

namespace
{

float peakToDb (float peak) noexcept
{
    // -100 for silence and for anything non-finite, so readers always get a number.
    if (! (peak > 0.0f) || ! std::isfinite (peak))
        return -100.0f;

    return std::max (20.0f * std::log10 (peak), -100.0f);
}
} // namespace

//==============================================================================
KestrelAudioProcessor::KestrelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, kestrel::ids::parameterTreeType, createParameterLayout()),
      poller ([this] { handleAsyncUpdate(); })
{
    // The layout defaults, taken before anything is applied.
    defaultParameterState = parameters.copyState();

    // Creates the preset folders and brings the factory presets on disk in line
    // with the embedded ones.
    presetManager = std::make_unique<PresetManager> (parameters, "Kestrel");

    resetMeters();

    // Start on "Factory/Default"; without it (no usable presets folder), on the
    // layout defaults. A failed load changes nothing, so the defaults stay then too.
    const auto defaultPreset = presetManager->resolvePresetFile (defaultPresetReference);

    if (defaultPreset != juce::File() && defaultPreset.existsAsFile())
        presetManager->loadPresetFile (defaultPreset);
    else
        parameters.replaceState (defaultParameterState.createCopy());

    for (size_t i = 0; i < rawValues.size(); ++i)
        rawValues[i] = parameters.getRawParameterValue (kestrel::dsp::blockParameterFields[i].id);

    // Both slots start from the live state, slot A active, clean, tracking the
    // parameters through this processor's listener.
    slots.startFromLiveState (*this);

    poller.start();
}

KestrelAudioProcessor::~KestrelAudioProcessor()
{
    // Nothing may reach a half-destroyed processor: no tick, no async update, no listener call.
    poller.stop();
    cancelPendingUpdate();
    slots.clearStateChanged();
    slots.stopListening (*this);
}

//==============================================================================
const juce::String KestrelAudioProcessor::getName() const
{
    return "Kestrel";
}

const juce::String KestrelAudioProcessor::getProgramName (int)
{
    // Never empty: VST3 hosts and validators reject a program list with a blank name.
    return "Default";
}

bool KestrelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

// createEditor is defined with the editor (editor/CreateEditor.cpp): the
// processor's own code never includes the editor.

//==============================================================================
void KestrelAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::ScopedLock lock (stateLock);

    // A host that hands us no usable rate or size gets the metering-only path
    // rather than coefficients made of NaN.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || samplesPerBlock <= 0)
    {
        preparedBlockSize = 0;
        return;
    }

    currentSampleRate = sampleRate;
    const auto size = std::max (samplesPerBlock, minimumPreparedBlockSize);
    signalPath.prepare (sampleRate, size, std::max (getTotalNumInputChannels(), 1), readParameters());
    preparedBlockSize = size;
}

void KestrelAudioProcessor::releaseResources()
{
    cancelPendingUpdate();
    slots.clearStateChanged();
}

void KestrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    const auto cap = std::min (signalPath.getMaximumSamples(), preparedBlockSize);

    if (cap <= 0)
    {
        processMeteringOnly (buffer);
        return;
    }

    if (numSamples <= cap)
    {
        processCompressorBlock (buffer);
        return;
    }

    for (int offset = 0; offset < numSamples; offset += cap)
    {
        // A view onto the host's memory: no copy, no allocation.
        juce::AudioBuffer<float> subBlock (buffer.getArrayOfWritePointers(), numChannels, offset,
                                           std::min (cap, numSamples - offset));
        processCompressorBlock (subBlock);
    }
}

//==============================================================================
void KestrelAudioProcessor::processCompressorBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    if (numChannels > signalPath.getMaximumChannels() || numSamples > signalPath.getMaximumSamples())
    {
        processMeteringOnly (buffer);
        return;
    }

    float reductionDb[2];
    signalPath.process (buffer, readParameters(), reductionDb);
    publishMeters (buffer, numChannels, reductionDb[0], reductionDb[1]);
}

kestrel::dsp::BlockParameters KestrelAudioProcessor::readParameters() const noexcept
{
    kestrel::dsp::BlockParameters p;

    for (size_t i = 0; i < rawValues.size(); ++i)
        if (const auto* value = rawValues[i])
            p.*kestrel::dsp::blockParameterFields[i].field = value->load (std::memory_order_relaxed);

    return p;
}

void KestrelAudioProcessor::processMeteringOnly (juce::AudioBuffer<float>& buffer) noexcept
{
    publishMeters (buffer, std::min (buffer.getNumChannels(), 2), 0.0f, 0.0f);
}

void KestrelAudioProcessor::publishMeters (const juce::AudioBuffer<float>& buffer, int numChannels,
                                           float leftReductionDb, float rightReductionDb) noexcept
{
    float peakDb[2] = { meterFloorDb, meterFloorDb };
    const auto numSamples = buffer.getNumSamples();

    if (numSamples > 0)
        for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
            peakDb[ch] = peakToDb (buffer.getMagnitude (ch, 0, numSamples));

    if (numChannels < 2)
    {
        peakDb[1] = peakDb[0];
        rightReductionDb = leftReductionDb;
    }

    gainReductionDb[0].store (leftReductionDb, std::memory_order_relaxed);
    gainReductionDb[1].store (rightReductionDb, std::memory_order_relaxed);
    outputPeakDb[0].store (peakDb[0], std::memory_order_relaxed);
    outputPeakDb[1].store (peakDb[1], std::memory_order_relaxed);
    // Only the audio thread writes the count: a plain increment, not a locked one.
    meterBlockCount.store (meterBlockCount.load (std::memory_order_relaxed) + 1, std::memory_order_release);
}

void KestrelAudioProcessor::resetMeters() noexcept
{
    gainReductionDb[0].exchange (0.0f);
    gainReductionDb[1].exchange (0.0f);
    outputPeakDb[0].exchange (meterFloorDb);
    outputPeakDb[1].exchange (meterFloorDb);
}

float KestrelAudioProcessor::getOutputPeakDb (int channel) const noexcept
{
    return outputPeakDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed);
}

float KestrelAudioProcessor::getGainReductionDb (int channel) const noexcept
{
    return gainReductionDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed);
}

//==============================================================================
void KestrelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    hostState.write (destData);
}

void KestrelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    hostState.read (data, sizeInBytes);
}

void KestrelAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    slots.parameterChanged (parameterID);
}

void KestrelAudioProcessor::handleAsyncUpdate()
{
    if (slots.update())
        sendChangeMessage();
}
