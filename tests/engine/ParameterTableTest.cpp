// The parameter table against the published parameters: the identifiers that
// presets and host states store, the tracked order of the stored baselines, the
// ratio choices with SMASH, and the sidechain high-pass index-to-frequency map.
// Everything else reads these facts from the table, so this is where a changed
// fact must fail.

#include "engine/BlockParameterFields.h"
#include "engine/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace
{
using namespace kestrel;

// ids::all and params::all must both follow the layout order index by index, so the two tables
// agree with each other as well as with this literal list.
TEST (ParameterTable, IdentifiersInLayoutOrderAndTheTrackedOrder)
{
    const char* const layoutOrder[] = { "Bypass", "inputGain", "outputGain", "Attack", "Release", "ratio", "threshold",
                                        "SafeLimiterMode", "kneeType", "DualMono", "ReleaseShape", "MOD", "HPF_SC",
                                        "LPF_SC", "Mix", "EvenSaturation", "OddSaturation", "TRAFO1", "TRAFO2" };
    // The assertion stops the test when the lengths differ, so the indexed loop never reads
    // layoutOrder past its end.
    ASSERT_EQ (ids::all.size(), std::size (layoutOrder));

    for (size_t i = 0; i < ids::all.size(); ++i)
    {
        EXPECT_STREQ (ids::all[i], layoutOrder[i]) << i;
        EXPECT_STREQ (params::all[i]->id, layoutOrder[i]) << i;
    }

    // The tracked order is its own order, not the layout one, and leaves out Bypass and kneeType:
    // 17 entries against 19.
    const char* const trackedOrder[] = { "inputGain", "outputGain", "Attack", "Release", "threshold", "ratio",
                                         "EvenSaturation", "OddSaturation", "ReleaseShape", "Mix", "DualMono", "MOD",
                                         "SafeLimiterMode", "HPF_SC", "LPF_SC", "TRAFO1", "TRAFO2" };
    ASSERT_EQ (ids::tracked.size(), std::size (trackedOrder));

    for (size_t i = 0; i < ids::tracked.size(); ++i)
        EXPECT_STREQ (ids::tracked[i], trackedOrder[i]) << i;

    EXPECT_STREQ (ids::parameterTreeType, "PARAMETERS_V2");

    int grouped = 0;
    for (const auto& group : params::groups)
        grouped += group.size;
    EXPECT_EQ (grouped, params::numParameters) << "every parameter in exactly one group";
}

TEST (ParameterTable, RatioChoicesWithSmashAtOneHundredToOne)
{
    const struct { const char* name; float ratio; } expected[] = {
        { "1.5:1", 1.5f }, { "2:1", 2.0f }, { "4:1", 4.0f }, { "6:1", 6.0f },
        { "8:1", 8.0f }, { "12:1", 12.0f }, { "20:1", 20.0f }, { "SMASH", 100.0f },
    };
    ASSERT_EQ (params::ratioChoices.size(), std::size (expected));

    for (size_t i = 0; i < params::ratioChoices.size(); ++i)
    {
        EXPECT_STREQ (params::ratioChoices[i].name, expected[i].name) << i;
        EXPECT_EQ (params::ratioChoices[i].ratio, expected[i].ratio) << i;
    }

    // The named indices are checked through the entries they pick; SMASH sits at index 7, which is
    // also the end of the ratio parameter's range.
    EXPECT_STREQ (params::ratioChoices[(size_t) params::smashRatioIndex].name, "SMASH");
    EXPECT_STREQ (params::ratioChoices[(size_t) params::defaultRatioIndex].name, "4:1");
    EXPECT_EQ (params::ratio.end, 7.0f);
}

TEST (ParameterTable, SidechainHighPassIndexToFrequency)
{
    // Index n in 1..241 stands for n + 9 Hz; 0 is off.
    const struct { double index, hz; } toHz[] = {
        { 1, 10 }, { 2, 11 }, { 111, 120 }, { 240, 249 }, { 241, 250 },
        { 0, 10 }, { 300, 250 },  // outside the index range: the nearest end
    };

    for (const auto& c : toHz)
        EXPECT_EQ (params::highPassHzForIndex (c.index), c.hz) << c.index;

    // NaN is not moved to either end of the range but comes back as NaN.
    EXPECT_TRUE (std::isnan (params::highPassHzForIndex (std::nan (""))));

    // Frequencies above 250 Hz give the last index, 241; frequencies below 10 Hz, zero and
    // negatives included, give index 0, which is off.
    const struct { double hz, index; } toIndex[] = {
        { 10, 1 }, { 120, 111 }, { 250, 241 }, { 2500, 241 }, { 9, 0 }, { 0, 0 }, { -40, 0 },
    };

    for (const auto& c : toIndex)
        EXPECT_EQ (params::highPassIndexForHz (c.hz), c.index) << c.hz;

    // Every index in 1..241 comes back unchanged after the trip to hertz and back, so over that
    // range the two maps invert each other.
    for (int index = 1; index <= 241; ++index)
        EXPECT_EQ (params::highPassIndexForHz (params::highPassHzForIndex (index)), index);
}

TEST (ParameterTable, ReleaseMapPutsOneHundredMillisecondsAtTheMiddle)
{
    // The range is 1 to 1500 ms with 0.5 at 100 ms; 0.25 gives 50.5, the midpoint of 1 and 100,
    // and 0.75 gives 800, the midpoint of 100 and 1500, as a straight line in each half would.
    const struct { float normalised, ms; } points[] = {
        { 0.0f, 1.0f }, { 0.25f, 50.5f }, { 0.5f, 100.0f }, { 0.75f, 800.0f }, { 1.0f, 1500.0f },
    };

    for (const auto& p : points)
    {
        // Each point is checked both ways, to within 1e-3 ms forward and 1e-6 back.
        EXPECT_NEAR (params::releaseFromNormalised (1.0f, 1500.0f, p.normalised), p.ms, 1e-3f) << p.normalised;
        EXPECT_NEAR (params::releaseToNormalised (1.0f, 1500.0f, p.ms), p.normalised, 1e-6f) << p.ms;
    }
}

TEST (ParameterTable, EveryParameterFeedsOneFieldOfTheSignalPath)
{
    std::set<const float*> fields;
    dsp::BlockParameters parameters;

    // findBlockParameter gives a pointer into the given BlockParameters; collecting these
    // addresses in a set counts how many distinct fields the identifiers reach.
    for (const auto* id : ids::all)
    {
        auto* field = dsp::findBlockParameter (parameters, id);
        ASSERT_NE (field, nullptr) << id;
        fields.insert (field);
    }

    EXPECT_EQ (fields.size(), ids::all.size()) << "no two parameters share a field";
    EXPECT_EQ (dsp::findBlockParameter (parameters, "NoSuchParameter"), nullptr);

    // Each field starts at its parameter's default.
    for (const auto* spec : params::all)
        EXPECT_EQ (*dsp::findBlockParameter (parameters, spec->id), spec->defaultValue) << spec->id;
}
} // namespace
