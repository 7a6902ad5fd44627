#pragma once

// Audio through one insert of the bare host, call by call, as a host drives
// the processor: the bus arrangement, any ProcessSetup (also ones no host
// should send), activation, and process() either with blocks of samples that
// the driver lays out itself or with whatever ProcessData a case builds, null
// pointers and impossible counts included. A block can carry parameter
// changes (IParameterChanges, one IParamValueQueue per parameter) and brings
// back the ones the plug-in reports.
//
// The driver lays every channel of a block it builds between guard samples,
// so that a case sees a write outside the host's buffers (or into its
// inputs) in the plain build too; under AddressSanitizer the overrun itself
// is reported where it happens.

#include "BareVst3Host.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrel::test::barehost
{
/** A block's samples, one vector per channel. */
using Channels = std::vector<std::vector<float>>;

//==============================================================================
/** One parameter's points within a block, in the order they were added. */
class ParameterValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ParameterValueQueue (Steinberg::Vst::ParamID id) : parameterId (id) {}

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    // Owned by its list, which outlives every call that hands it out.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameterId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
    tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override;

private:
    Steinberg::Vst::ParamID parameterId;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

//==============================================================================
/** A block's parameter changes: the host's to the plug-in, or the list the
    plug-in fills with its own. */
class ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    /** Adds a point to the parameter's queue, made when it has none yet. */
    ParameterChanges& add (Steinberg::Vst::ParamID, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue);
    void clear() { queues.clear(); }
    /** The last point's value in the parameter's queue, if it has one. */
    std::optional<Steinberg::Vst::ParamValue> lastValueOf (Steinberg::Vst::ParamID) const;

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

private:
    std::vector<std::unique_ptr<ParameterValueQueue>> queues;
};

//==============================================================================
/** Drives one instance's processor. Made after the instance and gone before
    it: on the way out it stops processing and deactivates, as a host does
    before it releases a plug-in. */
class ProcessingDriver
{
public:
    explicit ProcessingDriver (Instance&);
    ~ProcessingDriver();

    Steinberg::Vst::IComponent& component() { return *instance.getComponent(); }
    Steinberg::Vst::IAudioProcessor& processor() { return *instance.getProcessor(); }

    /** The same number of channels in and out (1 mono, 2 stereo), both main
        buses switched on. */
    tresult setChannels (int numChannels);
    tresult setupProcessing (Steinberg::Vst::ProcessSetup);
    tresult setActive (bool);
    tresult setProcessing (bool);

    /** Every step a host takes before audio, in its order: channels, setup
        (32-bit, real time), buses on, activation, processing. The first answer
        that is not kResultOk, or kResultOk. */
    tresult prepare (double sampleRate, Steinberg::int32 maxSamplesPerBlock, int numChannels = 2);

    /** One process call with these samples in (as many channels as were set,
        all of one length): the output, as long as the input. The changes go
        with the call; the plug-in's own come back in outputChanges. Each call
        carries a context (playing, 120 BPM) that moves on by the block's
        length. */
    Channels process (const Channels& input, ParameterChanges* changes = nullptr,
                      ParameterChanges* outputChanges = nullptr);

    /** The same call, with the ProcessData changed by the case just before it
        goes out (a pointer set to null, a count changed); the output holds
        what the plug-in wrote where it still could. */
    Channels process (const Channels& input, const std::function<void (Steinberg::Vst::ProcessData&)>& alter);

    /** The same signal in calls of at most pieceLength samples, one after
        another, as a host that keeps to its maximum sends it. Each point of
        the changes goes with the call in which its offset falls, at its
        offset within that call (points before the signal with the first
        call, points after it with the last). */
    Channels processInPieces (const Channels& input, int pieceLength, ParameterChanges* changes = nullptr);

    /** A call with whatever the case built; nothing is checked around it. */
    tresult process (Steinberg::Vst::ProcessData&);

    /** The answer to the last process call. */
    tresult lastResult() const { return result; }
    /** Whether the last call with samples laid out by the driver wrote only
        inside its output channels: every guard sample and every input sample
        as laid out. */
    bool lastCallStayedInside() const { return stayedInside; }

    /** The parameter that the controller marks as the host's bypass, or -1. */
    Steinberg::Vst::ParamID findBypassParameter() const;

    ProcessingDriver (const ProcessingDriver&) = delete;
    ProcessingDriver& operator= (const ProcessingDriver&) = delete;

private:
    Channels run (const Channels& input, ParameterChanges* changes, ParameterChanges* outputChanges,
                  const std::function<void (Steinberg::Vst::ProcessData&)>& alter);

    Instance& instance;
    double sampleRate = 44100.0;
    bool active = false, processing = false;
    Steinberg::Vst::TSamples position = 0;
    tresult result = Steinberg::kResultOk;
    bool stayedInside = true;
};

//==============================================================================
/** The bundle loaded as a host loads it, and inserts made from its factory. */
class BareHostProcessing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<Module> (KESTREL_VST3_BINARY_PATH);
        ASSERT_TRUE (module->isLoaded()) << module->getError();
        hostContext = std::make_unique<Steinberg::Vst::HostApplication>();
    }

    void TearDown() override
    {
        // Inserts go first (each case ends its own), then the host's context
        // (its owner deletes it) and the module.
        hostContext.reset();
        module.reset();
    }

    std::unique_ptr<Instance> makeInstance()
    {
        auto instance = std::make_unique<Instance> (module->getFactory(), *hostContext);
        EXPECT_TRUE (instance->isValid());
        return instance;
    }

    std::unique_ptr<Module> module;
    std::unique_ptr<Steinberg::Vst::HostApplication> hostContext;
};

} // namespace kestrel::test::barehost
