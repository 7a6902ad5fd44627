// Audio through the bare host when the host breaks its side of the contract
// the way buggy hosts and damaged sessions do: blocks longer than the maximum
// it prepared, setups that cannot be prepared, null pointers and negative
// counts where there should be buses and channels. The process survives every case, no
// buffer is read or written outside, and the sound is what the host would
// have had from a host that kept to the contract.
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

// The block's parameter changes and the host's bypass act on a long block as
// on one of normal length: applied before its first sample, whatever their
// offsets. Against the pieces with the changes in the first one; the bypassed
// block comes out exactly as it went in.
TEST_F (BareHostProcessing, ParameterChangesAndTheHostBypassActOnALongBlockAsOnANormalOne)
{
    constexpr int32 maximum = 512;
    constexpr size_t blockLength = 4096;

    auto longInstance = makeInstance();
    auto pieceInstance = makeInstance();
    ProcessingDriver longBlocks (*longInstance), pieces (*pieceInstance);
    ASSERT_EQ (longBlocks.prepare (sampleRate, maximum), kResultOk);
    ASSERT_EQ (pieces.prepare (sampleRate, maximum), kResultOk);

    const auto bypass = longBlocks.findBypassParameter();
    const auto threshold = longInstance->findParameter (u"Threshold");
    const auto outputGain = longInstance->findParameter (u"Output");
    const auto ratio = longInstance->findParameter (u"Ratio");
    ASSERT_NE (bypass, (Vst::ParamID) -1);
    ASSERT_NE (threshold, (Vst::ParamID) -1);
    ASSERT_NE (outputGain, (Vst::ParamID) -1);
    ASSERT_NE (ratio, (Vst::ParamID) -1);

    // Block 1: threshold, ratio and output moved, the points late in the
    // block; block 2: bypassed by a point near its end; block 3: the bypass
    // off again.
    ParameterChanges changes[3];
    changes[0].add (threshold, 0, 0.4).add (ratio, 2000, 4.0 / 7.0).add (outputGain, 3000, 0.3);
    changes[1].add (bypass, 4000, 1.0);
    changes[2].add (bypass, 100, 0.0);

    const auto signal = makeSignal (3 * blockLength);
    Channels output, expected;

    for (size_t block = 0; block < 3; ++block)
    {
        SCOPED_TRACE ("block " + std::to_string (block + 1));
        const auto input = slice (signal, block * blockLength, blockLength);
        const auto processed = longBlocks.process (input, &changes[block]);
        EXPECT_EQ (longBlocks.lastResult(), kResultOk);
        EXPECT_TRUE (longBlocks.lastCallStayedInside());

        if (block == 1)
            EXPECT_EQ (processed, input) << "the host's bypass did not pass the whole long block through untouched";
        else
            EXPECT_NE (processed, input);

        append (output, processed);
        append (expected, pieces.processInPieces (input, maximum, &changes[block]));
    }

    ASSERT_TRUE (allFinite (expected));
    EXPECT_TRUE (closeWithin (output, expected, driftTolerance));
}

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
