// Audio through the bare host when the host breaks its side of the contract
// the way buggy hosts and damaged sessions do: blocks longer than the maximum
// it prepared, setups that cannot be prepared, a layout changed without a new
// activation, null pointers and negative counts where there should be buses
// and channels. The process survives every case, no buffer is read or written
// outside, and the sound is what the host would have had from a host that
// kept to the contract.
//
// Each table's rows are cases of their own (a crash names its row); they run
// again under AddressSanitizer with the other interface tests.

#include "BareHostProcessing.h"

#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>

namespace
{
using namespace kestrel::test::barehost;
using Steinberg::int32;
using Steinberg::kResultOk;
using Steinberg::tresult;
namespace Vst = Steinberg::Vst;

constexpr double sampleRate = 48000.0;

// Two instances never share their input drift: each draws a random gain of
// 1 +- 0.5 % every 50 ms, seeded afresh at every activation, so the same input
// reaches their compressors up to 1 % apart in level. The output follows that
// at most one for one (compression and the saturating stages lessen it), so
// two renders of one signal differ by about 1 % of the signal at most; twice
// that leaves room for the drift's ramps running through the filters. A
// piece dropped, repeated, shifted or left silent differs by the signal itself.
constexpr float driftTolerance = 0.02f;

// Where a change inside a block is at stake, the drift's own bound, 1 % of the
// peak (the most measured over a thousand runs of the longest cases was
// 0.84 %): a change acting a piece early or late moves the output by far more
// (the input 30 dB down 3,000 samples early: half the peak), but not always by
// the whole signal, as a piece lost does.
constexpr float changeTolerance = 0.01f;

// Two tones whose level swells a few times a second from well under the
// threshold to near full scale, so that the compressor works and lets go
// throughout; the right channel has a tone and a swell of its own.
Channels makeSignal (size_t numSamples)
{
    constexpr double twoPi = 6.283185307179586;
    Channels signal (2, std::vector<float> (numSamples));

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto t = (double) i / sampleRate;
        const auto swell = [t] (double hz, double phase) { return 0.05 + 0.85 * (0.5 - 0.5 * std::cos (twoPi * (hz * t + phase))); };
        signal[0][i] = (float) (swell (3.0, 0.0) * std::sin (twoPi * 110.0 * t));
        signal[1][i] = (float) (swell (2.3, 0.25) * std::sin (twoPi * 173.0 * t));
    }

    return signal;
}

Channels slice (const Channels& signal, size_t from, size_t length)
{
    Channels part;

    for (auto& channel : signal)
        part.emplace_back (channel.begin() + (std::ptrdiff_t) from, channel.begin() + (std::ptrdiff_t) (from + length));

    return part;
}

void append (Channels& to, const Channels& more)
{
    to.resize (more.size());

    for (size_t ch = 0; ch < more.size(); ++ch)
        to[ch].insert (to[ch].end(), more[ch].begin(), more[ch].end());
}

Channels silenced (Channels signal, const std::array<bool, 2>& silent)
{
    for (size_t ch = 0; ch < signal.size(); ++ch)
        if (silent[ch])
            std::fill (signal[ch].begin(), signal[ch].end(), 0.0f);

    return signal;
}

bool allFinite (const Channels& signal)
{
    for (auto& channel : signal)
        for (auto v : channel)
            if (! std::isfinite (v))
                return false;

    return true;
}

// Sample for sample, within the tolerance times the expected signal's peak.
::testing::AssertionResult closeWithin (const Channels& actual, const Channels& expected, float tolerance)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " channels, expected " << expected.size();

    float peak = 0.0f;

    for (auto& channel : expected)
        for (auto v : channel)
            peak = std::max (peak, std::abs (v));

    for (size_t ch = 0; ch < expected.size(); ++ch)
    {
        if (actual[ch].size() != expected[ch].size())
            return ::testing::AssertionFailure() << "channel " << ch << " has " << actual[ch].size()
                                                 << " samples, expected " << expected[ch].size();

        for (size_t i = 0; i < expected[ch].size(); ++i)
            if (! (std::abs (actual[ch][i] - expected[ch][i]) <= tolerance * peak))
                return ::testing::AssertionFailure() << "channel " << ch << ", sample " << i << ": " << actual[ch][i]
                                                     << ", expected " << expected[ch][i] << " within " << tolerance * peak;
    }

    return ::testing::AssertionSuccess();
}

bool isRefusal (tresult answer)
{
    return answer == Steinberg::kInvalidArgument || answer == Steinberg::kResultFalse;
}

// A row's name names its case.
template <typename Row>
std::string rowName (const ::testing::TestParamInfo<Row>& info)
{
    std::string name;

    for (const char* c = info.param.name; *c != '\0'; ++c)
        if (std::isalnum ((unsigned char) *c) != 0)
            name += *c;

    return name;
}

//==============================================================================
// A block longer than the maximum the host prepared sounds as the same signal
// in pieces of that maximum would: the long block, then two blocks of the
// maximum, against the whole signal in pieces on a second instance prepared
// alike. JUCE 7.0.5's wrapper copied the host's channels into buffers of the
// prepared maximum: 1,024 after 512 overran the heap, longer blocks crashed.
struct LongBlock
{
    const char* name;
    int32 maximum;
    int blockLength;
};

void PrintTo (const LongBlock& row, std::ostream* out) { *out << row.name; }

struct BareHostLongBlock : BareHostProcessing, ::testing::WithParamInterface<LongBlock> {};

TEST_P (BareHostLongBlock, SoundsAsThePiecesOfThePreparedMaximumWould)
{
    const auto& row = GetParam();
    auto longInstance = makeInstance();
    auto pieceInstance = makeInstance();
    ProcessingDriver longBlocks (*longInstance), pieces (*pieceInstance);

    // 32-bit samples only: Kestrel offers no 64-bit processing.
    EXPECT_EQ (longBlocks.processor().canProcessSampleSize (Vst::kSample64), Steinberg::kResultFalse);

    ASSERT_EQ (longBlocks.prepare (sampleRate, row.maximum), kResultOk);
    ASSERT_EQ (pieces.prepare (sampleRate, row.maximum), kResultOk);

    const auto blockLength = (size_t) row.blockLength, maximum = (size_t) row.maximum;
    const auto signal = makeSignal (blockLength + 2 * maximum);

    auto output = longBlocks.process (slice (signal, 0, blockLength));
    EXPECT_EQ (longBlocks.lastResult(), kResultOk);
    EXPECT_TRUE (longBlocks.lastCallStayedInside()) << "the long block was written outside the host's buffers";

    for (size_t offset = blockLength; offset < signal.front().size(); offset += maximum)
    {
        append (output, longBlocks.process (slice (signal, offset, maximum)));
        EXPECT_TRUE (longBlocks.lastCallStayedInside());
    }

    const auto expected = pieces.processInPieces (signal, row.maximum);
    ASSERT_TRUE (pieces.lastCallStayedInside());
    ASSERT_TRUE (allFinite (expected));
    EXPECT_TRUE (allFinite (output));
    EXPECT_TRUE (closeWithin (output, expected, driftTolerance));
}

INSTANTIATE_TEST_SUITE_P (Lengths, BareHostLongBlock,
                          ::testing::Values (LongBlock { "1024 after 512", 512, 1024 },
                                             LongBlock { "4096 after 512", 512, 4096 },
                                             LongBlock { "65536 after 512", 512, 65536 },
                                             LongBlock { "512 after 256", 256, 512 },
                                             LongBlock { "513 after 512", 512, 513 }),
                          rowName<LongBlock>);

// A parameter change inside a long block acts where it falls, as it would
// from a host that kept to its maximum: against a twin prepared alike and fed
// the same signal in blocks of the maximum, each point in the block where its
// offset falls, followed by two blocks of the maximum on both. The host's
// bypass goes by the same rule, and the audio it bypasses comes out exactly as
// it went in. A block that fits the maximum is the control: there both take
// the change at the block's first sample. With every change applied before
// the long block's first piece, the output differed by up to half the peak
// (the input 30 dB down 3,000 samples early in a block of 4,096).
struct LongBlockChange
{
    enum class Parameter { input, output, bypass };

    struct Point
    {
        Parameter parameter;
        int32 offset;
        Vst::ParamValue value;
    };

    const char* name;
    int blockLength;
    std::vector<Point> points;
    // The samples of the long block that the host's bypass passes through
    // untouched: the pieces of the maximum from the one where it goes on to
    // the one where it goes off.
    size_t bypassedFrom = 0, bypassedTo = 0;
};

void PrintTo (const LongBlockChange& row, std::ostream* out) { *out << row.name; }

struct BareHostLongBlockChange : BareHostProcessing, ::testing::WithParamInterface<LongBlockChange> {};

TEST_P (BareHostLongBlockChange, ActsInThePieceWhereItFalls)
{
    constexpr int32 maximum = 512;
    const auto& row = GetParam();
    auto longInstance = makeInstance();
    auto twinInstance = makeInstance();
    ProcessingDriver longBlocks (*longInstance), twin (*twinInstance);
    ASSERT_EQ (longBlocks.prepare (sampleRate, maximum), kResultOk);
    ASSERT_EQ (twin.prepare (sampleRate, maximum), kResultOk);

    const auto idOf = [&] (LongBlockChange::Parameter parameter)
    {
        switch (parameter)
        {
            case LongBlockChange::Parameter::input:  return longInstance->findParameter (u"Input");
            case LongBlockChange::Parameter::output: return longInstance->findParameter (u"Output");
            case LongBlockChange::Parameter::bypass: return longBlocks.findBypassParameter();
        }

        return (Vst::ParamID) -1;
    };

    ParameterChanges changes;

    for (auto& point : row.points)
    {
        const auto id = idOf (point.parameter);
        ASSERT_NE (id, (Vst::ParamID) -1);
        changes.add (id, point.offset, point.value);
    }

    const auto blockLength = (size_t) row.blockLength;
    const auto signal = makeSignal (blockLength + 2 * (size_t) maximum);
    const auto block = slice (signal, 0, blockLength);

    auto output = longBlocks.process (block, &changes);
    EXPECT_EQ (longBlocks.lastResult(), kResultOk);
    EXPECT_TRUE (longBlocks.lastCallStayedInside());

    if (row.bypassedTo > row.bypassedFrom)
    {
        const auto length = row.bypassedTo - row.bypassedFrom;
        EXPECT_EQ (slice (output, row.bypassedFrom, length), slice (block, row.bypassedFrom, length))
            << "the host's bypass did not pass its part of the block through untouched";
        EXPECT_NE (slice (output, 0, row.bypassedFrom), slice (block, 0, row.bypassedFrom));

        if (row.bypassedTo < blockLength)
            EXPECT_NE (slice (output, row.bypassedTo, blockLength - row.bypassedTo), slice (block, row.bypassedTo, blockLength - row.bypassedTo));
    }

    for (size_t offset = blockLength; offset < signal.front().size(); offset += (size_t) maximum)
        append (output, longBlocks.process (slice (signal, offset, (size_t) maximum)));

    const auto expected = twin.processInPieces (signal, maximum, &changes);
    ASSERT_TRUE (twin.lastCallStayedInside());
    ASSERT_TRUE (allFinite (expected));
    EXPECT_TRUE (allFinite (output));
    EXPECT_TRUE (closeWithin (output, expected, changeTolerance));
}

using Point = LongBlockChange::Point;
constexpr auto input = LongBlockChange::Parameter::input;
constexpr auto output = LongBlockChange::Parameter::output;
constexpr auto bypass = LongBlockChange::Parameter::bypass;
// Input and Output span -30 to +30 dB evenly: 0 is -30 dB, 0.75 is +15 dB.
constexpr Vst::ParamValue minus30dB = 0.0, plus15dB = 0.75;

INSTANTIATE_TEST_SUITE_P (
    Points, BareHostLongBlockChange,
    ::testing::Values (
        LongBlockChange { "Input at 300 of 512", 512, { Point { input, 300, minus30dB } } },
        LongBlockChange { "Input at 700 of 1024", 1024, { Point { input, 700, minus30dB } } },
        LongBlockChange { "Input at 3000 of 4096", 4096, { Point { input, 3000, minus30dB } } },
        LongBlockChange { "Input at 40000 of 65536", 65536, { Point { input, 40000, minus30dB } } },
        // The first sample of the second piece, and the last of the first.
        LongBlockChange { "Input at 512 of 1024", 1024, { Point { input, 512, minus30dB } } },
        LongBlockChange { "Input at 511 of 1024", 1024, { Point { input, 511, minus30dB } } },
        // Several points of one parameter, some in one piece, beside a second one.
        LongBlockChange { "Input at 100 1300 1400 and 3900 Output at 2000 of 4096", 4096,
                          { Point { input, 100, minus30dB }, Point { input, 1300, plus15dB }, Point { input, 1400, 0.25 },
                            Point { input, 3900, plus15dB }, Point { output, 2000, minus30dB } } },
        LongBlockChange { "host bypass at 3000 of 4096", 4096, { Point { bypass, 3000, 1.0 } }, 2560, 4096 },
        LongBlockChange { "host bypass at 1000 and off at 2600 of 4096", 4096,
                          { Point { bypass, 1000, 1.0 }, Point { bypass, 2600, 0.0 } }, 512, 2560 }),
    rowName<LongBlockChange>);

//==============================================================================
// A setup with a maximum below one sample is refused and changes nothing; a
// block before any setup, or after a refused one, never crashes and, where
// nothing was prepared, leaves the audio as it was (the processor then only
// meters). Sample rates no processor can use are taken, and the processor
// stays unprepared. JUCE 7.0.5's wrapper sized its buffers from any maximum:
// 0 crashed the first block, -5 threw std::bad_alloc through the interface.
struct Setup
{
    const char* name;
    bool sent;             // false: the host never calls setupProcessing
    double sampleRate;
    int32 maximum;
    bool refused;
    bool unchangedWhenActive;  // the audio still passes as it came once activated
};

void PrintTo (const Setup& row, std::ostream* out) { *out << row.name; }

struct BareHostSetup : BareHostProcessing, ::testing::WithParamInterface<Setup> {};

TEST_P (BareHostSetup, ThatCannotBePreparedIsRefusedAndBlocksStillPass)
{
    const auto& row = GetParam();
    auto instance = makeInstance();
    ProcessingDriver driver (*instance);
    ASSERT_EQ (driver.setChannels (2), kResultOk);

    if (row.sent)
    {
        const auto answer = driver.setupProcessing ({ Vst::kRealtime, Vst::kSample32, row.maximum, row.sampleRate });

        if (row.refused)
            EXPECT_TRUE (isRefusal (answer)) << "answer " << answer;
    }

    // Before activation nothing is prepared: the audio passes unchanged, also
    // in a block longer than any maximum the wrapper assumed for itself.
    for (const size_t length : { 256, 4096 })
    {
        SCOPED_TRACE ("inactive, a block of " + std::to_string (length));
        const auto input = makeSignal (length);
        const auto output = driver.process (input);
        EXPECT_EQ (driver.lastResult(), kResultOk);
        EXPECT_TRUE (driver.lastCallStayedInside());
        EXPECT_EQ (output, input);
    }

    ASSERT_EQ (driver.setActive (true), kResultOk);
    ASSERT_EQ (driver.setProcessing (true), kResultOk);

    for (const size_t length : { 256, 4096, 256 })
    {
        SCOPED_TRACE ("active, a block of " + std::to_string (length));
        const auto input = makeSignal (length);
        const auto output = driver.process (input);
        EXPECT_EQ (driver.lastResult(), kResultOk);
        EXPECT_TRUE (driver.lastCallStayedInside());
        EXPECT_TRUE (allFinite (output));

        if (row.unchangedWhenActive)
            EXPECT_EQ (output, input);
    }
}

constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (Setups, BareHostSetup,
                          ::testing::Values (Setup { "no setup", false, 0.0, 0, false, false },
                                             Setup { "maximum 0", true, sampleRate, 0, true, false },
                                             Setup { "maximum -5", true, sampleRate, -5, true, false },
                                             Setup { "maximum -2^31", true, sampleRate, std::numeric_limits<int32>::min(), true, false },
                                             Setup { "rate 0", true, 0.0, 512, false, true },
                                             Setup { "rate -48000", true, -48000.0, 512, false, true },
                                             Setup { "rate NaN", true, nan, 512, false, true },
                                             Setup { "rate infinity", true, infinity, 512, false, true },
                                             Setup { "rate 10^9", true, 1.0e9, 512, false, false }),
                          rowName<Setup>);

// A maximum far beyond any block a host sends (2^31 - 1 samples) is taken:
// the insert is prepared for as much as it can hold, and a block longer than
// that goes through in pieces, sounding as a twin prepared for 512 samples
// given the same signal in pieces. JUCE 7.0.5's wrapper sized every buffer
// from the host's maximum, asked for gigabytes and threw std::bad_alloc
// through the interface.
TEST_F (BareHostProcessing, AMaximumFarBeyondAnyBlockIsTakenAndLongBlocksGoInPieces)
{
    auto huge = makeInstance();
    auto twin = makeInstance();
    ProcessingDriver hugeMaximum (*huge), pieces (*twin);
    ASSERT_EQ (hugeMaximum.prepare (sampleRate, std::numeric_limits<int32>::max()), kResultOk);
    ASSERT_EQ (pieces.prepare (sampleRate, 512), kResultOk);

    // Longer than any size the insert would prepare for.
    const auto signal = makeSignal (100000);
    const auto output = hugeMaximum.process (signal);
    EXPECT_EQ (hugeMaximum.lastResult(), kResultOk);
    EXPECT_TRUE (hugeMaximum.lastCallStayedInside());

    const auto expected = pieces.processInPieces (signal, 512);
    ASSERT_TRUE (allFinite (expected));
    EXPECT_TRUE (allFinite (output));
    EXPECT_TRUE (closeWithin (output, expected, driftTolerance));
}

// A refused setup leaves the one before it in force: activated again after
// it, the insert sounds as its twin that never got it, not as one prepared
// at the refused setup's 8 kHz (or not at all).
TEST_F (BareHostProcessing, ARefusedSetupChangesNothing)
{
    constexpr int32 maximum = 512;
    auto refusing = makeInstance();
    auto twin = makeInstance();
    ProcessingDriver driver (*refusing), twinDriver (*twin);
    ASSERT_EQ (driver.prepare (sampleRate, maximum), kResultOk);
    ASSERT_EQ (twinDriver.prepare (sampleRate, maximum), kResultOk);

    for (auto* d : { &driver, &twinDriver })
    {
        ASSERT_EQ (d->setProcessing (false), kResultOk);
        ASSERT_EQ (d->setActive (false), kResultOk);
    }

    EXPECT_TRUE (isRefusal (driver.setupProcessing ({ Vst::kRealtime, Vst::kSample32, 0, 8000.0 })));

    for (auto* d : { &driver, &twinDriver })
    {
        ASSERT_EQ (d->setActive (true), kResultOk);
        ASSERT_EQ (d->setProcessing (true), kResultOk);
    }

    const auto signal = makeSignal (16 * maximum);
    const auto output = driver.processInPieces (signal, maximum);
    EXPECT_TRUE (driver.lastCallStayedInside());
    const auto expected = twinDriver.processInPieces (signal, maximum);
    ASSERT_NE (expected, signal);
    EXPECT_TRUE (closeWithin (output, expected, driftTolerance));
}

// A host that changes the bus layout while the insert is inactive and
// processes before it activates it again (out of contract, as the refused
// setup above): the wrapper's buffers follow the new layout, and the
// processor, prepared for the old one, passes the blocks on as they came.
// JUCE 7.0.5's wrapper kept its buffers for the old layout's channels: from
// mono to stereo the first block crashed.
TEST_F (BareHostProcessing, ABlockInANewLayoutBeforeActivationPassesUnchanged)
{
    auto instance = makeInstance();
    ProcessingDriver driver (*instance);
    ASSERT_EQ (driver.prepare (sampleRate, 512, 1), kResultOk);
    const Channels mono { makeSignal (512).front() };
    EXPECT_NE (driver.process (mono), mono);
    ASSERT_EQ (driver.setProcessing (false), kResultOk);
    ASSERT_EQ (driver.setActive (false), kResultOk);
    ASSERT_EQ (driver.setChannels (2), kResultOk);

    for (const size_t length : { 512, 2048 })
    {
        SCOPED_TRACE ("a stereo block of " + std::to_string (length));
        const auto input = makeSignal (length);
        EXPECT_EQ (driver.process (input), input);
        EXPECT_EQ (driver.lastResult(), kResultOk);
        EXPECT_TRUE (driver.lastCallStayedInside());
    }

    // Activated again, it is prepared for stereo and processes it.
    ASSERT_EQ (driver.setActive (true), kResultOk);
    ASSERT_EQ (driver.setProcessing (true), kResultOk);
    const auto input = makeSignal (512);
    const auto output = driver.process (input);
    EXPECT_TRUE (driver.lastCallStayedInside());
    EXPECT_TRUE (allFinite (output));
    EXPECT_NE (output, input);
}

//==============================================================================
// A null pointer where the host's counts say there are buses or channels is
// never followed, nor is a negative count taken for a size: a missing input
// reads as silence, a missing output is not written, and the call processes
// the rest. Against a twin given the silence itself, for the faulty block and
// the blocks after it (the instance's state stays sound). JUCE 7.0.5's
// wrapper followed a null bus array (a crash) and took a single null channel
// for a wrong layout: every input silent, every output cleared.
struct BrokenBuses
{
    const char* name;
    int blockLength;
    std::function<void (Vst::ProcessData&)> alter;
    std::array<bool, 2> silentIn;
    std::array<bool, 2> writtenOut;
    bool noSamples = false;  // the call stands for a block of none
};

void PrintTo (const BrokenBuses& row, std::ostream* out) { *out << row.name; }

struct BareHostBrokenBuses : BareHostProcessing, ::testing::WithParamInterface<BrokenBuses> {};

TEST_P (BareHostBrokenBuses, ReadAsSilenceOrNowhereToWrite)
{
    constexpr int32 maximum = 512;
    const auto& row = GetParam();
    auto instance = makeInstance();
    auto twin = makeInstance();
    ProcessingDriver driver (*instance), twinDriver (*twin);
    ASSERT_EQ (driver.prepare (sampleRate, maximum), kResultOk);
    ASSERT_EQ (twinDriver.prepare (sampleRate, maximum), kResultOk);

    const size_t lengths[] { (size_t) maximum, (size_t) row.blockLength, (size_t) maximum, (size_t) maximum };
    const auto signal = makeSignal (lengths[0] + lengths[1] + lengths[2] + lengths[3]);
    Channels output, expected;
    size_t offset = 0;

    for (size_t block = 0; block < 4; offset += lengths[block], ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block + 1));
        const auto input = slice (signal, offset, lengths[block]);

        if (block != 1)
        {
            append (output, driver.process (input));
            append (expected, twinDriver.process (input));
            continue;
        }

        const auto faulty = driver.process (input, row.alter);
        EXPECT_EQ (driver.lastResult(), kResultOk);
        EXPECT_TRUE (driver.lastCallStayedInside());
        const auto meant = row.noSamples ? twinDriver.process (Channels (2)) : twinDriver.process (silenced (input, row.silentIn));

        for (size_t ch = 0; ch < 2; ++ch)
        {
            if (row.writtenOut[ch])
            {
                output[ch].insert (output[ch].end(), faulty[ch].begin(), faulty[ch].end());
                expected[ch].insert (expected[ch].end(), meant[ch].begin(), meant[ch].end());
            }
        }
    }

    ASSERT_TRUE (allFinite (expected));
    EXPECT_TRUE (closeWithin (output, expected, driftTolerance));
}

INSTANTIATE_TEST_SUITE_P (PointersAndCounts, BareHostBrokenBuses,
                          ::testing::Values (
                              BrokenBuses { "inputs array", 512, [] (Vst::ProcessData& d) { d.inputs = nullptr; }, { true, true }, { true, true } },
                              BrokenBuses { "outputs array", 512, [] (Vst::ProcessData& d) { d.outputs = nullptr; }, { false, false }, { false, false } },
                              BrokenBuses { "both arrays", 512, [] (Vst::ProcessData& d) { d.inputs = d.outputs = nullptr; }, { true, true }, { false, false } },
                              // A null channel array ends the buses, as the wrapper's own recount has it.
                              BrokenBuses { "input channel array", 512, [] (Vst::ProcessData& d) { d.inputs[0].channelBuffers32 = nullptr; }, { true, true }, { true, true } },
                              BrokenBuses { "output channel array", 512, [] (Vst::ProcessData& d) { d.outputs[0].channelBuffers32 = nullptr; }, { false, false }, { false, false } },
                              BrokenBuses { "right input channel", 512, [] (Vst::ProcessData& d) { d.inputs[0].channelBuffers32[1] = nullptr; }, { false, true }, { true, true } },
                              BrokenBuses { "left output channel", 512, [] (Vst::ProcessData& d) { d.outputs[0].channelBuffers32[0] = nullptr; }, { false, false }, { false, true } },
                              BrokenBuses { "left input and right output in a block of 2048", 2048,
                                            [] (Vst::ProcessData& d)
                                            {
                                                d.inputs[0].channelBuffers32[0] = nullptr;
                                                d.outputs[0].channelBuffers32[1] = nullptr;
                                            },
                                            { true, false }, { true, false } },
                              BrokenBuses { "negative sample count", 512, [] (Vst::ProcessData& d) { d.numSamples = -1; }, { true, true }, { false, false }, true },
                              BrokenBuses { "negative output bus count", 512, [] (Vst::ProcessData& d) { d.numOutputs = -1; }, { false, false }, { false, false } },
                              BrokenBuses { "negative output channel count", 512, [] (Vst::ProcessData& d) { d.outputs[0].numChannels = -1; }, { false, false }, { false, false } }),
                          rowName<BrokenBuses>);
} // namespace
