// The factory presets compiled into the plug-in: their resource names and bytes,
// their values against the published table, their generator, and the helpers
// that compare and write them on disk.

#include "PresetTestSupport.h"

#include "state/OfflineParameterState.h"
#include "state/PresetManager.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace
{
using namespace testing_support;

// The published table, typed from it: preset file, resource name, size in bytes,
// then inputGain, outputGain, Attack, Release, ratio choice, threshold,
// EvenSaturation, OddSaturation, character, DualMono, as texts of single-precision
// values.
struct FactoryRow
{
    // The file name BinaryData reports through originalFilenames, which shippedPresetData matches
    // against.
    const char* file;
    // The identifier BinaryData gives the resource, with blanks and the dot turned into
    // underscores; it is the only name getNamedResource accepts.
    const char* resource;
    // The exact byte size of the embedded data. The size test checks it, and a single changed
    // character of a value shows up here.
    int bytes;
    const char* inputGain; const char* outputGain; const char* attack; const char* release;
    // The push and glow columns feed the EvenSaturation and OddSaturation entries in
    // expectedValues.
    const char* ratio; const char* threshold; const char* push; const char* glow;
    const char* character; const char* dualMono;
};

// The rows follow the order in which the resources are embedded, since the first test compares
// them by index. The count of 19 is repeated in several tests and must change along with the
// table.
const FactoryRow factoryTable[] = {
    { "Bass Classic Compression.bren", "Bass_Classic_Compression_bren", 857, "1.1999993", "0", "15", "79.76687", "8:1", "-20.730001", "29.99", "0", "Vintage", "0" },
    { "Bass Deep And Coloured.bren", "Bass_Deep_And_Coloured_bren", 870, "2.9299994", "0", "16.5", "358.12506", "4:1", "-14.370001", "20.22", "30.23", "Vintage", "0" },
    { "Bass Smooooth Attack.bren", "Bass_Smooooth_Attack_bren", 875, "2.9899993", "0", "0.01", "100", "4:1", "-20.730001", "12.71", "3.3799999", "Vintage", "0" },
    { "Bass Thicker.bren", "Bass_Thicker_bren", 870, "2.9299994", "0", "16.5", "358.12506", "4:1", "-14.370001", "20.22", "30.23", "Classic", "0" },
    { "Bass Vintage Tone.bren", "Bass_Vintage_Tone_bren", 871, "1.3599993", "0", "10.5", "532.6876", "4:1", "-21.84", "38.91", "30.76", "Vintage", "0" },
    { "Default.bren", "Default_bren", 794, "0", "0", "25", "100", "4:1", "-10.000001", "0", "0", "Classic", "0" },
    { "Drum Overheads Kiss.bren", "Drum_Overheads_Kiss_bren", 890, "1.5299993", "-0.00000067055225", "0.01", "386.40942", "2:1", "-24.050001", "40.03", "0", "Classic", "0" },
    { "Drum Overheads Vintage.bren", "Drum_Overheads_Vintage_bren", 902, "1.5299993", "-0.00000067055225", "5.58", "86.39988", "8:1", "-27.49", "19.8", "19.4", "Vintage", "0" },
    { "Drum Rooms Huuuuge.bren", "Drum_Rooms_Huuuuge_bren", 886, "4.4499993", "-0.58000064", "25", "39.749218", "4:1", "-26.45", "21.85", "15.099999", "Classic", "1" },
    { "Guitar Juice.bren", "Guitar_Juice_bren", 884, "0.5899993", "1.8199993", "2.97", "66.19614", "2:1", "-19.17", "9.63", "0", "Classic", "0" },
    { "Guitar Pinned.bren", "Guitar_Pinned_bren", 872, "0.7799993", "1.8199993", "0.01", "1", "8:1", "-22.43", "12.349999", "0", "Classic", "0" },
    { "Kick Saturated.bren", "Kick_Saturated_bren", 899, "0.5899993", "2.2199993", "33.37", "89.484344", "8:1", "-21.28", "51.449997", "27.289999", "Classic", "0" },
    { "Kick Snappy.bren", "Kick_Snappy_bren", 884, "3.8099992", "2.1499994", "17.859999", "44.86784", "8:1", "-21.28", "5.06", "0", "Classic", "0" },
    { "Parallel Goodness.bren", "Parallel_Goodness_bren", 872, "2.9999993", "2.9999993", "25", "100", "4:1", "-27.890001", "20.38", "4.6", "Classic", "0" },
    { "Snare Over The Top.bren", "Snare_Over_The_Top_bren", 899, "3.8799992", "-2.9800005", "15.78", "162.86876", "SMASH", "-39.670002", "40.059998", "68.64", "Classic", "0" },
    { "Snare Smack.bren", "Snare_Smack_bren", 884, "2.6899993", "3.5599992", "15.78", "162.86876", "4:1", "-31.6", "54.079998", "0", "Classic", "0" },
    { "Vox Perfect Compression.bren", "Vox_Perfect_Compression_bren", 902, "2.9999993", "-0.00000067055225", "6.0499997", "182.60002", "4:1", "-18.11", "10.28", "3.51", "Classic", "0" },
    { "Vox Pop And Smooth.bren", "Vox_Pop_And_Smooth_bren", 870, "2.9999993", "3.9999993", "3", "249.99992", "4:1", "-23.19", "10.46", "0", "Classic", "0" },
    { "Vox Rock Drive.bren", "Vox_Rock_Drive_bren", 901, "0.25999933", "-3.0000007", "0.01", "69.48656", "4:1", "-27.37", "82.9", "43.01", "Classic", "0" },
};

// Parses the table's text straight into a float, so that an expected value rounds just as the
// file's number does when read into a float. strtof gives 0 for text it cannot parse.
float singlePrecision (const char* text)
{
    return std::strtof (text, nullptr);
}

// Every value of a row as the file must store it: the table's columns, the
// choices as indices, and the nine values that all factory presets share.
std::map<juce::String, float> expectedValues (const FactoryRow& row)
{
    // Choices are stored as indices, so "4:1" is 2, "8:1" is 4, "SMASH" is 7 and "Vintage" is 1. A
    // name missing from these lists would give -1.
    const juce::StringArray ratios { "1.5:1", "2:1", "4:1", "6:1", "8:1", "12:1", "20:1", "SMASH" };
    const juce::StringArray characters { "Classic", "Vintage" };

    // Nineteen ids in all; the XML test erases each one it meets, so a file with an extra,
    // repeated or missing id fails.
    return {
        { "inputGain", singlePrecision (row.inputGain) },   { "outputGain", singlePrecision (row.outputGain) },
        { "Attack", singlePrecision (row.attack) },         { "Release", singlePrecision (row.release) },
        { "ratio", (float) ratios.indexOf (row.ratio) },    { "threshold", singlePrecision (row.threshold) },
        { "EvenSaturation", singlePrecision (row.push) },   { "OddSaturation", singlePrecision (row.glow) },
        { "MOD", (float) characters.indexOf (row.character) }, { "DualMono", singlePrecision (row.dualMono) },
        { "Bypass", 0.0f }, { "SafeLimiterMode", 1.0f }, { "kneeType", 1.0f }, { "ReleaseShape", 0.0f },
        { "HPF_SC", 0.0f }, { "LPF_SC", 0.0f }, { "Mix", 1.0f }, { "TRAFO1", 1.0f }, { "TRAFO2", 1.0f },
    };
}

// Gives an empty string for an unknown resource, so a missing preset fails the text checks instead
// of crashing the test.
juce::String embeddedText (const char* resource)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resource, size);
    return data == nullptr ? juce::String() : juce::String::fromUTF8 (data, size);
}

//==============================================================================
TEST (ShippedPresets, AreEmbeddedFirstUnderTheirResourceNames)
{
    // This is an ASSERT so that the indexed loop below never reads past the end of the resource
    // lists.
    ASSERT_GE (BinaryData::namedResourceListSize, 19);

    // The first 19 resources must be the presets in table order; any other resources may only
    // follow them.
    for (int i = 0; i < 19; ++i)
    {
        const auto& row = factoryTable[i];
        EXPECT_STREQ (BinaryData::namedResourceList[i], row.resource) << i;
        EXPECT_STREQ (BinaryData::originalFilenames[i], row.file) << i;

        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (row.resource, size), nullptr) << row.resource;
        EXPECT_EQ (size, row.bytes) << row.resource;
    }

    // Looked up by resource name only: a file name, an unknown, empty or null name give nothing.
    for (const char* name : { "Default.bren", "Default_BREN", "Nothing", "" })
    {
        // The size starts at -1 so that the test shows a failed lookup resets it to 0.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }

    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (ShippedPresets, TheListNamesEveryEmbeddedPresetUnderFactory)
{
    // Keys are the file names in table order, and each value is the reference "Factory/" plus that
    // name.
    const auto list = shippedPresetList();
    ASSERT_EQ (list.size(), 19);

    for (int i = 0; i < 19; ++i)
    {
        const juce::String file (factoryTable[i].file);
        EXPECT_EQ (list.getAllKeys()[i], file);
        EXPECT_EQ (list.getAllValues()[i], "Factory/" + file);

        // Found through the source file names (the resource names differ), in any case.
        for (const auto& name : { file, file.toLowerCase() })
        {
            // shippedPresetData looks presets up by source file name without regard to case, which
            // the resource names would not match.
            const auto bytes = shippedPresetData (name);
            EXPECT_EQ (bytes.size, (size_t) factoryTable[i].bytes) << name;
        }
    }

    // An unknown name gives an empty block rather than a failure.
    EXPECT_TRUE (shippedPresetData ("Missing.bren").isEmpty());
    EXPECT_EQ (embeddedPresetFiles().size(), 19u);
}

TEST (ShippedPresets, HoldTheTablesValuesInTheFrameworksXmlText)
{
    for (const auto& row : factoryTable)
    {
        const auto text = embeddedText (row.resource);
        const auto isDefault = juce::String (row.file) == "Default.bren";
        // Default.bren is stored with LF line ends and every other preset with CR LF; the next
        // checks hold each file to exactly one of the two.
        const auto newLine = isDefault ? juce::String ("\n") : juce::String ("\r\n");

        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + newLine + newLine + "<PARAMETERS_V2>" + newLine)) << row.file;
        EXPECT_TRUE (text.endsWith ("</PARAMETERS_V2>" + newLine)) << row.file;
        EXPECT_EQ (text.containsChar ('\r'), ! isDefault) << row.file;
        // Once every CR LF pair is removed, a CR LF file has no LF left and the expression is
        // true. Default keeps its LFs, so it gives false, matching the negated flag.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n') < 0, ! isDefault) << row.file << ": only CR LF line breaks";

        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << row.file;

        auto expected = expectedValues (row);

        for (const auto* param : xml->getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            // The count must be 1 for each id met, and the id is erased after its check, so a
            // second occurrence fails here too.
            ASSERT_EQ (expected.count (id), 1u) << row.file << ": unexpected or repeated " << id;

            double stored = 0.0;
            // parsePresetNumber is the number reader given the stored text. Its result is narrowed
            // to float and must equal the table's value exactly, not just nearly.
            ASSERT_TRUE (parsePresetNumber (param->getStringAttribute ("value"), stored)) << row.file << " " << id;
            EXPECT_EQ ((float) stored, expected[id]) << row.file << " " << id;
            expected.erase (id);
        }

        // Any id left over was absent from the file. The streamed message is only built on
        // failure, so begin() is only read when the map is not empty.
        EXPECT_TRUE (expected.empty()) << row.file << " lacks " << expected.begin()->first;
    }
}

TEST (ShippedPresets, LoadToTheTablesValues)
{
    // OfflineParameterState supplies the layout's parameter state without a processor.
    OfflineParameterState offline;
    auto& state = offline.parameters;
    // The presets folder is an empty File, since every load in this test goes by file.
    PresetManager manager { state, "Kestrel", juce::File() };
    ScratchFolder scratch;

    for (const auto& row : factoryTable)
    {
        // Bypass is switched on before every load while each file stores 0. The expected value of
        // 1 below therefore requires a load to leave the live bypass alone.
        setPlainValue (state, "Bypass", 1.0f);
        const auto file = writeFile (scratch.folder.getChildFile (row.file), embeddedText (row.resource));
        ASSERT_TRUE (manager.loadPresetFile (file)) << row.file;

        for (const auto& [id, value] : expectedValues (row))
        {
            // Read back through the normalised value: within a float's rounding of the range.
            const auto& range = state.getParameter (id)->getNormalisableRange();
            // The tolerance scales with the range. Threshold's -50..0 dB gives 1e-5 dB, and
            // Release's wider range allows a proportionally larger slip.
            const auto tolerance = 2.0e-7f * (range.end - range.start);
            const auto expected = id == "Bypass" ? 1.0f : value;
            EXPECT_NEAR (plainValue (state, id.toRawUTF8()), expected, tolerance) << row.file << " " << id;
        }
    }
}

TEST (ShippedPresets, AreExactlyWhatTheirGeneratorWrites)
{
    ScratchFolder scratch;
    juce::ChildProcess generator;
    // The tool and the source folder are paths fixed when the test is built. The tool writes all
    // presets into the folder given as its one argument.
    ASSERT_TRUE (generator.start (juce::StringArray { KESTREL_FACTORY_PRESET_TOOL, scratch.folder.getFullPathName() }));
    const auto output = generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (60000));
    // The tool's output is kept to show in the failure message when the exit code is not zero.
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    const juce::File sources (KESTREL_FACTORY_PRESET_SOURCES);

    for (const auto& row : factoryTable)
    {
        const auto bytes = shippedPresetData (row.file);
        // Three copies must agree byte for byte: the embedded one, the one just generated, and the
        // source file the build embeds from.
        EXPECT_TRUE (fileMatchesBytes (scratch.folder.getChildFile (row.file), bytes.data, bytes.size)) << row.file;
        EXPECT_TRUE (fileMatchesBytes (sources.getChildFile (row.file), bytes.data, bytes.size)) << row.file;
    }

    // The generator must write exactly these 19 files and nothing else, no folders included.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 19);
}

//==============================================================================
TEST (ShippedPresets, FilesCompareByteForByte)
{
    ScratchFolder scratch;
    // The array holds four bytes with the terminator, but only the first three are compared.
    const char data[] = "abc";
    const auto same = writeFile (scratch.folder.getChildFile ("same"), "abc");
    const auto other = writeFile (scratch.folder.getChildFile ("other"), "abd");
    const auto shorter = writeFile (scratch.folder.getChildFile ("shorter"), "ab");

    EXPECT_TRUE (fileMatchesBytes (same, data, 3));
    EXPECT_FALSE (fileMatchesBytes (other, data, 3));
    EXPECT_FALSE (fileMatchesBytes (shorter, data, 3));
    EXPECT_FALSE (fileMatchesBytes (scratch.folder.getChildFile ("missing"), data, 3));
    // A folder never matches, even though the path exists.
    EXPECT_FALSE (fileMatchesBytes (scratch.folder, data, 3));
    // Null data with a non-zero length is refused, not read.
    EXPECT_FALSE (fileMatchesBytes (same, nullptr, 3));
    // Zero bytes never match, not even an empty file.
    EXPECT_FALSE (fileMatchesBytes (writeFile (scratch.folder.getChildFile ("empty"), ""), data, 0));
}

TEST (ShippedPresets, AtomicWritesSucceedCompletelyOrChangeNothing)
{
    ScratchFolder scratch;
    const juce::String text = "new content\n";
    // Passes the text's UTF-8 bytes and their count, without the terminator.
    auto write = [&text] (const juce::File& file) {
        return writeTextFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    };

    // The Deep folder does not exist yet, so the write has to create the missing parent.
    const auto fresh = scratch.folder.getChildFile ("Deep/Fresh.txt");
    EXPECT_TRUE (write (fresh));
    EXPECT_EQ (fresh.loadFileAsString(), text);

    // The old content is longer than the new. A write that only overwrote in place would leave its
    // tail, and the file must equal the new text exactly.
    const auto existing = writeFile (scratch.folder.getChildFile ("Existing.txt"), "a longer old content that goes");
    EXPECT_TRUE (write (existing));
    EXPECT_EQ (existing.loadFileAsString(), text);

    // Failures, with fixtures that hold even for root.
    const auto blocker = writeFile (scratch.folder.getChildFile ("Blocker"), "file");
    const auto occupied = scratch.folder.getChildFile ("Occupied");
    writeFile (occupied.getChildFile ("inside"), "keep");

    EXPECT_FALSE (write (blocker.getChildFile ("x.txt"))) << "a file where the folder must be";
    EXPECT_FALSE (write (occupied)) << "a non-empty folder where the file must be";
    // A write of no bytes is refused and must not create an empty file.
    EXPECT_FALSE (writeTextFileAtomically (scratch.folder.getChildFile ("Nothing.txt"), "", 0)) << "no bytes";
    EXPECT_FALSE (scratch.folder.getChildFile ("Nothing.txt").exists());
    // The failed write onto the folder left its contents as they were.
    EXPECT_EQ (occupied.getChildFile ("inside").loadFileAsString(), "keep");

    // Nothing else was left in the folders: no temporary files.
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFiles, true, "*").size(), 4);
}
} // namespace
