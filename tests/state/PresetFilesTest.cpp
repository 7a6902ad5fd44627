// Preset trees and files: the strict number parser, validation, legacy
// identifiers, completion of a tree, loading and saving with their result codes.

#include "PresetTestSupport.h"

#include "state/OfflineParameterState.h"
#include "state/PresetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace
{
using namespace testing_support;

// Plain values are read back through the parameters' normalised values, so a
// value can move by a float's rounding on the way; every step of a stepped
// parameter is far larger.
constexpr float plainTolerance = 1.0e-4f;

// The layout's defaults, in the processor's order (Bypass first).
const std::pair<const char*, float> layoutDefaults[] = {
    { "Bypass", 0.0f },        { "inputGain", 0.0f },     { "outputGain", 0.0f },  { "Attack", 25.0f },
    { "Release", 100.0f },     { "ratio", 2.0f },         { "threshold", -10.0f }, { "SafeLimiterMode", 1.0f },
    { "kneeType", 1.0f },      { "DualMono", 0.0f },      { "ReleaseShape", 0.0f }, { "MOD", 0.0f },
    { "HPF_SC", 0.0f },        { "LPF_SC", 0.0f },        { "Mix", 1.0f },         { "EvenSaturation", 0.0f },
    { "OddSaturation", 0.0f }, { "TRAFO1", 1.0f },        { "TRAFO2", 1.0f },
};

// Far from every default, so a load that leaves a parameter alone shows.
const std::pair<const char*, float> scrambled[] = {
    { "inputGain", 7.0f },       { "outputGain", -7.0f },   { "Attack", 3.0f },      { "Release", 900.0f },
    { "ratio", 6.0f },           { "threshold", -33.0f },   { "SafeLimiterMode", 2.0f }, { "kneeType", 0.0f },
    { "DualMono", 1.0f },        { "ReleaseShape", 0.4f },  { "MOD", 1.0f },         { "HPF_SC", 77.0f },
    { "LPF_SC", 1.0f },          { "Mix", 0.3f },           { "EvenSaturation", 55.0f }, { "OddSaturation", 66.0f },
    { "TRAFO1", 0.0f },          { "TRAFO2", 0.0f },
};

// Every test gets a new state and manager. The scratch folder gives each test its own place for
// files.
struct PresetFiles : ::testing::Test
{
    OfflineParameterState offline;
    juce::AudioProcessorValueTreeState& state = offline.parameters;
    PresetManager manager { state, "Kestrel", juce::File() };  // no presets folder: loads and saves any file
    ScratchFolder scratch;

    // Bypass is left out, so each test sets it itself where it matters.
    void scramble()
    {
        for (const auto& [id, value] : scrambled)
            setPlainValue (state, id, value);
    }

    bool load (const juce::String& text)
    {
        // Every load goes through a real file, so the file reading path is part of each case.
        return manager.loadPresetFile (writeFile (scratch.folder.getChildFile ("test.bren"), text));
    }
};

//==============================================================================
TEST (PresetNumbers, AcceptsStrictDecimalNumbers)
{
    // Surrounding whitespace, a leading sign, a point with digits on one side only and an exponent
    // in either letter case are accepted. Long decimals must parse to exactly the double the
    // literal gives.
    const struct { const char* text; double value; } accepted[] = {
        { " 7 ", 7.0 },     { "\t12.5\n", 12.5 }, { "+0", 0.0 },     { "-0.0", 0.0 },  { "1.", 1.0 },
        { ".25", 0.25 },    { "-.5", -0.5 },      { "+3", 3.0 },     { "6.02E23", 6.02e23 },
        { "1e5", 1.0e5 },   { "2.5E-03", 0.0025 }, { "-10.00000095367432", -10.00000095367432 },
        { "-6.705522537231445e-7", -6.705522537231445e-7 },
    };

    for (const auto& c : accepted)
    {
        // Starting at -1 shows a parser that returns true without writing the value.
        double value = -1.0;
        EXPECT_TRUE (parsePresetNumber (c.text, value)) << c.text;
        EXPECT_EQ (value, c.value) << c.text;
    }
}

TEST (PresetNumbers, RefusesEverythingElse)
{
    // Each text goes beyond a plain decimal number. Some lack a mantissa or exponent digits, some
    // double a sign or add a suffix. Others are hex, a NaN or infinity word, two numbers, a comma,
    // an exponent no double can hold, or a digit outside ASCII.
    const char* refused[] = {
        "", "   ", "+", "-", ".", "-.", "1e", "1e+", "e5", "--1", "+-1", "1.0f", "0x1A", "NaN", "nan", "inf",
        "-inf", "1 2", "1,5", "1.2.3", "12abc", "1e999", "-1e999", "1e5.5", "\xd9\xa3" /* an Arabic-Indic three */,
    };

    for (auto* text : refused)
    {
        double value = 0.0;
        EXPECT_FALSE (parsePresetNumber (juce::String::fromUTF8 (text), value)) << text;
    }
}

//==============================================================================
TEST_F (PresetFiles, ValidationChecksTheShapeOfTheTree)
{
    // The first column passes the legacy identifiers and the second an empty list, so only a
    // legacy id can split the two. Tag names may differ in letter case, but ids may not. Repeats
    // count as equal when their numbers are equal, as 10 and 10.0 are.
    const struct { const char* what; const char* xml; bool validAsPreset; bool validAsHostState; } cases[] = {
        { "empty root", "<PARAMETERS_V2/>", true, true },
        { "root tag in another case", "<parameters_v2><PARAM id=\"Attack\" value=\"10\"/></parameters_v2>", true, true },
        { "root attributes are not examined", "<PARAMETERS_V2 isStateA=\"1\" x=\"y\"/>", true, true },
        { "PARAM tag in another case", "<PARAMETERS_V2><param id=\"Attack\" value=\"10\"/></PARAMETERS_V2>", true, true },
        { "blank text inside a PARAM", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\">  </PARAM></PARAMETERS_V2>", true, true },
        { "equal repeats", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\"/><PARAM id=\"Attack\" value=\"10.0\"/></PARAMETERS_V2>", true, true },
        { "legacy identifier", "<PARAMETERS_V2><PARAM id=\"InGain\" value=\"3\"/></PARAMETERS_V2>", true, false },
        { "other root", "<STATE><PARAM id=\"Attack\" value=\"10\"/></STATE>", false, false },
        { "other child", "<PARAMETERS_V2><STATE id=\"Attack\" value=\"10\"/></PARAMETERS_V2>", false, false },
        { "text at the root", "<PARAMETERS_V2>hello<PARAM id=\"Attack\" value=\"10\"/></PARAMETERS_V2>", false, false },
        { "nested element", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\"><X/></PARAM></PARAMETERS_V2>", false, false },
        { "text in a PARAM", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\">x</PARAM></PARAMETERS_V2>", false, false },
        { "missing value", "<PARAMETERS_V2><PARAM id=\"Attack\"/></PARAMETERS_V2>", false, false },
        { "missing id", "<PARAMETERS_V2><PARAM value=\"10\"/></PARAMETERS_V2>", false, false },
        { "empty id", "<PARAMETERS_V2><PARAM id=\"\" value=\"10\"/></PARAMETERS_V2>", false, false },
        { "unknown id", "<PARAMETERS_V2><PARAM id=\"Foo\" value=\"10\"/></PARAMETERS_V2>", false, false },
        { "id in another case", "<PARAMETERS_V2><PARAM id=\"attack\" value=\"10\"/></PARAMETERS_V2>", false, false },
        { "legacy id in another case", "<PARAMETERS_V2><PARAM id=\"ingain\" value=\"3\"/></PARAMETERS_V2>", false, false },
        { "value not a number", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"1,5\"/></PARAMETERS_V2>", false, false },
        { "different repeats", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\"/><PARAM id=\"Attack\" value=\"11\"/></PARAMETERS_V2>", false, false },
    };

    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML (c.xml);
        // A null here means the case itself is not well-formed XML, not that validation refused
        // it.
        ASSERT_NE (xml, nullptr) << c.what;
        EXPECT_EQ (validatePresetXml (*xml, state, legacyPresetIds()), c.validAsPreset) << c.what;
        EXPECT_EQ (validatePresetXml (*xml, state, {}), c.validAsHostState) << c.what;
    }
}

//==============================================================================
TEST_F (PresetFiles, MissingParametersTakeTheirDefaultsAndBypassStays)
{
    // After scrambling, every parameter the file leaves out must come back to its default to pass.
    scramble();
    setPlainValue (state, "Bypass", 1.0f);

    ASSERT_TRUE (load (presetText ({ { "Attack", "10" }, { "Bypass", "0" } })));

    for (const auto& [id, value] : layoutDefaults)
    {
        // Attack takes the file's 10, and Bypass keeps its 1 despite the file's 0. Every other
        // parameter is at its layout default.
        const auto expected = juce::String (id) == "Attack" ? 10.0f : juce::String (id) == "Bypass" ? 1.0f : value;
        EXPECT_NEAR (plainValue (state, id), expected, plainTolerance) << id;
    }

    setPlainValue (state, "Bypass", 0.0f);
    // The other direction holds too: a stored Bypass of 1 does not switch on a bypass that is off.
    ASSERT_TRUE (load (presetText ({ { "Bypass", "1" } })));
    EXPECT_EQ (plainValue (state, "Bypass"), 0.0f);
}

TEST_F (PresetFiles, ValuesAreClampedAndSnappedAndLegacyIdentifiersConverted)
{
    // Each value ends at the range edge or on the nearest step: Attack 12.344 at 0.01 ms steps is
    // 12.34, ratio 2.6 is index 3, HPF_SC 3.6 is step 4. When inputGain and the legacy InGain are
    // both present, InGain's 40 wins and is clamped to 30. A legacy Clipper of 0.5 or more gives
    // SafeLimiterMode 1, and less gives 0. 10 and 1e1 are equal repeats, so the file loads.
    const struct { const char* what; ParamTexts params; const char* id; float expected; } cases[] = {
        { "threshold below its range", { { "threshold", "-80" } }, "threshold", -50.0f },
        { "threshold above its range", { { "threshold", "3" } }, "threshold", 0.0f },
        { "Release above its range", { { "Release", "99999" } }, "Release", 1500.0f },
        { "Attack below its range", { { "Attack", "0.001" } }, "Attack", 0.01f },
        { "Attack snapped to 0.01 ms", { { "Attack", "12.344" } }, "Attack", 12.34f },
        { "ratio between two choices", { { "ratio", "2.6" } }, "ratio", 3.0f },
        { "HPF_SC snapped to a whole step", { { "HPF_SC", "3.6" } }, "HPF_SC", 4.0f },
        { "Mix above its range", { { "Mix", "1.5" } }, "Mix", 1.0f },
        { "exponent notation", { { "outputGain", "-6.705522537231445e-7" } }, "outputGain", -6.705522537231445e-7f },
        { "first of two equal repeats", { { "Attack", "10" }, { "Attack", "1e1" } }, "Attack", 10.0f },
        { "legacy input gain wins, clamped", { { "inputGain", "-3" }, { "InGain", "40" } }, "inputGain", 30.0f },
        { "legacy output gain, clamped", { { "OutGain", "-45" } }, "outputGain", -30.0f },
        { "legacy output gain in range", { { "OutGain", "-4.5" } }, "outputGain", -4.5f },
        { "Clipper just below on", { { "Clipper", "0.49" } }, "SafeLimiterMode", 0.0f },
        { "Clipper on", { { "Clipper", "0.5" } }, "SafeLimiterMode", 1.0f },
    };

    for (const auto& c : cases)
    {
        // Scrambling before each case makes a value the load did not set show against the
        // scrambled one.
        scramble();
        ASSERT_TRUE (load (presetText (c.params))) << c.what;
        EXPECT_NEAR (plainValue (state, c.id), c.expected, plainTolerance) << c.what;
    }
}

TEST_F (PresetFiles, LegacyRatiosGoToTheNearestChoiceWithTiesToTheLower)
{
    // Choices: 1.5, 2, 4, 6, 8, 12, 20 (indices 0..6); 50 and above is SMASH (7).
    const struct { const char* ratio; int index; } cases[] = {
        { "1.0", 0 }, { "1.75", 0 }, { "1.76", 1 }, { "3", 1 }, { "5", 2 }, { "7", 3 }, { "10", 4 },
        { "16", 5 },  { "49.99", 6 }, { "50", 7 },  { "250", 7 }, { "-4", 0 },
    };

    for (const auto& c : cases)
    {
        // Each case is a tie between neighbours except the ends, and ties take the lower choice. 3
        // sits midway between 2 and 4 and gives index 1, 10 between 8 and 12 gives 4. 1.75 gives 0
        // while 1.76 gives 1. Below 1.5, even -4, is index 0, and from 50 up is SMASH.
        EXPECT_EQ (ratioIndexForLegacyRatio (juce::String (c.ratio).getDoubleValue()), c.index) << c.ratio;

        scramble();
        // The file stores ratio 0 beside RatioFloat, and the loaded index follows RatioFloat.
        ASSERT_TRUE (load (presetText ({ { "ratio", "0" }, { "RatioFloat", c.ratio } }))) << c.ratio;
        EXPECT_EQ (plainValue (state, "ratio"), (float) c.index) << c.ratio;
    }
}

TEST_F (PresetFiles, ARefusedFileChangesNothing)
{
    // Some cases hold a valid Attack before the bad part, so a load that applied values one by one
    // would show here.
    const struct { const char* what; juce::String text; } cases[] = {
        { "empty file", "" },
        { "not XML", "hello" },
        { "truncated XML", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\"/>" },
        { "root tag in another case (the tree type differs)", presetText ({ { "Attack", "10" } }, "parameters_v2") },
        { "other root", presetText ({ { "Attack", "10" } }, "STATE") },
        { "other child", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\"/><STATE/></PARAMETERS_V2>" },
        { "nested element", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\"><PARAM id=\"Mix\" value=\"0\"/></PARAM></PARAMETERS_V2>" },
        { "text in a PARAM", "<PARAMETERS_V2><PARAM id=\"Attack\" value=\"10\">5</PARAM></PARAMETERS_V2>" },
        { "unknown id", presetText ({ { "Attack", "10" }, { "Foo", "1" } }) },
        { "empty id", presetText ({ { "", "1" } }) },
        { "missing value", "<PARAMETERS_V2><PARAM id=\"Attack\"/></PARAMETERS_V2>" },
        { "value with a comma", presetText ({ { "Attack", "1,5" } }) },
        { "value not finite", presetText ({ { "Attack", "1e999" } }) },
        { "value nan", presetText ({ { "Attack", "10" }, { "Mix", "nan" } }) },
        { "value inf", presetText ({ { "Attack", "10" }, { "Mix", "inf" } }) },
        { "different repeats", presetText ({ { "Attack", "10" }, { "Attack", "11" } }) },
    };

    scramble();
    // Scrambling once and snapshotting lets every case be checked against the same values.
    const auto before = allPlainValues (state);

    for (const auto& c : cases)
    {
        EXPECT_FALSE (load (c.text)) << c.what;
        // Nothing may change, not even the Attack that comes before a bad Mix.
        EXPECT_EQ (allPlainValues (state), before) << c.what;
    }

    // A missing file and a folder are refused the same way.
    EXPECT_FALSE (manager.loadPresetFile (scratch.folder.getChildFile ("missing.bren")));
    EXPECT_FALSE (manager.loadPresetFile (scratch.folder));
    EXPECT_EQ (allPlainValues (state), before);
}

//==============================================================================
TEST_F (PresetFiles, ApplyingCompletesTheTreeInTheProcessorsOrder)
{
    // Two stored values, an unknown id, a repeat, a legacy id, a child that is
    // not a PARAM but carries a parameter's id, and a PARAM in lower case (which
    // validation accepts, so its value is applied).
    auto tree = juce::ValueTree::fromXml (R"(<PARAMETERS_V2>
        <PARAM id="threshold" value="-20"/>
        <NOTE id="Mix" value="0.25"/>
        <PARAM id="Foo" value="1"/>
        <PARAM id="Attack" value="5"/>
        <PARAM id="threshold" value="-30"/>
        <param id="Release" value="500"/>
        <PARAM id="InGain" value="3"/>
      </PARAMETERS_V2>)");

    // Bypass is passed as excluded, so the completion adds every parameter except Bypass.
    ASSERT_TRUE (applyPresetTree (tree, state, { "Bypass" }));

    juce::StringArray order;

    for (const auto& child : tree)
    {
        // After applying, every child is a PARAM, and Foo does not appear in the order.
        EXPECT_TRUE (child.hasType ("PARAM")) << child.getType().toString();
        order.add (child["id"].toString());
    }

    // The stored ones first, in their order; then every other parameter but the
    // excluded Bypass, in the processor's order, at its default.
    const juce::StringArray expected { "threshold", "Attack", "Release", "inputGain", "outputGain", "ratio",
                                       "SafeLimiterMode", "kneeType", "DualMono", "ReleaseShape", "MOD", "HPF_SC",
                                       "LPF_SC", "Mix", "EvenSaturation", "OddSaturation", "TRAFO1", "TRAFO2" };
    EXPECT_EQ (order, expected);

    // Of the two thresholds the first, -20, is kept.
    EXPECT_EQ ((float) tree.getChildWithProperty ("id", "threshold")["value"], -20.0f);
    EXPECT_EQ ((float) tree.getChildWithProperty ("id", "Mix")["value"], 1.0f) << "a non-PARAM child is not a value";
    // Release came from a lower-case param tag and kept both its value and its place among the
    // stored ones.
    EXPECT_NEAR ((float) tree.getChildWithProperty ("id", "Release")["value"], 500.0f, plainTolerance);

    // What the parameter state then reads is exactly that tree.
    scramble();
    // Mix reads its default 1.0 here rather than the scrambled 0.3, since the NOTE child carried
    // no value.
    state.replaceState (tree);
    EXPECT_EQ (plainValue (state, "Mix"), 1.0f);
    EXPECT_NEAR (plainValue (state, "threshold"), -20.0f, plainTolerance);
}

TEST_F (PresetFiles, AFailedApplyLeavesTheTreeAsItWas)
{
    // One tree has a value that is not a number plus an unknown id; the other has a lower-case
    // root.
    for (auto* xml : { R"(<PARAMETERS_V2><PARAM id="Attack" value="abc"/><PARAM id="Foo" value="1"/></PARAMETERS_V2>)",
                       R"(<parameters_v2><PARAM id="Attack" value="5"/></parameters_v2>)" })
    {
        auto tree = juce::ValueTree::fromXml (xml);
        // The XML text is taken before and compared after, so even a partial rewrite of the tree
        // shows.
        const auto before = tree.toXmlString();
        EXPECT_FALSE (applyPresetTree (tree, state, {})) << xml;
        EXPECT_EQ (tree.toXmlString(), before);
    }
}

TEST_F (PresetFiles, LegalValuesAndSettingValuesInATree)
{
    // Values are clamped to the range and snapped to the step: Attack 12.346 gives 12.35, Bypass
    // 0.7 gives the switch's 1, and ratio 9 gives 7. A NaN comes out at the range start, -50 for
    // threshold.
    const struct { const char* id; double v; float expected; } cases[] = {
        { "threshold", -80.0, -50.0f }, { "threshold", 5.0, 0.0f },    { "Release", 0.0, 1.0f },
        { "Release", 99999.0, 1500.0f }, { "Attack", 12.346, 12.35f },  { "HPF_SC", 3.4, 3.0f },
        { "HPF_SC", 500.0, 241.0f },     { "ratio", -1.0, 0.0f },       { "ratio", 9.0, 7.0f },
        { "Bypass", 0.7, 1.0f },         { "threshold", std::nan (""), -50.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (legalParameterValue (*state.getParameter (c.id), c.v), c.expected, plainTolerance) << c.id << " " << c.v;

    auto tree = juce::ValueTree::fromXml (R"(<PARAMETERS_V2><NOTE id="Attack" value="1"/></PARAMETERS_V2>)");
    // The existing NOTE child carries the id Attack, so it is updated in place and no new child is
    // added.
    setParamInTree (tree, "Attack", 7.0);
    // No child has the id Mix, so a new PARAM child is appended at the end.
    setParamInTree (tree, "Mix", 0.5);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ ((double) tree.getChild (0)["value"], 7.0) << "the first child with the id, of any type";
    EXPECT_TRUE (tree.getChild (1).hasType ("PARAM"));
    EXPECT_EQ (tree.getChild (1)["id"].toString(), "Mix");
    EXPECT_EQ ((double) tree.getChild (1)["value"], 0.5);
}

//==============================================================================
TEST_F (PresetFiles, SaveWritesEveryParameterAndLoadsBackTheSame)
{
    scramble();
    setPlainValue (state, "Bypass", 1.0f);
    // A root attribute is set so the save can be shown to write a bare root.
    state.state.setProperty ("isStateA", true, nullptr);
    const auto before = allPlainValues (state);

    const auto target = scratch.folder.getChildFile ("Sub/Saved.bren");
    const auto result = manager.savePresetFile (target);
    // Code 0 is success, and its message stays empty.
    ASSERT_EQ (result.code, 0) << result.message;
    EXPECT_TRUE (result.message.isEmpty());

    // The framework's default XML text: declaration, CR LF line breaks, a bare root.
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS_V2>\r\n")) << text;
    EXPECT_TRUE (text.endsWith ("</PARAMETERS_V2>\r\n"));
    // Once the CR LF pairs are removed no newline remains, so every line break is CR LF.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);

    const auto xml = juce::parseXML (target);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // All 19 parameters are written, Bypass included, each as its own child.
    EXPECT_EQ (xml->getNumChildElements(), 19);

    OfflineParameterState other;
    PresetManager otherManager { other.parameters, "Kestrel", juce::File() };
    // The loading side has Bypass on too, because a load leaves Bypass alone. The two states then
    // agree on all values, Bypass included.
    setPlainValue (other.parameters, "Bypass", 1.0f);
    ASSERT_TRUE (otherManager.loadPresetFile (target));
    const auto after = allPlainValues (other.parameters);
    ASSERT_EQ (after.size(), before.size());

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR (after[i], before[i], plainTolerance) << "parameter " << i;

    // The save created Sub. Only the saved file is inside it, so the temporary file was renamed or
    // removed.
    EXPECT_EQ (scratch.folder.getChildFile ("Sub").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left";
}

// 255 bytes is the longest file name Linux allows; the temporary file beside
// the target must not need more.
TEST_F (PresetFiles, ATargetWithTheLongestFileNameIsSaved)
{
    // 83 repeats of a character that takes three bytes in UTF-8 make 249 bytes, and "x.bren" adds
    // six, giving 255.
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xe6\x97\xa5"), 83) + "x.bren";
    ASSERT_EQ (name.getNumBytesAsUTF8(), (size_t) 255);

    const auto target = scratch.folder.getChildFile (name);
    const auto result = manager.savePresetFile (target);
    ASSERT_EQ (result.code, 0) << result.message;
    EXPECT_TRUE (manager.loadPresetFile (target));
    // The target is the only entry in the folder afterwards.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left";
}

TEST_F (PresetFiles, AFailedSaveReportsItsCodeAndLeavesTheTargetAsItWas)
{
    // Fixtures that hold even for root, who ignores permission bits.
    const auto blocker = writeFile (scratch.folder.getChildFile ("Blocker"), "a file where a folder must be");
    const auto occupied = scratch.folder.getChildFile ("Occupied.bren");
    // Writing a file inside Occupied.bren makes it a non-empty folder, which cannot be replaced by
    // a file.
    writeFile (occupied.getChildFile ("inside.txt"), "a non-empty folder where a file must be");

    // Code 2 means the parent folder could not be made, and an empty File gets the same code. Code
    // 6 means the finished temporary file could not take the target's place.
    const struct { const char* what; juce::File target; int code; const char* message; } cases[] = {
        { "folder cannot be created", blocker.getChildFile ("Deeper/x.bren"), 2, "Failed to create preset parent directory." },
        { "no target at all", juce::File(), 2, "Failed to create preset parent directory." },
        { "a folder in the way", occupied, 6, "Failed to replace preset target with temporary file." },
    };

    for (const auto& c : cases)
    {
        const auto result = manager.savePresetFile (c.target);
        EXPECT_EQ (result.code, c.code) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
    }

    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder must be");
    EXPECT_EQ (occupied.getChildFile ("inside.txt").loadFileAsString(), "a non-empty folder where a file must be");

    const auto left = scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    // The two entries are Blocker and Occupied.bren; nothing else was created.
    EXPECT_EQ (left.size(), 2) << "no temporary file is left";
}

TEST_F (PresetFiles, SavingOverAReadOnlyFileIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes whatever the permission bits say";

    const auto target = writeFile (scratch.folder.getChildFile ("Locked.bren"), "old");
    ASSERT_TRUE (target.setReadOnly (true));

    const auto result = manager.savePresetFile (target);
    // Code 3 is the refusal for a target that cannot be written, and the target keeps its old
    // text.
    EXPECT_EQ (result.code, 3);
    EXPECT_EQ (result.message, "Write access denied for preset target.");
    EXPECT_EQ (target.loadFileAsString(), "old");
    target.setReadOnly (false);
}

TEST_F (PresetFiles, UserPresetsAreSavedOnlyInsideTheUserFolder)
{
    ScratchFolder appData;
    // This manager has an app-data folder, so it has user and factory folders, unlike the
    // fixture's manager.
    PresetManager library { state, "Kestrel", appData.folder };
    const auto user = library.getUserFolder();

    // The reference must start with User/ in any letter case. A leading space, Factory/, a bare
    // name or backslashes fail with code 1. After the prefix, a .. part or a drive-like C: part is
    // refused as invalid. Empty parts from // are dropped, and the file gets a lower-case .bren,
    // added when missing, as user/x gives x.bren.
    const struct { const char* reference; int code; const char* message; const char* written; } cases[] = {
        { "Factory/X", 1, "Preset target must be inside User/.", nullptr },
        { " User/X", 1, "Preset target must be inside User/.", nullptr },
        { "X", 1, "Preset target must be inside User/.", nullptr },
        { "User/../Factory/X", 1, "Invalid user preset path.", nullptr },
        { "User/C:x", 1, "Invalid user preset path.", nullptr },
        { "user/x", 0, "", "x.bren" },
        { "USER\\Drums\\Kick.BREN", 1, "Preset target must be inside User/.", nullptr },
        { "User/Drums//Kick.BREN", 0, "", "Drums/Kick.bren" },
    };

    for (const auto& c : cases)
    {
        const auto result = library.saveUserPreset (c.reference);
        EXPECT_EQ (result.code, c.code) << c.reference;
        EXPECT_EQ (result.message, c.message) << c.reference;

        if (c.written != nullptr)
        {
            // Only saves that succeed are checked for their file in the user folder.
            EXPECT_TRUE (user.getChildFile (c.written).existsAsFile()) << c.reference;
        }
    }

    // The refused User/../Factory/X must not have written into the factory folder.
    EXPECT_FALSE (library.getFactoryFolder().getChildFile ("X.bren").exists());
}
} // namespace
