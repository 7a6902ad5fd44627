// The built bundle's state as a host saves and restores it with a project:
// an exact round trip, random host values that keep their meaning, saving and
// restoring in a loop with the editor open and audio running (also from a
// thread other than the message thread), and bytes that are no usable state,
// out of range or damaged.

#include "HostedPlugin.h"

#include <cstring>

namespace
{
using namespace kestrel::test;

struct HostedState : HostedPluginTest
{
    juce::MemoryBlock hostState()
    {
        juce::MemoryBlock state;
        plugin().getStateInformation (state);
        return state;
    }

    void restore (const juce::MemoryBlock& state) { plugin().setStateInformation (state.getData(), (int) state.getSize()); }

    void resetEveryParameterToItsDefault()
    {
        for (auto* p : plugin().getParameters())
            p->setValue (p->getDefaultValue());
    }

    struct TwoStates
    {
        juce::MemoryBlock changed;
        std::vector<float> changedValues;
        juce::MemoryBlock defaults;
    };

    // The state with every parameter changed, its values, and the state with
    // every parameter at its default, which the plug-in is left in.
    TwoStates changedAndDefaultStates()
    {
        apply (everyParameterChanged);
        TwoStates states { hostState(), parameterValues(), {} };
        resetEveryParameterToItsDefault();
        states.defaults = hostState();
        return states;
    }
};

//==============================================================================
TEST_F (HostedState, RoundTripGivesBackEveryParameterExactly)
{
    apply (everyParameterChanged);
    expectShown (everyParameterChanged);
    const auto values = parameterValues();
    const auto saved = hostState();

    resetEveryParameterToItsDefault();
    ASSERT_NE (parameterValues(), values);

    restore (saved);
    EXPECT_EQ (parameterValues(), values);
    expectShown (everyParameterChanged);

    // A state saved from the restored plug-in is the same state again.
    EXPECT_EQ (hostState(), saved);
}

TEST_F (HostedState, RandomValuesFromTheHostSurviveARoundTripWithTheirMeaning)
{
    // A host's automation leaves any normalised value in a parameter. After a
    // round trip every parameter shows the same text (switches and choices the
    // same step, stepped ranges the same grid point), and the continuous ones
    // come back to within a float's rounding of the stored plain value.
    const juce::StringArray continuous { "inputGain", "outputGain", "threshold", "Release", "ReleaseShape", "Mix",
                                         "EvenSaturation", "OddSaturation" };
    juce::Random random (99);

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));

        for (auto* p : plugin().getParameters())
            p->setValue (random.nextFloat());

        const auto values = parameterValues();
        juce::StringArray texts;

        for (auto* p : plugin().getParameters())
            texts.add (p->getText (p->getValue(), 1024));

        const auto saved = hostState();

        for (auto* p : plugin().getParameters())
            p->setValue (random.nextFloat());

        restore (saved);

        for (int i = 0; i < plugin().getParameters().size(); ++i)
        {
            auto* p = plugin().getParameters()[i];
            const auto id = host->idOf (*p);
            EXPECT_EQ (p->getText (p->getValue(), 1024), texts[i]) << id;

            if (continuous.contains (id))
            {
                EXPECT_NEAR (p->getValue(), values[(size_t) i], 1.0e-6f) << id;
            }
        }
    }
}

TEST_F (HostedState, SavesAndRestoresInALoopWithTheEditorOpenAndAudioRunning)
{
    const auto states = changedAndDefaultStates();

    plugin().prepareToPlay (sampleRate, blockSize);
    AudioThread audio (plugin(), 2, blockSize);
    openEditor();
    ASSERT_TRUE (editorReaches ({ 832, 480 }));

    for (int i = 0; i < 40; ++i)
    {
        restore (i % 2 == 0 ? states.changed : states.defaults);
        juce::MemoryBlock saved;
        plugin().getStateInformation (saved);
        restore (saved);
        pumpFor (5);
    }

    restore (states.changed);
    ASSERT_TRUE (audio.waitForBlocks (20));
    EXPECT_EQ (parameterValues(), states.changedValues);
    expectShown (everyParameterChanged);

    closeEditor();
    audio.stop();
    EXPECT_TRUE (audio.outputStayedFinite());
}

TEST_F (HostedState, SavesAndRestoresFromAnotherThreadWithTheEditorOpen)
{
    // Some hosts save and restore on a thread of their own. JUCE's hosting then
    // takes the message manager's lock, so the message thread keeps pumping.
    const auto states = changedAndDefaultStates();

    plugin().prepareToPlay (sampleRate, blockSize);
    AudioThread audio (plugin(), 2, blockSize);
    openEditor();
    ASSERT_TRUE (editorReaches ({ 832, 480 }));

    std::atomic<bool> done { false };
    std::thread stateThread ([&]
    {
        for (int i = 0; i < 20; ++i)
        {
            restore (i % 2 == 0 ? states.defaults : states.changed);
            juce::MemoryBlock saved;
            plugin().getStateInformation (saved);
        }

        done = true;
    });

    const auto finished = pumpUntil ([&] { return done.load(); }, 20000);
    stateThread.join();
    ASSERT_TRUE (finished);

    EXPECT_EQ (parameterValues(), states.changedValues);
    closeEditor();
    audio.stop();
    EXPECT_TRUE (audio.outputStayedFinite());
}

//==============================================================================
// Hand-made states in the plug-in's own format: a root "KestrelState" whose
// "STATE_A" and "STATE_B" hold each slot's parameter tree as base-64 text of
// the framework's binary XML.
juce::MemoryBlock binaryXml (const juce::String& xmlText)
{
    juce::MemoryBlock bytes;
    auto xml = juce::parseXML (xmlText);
    EXPECT_NE (xml, nullptr) << xmlText;

    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, bytes);

    return bytes;
}

juce::String slotText (const juce::String& parameterTreeXml)
{
    return binaryXml (parameterTreeXml).toBase64Encoding();
}

juce::MemoryBlock bytesOf (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

juce::MemoryBlock randomBytes (int size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes ((size_t) size);

    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) random.nextInt (256);

    return bytes;
}

// The framework's binary XML: "VC2!", the text's length, the text.
juce::MemoryBlock binaryXmlHeader (juce::uint32 claimedLength, const char* text)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) juce::ByteOrder::littleEndianInt ("VC2!"));
    out.writeInt ((int) claimedLength);
    out.write (text, std::strlen (text));
    return out.getMemoryBlock();
}

TEST_F (HostedState, BytesThatAreNoUsableStateChangeNothing)
{
    apply (everyParameterChanged);
    const auto before = parameterValues();
    const auto real = host->getComponentState();

    // Where the plug-in's own binary XML ends inside the component's state.
    ASSERT_GT (real.getSize(), 8u);
    const auto xmlEnd = 8 + (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (real.getData()) + 4);
    ASSERT_LE (xmlEnd, (int) real.getSize());

    auto truncated = [&] (int length) { return juce::MemoryBlock (real.getData(), (size_t) length); };
    const auto unknownId = "<PARAMETERS_V2><PARAM id=\"Volume\" value=\"1.0\"/></PARAMETERS_V2>";

    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "no bytes", {} },
        { "one byte", bytesOf ("K") },
        { "64 random bytes", randomBytes (64, 1) },
        { "1000 random bytes", randomBytes (1000, 2) },
        { "20000 random bytes", randomBytes (20000, 3) },
        { "a length beyond the data", binaryXmlHeader (100000, "<KestrelState isStateA=\"1\">") },
        { "text that is not XML", binaryXmlHeader (20, "not XML at all here") },
        { "cut after the header", truncated (8) },
        { "cut after 100 bytes", truncated (100) },
        { "cut in half", truncated (xmlEnd / 2) },
        { "cut three bytes short", truncated (xmlEnd - 3) },
        { "another plug-in's state", binaryXml ("<OtherPluginState volume=\"0.5\"/>") },
        { "both slots unreadable",
          binaryXml ("<KestrelState isStateA=\"1\" globalBypassOn=\"0\" infoPanelVisible=\"1\" uiShortcutsEnabled=\"0\">"
                     "<STATE_A>!!! not base-64 !!!</STATE_A><STATE_B>" + randomBytes (300, 4).toBase64Encoding()
                     + "</STATE_B></KestrelState>") },
        { "the only slot names an unknown parameter",
          binaryXml ("<KestrelState isStateA=\"1\" globalBypassOn=\"0\"><STATE_A>" + slotText (unknownId)
                     + "</STATE_A></KestrelState>") },
        { "an older state with a value that is no number",
          binaryXml ("<PARAMETERS_V2><PARAM id=\"inputGain\" value=\"NaN\"/></PARAMETERS_V2>") },
        { "an older state with its tag in lower case",
          binaryXml ("<parameters_v2><PARAM id=\"inputGain\" value=\"3.0\"/></parameters_v2>") },
    };

    for (const auto& c : cases)
    {
        host->setComponentState (c.bytes);
        EXPECT_EQ (parameterValues(), before) << c.name;
    }

    expectShown (everyParameterChanged);
    parameter ("Bypass").setValue (0.0f);
    parameter (hostBypassId).setValue (0.0f);
    plugin().prepareToPlay (sampleRate, blockSize);
    expectStillProcesses();
}

TEST_F (HostedState, OutOfRangeValuesInAStateArriveLegal)
{
    // Slot A holds values outside every range (and a choice index of 99); slot B
    // is missing, so it becomes a copy of A. Each value is clamped into its range
    // and snapped to its grid; parameters the tree leaves out take their
    // defaults, and the bypass, which the state does not mention, stays on.
    const auto tree = "<PARAMETERS_V2>"
                      "<PARAM id=\"inputGain\" value=\"1e30\"/><PARAM id=\"threshold\" value=\"-1000\"/>"
                      "<PARAM id=\"ratio\" value=\"99\"/><PARAM id=\"Attack\" value=\"0.001\"/>"
                      "<PARAM id=\"HPF_SC\" value=\"500\"/><PARAM id=\"Release\" value=\"99999\"/>"
                      "<PARAM id=\"Mix\" value=\"-5\"/><PARAM id=\"TRAFO2\" value=\"-3\"/>"
                      "<PARAM id=\"MOD\" value=\"5\"/><PARAM id=\"EvenSaturation\" value=\"250\"/>"
                      "</PARAMETERS_V2>";
    apply ({ { "outputGain", "9", "9.00 dB" }, { "kneeType", "Hard", "Hard" }, { "Bypass", "On", "On" } });

    host->setComponentState (binaryXml ("<KestrelState isStateA=\"1\"><STATE_A>" + slotText (tree)
                                        + "</STATE_A></KestrelState>"));

    expectShown ({
        { "inputGain", "", "30.00 dB" },  { "threshold", "", "-50.00 dB" }, { "ratio", "", "SMASH" },
        { "Attack", "", "0.01 ms" },      { "HPF_SC", "", "250 Hz" },       { "Release", "", "1500 ms" },
        { "Mix", "", "0%" },              { "TRAFO2", "", "Off" },          { "MOD", "", "Vintage" },
        { "EvenSaturation", "", "100%" },
        // Left out of the tree: the defaults, not what was set before.
        { "outputGain", "", "0.00 dB" },  { "OddSaturation", "", "0%" },    { "SafeLimiterMode", "", "Safe" },
        { "kneeType", "", "Soft" },
        // Not part of a slot, and the state names none: stays as it was.
        { "Bypass", "", "On" },
    });
    expectParametersLegal();
}

TEST_F (HostedState, DamagedCopiesOfARealStateLeaveLegalParametersAndAWorkingPlugIn)
{
    // Bytes changed here and there in the plug-in's own part of a real state:
    // whatever the plug-in makes of each, every parameter stays legal and audio
    // still runs. (The wrapper's own section at the end is the next case's.)
    apply (everyParameterChanged);
    parameter ("Bypass").setValue (0.0f);
    parameter (hostBypassId).setValue (0.0f);
    const auto real = host->getComponentState();
    ASSERT_GT (real.getSize(), 8u);
    const auto xmlEnd = 8 + (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (real.getData()) + 4);
    ASSERT_LE (xmlEnd, (int) real.getSize());
    juce::Random random (29);

    plugin().prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 60; ++i)
    {
        auto damaged = real;

        for (int n = 1 + random.nextInt (8); --n >= 0;)
            damaged[(size_t) random.nextInt (xmlEnd)] = (char) random.nextInt (256);

        host->setComponentState (damaged);
        SCOPED_TRACE ("damaged copy " + juce::String (i));
        expectParametersLegal();

        fillWithNoise (block, random, 0.5f);
        plugin().processBlock (block, midi);
        ASSERT_TRUE (allFinite (block));
    }

    host->setComponentState (real);
    expectShown ({ { "ratio", "", "12:1" }, { "HPF_SC", "", "120 Hz" }, { "MOD", "", "Vintage" } });
}

TEST_F (HostedState, ADamagedLengthInTheWrappersSectionNeverReadsOutsideTheState)
{
    // The wrapper ends every state with a section of its own: a zero (8 bytes),
    // a private tree with the host's bypass, that tree's length (8 bytes, little
    // endian) and "JUCEPrivateData" (15 bytes). A project damaged in the length
    // must not make the plug-in read outside the state. A length that fits is
    // read as the wrapper wrote it; one that does not fit means no section, and
    // the whole state goes to the plug-in's own reader, which takes its part
    // (the framework's binary XML says where that ends) and ignores the rest.
    auto& hostBypass = parameter (hostBypassId);
    const auto pluginsOwnValues = [&]
    {
        auto values = parameterValues();
        values.erase (values.begin() + hostBypass.getParameterIndex());
        return values;
    };

    apply (everyParameterChanged);
    ASSERT_EQ (hostBypass.getValue(), 1.0f);
    const auto changedValues = pluginsOwnValues();
    const auto saved = host->getComponentState();
    resetEveryParameterToItsDefault();
    const auto defaults = host->getComponentState();
    const auto defaultValues = pluginsOwnValues();
    ASSERT_NE (defaultValues, changedValues);

    const auto size = (juce::uint64) saved.getSize();
    constexpr juce::uint64 identifierSize = 15, sectionOverhead = identifierSize + 2 * 8;
    ASSERT_GT (size, sectionOverhead);
    const auto* bytes = static_cast<const char*> (saved.getData());
    ASSERT_EQ (juce::String (juce::CharPointer_UTF8 (bytes + size - identifierSize), juce::CharPointer_UTF8 (bytes + size)),
               "JUCEPrivateData");
    const auto lengthAt = (size_t) (size - identifierSize - 8);
    const auto written = (juce::uint64) juce::ByteOrder::littleEndianInt64 (bytes + lengthAt);
    ASSERT_GT (written, 0u);

    const struct
    {
        const char* name;
        juce::uint64 length;
        bool pluginsPartRestored;
        bool hostBypassRestored;
    } cases[] = {
        { "as written", written, true, true },
        // An empty private tree: the plug-in's part restores, the host's bypass is not read.
        { "0", 0, true, false },
        // The whole state taken for the section: nothing is left for the plug-in.
        { "exactly the room there is", size - sectionOverhead, false, false },
        { "one more than fits", size - sectionOverhead + 1, true, false },
        { "10^6", 1000000, true, false },
        { "2^31", (juce::uint64) 1 << 31, true, false },
        { "2^32 + 15", ((juce::uint64) 1 << 32) + 15, true, false },
        { "2^63", (juce::uint64) 1 << 63, true, false },
        { "2^64 - 1", ~(juce::uint64) 0, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("length ") + c.name);
        host->setComponentState (defaults);
        ASSERT_EQ (pluginsOwnValues(), defaultValues);
        ASSERT_EQ (hostBypass.getValue(), 0.0f);

        auto damaged = saved;
        const auto length = juce::ByteOrder::swapIfBigEndian (c.length);
        std::memcpy (static_cast<char*> (damaged.getData()) + lengthAt, &length, sizeof (length));
        host->setComponentState (damaged);

        EXPECT_EQ (pluginsOwnValues(), c.pluginsPartRestored ? changedValues : defaultValues);
        EXPECT_EQ (hostBypass.getValue(), c.hostBypassRestored ? 1.0f : 0.0f);
        expectParametersLegal();
    }

    hostBypass.setValue (0.0f);
    parameter ("Bypass").setValue (0.0f);
    plugin().prepareToPlay (sampleRate, blockSize);
    expectStillProcesses();
}
} // namespace
