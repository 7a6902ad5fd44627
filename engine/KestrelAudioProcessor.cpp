/*
 * Builds one plug-in instance and runs its audio path. The constructor sets up the parameter state
 * and preset library, loads the starting preset, copies the live state into both A/B slots, caches
 * the raw parameter values, listens to the tracked parameters and captures both baselines before
 * starting the poller. prepareToPlay sizes the signal path. processBlock splits the host block
 * into chunks no larger than that size, runs each through the signal path with a fresh parameter
 * snapshot, and publishes meters as relaxed atomics for other threads. An unprepared or oversized
 * block is metered but left unprocessed.
 */
#include "engine/KestrelAudioProcessor.h"

#include <cmath>

namespace
{

// Converts a linear peak magnitude to dB with a -100 floor. For example, 0.5 gives about -6.02 dB,
// and 1e-6 would give -120, so it is clamped to -100.
float peakToDb (float peak) noexcept
{
    // -100 for silence and for anything non-finite, so readers always get a number.
    if (! (peak > 0.0f) || ! std::isfinite (peak))
        return -100.0f;

    // The clamp covers tiny positive peaks whose logarithm falls below the floor.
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

    // Meters start at the floor with zero reduction until the first block publishes.
    resetMeters();

    // Start on "Factory/Default"; without it (no usable presets folder), on the
    // layout defaults. A failed load changes nothing, so the defaults stay then too.
    const auto defaultPreset = presetManager->resolvePresetFile (defaultPresetReference);

    // A default-constructed File means the reference could not be resolved.
    if (defaultPreset != juce::File() && defaultPreset.existsAsFile())
        presetManager->loadPresetFile (defaultPreset);
    else
        parameters.replaceState (defaultParameterState.createCopy());

    // Both slots start from the live state, slot A active.
    slotPresetPath[0] = slotPresetPath[1] = defaultPresetReference;
    // Sets slot A active.
    activeSlotIsA.exchange (true);
    {
        // The lock order is stateLock and then slotLock. Both slots then hold an identical copy of
        // the state that was just loaded.
        const juce::ScopedLock lock (stateLock);
        const juce::SpinLock::ScopedLockType slots (slotLock);
        snapshotLiveState (slotBlob[0]);
        snapshotLiveState (slotBlob[1]);
    }

    // Pointers are looked up once so the audio thread never searches by string. A missing id stays
    // null, and readParameters then keeps that field's default.
    raw.bypass            = parameters.getRawParameterValue (kestrel::ids::bypass);
    raw.inputGain         = parameters.getRawParameterValue (kestrel::ids::inputGain);
    raw.outputGain        = parameters.getRawParameterValue (kestrel::ids::outputGain);
    raw.attack            = parameters.getRawParameterValue (kestrel::ids::attack);
    raw.release           = parameters.getRawParameterValue (kestrel::ids::release);
    raw.releaseShape      = parameters.getRawParameterValue (kestrel::ids::releaseShape);
    raw.mix               = parameters.getRawParameterValue (kestrel::ids::mix);
    raw.threshold         = parameters.getRawParameterValue (kestrel::ids::threshold);
    raw.ratio             = parameters.getRawParameterValue (kestrel::ids::ratio);
    raw.kneeType          = parameters.getRawParameterValue (kestrel::ids::kneeType);
    raw.dualMono          = parameters.getRawParameterValue (kestrel::ids::dualMono);
    raw.sidechainHpf      = parameters.getRawParameterValue (kestrel::ids::sidechainHpf);
    raw.sidechainLpf      = parameters.getRawParameterValue (kestrel::ids::sidechainLpf);
    raw.inputTransformer  = parameters.getRawParameterValue (kestrel::ids::inputTransformer);
    raw.outputTransformer = parameters.getRawParameterValue (kestrel::ids::outputTransformer);
    raw.character         = parameters.getRawParameterValue (kestrel::ids::character);
    raw.limiterMode       = parameters.getRawParameterValue (kestrel::ids::limiterMode);
    raw.evenSaturation    = parameters.getRawParameterValue (kestrel::ids::evenSaturation);
    raw.oddSaturation     = parameters.getRawParameterValue (kestrel::ids::oddSaturation);

    // Index i here is the bit position in the dirty masks and the baseline index. Only parameters
    // that exist get a listener.
    for (size_t i = 0; i < trackedIds.size(); ++i)
    {
        trackedIds[i] = kestrel::ids::tracked[i];
        trackedParameters[i] = parameters.getParameter (trackedIds[i]);

        if (trackedParameters[i] != nullptr)
            parameters.addParameterListener (trackedIds[i], this);
    }

    // Runs after the listeners are registered, so both baselines equal the starting live state.
    captureBaselineFromLive (0);
    captureBaselineFromLive (1);

    // Started last, so its callback (handleAsyncUpdate) only ever sees a fully built processor.
    poller.start();
}

KestrelAudioProcessor::~KestrelAudioProcessor()
{
    // Nothing may reach a half-destroyed processor: no tick, no async update, no listener call.
    poller.stop();
    // Drops any queued async update and its pending flag.
    cancelPendingUpdate();
    stateChanged.store (false);

    for (auto& id : trackedIds)
        if (id.isNotEmpty())
            parameters.removeParameterListener (id, this);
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

// Accepts mono or stereo only, with input matching output. For example, mono in with stereo out is
// rejected.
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
    // Preparation runs under the same lock as the slot and state operations.
    const juce::ScopedLock lock (stateLock);

    // A host that hands us no usable rate or size gets the metering-only path
    // rather than coefficients made of NaN.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || samplesPerBlock <= 0)
    {
        // A zero size makes processBlock's cap zero, which sends every block to metering only.
        preparedBlockSize = 0;
        return;
    }

    currentSampleRate = sampleRate;
    // Never smaller than 8192. A host announcing 512 still gets 8192, so a later, larger block of
    // up to 8192 samples runs in one call.
    const auto size = std::max (samplesPerBlock, minimumPreparedBlockSize);
    // At least one channel, even when the layout reports none.
    signalPath.prepare (sampleRate, size, std::max (getTotalNumInputChannels(), 1), readParameters());
    preparedBlockSize = size;
}

void KestrelAudioProcessor::releaseResources()
{
    // Cancels any queued async update so none fires after the host releases the processor.
    cancelPendingUpdate();
    stateChanged.store (false);
}

void KestrelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0)
        return;

    // Capacity is limited by both the signal path's allocation and the prepared size.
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

    // For example, 20000 samples with a cap of 8192 run as 8192, 8192 and 3616. Meters are
    // published per chunk, so the last chunk's values remain and the block count rises by three.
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
    // Only the first two channels are processed; any further channels pass through untouched.
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    // Anything beyond the allocated capacity is metered rather than processed.
    if (numChannels > signalPath.getMaximumChannels() || numSamples > signalPath.getMaximumSamples())
    {
        processMeteringOnly (buffer);
        return;
    }

    // Receives the left and right reduction values that process reports.
    float reductionDb[2];
    signalPath.process (buffer, readParameters(), reductionDb);
    publishMeters (buffer, numChannels, reductionDb[0], reductionDb[1]);
}

kestrel::dsp::BlockParameters KestrelAudioProcessor::readParameters() const noexcept
{
    kestrel::dsp::BlockParameters p;
    // A null pointer leaves the field at its BlockParameters default.
    const auto read = [] (const std::atomic<float>* value, float& into)
    {
        if (value != nullptr)
            into = value->load (std::memory_order_relaxed);
    };

    read (raw.bypass, p.bypass);
    read (raw.inputGain, p.inputGainDb);
    read (raw.outputGain, p.outputGainDb);
    read (raw.attack, p.attackMs);
    read (raw.release, p.releaseMs);
    read (raw.releaseShape, p.releaseShape);
    read (raw.mix, p.mix);
    read (raw.threshold, p.thresholdDb);
    read (raw.ratio, p.ratioIndex);
    read (raw.kneeType, p.kneeType);
    read (raw.dualMono, p.dualMono);
    read (raw.sidechainHpf, p.sidechainHpf);
    read (raw.sidechainLpf, p.sidechainLpf);
    read (raw.inputTransformer, p.inputTransformer);
    read (raw.outputTransformer, p.outputTransformer);
    read (raw.character, p.character);
    read (raw.limiterMode, p.limiterMode);
    read (raw.evenSaturation, p.evenSaturation);
    read (raw.oddSaturation, p.oddSaturation);
    return p;
}

void KestrelAudioProcessor::processMeteringOnly (juce::AudioBuffer<float>& buffer) noexcept
{
    // Reports zero gain reduction because no compression ran.
    publishMeters (buffer, std::min (buffer.getNumChannels(), 2), 0.0f, 0.0f);
}

void KestrelAudioProcessor::publishMeters (const juce::AudioBuffer<float>& buffer, int numChannels,
                                           float leftReductionDb, float rightReductionDb) noexcept
{
    // Peaks stay at the floor when the block is empty.
    float peakDb[2] = { meterFloorDb, meterFloorDb };
    const auto numSamples = buffer.getNumSamples();

    if (numSamples > 0)
        for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
            peakDb[ch] = peakToDb (buffer.getMagnitude (ch, 0, numSamples));

    // For mono, the left values are copied to the right, so reading channel 1 gives the same
    // meter.
    if (numChannels < 2)
    {
        peakDb[1] = peakDb[0];
        rightReductionDb = leftReductionDb;
    }

    gainReductionDb[0].store (leftReductionDb, std::memory_order_relaxed);
    gainReductionDb[1].store (rightReductionDb, std::memory_order_relaxed);
    outputPeakDb[0].store (peakDb[0], std::memory_order_relaxed);
    outputPeakDb[1].store (peakDb[1], std::memory_order_relaxed);
    // The count lets readers tell whether a new block has arrived since their last read.
    meterBlockCount.fetch_add (1);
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
    // Any channel other than 0, such as -1 or 5, reads the right value.
    return outputPeakDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed);
}

float KestrelAudioProcessor::getGainReductionDb (int channel) const noexcept
{
    return gainReductionDb[channel == 0 ? 0 : 1].load (std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point the JUCE wrappers call to create each instance; the caller owns the returned
    // object.
    return new KestrelAudioProcessor();
}
