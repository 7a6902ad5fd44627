// The developer tuning values: defaults, clamping, unknown names, and that the
// audio never depends on them.

#include "engine/KestrelAudioProcessor.h"
#include "support/ProcessorDriver.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST (DevTuning, SetClampsToEachNamesRange)
{
    KestrelAudioProcessor p;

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
        p.setDevValue (c.name, c.set);
        EXPECT_EQ (p.getDevValue (c.name), c.expected) << c.name << " = " << c.set;
    }
}

TEST (DevTuning, DefaultsNonFiniteValuesAndUnknownNames)
{
    KestrelAudioProcessor p;

    EXPECT_EQ (p.getDevValue ("DevAttackHoldMs"), 0.5f);
    EXPECT_EQ (p.getDevValue ("DevMassTauMs"), 90.0f);
    EXPECT_EQ (p.getDevValue ("DevThresholdSplit1"), -18.0f);
    EXPECT_EQ (p.getDevValue ("DevLateTailRoundness"), 1.5f);
    EXPECT_FALSE (p.getDevFlag ("DevV3"));

    p.setDevValue ("DevKneeCurvature", std::numeric_limits<float>::quiet_NaN());
    p.setDevValue ("DevKneeCurvature", std::numeric_limits<float>::infinity());
    EXPECT_EQ (p.getDevValue ("DevKneeCurvature"), 1.0f);

    p.setDevValue ("DevNoSuchValue", 3.0f);
    EXPECT_EQ (p.getDevValue ("DevNoSuchValue"), 0.0f);
    EXPECT_EQ (p.findDevField ("DevNoSuchValue"), nullptr);
    EXPECT_EQ (p.findDevField ("devkneewidth"), nullptr) << "names compare exactly";

    p.setDevFlag ("DevShapeMatchMod", true);
    EXPECT_EQ (p.getDevValue ("DevShapeMatchMod"), 1.0f);
    EXPECT_TRUE (p.getDevFlag ("DevShapeMatchMod"));
    ASSERT_NE (p.findDevField ("DevShapeMatchMod"), nullptr);
    EXPECT_EQ (*p.findDevField ("DevShapeMatchMod"), 1.0f);
}

TEST (DevTuning, NoValueChangesTheAudio)
{
    using namespace kestrel::test;
    const Settings settings { { "threshold", -30 }, { "MOD", 1 }, { "EvenSaturation", 40 }, { "OddSaturation", 40 } };
    const auto input = noise (2, 24000, 0.5f);

    ProcessorDriver plain (settings);
    auto reference = input;
    plain.process (reference, 512);

    ProcessorDriver tuned (settings);

    for (const auto& field : DevTuning::fields)
        tuned.processor.setDevValue (field.name, field.maximum);

    auto audio = input;
    tuned.process (audio, 512);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (audio.getReadPointer (ch), reference.getReadPointer (ch), sizeof (float) * 24000), 0);
}
} // namespace
