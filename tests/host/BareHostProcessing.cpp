/*
 * Runs a plug-in's processor as a bare host would. ParameterChanges and ParameterValueQueue hold
 * the parameter points handed to a block. ProcessingDriver prepares the processor in a fixed
 * order: bus arrangement, setup, activation, then processing. Each block it runs copies every
 * channel into fresh storage with guard samples on both sides, hands the plug-in pointers into
 * that storage, and then checks that the guards and the input samples are unchanged. The driver
 * keeps the sample position, the last process result and that check between calls, and
 * processInPieces builds on run to split one signal, and its points, into shorter calls.
 */
#include "BareHostProcessing.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace kestrel::test::barehost
{
using namespace Steinberg;

namespace
{
// Around every channel of a block the driver lays out; a value no plug-in
// writes by chance.
constexpr size_t guardSamples = 64;
constexpr float guardValue = 1.0e7f;

// One channel between its guards.
struct GuardedChannel
{
    // The storage holds the signal with 64 guard samples on each side, all set to the guard value;
    // a 256-sample block takes 384 floats, with the signal at indices 64 to 319.
    GuardedChannel (const float* samples, size_t length)
        : storage (guardSamples + length + guardSamples, guardValue), length (length)
    {
        // With no source, as for output channels, the signal area also starts at the guard value,
        // so an output the plug-in never writes comes back as 1.0e7 samples.
        if (samples != nullptr)
            std::copy (samples, samples + length, storage.begin() + guardSamples);
    }

    // The pointer handed to the plug-in is the first signal sample, just past the leading guard.
    float* data() { return storage.data() + guardSamples; }

    // Any write before the first signal sample or after the last leaves a value other than the
    // guard value in one of the two 64-sample runs checked here.
    bool guardsIntact() const
    {
        const auto intact = [] (auto first, auto last) { return std::all_of (first, last, [] (float v) { return v == guardValue; }); };
        return intact (storage.begin(), storage.begin() + guardSamples)
            && intact (storage.end() - guardSamples, storage.end());
    }

    bool holds (const std::vector<float>& samples) const
    {
        // The comparison is bytewise, so a NaN the plug-in leaves alone still matches, while a
        // write of -0 over +0 does not. The caller's vector must hold at least length samples.
        return std::memcmp (storage.data() + guardSamples, samples.data(), sizeof (float) * length) == 0;
    }

    std::vector<float> samples() const
    {
        return { storage.begin() + guardSamples, storage.begin() + (std::ptrdiff_t) (guardSamples + length) };
    }

    std::vector<float> storage;
    size_t length;
};
} // namespace

//==============================================================================
tresult PLUGIN_API ParameterValueQueue::queryInterface (const TUID iid, void** object)
{
    return answerQuery<Vst::IParamValueQueue> (this, iid, object);
}

tresult PLUGIN_API ParameterValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    // Any index out of range gives kResultFalse and leaves both outputs untouched; this includes
    // -1, which a caller asking for the last point of an empty queue passes.
    if (index < 0 || index >= (int32) points.size())
        return kResultFalse;

    sampleOffset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultTrue;
}

tresult PLUGIN_API ParameterValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // Points keep the order they were added in, not the order of their offsets. The returned index
    // is the point's position in that order.
    index = (int32) points.size();
    points.emplace_back (sampleOffset, value);
    return kResultTrue;
}

//==============================================================================
ParameterChanges& ParameterChanges::add (Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    int32 index = 0;
    int32 pointIndex = 0;

    // A second add for the same id goes into that id's existing queue, so one parameter with
    // several adds gets one queue holding several points.
    if (auto* queue = addParameterData (id, index))
        queue->addPoint (sampleOffset, value, pointIndex);

    return *this;
}

std::optional<Vst::ParamValue> ParameterChanges::lastValueOf (Vst::ParamID id) const
{
    for (auto& queue : queues)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;

        // The value returned is the last point added, not the one with the highest offset. An
        // empty queue for the id fails getPoint and the search goes on, so it ends in nullopt.
        if (queue->getParameterId() == id && queue->getPoint (queue->getPointCount() - 1, offset, value) == kResultTrue)
            return value;
    }

    return std::nullopt;
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** object)
{
    return answerQuery<Vst::IParameterChanges> (this, iid, object);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    // An index out of range returns null instead of a queue.
    return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // One queue per parameter: a second request for it gets the first one.
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->getParameterId() == id)
        {
            index = (int32) i;
            return queues[i].get();
        }
    }

    index = (int32) queues.size();
    queues.push_back (std::make_unique<ParameterValueQueue> (id));
    return queues.back().get();
}

//==============================================================================
ProcessingDriver::ProcessingDriver (Instance& instanceToDrive) : instance (instanceToDrive) {}

ProcessingDriver::~ProcessingDriver()
{
    // Processing is switched off before the component is deactivated, the reverse of prepare. The
    // flags make each call happen only for a step that succeeded.
    if (processing)
        setProcessing (false);

    if (active)
        setActive (false);
}

tresult ProcessingDriver::setChannels (int numChannels)
{
    // Every count other than 1 gets stereo. The same arrangement is set for one input bus and one
    // output bus.
    Vst::SpeakerArrangement arrangement = numChannels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;

    if (const auto answer = processor().setBusArrangements (&arrangement, 1, &arrangement, 1); answer != kResultOk)
        return answer;

    if (const auto answer = component().activateBus (Vst::kAudio, Vst::kInput, 0, true); answer != kResultOk)
        return answer;

    return component().activateBus (Vst::kAudio, Vst::kOutput, 0, true);
}

tresult ProcessingDriver::setupProcessing (Vst::ProcessSetup setup)
{
    const auto answer = processor().setupProcessing (setup);

    // The rate is kept only when the processor accepts the setup, because it feeds the process
    // context's sample rate and musical time.
    if (answer == kResultOk)
        sampleRate = setup.sampleRate;

    return answer;
}

tresult ProcessingDriver::setActive (bool shouldBeActive)
{
    const auto answer = component().setActive (shouldBeActive);

    if (answer == kResultOk)
        active = shouldBeActive;

    return answer;
}

tresult ProcessingDriver::setProcessing (bool shouldProcess)
{
    const auto answer = processor().setProcessing (shouldProcess);

    if (answer == kResultOk)
        processing = shouldProcess;

    return answer;
}

tresult ProcessingDriver::prepare (double rate, int32 maxSamplesPerBlock, int numChannels)
{
    // The steps run in this order, and the first one that fails returns its answer. The steps
    // before it stay in effect, so a failed setup still leaves both buses active.
    for (const auto& step : std::initializer_list<std::function<tresult()>> {
             [&] { return setChannels (numChannels); },
             [&] { return setupProcessing ({ Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, rate }); },
             [&] { return setActive (true); },
             [&] { return setProcessing (true); } })
    {
        if (const auto answer = step(); answer != kResultOk)
            return answer;
    }

    return kResultOk;
}

Channels ProcessingDriver::process (const Channels& input, ParameterChanges* changes, ParameterChanges* outputChanges)
{
    return run (input, changes, outputChanges, nullptr);
}

Channels ProcessingDriver::process (const Channels& input, const std::function<void (Vst::ProcessData&)>& alter)
{
    return run (input, nullptr, nullptr, alter);
}

Channels ProcessingDriver::run (const Channels& input, ParameterChanges* changes, ParameterChanges* outputChanges,
                                const std::function<void (Vst::ProcessData&)>& alter)
{
    // Every channel is taken at the length of the first channel.
    const auto numSamples = input.empty() ? size_t { 0 } : input.front().size();
    std::vector<GuardedChannel> in, out;
    std::vector<float*> inPointers, outPointers;

    // Reserved first: the pointers handed over stay where they are.
    in.reserve (input.size());
    out.reserve (input.size());

    for (auto& channel : input)
    {
        in.emplace_back (channel.data(), numSamples);
        out.emplace_back (nullptr, numSamples);
        inPointers.push_back (in.back().data());
        outPointers.push_back (out.back().data());
    }

    Vst::AudioBusBuffers inputBus, outputBus;
    inputBus.numChannels = outputBus.numChannels = (int32) input.size();
    inputBus.channelBuffers32 = inPointers.data();
    outputBus.channelBuffers32 = outPointers.data();

    Vst::ProcessContext context {};
    // Each block claims to be playing at 120 BPM. The alter callback below can remove the context
    // altogether.
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = sampleRate;
    context.projectTimeSamples = position;
    context.tempo = 120.0;
    // At 120 BPM there are two quarter notes per second, so position 48000 at 48 kHz gives 2.0.
    context.projectTimeMusic = sampleRate > 0.0 ? (double) position / sampleRate * 2.0 : 0.0;  // quarter notes

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = (int32) numSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = outputChanges;
    data.processContext = &context;

    // The callback runs after everything else is filled in, so any field it sets replaces the
    // default, as the stopped-transport tests do when they null processContext.
    if (alter != nullptr)
        alter (data);

    result = processor().process (data);
    // The position moves on by the block's length even when process fails.
    position += (Vst::TSamples) numSamples;

    stayedInside = true;
    Channels output;

    for (size_t ch = 0; ch < input.size(); ++ch)
    {
        // This becomes false if any channel's guard changed, any input sample changed, or any
        // output guard changed.
        stayedInside = stayedInside && in[ch].guardsIntact() && in[ch].holds (input[ch]) && out[ch].guardsIntact();
        output.push_back (out[ch].samples());
    }

    return output;
}

Channels ProcessingDriver::processInPieces (const Channels& input, int pieceLength, ParameterChanges* changes)
{
    const auto numSamples = input.empty() ? size_t { 0 } : input.front().size();
    Channels output (input.size());
    auto allInside = true;
    auto allOk = true;

    // pieceLength must be positive. For example, 256 samples in pieces of 100 give calls of 100,
    // 100 and 56 samples.
    for (size_t offset = 0; offset < numSamples; offset += (size_t) pieceLength)
    {
        const auto length = std::min ((size_t) pieceLength, numSamples - offset);
        Channels piece;

        for (auto& channel : input)
            piece.emplace_back (channel.begin() + (std::ptrdiff_t) offset, channel.begin() + (std::ptrdiff_t) (offset + length));

        // The points whose offsets fall in this call, at their offsets within
        // it; the first call also takes those before the signal, the last
        // those after it.
        ParameterChanges pieceChanges;

        if (changes != nullptr)
        {
            // The open ends make points with negative offsets land in the first call and points
            // past the signal land in the last. A point at 150 with pieces of 100 goes into the
            // second call at offset 50.
            const auto from = offset == 0 ? std::numeric_limits<int64>::min() : (int64) offset;
            const auto to = offset + length >= numSamples ? std::numeric_limits<int64>::max() : (int64) (offset + length);

            for (int32 q = 0; q < changes->getParameterCount(); ++q)
            {
                auto* queue = changes->getParameterData (q);

                for (int32 i = 0; i < queue->getPointCount(); ++i)
                {
                    int32 pointOffset = 0;
                    Vst::ParamValue value = 0.0;

                    if (queue->getPoint (i, pointOffset, value) == kResultTrue && pointOffset >= from && pointOffset < to)
                        pieceChanges.add (queue->getParameterId(), pointOffset - (int32) offset, value);
                }
            }
        }

        // A caller that passed no changes gets null here rather than an empty list.
        const auto processed = process (piece, changes != nullptr ? &pieceChanges : nullptr);
        allInside = allInside && stayedInside;
        allOk = allOk && result == kResultOk;

        for (size_t ch = 0; ch < input.size(); ++ch)
            output[ch].insert (output[ch].end(), processed[ch].begin(), processed[ch].end());
    }

    // The result reports a failure if any single piece failed the guard check or returned
    // something other than kResultOk.
    stayedInside = allInside;
    result = allOk ? kResultOk : kResultFalse;
    return output;
}

tresult ProcessingDriver::process (Vst::ProcessData& data)
{
    result = processor().process (data);
    // The caller's data is passed through unchecked and stayedInside is left as it was. The
    // position advances by numSamples, with a negative count taken as zero.
    position += std::max<Vst::TSamples> (0, data.numSamples);
    return result;
}

Vst::ParamID ProcessingDriver::findBypassParameter() const
{
    auto* controller = instance.getController();

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            return info.id;
    }

    // (ParamID) -1 means that no parameter carries the bypass flag.
    return (Vst::ParamID) -1;
}

} // namespace kestrel::test::barehost
