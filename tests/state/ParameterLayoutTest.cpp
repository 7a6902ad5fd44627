// The host parameters as a host sees them: the layout, and the value texts in
// both directions through the real parameter objects (what the VST3 wrapper calls).
// The layout is built exactly as an instance builds it, on a parameter state of
// its own.

#include "state/OfflineParameterState.h"
#include "state/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
// gtest builds a new fixture for each test, so each test starts from its own parameter state at
// the layout's defaults.
struct ParameterFixture : ::testing::Test
{
    OfflineParameterState offline;

    juce::RangedAudioParameter& param (const char* id)
    {
        // The lookup is by exact id in the fixture's own state.
        auto* p = offline.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // The text a host shows for a value in the parameter's own units.
    juce::String textFor (const char* id, float value)
    {
        auto& p = param (id);
        // getText takes a normalised value, hence the conversion. 1024 is the longest text
        // allowed, far more than any text here, so no text is cut.
        return p.getText (p.convertTo0to1 (value), 1024);
    }

    // The value (in the parameter's own units) a host gets for a typed text.
    float valueFor (const char* id, const juce::String& text)
    {
        auto& p = param (id);
        // getValueForText yields a normalised value, converted back so the cases can be written in
        // real units. A typed value outside the range ends at the range edge, as 45 dB gives 30.
        return p.convertFrom0to1 (p.getValueForText (text));
    }
};

//==============================================================================
TEST (ParseValueText, AcceptsPlainNumbersWithOneUnitAndRefusesEverythingElse)
{
    // One unit may follow the number, from dB, %, Hz, kHz, s, sec, ms and x, in any letter case
    // and with spaces around it. Only kHz changes the number (1.5kHz is 1500); 10 ms stays 10.
    // Exponents, commas, hex, doubled or trailing signs, a second number or a unit alone are
    // refused.
    const struct { const char* text; float expected; } cases[] = {
        { "  -12.5 dB  ", -12.5f }, { "+3", 3.0f },      { "3.", 3.0f },       { ".5", 0.5f },
        { "5 %", 5.0f },            { "1.5kHz", 1500.0f }, { "0.25 KHZ", 250.0f }, { "2 sec", 2.0f },
        { "3 s", 3.0f },            { "4x", 4.0f },        { "10 ms", 10.0f },   { "10dB", 10.0f },
        { "120hz", 120.0f },        { "-0", 0.0f },
        // refused: each gives 0
        { "1e3", 0.0f }, { "1,5", 0.0f }, { "", 0.0f },   { ".", 0.0f },    { "--1", 0.0f },
        { "-", 0.0f },   { "1 2", 0.0f }, { "abc", 0.0f }, { "12 %%", 0.0f }, { "1.2.3", 0.0f },
        { "5-", 0.0f },  { "dB", 0.0f },  { "0x10", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parseValueText (c.text), c.expected) << '"' << c.text << '"';
}

//==============================================================================
TEST_F (ParameterFixture, ValueToTextForEveryKindOfParameter)
{
    // Gains and threshold show two decimals with dB, so -0.001 prints 0.00 with no sign. Release
    // shows whole ms. ReleaseShape and Mix run 0..1 but print whole percents (0.125 is 12%), while
    // the saturations print their own value as a percent. HPF_SC step 0 prints Off and step 111
    // prints 120 Hz. Switches print On or Off, and choices print their choice text.
    const struct { const char* id; float value; const char* text; } cases[] = {
        { "inputGain", -3.5f, "-3.50 dB" },   { "inputGain", -0.001f, "0.00 dB" },
        { "inputGain", -30.0f, "-30.00 dB" }, { "outputGain", 12.5f, "12.50 dB" },
        { "threshold", -10.0f, "-10.00 dB" }, { "threshold", 0.0f, "0.00 dB" },
        { "Attack", 25.0f, "25.00 ms" },      { "Attack", 0.01f, "0.01 ms" },
        { "Release", 100.0f, "100 ms" },      { "Release", 1500.0f, "1500 ms" },
        { "Release", 1.0f, "1 ms" },          { "Release", 50.5f, "50 ms" },   // half to even
        { "Release", 51.5f, "52 ms" },
        { "ReleaseShape", 0.125f, "12%" },    { "ReleaseShape", 0.375f, "38%" },
        { "Mix", 1.0f, "100%" },              { "Mix", 0.0f, "0%" },
        { "EvenSaturation", 2.5f, "2%" },     { "OddSaturation", 3.5f, "4%" },
        { "EvenSaturation", 100.0f, "100%" },
        { "HPF_SC", 0.0f, "Off" },            { "HPF_SC", 1.0f, "10 Hz" },
        { "HPF_SC", 111.0f, "120 Hz" },       { "HPF_SC", 241.0f, "250 Hz" },
        { "Bypass", 1.0f, "On" },             { "Bypass", 0.0f, "Off" },
        { "LPF_SC", 1.0f, "On" },             { "TRAFO1", 0.0f, "Off" },  { "TRAFO2", 1.0f, "On" },
        { "DualMono", 1.0f, "Dual Mono" },    { "DualMono", 0.0f, "Stereo" },
        { "ratio", 0.0f, "1.5:1" },           { "ratio", 7.0f, "SMASH" },
        { "SafeLimiterMode", 2.0f, "Aggro" }, { "kneeType", 0.0f, "Hard" },
        { "MOD", 1.0f, "Vintage" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textFor (c.id, c.value), c.text) << c.id << " at " << c.value;
}

TEST_F (ParameterFixture, TextToValueForEveryKindOfParameter)
{
    // Unparsable text reads as 0 and then lands at the range start for parameters that begin above
    // 0: Attack gives 0.01, Release gives 1. ReleaseShape and Mix read a typed number as a
    // percent, so "50%" is 0.5 and "25" is 0.25. HPF_SC takes a frequency and picks a step: 10 Hz
    // is step 1, 120hz is 111, and 2.5 kHz ends at 241. The rounding line sits between 9.4, which
    // falls to Off, and 9.5, which reaches step 1.
    const struct { const char* id; const char* text; float value; } cases[] = {
        { "inputGain", "-6 dB", -6.0f },   { "inputGain", "garbage", 0.0f },
        { "inputGain", "45", 30.0f },      { "threshold", "-20", -20.0f },
        { "threshold", "-80", -50.0f },    { "Attack", "10 ms", 10.0f },
        { "Attack", "garbage", 0.01f },    { "Attack", "0.004", 0.01f },
        { "Release", "800", 800.0f },      { "Release", "garbage", 1.0f },
        { "ReleaseShape", "50%", 0.5f },   { "ReleaseShape", "150", 1.0f },
        { "ReleaseShape", "junk", 0.0f },  { "Mix", "25", 0.25f },
        { "EvenSaturation", "75", 75.0f }, { "OddSaturation", "120", 100.0f },
        { "HPF_SC", "OFF", 0.0f },         { "HPF_SC", " off ", 0.0f },
        { "HPF_SC", "10", 1.0f },          { "HPF_SC", "9.4", 0.0f },
        { "HPF_SC", "2.5 kHz", 241.0f },   { "HPF_SC", "120hz", 111.0f },
        { "HPF_SC", "9.5", 1.0f },         { "HPF_SC", "junk", 0.0f },
        { "Bypass", "TRUE", 1.0f },        { "Bypass", "  on ", 1.0f },
        { "Bypass", "1", 1.0f },           { "Bypass", "yes", 0.0f },
        { "Bypass", "01", 0.0f },          { "LPF_SC", "On", 1.0f },
        { "TRAFO1", "off", 0.0f },
        { "DualMono", "mono", 1.0f },      { "DualMono", "Dual Mono", 1.0f },
        { "DualMono", "DUAL", 1.0f },      { "DualMono", "Stereo", 0.0f },
        { "DualMono", "", 0.0f },
        { "ratio", "8:1", 4.0f },          { "ratio", "SMASH", 7.0f },
        { "SafeLimiterMode", "Aggro", 2.0f }, { "kneeType", "Hard", 0.0f },
        { "MOD", "Vintage", 1.0f },
    };

    // Switches accept on, true or 1 in any case and with spaces around them, but not yes or 01.
    // DualMono reads mono, dual and Dual Mono as 1 and anything else as Stereo. Choices are read
    // by their text, as 8:1 gives index 4.
    for (const auto& c : cases)
        EXPECT_NEAR (valueFor (c.id, c.text), c.value, 1e-4f) << c.id << " from \"" << c.text << '"';
}

TEST_F (ParameterFixture, ReleaseUsesTheTwoSegmentMapWithOneHundredMillisecondsAtTheMiddle)
{
    auto& release = param ("Release");
    // The map is two straight segments meeting at 0.5 = 100 ms. Below the middle it runs 1 to 100,
    // so 0.25 is 1 + 0.5 × 99 = 50.5. Above it runs 100 to 1500, so 0.75 is 100 + 0.5 × 1400 =
    // 800.
    const struct { float normalised; float ms; } points[] = {
        { 0.0f, 1.0f }, { 0.25f, 50.5f }, { 0.5f, 100.0f }, { 0.75f, 800.0f }, { 1.0f, 1500.0f },
    };

    for (const auto& p : points)
    {
        EXPECT_NEAR (release.convertFrom0to1 (p.normalised), p.ms, 1e-3f) << p.normalised;
        // Each point is checked both ways, so the inverse must agree with the forward map at every
        // point listed.
        EXPECT_NEAR (release.convertTo0to1 (p.ms), p.normalised, 1e-6f) << p.ms;
    }

    // Values outside 1..1500 map to the ends: 5000 gives 1 and 0 gives 0.
    EXPECT_FLOAT_EQ (release.convertTo0to1 (5000.0f), 1.0f);
    EXPECT_FLOAT_EQ (release.convertTo0to1 (0.0f), 0.0f);
    // The default is stored normalised, and 0.5 is exactly the 100 ms middle of the map.
    EXPECT_NEAR (release.getDefaultValue(), 0.5f, 1e-6f);
}

//==============================================================================
TEST_F (ParameterFixture, LayoutHasNineteenParametersInFourGroupsInOrder)
{
    const auto& params = offline.getParameters();
    // ASSERT ends the test on a wrong count, so the loop below never indexes past expectedOrder.
    ASSERT_EQ (params.size(), 19);

    const char* expectedOrder[] = { "Bypass", "inputGain", "outputGain", "Attack", "Release", "ratio", "threshold",
                                    "SafeLimiterMode", "kneeType", "DualMono", "ReleaseShape", "MOD", "HPF_SC",
                                    "LPF_SC", "Mix", "EvenSaturation", "OddSaturation", "TRAFO1", "TRAFO2" };

    for (int i = 0; i < params.size(); ++i)
    {
        // A parameter without an id would cast to null and fail here.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expectedOrder[i]);
        EXPECT_EQ (withId->getVersionHint(), 0);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
    }

    const struct { const char* id; const char* name; int size; } groups[] = {
        { "general", "General", 3 }, { "compressor", "Compressor", 4 },
        { "advanced", "Advanced", 8 }, { "character", "Character", 4 },
    };

    // The false asks for the top-level groups only, not groups nested inside them.
    const auto subgroups = offline.getParameterTree().getSubgroups (false);
    ASSERT_EQ (subgroups.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (subgroups[i]->getID(), groups[i].id);
        EXPECT_EQ (subgroups[i]->getName(), groups[i].name);
        EXPECT_EQ (subgroups[i]->getSeparator(), "/");
        // Only each group's direct parameters are counted. The sizes add up to 19, the full
        // layout.
        EXPECT_EQ (subgroups[i]->getParameters (false).size(), groups[i].size);
    }
}

TEST_F (ParameterFixture, NamesRangesDefaultsAndLabels)
{
    // An interval of 0 marks a continuous range; stepped ones give their step, as Attack's 0.01 ms
    // or HPF_SC's whole steps over 0..241. Mix and ReleaseShape run 0..1 yet carry the % label,
    // since their texts are percents.
    const struct { const char* id; const char* name; float start, end, interval, defaultValue; const char* label; } cases[] = {
        { "Bypass", "Bypass", 0, 1, 1, 0, "" },
        { "inputGain", "Input", -30, 30, 0, 0, "dB" },
        { "outputGain", "Output", -30, 30, 0, 0, "dB" },
        { "Attack", "Attack", 0.01f, 50, 0.01f, 25, "ms" },
        { "Release", "Release", 1, 1500, 0, 100, "ms" },
        { "ratio", "Ratio", 0, 7, 1, 2, "" },
        { "threshold", "Threshold", -50, 0, 0, -10, "dB" },
        { "SafeLimiterMode", "Limiter Mode", 0, 2, 1, 1, "" },
        { "kneeType", "Knee Mode", 0, 1, 1, 1, "" },
        { "DualMono", "Channel Mode (ignored in mono)", 0, 1, 1, 0, "" },
        { "ReleaseShape", "DC Threshold", 0, 1, 0, 0, "%" },
        { "MOD", "Compressor Mode", 0, 1, 1, 0, "" },
        { "HPF_SC", "Sidechain HPF", 0, 241, 1, 0, "Hz" },
        { "LPF_SC", "Sidechain LPF", 0, 1, 1, 0, "" },
        { "Mix", "Global Mix", 0, 1, 0, 1, "%" },
        { "EvenSaturation", "PUSH", 0, 100, 0, 0, "%" },
        { "OddSaturation", "GLOW", 0, 100, 0, 0, "%" },
        { "TRAFO1", "Input Transformer", 0, 1, 1, 1, "" },
        { "TRAFO2", "Output Transformer", 0, 1, 1, 1, "" },
    };

    for (const auto& c : cases)
    {
        auto& p = param (c.id);
        const auto& range = p.getNormalisableRange();
        // 100 is the longest name asked for, which leaves the longest name here uncut.
        EXPECT_EQ (p.getName (100), c.name) << c.id;
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.interval) << c.id;
        // The default is compared in real units, so a default that is off by one step shows.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue, 1e-5f) << c.id;
        EXPECT_EQ (p.getLabel(), c.label) << c.id;
    }

    auto choicesOf = [this] (const char* id) {
        // A dynamic_cast to a reference throws std::bad_cast when the id is not a choice
        // parameter, so the test fails with an exception rather than an expectation.
        return dynamic_cast<juce::AudioParameterChoice&> (param (id)).choices.joinIntoString ("|");
    };

    // Index 0 is 1.5:1 and index 7 is SMASH, matching the ratio's 0..7 range with step 1.
    EXPECT_EQ (choicesOf ("ratio"), "1.5:1|2:1|4:1|6:1|8:1|12:1|20:1|SMASH");
    EXPECT_EQ (choicesOf ("SafeLimiterMode"), "Off|Safe|Aggro");
    EXPECT_EQ (choicesOf ("kneeType"), "Hard|Soft");
    EXPECT_EQ (choicesOf ("MOD"), "Classic|Vintage");
}
} // namespace
