// What the plug-in calls on the host's audio thread, counted from the host's
// side of IAudioProcessor::process, so that everything the VST3 wrapper does
// around the processor's processBlock is inside (processBlock alone is
// checked in tests/processor/AudioThreadAllocationTest.cpp). A host that
// counts the heap calls, locks and waits of its audio thread (CountedCalls.h)
// drives one insert from a thread of its own, with the blocks, buses, context
// and parameter lists made before the audio starts, as a real-time host keeps
// them, so that whatever is counted is the plug-in's.
//
// In every block: no allocation, no free and no wait; JUCE's callback lock,
// the same mutex in every block, once for each piece the block goes to the
// processor in; and in a block that changes parameters, the locks of each
// changed parameter's two listener lists, once each for every time it is set
// (docs/development.md says why they stay). Each case is a new host with a new
// audio thread, whose first counted block with changes is the first time that
// thread sets a parameter.
//
// Headless: audio needs no window, and the binary runs with no display.

#include "BareHostProcessing.h"
#include "CountedCalls.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
using namespace kestrel::test::barehost;
using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::tresult;
namespace Vst = Steinberg::Vst;

constexpr double sampleRate = 48000.0;
constexpr int32 preparedBlockSize = 512;

//==============================================================================
/** A block's parameter changes as a real-time host keeps them: a queue for
    every parameter with room for a few points, made before the audio starts,
    so that neither the host's filling nor the plug-in's reading and adding
    allocate. */
class FixedParameterChanges final : public Vst::IParameterChanges
{
public:
    explicit FixedParameterChanges (size_t numQueues) : queues (numQueues) {}

    void clear()
    {
        used = 0;
    }

    void add (Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
    {
        int32 index = 0, pointIndex = 0;

        if (auto* queue = addParameterData (id, index))
            queue->addPoint (sampleOffset, value, pointIndex);
    }

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        return answerQuery<Vst::IParameterChanges> (this, iid, object);
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getParameterCount() override { return used; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < used ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (index = 0; index < used; ++index)
            if (queues[(size_t) index].id == id)
                return &queues[(size_t) index];

        if ((size_t) used == queues.size())
            return nullptr;

        auto& queue = queues[(size_t) used++];
        queue.id = id;
        queue.count = 0;
        return &queue;
    }

private:
    struct Queue final : public Vst::IParamValueQueue
    {
        tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
        {
            return answerQuery<Vst::IParamValueQueue> (this, iid, object);
        }

        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return count; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= count)
                return Steinberg::kResultFalse;

            sampleOffset = points[(size_t) index].first;
            value = points[(size_t) index].second;
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
        {
            if ((size_t) count == points.size())
                return Steinberg::kResultFalse;

            index = count;
            points[(size_t) count++] = { sampleOffset, value };
            return kResultTrue;
        }

        Vst::ParamID id = 0;
        std::array<std::pair<int32, Vst::ParamValue>, 4> points {};
        int32 count = 0;
    };

    std::vector<Queue> queues;
    int32 used = 0;
};

//==============================================================================
/** One insert's blocks as a real-time host lays them out: channels, buses, the
    context and the plug-in's output changes, made once for the longest block a
    case sends. The input is a tone that swells from quiet to loud, so that the
    compressor works. */
class HostBlocks
{
public:
    HostBlocks (int numChannels, size_t longestBlock, size_t numParameters)
        : samples ((size_t) numChannels * 2, std::vector<float> (longestBlock)),
          outputChanges (numParameters)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            inputPointers.push_back (samples[(size_t) ch].data());
            outputPointers.push_back (samples[(size_t) (numChannels + ch)].data());
        }

        inputBus.numChannels = outputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus.channelBuffers32 = outputPointers.data();
    }

    /** The call for the next numSamples samples, with these changes; a stopped
        transport sends no context. */
    Vst::ProcessData& next (int32 numSamples, Vst::IParameterChanges* changes, bool playing = true)
    {
        for (auto* channel : inputPointers)
        {
            for (int32 i = 0; i < numSamples; ++i)
            {
                const auto t = (double) (position + i) / sampleRate;
                const auto swell = 0.05 + 0.85 * (0.5 - 0.5 * std::cos (2.0 * M_PI * 3.0 * t));
                channel[i] = (float) (swell * std::sin (2.0 * M_PI * 220.0 * t));
            }
        }

        context = {};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = position;
        context.tempo = 120.0;
        outputChanges.clear();

        data = {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        data.inputParameterChanges = changes;
        data.outputParameterChanges = &outputChanges;
        data.processContext = playing ? &context : nullptr;

        position += numSamples;
        return data;
    }

    /** A call with no audio at all, only parameter changes: how a host flushes
        them while it sends no blocks. */
    Vst::ProcessData& flush (Vst::IParameterChanges* changes)
    {
        auto& call = next (0, changes);
        call.numInputs = call.numOutputs = 0;
        call.inputs = call.outputs = nullptr;
        return call;
    }

    /** Every output sample of the last block is a finite number. */
    bool outputIsFinite() const
    {
        for (auto* channel : outputPointers)
            for (int32 i = 0; i < data.numSamples; ++i)
                if (! std::isfinite (channel[i]))
                    return false;

        return true;
    }

private:
    std::vector<std::vector<float>> samples;
    std::vector<float*> inputPointers, outputPointers;
    Vst::AudioBusBuffers inputBus, outputBus;
    Vst::ProcessContext context {};
    FixedParameterChanges outputChanges;
    Vst::ProcessData data;
    int64_t position = 0;
};

//==============================================================================
/** The host's audio thread: one thread for the whole case, which runs each job
    it is given to the end before the next one, as a host's audio callback does. */
class HostAudioThread
{
public:
    HostAudioThread() : thread ([this] { serve(); }) {}

    ~HostAudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }

        wake.notify_all();
        thread.join();
    }

    /** Runs the job on the audio thread and returns when it is done. */
    void run (std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (job);
        wake.notify_all();
        wake.wait (lock, [this] { return pending == nullptr; });
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wake.wait (lock, [this] { return pending != nullptr || quit; });

            if (pending == nullptr)
                return;

            lock.unlock();
            pending();
            lock.lock();
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool quit = false;
    std::thread thread;
};


//==============================================================================
/** One counted call, what came of it and what it may call. */
struct CountedCall
{
    CountedCalls calls;
    tresult result = kResultOk;
    bool outputFinite = true;
    int32 numSamples = 0;
    long pieces = 1;               // the processor's calls it makes (none without buses)
    size_t changedParameters = 0;  // the parameters it changes
};

// How many pieces of at most the prepared size a block goes to the processor
// in; a block of no samples is still one call.
long piecesOf (int32 numSamples, int32 prepared)
{
    return numSamples <= 0 ? 1 : (numSamples + prepared - 1) / prepared;
}

// What a block may call: nothing on the heap and no wait; JUCE's callback lock
// once for each piece; and for each parameter it changes, the locks of that
// parameter's two listener lists (the parameter's own and the parameter
// state's adapter's), each at most once for every time the parameter is set:
// once in a block, or once in each piece of a long block whose changes are
// applied piece by piece.
testing::AssertionResult callsAsAllowed (const CountedCall& call, const void* callbackLock)
{
    const auto& c = call.calls;
    const auto pieces = call.pieces;
    auto failure = [&] (const char* what) { return testing::AssertionFailure() << what << ": " << c; };

    if (call.result != kResultTrue)
        return testing::AssertionFailure() << "process answered " << call.result;

    if (! call.outputFinite)
        return testing::AssertionFailure() << "an output sample is not a number";

    if (c.allocations != 0 || c.frees != 0)
        return failure ("a heap call");

    if (c.waits != 0)
        return failure ("a wait");

    if (c.locksOf (callbackLock) != pieces)
        return failure ("not the callback lock once per piece");

    const auto otherObjects = c.numLockedObjects - (pieces > 0 ? 1 : 0);
    const auto settingsOfEach = std::max (pieces, 1L);

    if (otherObjects > (int) (2 * call.changedParameters))
        return failure ("more lock objects than the changed parameters' listener lists");

    for (int i = 0; i < c.numLockedObjects && i < (int) c.lockedObjects.size(); ++i)
        if (c.lockedObjects[(size_t) i].object != callbackLock && c.lockedObjects[(size_t) i].locks > settingsOfEach)
            return failure ("a listener list's lock taken more often than its parameter is set");

    return testing::AssertionSuccess();
}

// Every call as allowed. A fault names the first call that broke the rule and
// counts the others, so that a fault in every block reads as one.
void expectEveryCallAsAllowed (const std::vector<CountedCall>& calls, const void* callbackLock, const std::string& what)
{
    size_t failures = 0;

    for (size_t i = 0; i < calls.size(); ++i)
    {
        const auto allowed = callsAsAllowed (calls[i], callbackLock);

        if (! allowed && failures++ == 0)
            ADD_FAILURE() << what << ", block " << i << " of " << calls[i].numSamples << " samples: " << allowed.message();
    }

    EXPECT_EQ (failures, 0u) << what << ": blocks whose calls were not as allowed, of " << calls.size();
}

// Every parameter the controller lists, the host's bypass included.
std::vector<Vst::ParamID> parametersOf (Instance& instance)
{
    std::vector<Vst::ParamID> ids;
    auto* controller = instance.getController();

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk)
            ids.push_back (info.id);
    }

    return ids;
}

// A value for each parameter that is new in every block: the parameters walk
// through their ranges at different speeds, so that switches and choices flip
// too.
Vst::ParamValue movingValue (size_t parameterIndex, long step)
{
    return std::fmod (0.137 * (double) (step + 1) + 0.071 * (double) parameterIndex, 1.0);
}

} // namespace

//==============================================================================
/** One insert driven from the host's audio thread (a thread of the case's
    own, as each case is a fresh host). */
class BareHostAudioThread : public BareHostProcessing
{
protected:
    void SetUp() override
    {
        BareHostProcessing::SetUp();
        ASSERT_FALSE (HasFatalFailure());
        instance = makeInstance();
        ASSERT_TRUE (instance->isValid());
        driver = std::make_unique<ProcessingDriver> (*instance);
        parameters = parametersOf (*instance);
        bypass = driver->findBypassParameter();
        ASSERT_FALSE (parameters.empty());
        ASSERT_NE (bypass, (Vst::ParamID) -1);
    }

    void TearDown() override
    {
        audioThread.reset();
        driver.reset();
        instance.reset();
        BareHostProcessing::TearDown();
    }

    /** The call, counted, for a plug-in prepared for blocks of at most
        preparedSize samples. */
    CountedCall countedProcess (Vst::ProcessData& data, const HostBlocks& blocks, int32 preparedSize,
                                size_t changedParameters = 0)
    {
        CountedCall call;
        startCounting();
        call.result = driver->process (data);
        call.calls = stopCounting();
        call.outputFinite = blocks.outputIsFinite();
        call.numSamples = data.numSamples;
        call.changedParameters = changedParameters;
        const auto withoutAudio = data.numSamples == 0 && data.numInputs == 0 && data.numOutputs == 0;
        call.pieces = withoutAudio ? 0 : piecesOf (data.numSamples, preparedSize);
        return call;
    }

    /** Blocks of the prepared size with no changes, uncounted, then one
        counted block that must take a single lock once: JUCE's callback lock,
        whose address this returns (null when it was not so). */
    const void* warmUpAndFindTheCallbackLock (HostBlocks& blocks, int32 blockSize)
    {
        CountedCall call;

        audioThread->run ([&] {
            for (int i = 0; i < 8; ++i)
                driver->process (blocks.next (blockSize, nullptr));

            call = countedProcess (blocks.next (blockSize, nullptr), blocks, blockSize);
        });

        EXPECT_EQ (call.calls.numLockedObjects, 1) << call.calls;
        EXPECT_EQ (call.calls.locks, 1) << call.calls;
        return call.calls.numLockedObjects == 1 ? call.calls.lockedObjects[0].object : nullptr;
    }

    /** A point for every parameter, each at a new value: one in the middle of
        a block that fits the prepared size, and four spread over a longer one
        (its pieces). */
    void changeEveryParameter (FixedParameterChanges& changes, long block, int32 numSamples, int32 prepared)
    {
        const auto points = numSamples > prepared ? 4 : 1;

        for (size_t p = 0; p < parameters.size(); ++p)
            for (int point = 0; point < points; ++point)
                changes.add (parameters[p], points == 1 ? numSamples / 2 : point * (numSamples - 1) / (points - 1),
                             movingValue (p, block * points + point));
    }

    std::unique_ptr<Instance> instance;
    std::unique_ptr<ProcessingDriver> driver;
    std::vector<Vst::ParamID> parameters;
    Vst::ParamID bypass = 0;
    std::unique_ptr<HostAudioThread> audioThread = std::make_unique<HostAudioThread>();
};

//==============================================================================
TEST (BareHostCountedCalls, EveryCountedFunctionIsTheOneALoadedModuleFinds)
{
    // A module the host loads finds its C library functions by name, the
    // executable's exported ones first.
    for (const auto& function : countedFunctions())
        EXPECT_EQ (dlsym (RTLD_DEFAULT, function.name), function.definition) << function.name;
}

TEST (BareHostCountedCalls, OnlyTheCountingThreadsCallsAreCounted)
{
    // Called as a loaded module calls them, through the names.
    using Malloc = void* (size_t);
    using Free = void (void*);
    auto* mallocByName = reinterpret_cast<Malloc*> (dlsym (RTLD_DEFAULT, "malloc"));
    auto* freeByName = reinterpret_cast<Free*> (dlsym (RTLD_DEFAULT, "free"));
    static void* volatile escape = nullptr;

    // Another thread allocates and frees all along.
    std::atomic<bool> stop { false };
    std::atomic<long> otherRounds { 0 };
    std::thread other ([&] {
        while (! stop)
        {
            escape = mallocByName (32);
            freeByName (escape);
            ++otherRounds;
        }
    });

    std::mutex mutex;
    std::condition_variable never;

    startCounting();
    const auto roundsBefore = otherRounds.load();
    escape = mallocByName (16);
    freeByName (escape);
    freeByName (nullptr);  // no heap call
    escape = new std::array<float, 64>();
    delete static_cast<std::array<float, 64>*> (escape);
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    {
        std::unique_lock<std::mutex> lock (mutex);
        never.wait_for (lock, std::chrono::milliseconds (1));
    }
    while (otherRounds.load() < roundsBefore + 100) {}  // the other thread's calls while this one counts
    const auto counted = stopCounting();

    stop = true;
    other.join();

    EXPECT_EQ (counted.allocations, 2) << counted;
    EXPECT_EQ (counted.frees, 2) << counted;
    EXPECT_EQ (counted.locks, 2) << counted;
    EXPECT_EQ (counted.locksOf (mutex.native_handle()), 2) << counted;
    EXPECT_EQ (counted.waits, 1) << counted;
}

//==============================================================================
namespace
{
enum class Changes
{
    none,
    everyParameter,  // every parameter, the host's bypass among them, new in every block
    hostBypass       // the host's bypass alone, on and off
};

struct Scenario
{
    const char* name;
    std::vector<int32> lengths;  // one block of each in turn
    Changes changes;
    bool withoutBuses = false;   // no audio at all: a host flushing parameter changes
};

const Scenario scenarios[] = {
    { "Steady", { preparedBlockSize }, Changes::none },
    { "EveryParameterInEveryBlock", { preparedBlockSize }, Changes::everyParameter },
    { "HostBypassOnAndOff", { preparedBlockSize }, Changes::hostBypass },
    { "ShorterBlocks", { 1, 2, 3, 17, 64, 100, 256, 333, 511 }, Changes::none },
    { "ShorterBlocksChangingEveryParameter", { 1, 2, 3, 17, 64, 100, 256, 333, 511 }, Changes::everyParameter },
    { "LongerBlocksInPieces", { 513, 1024, 2051, 4103 }, Changes::none },
    { "LongerBlocksChangingEveryParameterAcrossThePieces", { 513, 1024, 2051, 4103 }, Changes::everyParameter },
    { "BlocksOfNoSamples", { 0 }, Changes::none },
    { "BlocksOfNoSamplesChangingEveryParameter", { 0 }, Changes::everyParameter },
    { "FlushesWithoutAudio", { 0 }, Changes::everyParameter, true },
};

// Named in a failure's message by its name alone.
void PrintTo (const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

constexpr int countedBlocks = 48;
} // namespace

class BareHostAudioThreadBlocks : public BareHostAudioThread,
                                  public testing::WithParamInterface<std::tuple<Scenario, int>>
{
};

TEST_P (BareHostAudioThreadBlocks, NoHeapCallNoWaitAndNoLockButTheCallbackLock)
{
    const auto& [scenario, numChannels] = GetParam();
    ASSERT_EQ (driver->prepare (sampleRate, preparedBlockSize, numChannels), kResultOk);

    const auto longest = *std::max_element (scenario.lengths.begin(), scenario.lengths.end());
    HostBlocks blocks (numChannels, (size_t) std::max (longest, preparedBlockSize), parameters.size());
    FixedParameterChanges changes (parameters.size());
    const auto* callbackLock = warmUpAndFindTheCallbackLock (blocks, preparedBlockSize);
    ASSERT_NE (callbackLock, nullptr);

    // The changes in the warm-up were none: the first counted block with
    // changes is also the first time this thread sets a parameter.
    const auto changed = scenario.changes == Changes::everyParameter ? parameters.size()
                       : scenario.changes == Changes::hostBypass     ? 1
                                                                     : 0;
    std::vector<CountedCall> calls (countedBlocks);

    audioThread->run ([&] {
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const auto length = scenario.lengths[i % scenario.lengths.size()];
            changes.clear();

            if (scenario.changes == Changes::everyParameter)
                changeEveryParameter (changes, (long) i, length, preparedBlockSize);
            else if (scenario.changes == Changes::hostBypass)
                changes.add (bypass, 0, i % 2 == 0 ? 1.0 : 0.0);

            auto& data = scenario.withoutBuses ? blocks.flush (&changes) : blocks.next (length, &changes);
            calls[i] = countedProcess (data, blocks, preparedBlockSize, changed);
        }
    });

    expectEveryCallAsAllowed (calls, callbackLock, scenario.name);
}

INSTANTIATE_TEST_SUITE_P (Scenarios, BareHostAudioThreadBlocks,
                          testing::Combine (testing::ValuesIn (scenarios), testing::Values (1, 2)),
                          [] (const testing::TestParamInfo<std::tuple<Scenario, int>>& info)
                          {
                              return std::string (std::get<0> (info.param).name)
                                   + (std::get<1> (info.param) == 1 ? "Mono" : "Stereo");
                          });

//==============================================================================
TEST_F (BareHostAudioThread, ControllerChangesWhileAudioRunsCallNothingOnTheAudioThread)
{
    // A host thread sets every parameter through the controller, as automation
    // and a host's own controls do, while every block changes every parameter
    // too. With the transport playing the controller keeps the values to
    // itself; stopped (no context), it sets the processor's parameters from
    // that thread, at the same time as the audio thread does.
    ASSERT_EQ (driver->prepare (sampleRate, preparedBlockSize, 2), kResultOk);
    HostBlocks blocks (2, preparedBlockSize, parameters.size());
    FixedParameterChanges changes (parameters.size());
    const auto* callbackLock = warmUpAndFindTheCallbackLock (blocks, preparedBlockSize);
    ASSERT_NE (callbackLock, nullptr);

    for (const auto playing : { true, false })
    {
        std::atomic<bool> audioDone { false };
        std::atomic<long> controllerRounds { 0 };
        std::thread automation ([&] {
            for (long round = 0; ! audioDone; ++round, ++controllerRounds)
                for (size_t p = 0; p < parameters.size(); ++p)
                    instance->getController()->setParamNormalized (parameters[p], movingValue (p, round + 7));
        });

        std::vector<CountedCall> calls (countedBlocks);
        long roundsBefore = 0, roundsAfter = 0;

        audioThread->run ([&] {
            while ((roundsBefore = controllerRounds.load()) == 0) {}

            for (size_t i = 0; i < calls.size(); ++i)
            {
                changes.clear();
                changeEveryParameter (changes, (long) i, preparedBlockSize, preparedBlockSize);
                calls[i] = countedProcess (blocks.next (preparedBlockSize, &changes, playing), blocks, preparedBlockSize,
                                           parameters.size());
            }

            roundsAfter = controllerRounds.load();
        });

        audioDone = true;
        automation.join();
        EXPECT_GT (roundsAfter, roundsBefore) << "no change through the controller came while the audio ran";

        expectEveryCallAsAllowed (calls, callbackLock, playing ? "playing" : "stopped");
    }
}

TEST_F (BareHostAudioThread, TheFirstBlocksAfterProcessingStartsAndAfterANewSetupCallNothing)
{
    // As a host starts audio: the layout, the setup and the activation on this
    // thread, then setProcessing and the blocks on the audio thread (the SDK
    // allows setProcessing there, and asks it to allocate nothing either).
    ASSERT_EQ (driver->setChannels (2), kResultOk);
    ASSERT_EQ (driver->setupProcessing ({ Vst::kRealtime, Vst::kSample32, preparedBlockSize, sampleRate }), kResultOk);
    ASSERT_EQ (driver->setActive (true), kResultOk);

    HostBlocks stereo (2, preparedBlockSize, parameters.size());
    CountedCalls startStereo, stopStereo, startMono;
    std::vector<CountedCall> stereoBlocks (2), monoBlocks (2);

    audioThread->run ([&] {
        startCounting();
        driver->setProcessing (true);
        startStereo = stopCounting();

        for (auto& call : stereoBlocks)
            call = countedProcess (stereo.next (preparedBlockSize, nullptr), stereo, preparedBlockSize);

        startCounting();
        driver->setProcessing (false);
        stopStereo = stopCounting();
    });

    // A new setup: mono, another rate and a smaller maximum.
    constexpr int32 monoBlockSize = 256;
    ASSERT_EQ (driver->setActive (false), kResultOk);
    ASSERT_EQ (driver->setChannels (1), kResultOk);
    ASSERT_EQ (driver->setupProcessing ({ Vst::kRealtime, Vst::kSample32, monoBlockSize, 96000.0 }), kResultOk);
    ASSERT_EQ (driver->setActive (true), kResultOk);

    HostBlocks mono (1, 1000, parameters.size());

    audioThread->run ([&] {
        startCounting();
        driver->setProcessing (true);
        startMono = stopCounting();
        monoBlocks[0] = countedProcess (mono.next (monoBlockSize, nullptr), mono, monoBlockSize);
        monoBlocks[1] = countedProcess (mono.next (1000, nullptr), mono, monoBlockSize);
    });

    EXPECT_TRUE (startStereo.isEmpty()) << startStereo;
    EXPECT_TRUE (stopStereo.isEmpty()) << stopStereo;
    EXPECT_TRUE (startMono.isEmpty()) << startMono;

    // The one lock of the first block is the callback lock: the same object
    // in every block, before and after the new setup.
    ASSERT_EQ (stereoBlocks[0].calls.numLockedObjects, 1) << stereoBlocks[0].calls;
    const auto* callbackLock = stereoBlocks[0].calls.lockedObjects[0].object;
    expectEveryCallAsAllowed (stereoBlocks, callbackLock, "stereo, after setProcessing (true)");
    expectEveryCallAsAllowed (monoBlocks, callbackLock, "mono, after the new setup");
}
