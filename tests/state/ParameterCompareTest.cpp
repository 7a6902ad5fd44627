// The comparison rules of the A/B dirty tracking, rule by rule on the real
// parameter ranges: a slot counts as changed only where a value differs at the
// precision the editor shows.

#include "state/OfflineParameterState.h"
#include "state/ParameterCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto inf = std::numeric_limits<double>::infinity();

struct ParameterCompare : ::testing::Test
{
    OfflineParameterState offline;

    // Whether two real values of a tracked parameter count as the same, through
    // the path the dirty tracking takes: normalise, quantise, compare.
    bool same (const char* id, float a, float b)
    {
        auto* parameter = offline.parameters.getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;
        // Both real values go to 0..1 first because quantiseForCompare and valuesMatchForId work
        // on normalised values. Each side is snapped to its step on its own, so Release 100.0 and
        // 100.4 both land on 100 before they are compared.
        const auto qa = quantiseForCompare (offline.parameters, id, parameter->convertTo0to1 (a));
        const auto qb = quantiseForCompare (offline.parameters, id, parameter->convertTo0to1 (b));
        // The decision is made on the quantised pair, never on the raw inputs, so a difference
        // smaller than half a shown step disappears here.
        return valuesMatchForId (offline.parameters, id, qa, qb);
    }
};

TEST_F (ParameterCompare, ValuesMatchAtTheEditorsPrecision)
{
    // Each pair sits just inside and just outside half a shown step. Mix compares in whole
    // percents: 1.0 against 0.996 is 100 against 99.6, which rounds to 100 and matches. Against
    // 0.994 it is 99.4, which rounds to 99 and differs. Switches and choices differ on any change
    // of state.
    const struct { const char* id; float a, b; bool same; } cases[] = {
        { "Release", 100.0f, 100.4f, true },      { "Release", 100.0f, 101.0f, false },
        { "Release", 1500.0f, 1499.6f, true },
        { "Attack", 25.0f, 25.04f, true },        { "Attack", 25.0f, 25.06f, false },  // 25.06 quantises to 25.1
        { "threshold", -10.0f, -10.004f, true },  { "threshold", -10.0f, -10.006f, false },
        { "inputGain", 0.0f, 0.004f, true },      { "outputGain", 0.0f, -0.006f, false },
        { "ratio", 2.0f, 3.0f, false },           { "ratio", 7.0f, 7.0f, true },
        { "EvenSaturation", 10.0f, 10.4f, true }, { "OddSaturation", 10.0f, 10.6f, false },
        { "ReleaseShape", 0.0f, 0.004f, true },   { "ReleaseShape", 0.0f, 0.006f, false },
        { "Mix", 1.0f, 0.996f, true },            { "Mix", 1.0f, 0.994f, false },
        { "HPF_SC", 0.0f, 1.0f, false },          { "HPF_SC", 240.0f, 241.0f, false },
        { "HPF_SC", 120.0f, 120.0f, true },
        { "DualMono", 0.0f, 1.0f, false },        { "MOD", 0.0f, 1.0f, false },
        { "SafeLimiterMode", 1.0f, 2.0f, false }, { "SafeLimiterMode", 2.0f, 2.0f, true },
        { "LPF_SC", 0.0f, 1.0f, false },
        { "TRAFO1", 1.0f, 0.0f, false },          { "TRAFO2", 1.0f, 1.0f, true },
    };

    // One test holds every case, so the streamed message names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ (same (c.id, c.a, c.b), c.same) << c.id << ": " << c.a << " against " << c.b;
}

// compareKeyForId takes the plain value in the parameter's units, not a normalised one.
TEST_F (ParameterCompare, ComparisonKeysFollowTheTable)
{
    // Nearest rounding halves to even; the ratio rounds halves away from zero.
    const struct { const char* id; double value, key; } cases[] = {
        { "inputGain", -3.456, -3.46 },   { "threshold", -10.004, -10.0 },
        { "Attack", 25.04, 25.0 },        { "Attack", 25.06, 25.1 },
        { "Release", 100.4, 100.0 },      { "Release", 100.5, 100.0 },  { "Release", 101.5, 102.0 },
        { "EvenSaturation", 2.5, 2.0 },   { "OddSaturation", 3.5, 4.0 },
        { "Mix", 0.125, 12.0 },           { "ReleaseShape", 0.375, 38.0 },
        { "ratio", 2.5, 3.0 },            { "ratio", 7.6, 7.0 },         { "ratio", -1.0, 0.0 },
        { "HPF_SC", 0.0, -1.0 },          { "HPF_SC", 0.4, -1.0 },       { "HPF_SC", 1.0, 10.0 },
        { "HPF_SC", 241.0, 250.0 },       { "HPF_SC", 300.0, 250.0 },
        { "DualMono", 1.0, 1.0 },         { "MOD", 0.4, 0.0 },           { "LPF_SC", 0.004, 0.0 },
        { "Bypass", 0.7, 0.7 },           { "kneeType", 0.3, 0.3 },      // not tracked: the value itself
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (compareKeyForId (c.id, c.value), c.key) << c.id << " at " << c.value;
}

// Quantising works on normalised values but snaps at the parameter's real step and never leaves
// its real range.
TEST_F (ParameterCompare, QuantisingSnapsToTheStepInsideTheRange)
{
    // Attack snaps at 0.1 ms for comparison, so 49.98 goes up to 50.0, the range end. Release
    // snaps to whole milliseconds, so 799.6 gives 800.
    const struct { const char* id; float real, quantised; } cases[] = {
        { "Attack", 25.06f, 25.1f },   { "Attack", 49.98f, 50.0f },  { "Attack", 0.01f, 0.01f },  // 0.0 would leave the range
        { "Release", 100.4f, 100.0f }, { "Release", 799.6f, 800.0f },
        { "Mix", 0.996f, 1.0f },       { "ReleaseShape", 0.004f, 0.0f },
        { "EvenSaturation", 99.6f, 100.0f }, { "HPF_SC", 120.0f, 120.0f },
        { "threshold", -10.004f, -10.004f },  // no step: unchanged
    };

    for (const auto& c : cases)
    {
        auto* parameter = offline.parameters.getParameter (c.id);
        // The result is still normalised and is turned back into real units below. The float round
        // trip through 0..1 moves values slightly, hence the 1e-3 tolerance.
        const auto q = quantiseForCompare (offline.parameters, c.id, parameter->convertTo0to1 (c.real));
        EXPECT_NEAR (parameter->convertFrom0to1 (q), c.quantised, 1e-3f) << c.id << " at " << c.real;
    }

    // An id with no parameter has no range or step to use, so only the clamp applies: 1.5 becomes
    // 1.0 and 0.25 passes through.
    EXPECT_EQ (quantiseForCompare (offline.parameters, "NoSuchParameter", 1.5f), 1.0f) << "clamped to 0..1";
    EXPECT_EQ (quantiseForCompare (offline.parameters, "NoSuchParameter", 0.25f), 0.25f);
}

TEST (ParameterCompareRules, RoundToStepRoundsHalvesAwayFromZeroAndLeavesBadInputAlone)
{
    // 0.26 by 0.1 is 2.6 steps, rounded to 3, and 3 × 0.1 in doubles is 0.30000000000000004. So
    // the result is the step count times the step. 7 by 2 is 3.5 steps, which goes away from zero
    // to 4, giving 8. A zero, negative or infinite step leaves the value as it is.
    const struct { double v, step, expected; } cases[] = {
        { 2.5, 1.0, 3.0 },   { -2.5, 1.0, -3.0 }, { 0.26, 0.1, 0.30000000000000004 }, { 7.0, 2.0, 8.0 },
        { 5.0, 0.0, 5.0 },   { 5.0, -1.0, 5.0 },  { inf, 1.0, inf },  { 5.0, inf, 5.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (roundToStep (c.v, c.step), c.expected) << c.v << " by " << c.step;

    // A NaN compares unequal even to itself, so an equality expectation cannot check it; isnan
    // does.
    EXPECT_TRUE (std::isnan (roundToStep (nan, 1.0)));
    EXPECT_DOUBLE_EQ (roundToStep (3.0, nan), 3.0);
}

TEST (ParameterCompareRules, TrackedOrderAndUntrackedIdentifiers)
{
    // Identifiers are matched with their exact letter case, so "attack" finds nothing. Release is
    // slot 3, the slot the NaN test below uses with the Release parameter.
    const struct { const char* id; int index; } cases[] = {
        { "inputGain", 0 }, { "ratio", 5 }, { "HPF_SC", 13 }, { "TRAFO2", 16 },
        { "Bypass", -1 },   { "kneeType", -1 }, { "attack", -1 }, { "", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kestrel::trackedIndexOf (c.id), c.index) << c.id;
}

TEST (ParameterCompareRules, WithoutAParameterOnlyNearlyEqualValuesMatch)
{
    // With no parameter there is no range or step, so only a tight tolerance decides: a gap of
    // 5e-7 matches and one of 1e-5 does not.
    EXPECT_TRUE (kestrel::trackedValuesMatch (0, nullptr, 0.5f, 0.5000005f));
    EXPECT_FALSE (kestrel::trackedValuesMatch (0, nullptr, 0.5f, 0.50001f));
    // Without a parameter quantising only clamps to 0..1, so -0.5 gives 0.
    EXPECT_EQ (kestrel::quantiseTracked (3, nullptr, -0.5f), 0.0f);
}

TEST_F (ParameterCompare, ANotANumberMatchesNothing)
{
    auto* release = offline.parameters.getParameter ("Release");
    const auto bad = std::numeric_limits<float>::quiet_NaN();
    // Even a NaN against itself does not match, so a slot holding NaN reads as changed.
    EXPECT_FALSE (kestrel::trackedValuesMatch (3, release, bad, bad));
    EXPECT_FALSE (kestrel::trackedValuesMatch (3, release, bad, 0.5f));
}
} // namespace
