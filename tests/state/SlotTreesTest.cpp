// The helpers on parameter trees that the A/B slots and the host state share:
// what a slot blob leaves out, how the live bypass is carried into a slot, the
// layout defaults, the baseline search in stored XML and the strict reader of
// the framework's binary XML.

#include "state/OfflineParameterState.h"
#include "state/SlotTrees.h"

#include <gtest/gtest.h>

namespace
{
// ValueTree::fromXml gives an invalid tree for text that does not parse, which the first test
// checks before use.
juce::ValueTree treeOf (const char* xml)
{
    return juce::ValueTree::fromXml (xml);
}

// The tree's children as "TYPE:id=value" in order (values with two decimals),
// for comparing in one line.
juce::String paramsOf (const juce::ValueTree& tree)
{
    juce::StringArray parts;

    // Only direct children are listed. A nested element shows only as its parent, as "GROUP:=0.00"
    // for a group with no id or value, because the missing properties read as empty and 0.
    for (const auto& child : tree)
        parts.add (child.getType().toString() + ":" + child.getProperty ("id").toString() + "="
                   + juce::String ((double) child.getProperty ("value"), 2));

    return parts.joinIntoString (" ");
}

//==============================================================================
TEST (SlotTrees, SlotBlobsLeaveOutTheBypassAndTheActiveSlotMark)
{
    // stripSlotOnlyKeys removes every direct PARAM child whose id is exactly "Bypass", all of them
    // when repeated, and removes the isStateA property from the root. Other element types with
    // that id stay.
    const struct { const char* what; const char* tree; const char* params; bool marked; } cases[] = {
        { "both present", R"(<PARAMETERS_V2 isStateA="1"><PARAM id="Bypass" value="1"/><PARAM id="Mix" value="0.5"/></PARAMETERS_V2>)",
          "PARAM:Mix=0.50", false },
        { "a repeated bypass", R"(<PARAMETERS_V2><PARAM id="Bypass" value="1"/><PARAM id="Bypass" value="0"/></PARAMETERS_V2>)",
          "", false },
        { "neither", R"(<PARAMETERS_V2><PARAM id="Mix" value="0.5"/></PARAMETERS_V2>)", "PARAM:Mix=0.50", false },
        { "another element with the id stays", R"(<PARAMETERS_V2><OTHER id="Bypass" value="1"/></PARAMETERS_V2>)",
          "OTHER:Bypass=1.00", false },
        { "the id compares exactly", R"(<PARAMETERS_V2><PARAM id="bypass" value="1"/></PARAMETERS_V2>)", "PARAM:bypass=1.00", false },
    };

    for (const auto& c : cases)
    {
        auto tree = treeOf (c.tree);
        ASSERT_TRUE (tree.isValid()) << c.what;
        stripSlotOnlyKeys (tree);
        EXPECT_EQ (paramsOf (tree), c.params) << c.what;
        EXPECT_EQ (tree.hasProperty ("isStateA"), c.marked) << c.what;
    }
}

TEST (SlotTrees, TheLiveBypassReplacesWhateverTheSlotHeld)
{
    // The slot's own Bypass entries are removed in every case. The live value is appended after
    // the slot's other entries only when the live tree has one, and only then is the result true.
    const struct { const char* what; const char* live; const char* slot; bool carried; const char* params; } cases[] = {
        { "slot without bypass", R"(<P><PARAM id="Bypass" value="1"/></P>)", R"(<P><PARAM id="Mix" value="0.5"/></P>)",
          true, "PARAM:Mix=0.50 PARAM:Bypass=1.00" },
        { "slot with two of its own", R"(<P><PARAM id="Bypass" value="0"/></P>)",
          R"(<P><PARAM id="Bypass" value="1"/><PARAM id="Mix" value="0.5"/><PARAM id="Bypass" value="1"/></P>)",
          true, "PARAM:Mix=0.50 PARAM:Bypass=0.00" },
        { "live without bypass", R"(<P><PARAM id="Mix" value="1"/></P>)",
          R"(<P><PARAM id="Bypass" value="1"/><PARAM id="Mix" value="0.5"/></P>)", false, "PARAM:Mix=0.50" },
    };

    for (const auto& c : cases)
    {
        auto slot = treeOf (c.slot);
        EXPECT_EQ (carryLiveParam (treeOf (c.live), slot, "Bypass"), c.carried) << c.what;
        EXPECT_EQ (paramsOf (slot), c.params) << c.what;
    }
}

TEST (SlotTrees, ResettingGivesEveryKnownParameterItsLayoutDefault)
{
    OfflineParameterState offline;
    auto tree = treeOf (R"(<PARAMETERS_V2>
        <PARAM id="threshold" value="-40"/><PARAM id="Release" value="900"/><PARAM id="ratio" value="7"/>
        <PARAM id="TRAFO1" value="0"/><PARAM id="Unknown" value="3"/>
        <GROUP><PARAM id="Attack" value="1"/></GROUP></PARAMETERS_V2>)");

    // Each PARAM whose id the layout knows, at any depth, takes the layout's default in real
    // units, with choices as indices. Unknown ids and non-PARAM elements keep what they had.
    resetParamsToDefaults (tree, offline.parameters);

    // The defaults of the layout: -10 dB, 100 ms, "4:1" (index 2), transformer in, 25 ms.
    EXPECT_EQ (paramsOf (tree), "PARAM:threshold=-10.00 PARAM:Release=100.00 PARAM:ratio=2.00 PARAM:TRAFO1=1.00 PARAM:Unknown=3.00 GROUP:=0.00");
    // The GROUP is child 5, and the Attack inside it was reset too, to 25 ms.
    EXPECT_NEAR ((double) tree.getChild (5).getChild (0).getProperty ("value"), 25.0, 1e-4) << "nested PARAMs too";
}

TEST (SlotTrees, BaselineSearchTakesTheFirstUsableValueInDocumentOrder)
{
    OfflineParameterState offline;
    auto* threshold = offline.parameters.getParameter ("threshold");  // -50..0 dB
    auto* attack = offline.parameters.getParameter ("Attack");        // 0.01..50 ms, step 0.01

    // The search walks elements depth first in document order, matching the tag in any case and
    // the id exactly. A value that does not parse is passed over together with everything beneath
    // it. The first usable value is clamped to the range, snapped to the step and returned
    // normalised; without a parameter nothing is found.
    const struct { const char* what; const char* xml; juce::RangedAudioParameter* parameter; const char* id;
                   bool found; float real; } cases[] = {
        { "a plain value", R"(<R><PARAM id="threshold" value="-20"/></R>)", threshold, "threshold", true, -20.0f },
        { "out of range is clamped", R"(<R><PARAM id="threshold" value="12"/></R>)", threshold, "threshold", true, 0.0f },
        { "snapped to the step", R"(<R><PARAM id="Attack" value="3.004"/></R>)", attack, "Attack", true, 3.0f },
        { "a bad value is passed over", R"(<R><PARAM id="threshold" value="abc"/><PARAM id="threshold" value="-30"/></R>)",
          threshold, "threshold", true, -30.0f },
        { "the tag in any case, nested", R"(<R><G><param id="threshold" value="-5"/></G></R>)", threshold, "threshold", true, -5.0f },
        { "the id exactly", R"(<R><PARAM id="Threshold" value="-5"/></R>)", threshold, "threshold", false, 0.0f },
        { "first in document order", R"(<R><G><PARAM id="threshold" value="-1"/></G><PARAM id="threshold" value="-2"/></R>)",
          threshold, "threshold", true, -1.0f },
        { "a passed-over match hides its children",
          R"(<R><PARAM id="threshold" value="x"><PARAM id="threshold" value="-7"/></PARAM></R>)", threshold, "threshold", false, 0.0f },
        { "no parameter", R"(<R><PARAM id="threshold" value="-20"/></R>)", nullptr, "threshold", false, 0.0f },
        { "missing", R"(<R/>)", threshold, "threshold", false, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML (c.xml);
        ASSERT_NE (xml, nullptr) << c.what;
        // A starting value of -1 lies outside 0..1, so a written result can be told from an
        // untouched one.
        float normalised = -1.0f;
        EXPECT_EQ (findParamValueInXml (*xml, c.id, normalised, c.parameter), c.found) << c.what;

        if (c.found)
        {
            // The normalised result is turned back into real units to compare with the case; cases
            // that find nothing are not checked further.
            EXPECT_NEAR (c.parameter->convertFrom0to1 (normalised), c.real, 1e-4f) << c.what;
        }
    }
}

//==============================================================================
TEST (SlotTrees, BinaryXmlRoundTripsAndTheStrictReaderRefusesDamage)
{
    auto tree = treeOf (R"(<PARAMETERS_V2><PARAM id="Mix" value="0.5"/><PARAM id="ratio" value="7"/></PARAMETERS_V2>)");
    juce::MemoryBlock blob;
    ASSERT_TRUE (treeToBinary (tree, blob));

    const auto read = readBinaryXml (blob.getData(), blob.getSize());
    ASSERT_NE (read, nullptr);
    // The round trip is judged by tree equivalence, not by the bytes of the text.
    EXPECT_TRUE (juce::ValueTree::fromXml (*read).isEquivalentTo (tree));

    // The wrapper: a magic number, the text length, the text and a terminating zero.
    const auto textLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (blob.getData(), 4));
    // For example, a text of 100 bytes makes a blob of 8 + 100 + 1 = 109 bytes.
    ASSERT_EQ (blob.getSize(), 8 + textLength + 1);

    // The reader accepts a blob that ends right after the text.
    EXPECT_NE (readBinaryXml (blob.getData(), 8 + textLength), nullptr) << "the zero is not needed";
    EXPECT_EQ (readBinaryXml (blob.getData(), 8 + textLength - 1), nullptr) << "one byte of text short";
    // A header alone, promising text that is not there, is refused, and so is an empty or null
    // buffer.
    EXPECT_EQ (readBinaryXml (blob.getData(), 8), nullptr);
    EXPECT_EQ (readBinaryXml (blob.getData(), 0), nullptr);
    EXPECT_EQ (readBinaryXml (nullptr, blob.getSize()), nullptr);

    auto wrongMagic = blob;
    // Flipping the lowest bit of the first byte changes the magic number.
    static_cast<char*> (wrongMagic.getData())[0] ^= 1;
    EXPECT_EQ (readBinaryXml (wrongMagic.getData(), wrongMagic.getSize()), nullptr);

    auto hugeLength = blob;
    *reinterpret_cast<juce::uint32*> (juce::addBytesToPointer (hugeLength.getData(), 4)) = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7fffffff);
    EXPECT_EQ (readBinaryXml (hugeLength.getData(), hugeLength.getSize()), nullptr);

    auto badUtf8 = blob;
    // Offset 10 is the third byte of the text. A 0xC3 lead byte needs a continuation byte, so the
    // ASCII byte after it makes the UTF-8 invalid.
    static_cast<juce::uint8*> (badUtf8.getData())[8 + 2] = 0xC3;  // a lead byte followed by ASCII
    EXPECT_EQ (readBinaryXml (badUtf8.getData(), badUtf8.getSize()), nullptr);
}
} // namespace
