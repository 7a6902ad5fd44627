// Values that are not numbers from the host: NaN for every parameter, one at a
// time and all at once, through the two ways a host sets parameters (the
// block's parameter changes in process() and the controller's
// setParamNormalized). Each parameter keeps the value it had, in the processor,
// in what the host reads back from the controller and in the state the host
// saves; the output stays finite; and the host's next value, 0.5, takes as it
// does in an insert that never saw the NaN.
//
// A NaN for Global Mix alone once made every output sample NaN; the others and
// the host's bypass held a NaN without a sound of it, and saved it with the
// state. Both tables run again under AddressSanitizer with the other interface
// tests.

#include "BareHostProcessing.h"

#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
using namespace kestrel::test::barehost;
using Steinberg::int32;
using Steinberg::kResultOk;
namespace Vst = Steinberg::Vst;

constexpr double sampleRate = 48000.0;
constexpr int32 blockSize = 256;
constexpr int blocksAfterTheValue = 8;
constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

constexpr double valueAfterwards = 0.5;

// A 1 kHz tone at half of full scale, into both channels, from a running position.
Channels tone (int64_t& position)
{
    Channels block (2, std::vector<float> ((size_t) blockSize));

    for (size_t i = 0; i < (size_t) blockSize; ++i, ++position)
        block[0][i] = block[1][i] = 0.5f * (float) std::sin (6.283185307179586 * 1000.0 * (double) position / sampleRate);

    return block;
}

int countNotFinite (const Channels& output)
{
    int count = 0;

    for (auto& channel : output)
        for (auto sample : channel)
            count += std::isfinite (sample) ? 0 : 1;

    return count;
}

struct Parameter
{
    Vst::ParamID id;
    std::string title;
    // A legal value of the parameter, so that its state keeps it exactly, away
    // from most defaults, so that a state that loses a parameter shows it, and
    // away from the first choice of a choice, which a NaN used to become:
    // three quarters, on for a switch, off for both bypasses.
    double startValue;
};

using Parameters = std::vector<Parameter>;

// Every parameter the controller lists, the host's bypass included.
Parameters parametersOf (Instance& instance)
{
    Parameters parameters;
    auto* controller = instance.getController();

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk)
        {
            std::string title;

            for (auto* c = info.title; *c != 0; ++c)
                title += *c < 128 ? (char) *c : '?';

            const auto isSwitch = info.stepCount == 1;
            parameters.push_back ({ info.id, title, isSwitch ? (title == "Bypass" ? 0.0 : 1.0) : 0.75 });
        }
    }

    return parameters;
}

// What the host reads from the controller, in the order of the list.
std::vector<double> controllerValues (Instance& instance, const Parameters& parameters)
{
    std::vector<double> values;

    for (auto& parameter : parameters)
        values.push_back (instance.getController()->getParamNormalized (parameter.id));

    return values;
}

// The processor's own values, as a host gets to see them: it hands the
// controller the component's state, as after loading a project, and the
// controller takes each value from the processor.
std::vector<double> processorValues (Instance& instance, const Parameters& parameters)
{
    auto* stream = new Steinberg::MemoryStream();
    EXPECT_EQ (instance.getComponent()->getState (stream), kResultOk);
    stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    instance.getController()->setComponentState (stream);
    stream->release();
    return controllerValues (instance, parameters);
}

// The state the host saves from one insert, loaded into another: that one's values.
std::vector<double> valuesAfterRestoring (Instance& from, Instance& into, const Parameters& parameters)
{
    auto* stream = new Steinberg::MemoryStream();
    EXPECT_EQ (from.getComponent()->getState (stream), kResultOk);
    stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_EQ (into.getComponent()->setState (stream), kResultOk);
    stream->release();
    return processorValues (into, parameters);
}

class BareHostValues : public BareHostProcessing
{
protected:
    // The insert under test, one that never sees a NaN and gets the same other
    // values, and one that reads the states the first saves.
    void SetUp() override
    {
        BareHostProcessing::SetUp();
        instance = makeInstance();
        reference = makeInstance();
        reader = makeInstance();
        driver = std::make_unique<ProcessingDriver> (*instance);
        referenceDriver = std::make_unique<ProcessingDriver> (*reference);
        ASSERT_EQ (driver->prepare (sampleRate, blockSize), kResultOk);
        ASSERT_EQ (referenceDriver->prepare (sampleRate, blockSize), kResultOk);
        parameters = parametersOf (*instance);
        // Nineteen of the plug-in's own and the host's bypass.
        ASSERT_EQ (parameters.size(), 20u);
    }

    void TearDown() override
    {
        driver.reset();
        referenceDriver.reset();
        instance.reset();
        reference.reset();
        reader.reset();
        BareHostProcessing::TearDown();
    }

    // Row -1 gives every parameter the value at once, row i parameter i alone.
    static bool inRow (int row, size_t index) { return row < 0 || (size_t) row == index; }

    std::string rowName (int row) const { return row < 0 ? "every parameter" : parameters[(size_t) row].title; }

    std::unique_ptr<Instance> instance, reference, reader;
    std::unique_ptr<ProcessingDriver> driver, referenceDriver;
    Parameters parameters;
    int64_t position = 0, referencePosition = 0;
};

//==============================================================================
TEST_F (BareHostValues, ANaNInTheBlocksParameterChangesLeavesTheParameterAsItWas)
{
    for (int row = -1; row < (int) parameters.size(); ++row)
    {
        SCOPED_TRACE (rowName (row));

        ParameterChanges start, nan, afterwards;

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            start.add (parameters[i].id, 0, parameters[i].startValue);

            if (inRow (row, i))
            {
                nan.add (parameters[i].id, 0, notANumber);
                afterwards.add (parameters[i].id, 0, valueAfterwards);
            }
        }

        driver->process (tone (position), &start);
        const auto before = processorValues (*instance, parameters);

        auto notFinite = countNotFinite (driver->process (tone (position), &nan));

        for (int block = 1; block < blocksAfterTheValue; ++block)
            notFinite += countNotFinite (driver->process (tone (position)));

        EXPECT_EQ (notFinite, 0) << "output samples";
        EXPECT_EQ (processorValues (*instance, parameters), before);
        EXPECT_EQ (valuesAfterRestoring (*instance, *reader, parameters), before) << "the saved state";

        EXPECT_EQ (countNotFinite (driver->process (tone (position), &afterwards)), 0) << "output samples";
        referenceDriver->process (tone (referencePosition), &start);
        referenceDriver->process (tone (referencePosition), &afterwards);
        EXPECT_EQ (processorValues (*instance, parameters), processorValues (*reference, parameters))
            << "after " << valueAfterwards;
    }
}

TEST_F (BareHostValues, ANaNFromTheControllerLeavesTheParameterAsItWas)
{
    // With the transport stopped (no process context), the controller hands a
    // value to the processor at once; while it plays, the block's changes do.
    const auto stopped = [] (Vst::ProcessData& data) { data.processContext = nullptr; };
    auto* controller = instance->getController();
    auto* referenceController = reference->getController();

    for (int row = -1; row < (int) parameters.size(); ++row)
    {
        SCOPED_TRACE (rowName (row));

        for (auto& parameter : parameters)
            controller->setParamNormalized (parameter.id, parameter.startValue);

        driver->process (tone (position), stopped);
        const auto before = processorValues (*instance, parameters);
        const auto shown = controllerValues (*instance, parameters);

        for (size_t i = 0; i < parameters.size(); ++i)
            if (inRow (row, i))
                controller->setParamNormalized (parameters[i].id, notANumber);

        EXPECT_EQ (controllerValues (*instance, parameters), shown) << "what the host reads back";

        auto notFinite = 0;

        for (int block = 0; block < blocksAfterTheValue; ++block)
            notFinite += countNotFinite (driver->process (tone (position), stopped));

        EXPECT_EQ (notFinite, 0) << "output samples";
        EXPECT_EQ (processorValues (*instance, parameters), before);
        EXPECT_EQ (valuesAfterRestoring (*instance, *reader, parameters), before) << "the saved state";

        for (auto& parameter : parameters)
            referenceController->setParamNormalized (parameter.id, parameter.startValue);

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            if (inRow (row, i))
            {
                controller->setParamNormalized (parameters[i].id, valueAfterwards);
                referenceController->setParamNormalized (parameters[i].id, valueAfterwards);
            }
        }

        EXPECT_EQ (countNotFinite (driver->process (tone (position), stopped)), 0) << "output samples";
        referenceDriver->process (tone (referencePosition), stopped);
        EXPECT_EQ (processorValues (*instance, parameters), processorValues (*reference, parameters))
            << "after " << valueAfterwards;
    }
}
// The text a host asks for a NaN (getParamStringByValue, as an automation
// lane labels its points) is that of the value the parameter keeps, as a
// host that shows it next to the parameter expects.
TEST_F (BareHostValues, TheTextOfANaNIsThatOfTheValueKept)
{
    auto* controller = instance->getController();

    for (auto& parameter : parameters)
    {
        SCOPED_TRACE (parameter.title);
        controller->setParamNormalized (parameter.id, parameter.startValue);

        Vst::String128 kept {}, ofNotANumber {};
        ASSERT_EQ (controller->getParamStringByValue (parameter.id, parameter.startValue, kept), kResultOk);
        ASSERT_EQ (controller->getParamStringByValue (parameter.id, notANumber, ofNotANumber), kResultOk);
        EXPECT_EQ (std::u16string (ofNotANumber), std::u16string (kept));
    }
}
} // namespace
