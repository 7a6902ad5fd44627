// The developer tuning values: defaults, clamping and unknown names.

#include "engine/DevTuning.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Each case sets a value and reads it back after clamping to that name's range: below it the lower
// end comes back (a 0 knee width reads 0.1, a -3 ms hang reads 0), above it the upper end (1000 ms
// mass tau reads 600), and inside it the value unchanged (7.5).
TEST (DevTuning, SetClampsToEachNamesRange)
{
    DevTuning p;

    const struct { const char* name; float set, expected; } cases[] = {
        { "DevKneeWidth", 0.0f, 0.1f },
        { "DevKneeWidth", 7.5f, 7.5f },
        { "DevLateTailStart", 1.0f, 0.95f },
        { "DevThresholdSplit2", -100.0f, -30.0f },
        { "DevThresholdSplit1", 5.0f, 0.0f },
        { "DevMassTauMs", 1.0f, 2.0f },
        { "DevMassTauMs", 1000.0f, 600.0f },
        { "DevReleaseHangMs", -3.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        p.set (c.name, c.set);
        EXPECT_EQ (p.get (c.name), c.expected) << c.name << " = " << c.set;
    }
}

TEST (DevTuning, DefaultsNonFiniteValuesAndUnknownNames)
{
    DevTuning p;

    EXPECT_EQ (p.get ("DevAttackHoldMs"), 0.5f);
    EXPECT_EQ (p.get ("DevMassTauMs"), 90.0f);
    EXPECT_EQ (p.get ("DevThresholdSplit1"), -18.0f);
    EXPECT_EQ (p.get ("DevLateTailRoundness"), 1.5f);
    EXPECT_EQ (p.get ("DevV3"), 0.0f);

    // Neither NaN nor infinity replaces the stored value, so after both sets the knee curvature
    // still reads its default of 1.
    p.set ("DevKneeCurvature", std::numeric_limits<float>::quiet_NaN());
    p.set ("DevKneeCurvature", std::numeric_limits<float>::infinity());
    EXPECT_EQ (p.get ("DevKneeCurvature"), 1.0f);

    // An unknown name leaves nothing behind: get gives 0 and find gives a null pointer, and a
    // lowercase spelling of a known name counts as unknown.
    p.set ("DevNoSuchValue", 3.0f);
    EXPECT_EQ (p.get ("DevNoSuchValue"), 0.0f);
    EXPECT_EQ (p.find ("DevNoSuchValue"), nullptr);
    EXPECT_EQ (p.find ("devkneewidth"), nullptr) << "names compare exactly";

    p.set ("DevShapeMatchMod", 1.0f);
    EXPECT_EQ (p.get ("DevShapeMatchMod"), 1.0f);
    ASSERT_NE (p.find ("DevShapeMatchMod"), nullptr);
    EXPECT_EQ (*p.find ("DevShapeMatchMod"), 1.0f);
}
} // namespace
