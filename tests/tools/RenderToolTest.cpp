// End to end: the command-line host loads the built VST3 bundle the way a DAW
// does, lists and sets parameters through the VST3 interfaces, and renders audio.

#include "support/GuardedXServer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Each getParentDirectory call strips one level of the layout shown below: the .so, then its
// architecture folder, then Contents. That leaves the .vst3 folder itself, which --plugin is given
// and which the comparison test expects to see printed back in full.
juce::File bundle()
{
    // .../Kestrel.vst3/Contents/<arch>-linux/Kestrel.so
    return juce::File (KESTREL_VST3_BINARY_PATH).getParentDirectory().getParentDirectory().getParentDirectory();
}

// Outcome of one run of the tool. exitCode stays -1 when the process could not be started, so a
// test asserting 0 fails with an empty output instead of passing.
struct Run
{
    int exitCode = -1;
    juce::String output;  // stdout and stderr together
};

// Puts the tool path and a --plugin naming the built bundle ahead of the test's arguments, so each
// test passes only its own. A test that adds its own --plugin therefore gives it twice, and the
// LV2 test expects the later one to be the plug-in loaded. The array is taken by value, so the
// insertions never reach the caller.
Run render (juce::StringArray args)
{
    args.insert (0, KESTREL_RENDER_PATH);
    args.insert (1, "--plugin");
    args.insert (2, bundle().getFullPathName());

    juce::ChildProcess child;
    Run run;

    // Asking for both streams merges them into one pipe, which is why output holds stdout and
    // stderr together. A failed start returns run untouched: exit code -1 and an empty output.
    if (! child.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // The output is drained to its end before waiting, so the test is not waiting on a child that
    // is blocked on a full pipe. The wait then allows at most 60 s before the exit code is read.
    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    run.exitCode = (int) child.getExitCode();
    return run;
}

// Gives each test a fresh scratch folder. The TemporaryFile serves only for its unique, unused
// path: SetUp makes a directory there, and TearDown deletes it with everything the test wrote, so
// files such as never.wav do not carry over between tests.
struct RenderTool : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        // Asserting here stops the test before its body runs if the folder cannot be made.
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Writes the buffer as a 32-bit WAV with the buffer's own channel count, at rate (48 kHz
    // unless given). The writer takes over the released output stream and finishes the file when
    // it is destroyed on return, so the returned file is complete before the tool reads it.
    juce::File writeWav (const char* name, const juce::AudioBuffer<float>& audio, double rate = 48000.0)
    {
        auto file = folder.getChildFile (name);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) audio.getNumChannels(), 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    // Reads a whole WAV back in one call and sets rate from its header. A file that cannot be
    // parsed gives an empty buffer and leaves rate as the caller set it, so the size checks that
    // follow fail.
    static juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        rate = reader->sampleRate;
        return audio;
    }
};

// Finds the listing row for one parameter by comparing the row's first word with id exactly, so an
// id never matches a longer one that begins with it. It returns the first such row, or an empty
// string, which the tests report as missing. The wrapper's own row is found the same way, under
// "(host-bypass)".
juce::String lineFor (const juce::String& listing, const juce::String& id)
{
    for (auto& line : juce::StringArray::fromLines (listing))
        if (line.upToFirstOccurrenceOf (" ", false, false) == id)
            return line;

    return {};
}

// Whether --list shows this current value text for the parameter (the value
// column stands between runs of blanks).
bool showsCurrent (const juce::String& listing, const juce::String& id, const juce::String& text)
{
    // Two blanks before the text and one after make it match only as a whole column: for ratio, "
    // 4:1 " is not found inside "  14:1 ".
    return lineFor (listing, id).contains ("  " + text + " ");
}

//==============================================================================
TEST_F (RenderTool, ListsEveryParameterWithNameValueAndDefault)
{
    const auto run = render ({ "--list" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // One row per expected parameter: its id, a display name the row must contain, and the default
    // text the trimmed row must end with.
    const struct { const char* id; const char* name; const char* defaultText; } expected[] = {
        { "Bypass", "Bypass", "Off" },           { "inputGain", "Input", "0.00 dB" },
        { "outputGain", "Output", "0.00 dB" },   { "Attack", "Attack", "25.00 ms" },
        { "Release", "Release", "100 ms" },      { "ratio", "Ratio", "4:1" },
        { "threshold", "Threshold", "-10.00 dB" }, { "SafeLimiterMode", "Limiter Mode", "Safe" },
        { "kneeType", "Knee Mode", "Soft" },     { "DualMono", "Channel Mode (ignored in mono)", "Stereo" },
        { "ReleaseShape", "DC Threshold", "0%" }, { "MOD", "Compressor Mode", "Classic" },
        { "HPF_SC", "Sidechain HPF", "Off" },    { "LPF_SC", "Sidechain LPF", "Off" },
        { "Mix", "Global Mix", "100%" },         { "EvenSaturation", "PUSH", "0%" },
        { "OddSaturation", "GLOW", "0%" },       { "TRAFO1", "Input Transformer", "On" },
        { "TRAFO2", "Output Transformer", "On" },
    };

    for (const auto& e : expected)
    {
        const auto line = lineFor (run.output, e.id);
        ASSERT_TRUE (line.isNotEmpty()) << e.id << " missing from\n" << run.output;
        EXPECT_TRUE (line.contains (e.name)) << line;
        EXPECT_TRUE (line.trimEnd().endsWith (e.defaultText)) << line;
    }

    EXPECT_TRUE (lineFor (run.output, "(host-bypass)").isNotEmpty()) << "the wrapper adds its own bypass";
}

TEST_F (RenderTool, SetsParametersFromTheirOwnTexts)
{
    // Each setting has the form id=text and is read the way the parameter reads its own display
    // text. "threshold=-20", given without a unit, shows back as "-20.00 dB", and "Bypass=on"
    // shows as "On". A text with a space, such as "120 Hz", arrives as one argument.
    const auto run = render ({ "--list", "ratio=8:1", "threshold=-20", "Bypass=on", "HPF_SC=120 Hz", "DualMono=Dual Mono",
                               "Mix=50%", "MOD=Vintage" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const struct { const char* id; const char* current; } expected[] = {
        { "ratio", "8:1" }, { "threshold", "-20.00 dB" }, { "Bypass", "On" }, { "HPF_SC", "120 Hz" },
        { "DualMono", "Dual Mono" }, { "Mix", "50%" }, { "MOD", "Vintage" },
    };

    for (const auto& e : expected)
    {
        EXPECT_TRUE (showsCurrent (run.output, e.id, e.current))
            << lineFor (run.output, e.id);
    }
}

TEST_F (RenderTool, LoadsAPresetFileBeforeTheSettings)
{
    // An older preset: legacy identifiers, a stored bypass, most parameters missing.
    const auto legacy = folder.getChildFile ("legacy.bren");
    // The legacy identifiers must land on current parameters, as the table below expects: InGain
    // on inputGain, RatioFloat on ratio and Clipper on SafeLimiterMode. InGain's 40 lies beyond
    // the input gain range and must show as 30.00 dB.
    legacy.replaceWithText (R"(<PARAMETERS_V2>
  <PARAM id="InGain" value="40"/>
  <PARAM id="RatioFloat" value="16"/>
  <PARAM id="Clipper" value="0"/>
  <PARAM id="Bypass" value="1"/>
  <PARAM id="Attack" value="10"/>
</PARAMETERS_V2>)");

    // threshold is absent from the preset, so loading the preset gives it its default of -10.00
    // dB. Showing -20.00 dB proves that the settings are applied after the preset, not before it.
    const auto run = render ({ "--list", "--preset", legacy.getFullPathName(), "threshold=-20" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const struct { const char* id; const char* current; } expected[] = {
        { "inputGain", "30.00 dB" },    // clamped to the range
        { "ratio", "12:1" },            // the nearest choice, ties to the lower
        { "SafeLimiterMode", "Off" },
        { "Attack", "10.00 ms" },
        { "Release", "100 ms" },        // missing: its default
        { "threshold", "-20.00 dB" },   // the settings come after the preset
        { "Bypass", "Off" },            // a preset never switches the bypass
    };

    for (const auto& e : expected)
        EXPECT_TRUE (showsCurrent (run.output, e.id, e.current)) << lineFor (run.output, e.id);
}

TEST_F (RenderTool, EveryFactoryPresetLoadsThroughTheHost)
{
    // Each factory preset file, with the ratio and threshold texts its listing must show.
    // "Default" must match the defaults from the listing test: 4:1 and -10.00 dB.
    const struct { const char* file; const char* ratio; const char* threshold; } presets[] = {
        { "Bass Classic Compression", "8:1", "-20.73 dB" }, { "Bass Deep And Coloured", "4:1", "-14.37 dB" },
        { "Bass Smooooth Attack", "4:1", "-20.73 dB" },     { "Bass Thicker", "4:1", "-14.37 dB" },
        { "Bass Vintage Tone", "4:1", "-21.84 dB" },        { "Default", "4:1", "-10.00 dB" },
        { "Drum Overheads Kiss", "2:1", "-24.05 dB" },      { "Drum Overheads Vintage", "8:1", "-27.49 dB" },
        { "Drum Rooms Huuuuge", "4:1", "-26.45 dB" },       { "Guitar Juice", "2:1", "-19.17 dB" },
        { "Guitar Pinned", "8:1", "-22.43 dB" },            { "Kick Saturated", "8:1", "-21.28 dB" },
        { "Kick Snappy", "8:1", "-21.28 dB" },              { "Parallel Goodness", "4:1", "-27.89 dB" },
        { "Snare Over The Top", "SMASH", "-39.67 dB" },     { "Snare Smack", "4:1", "-31.60 dB" },
        { "Vox Perfect Compression", "4:1", "-18.11 dB" },  { "Vox Pop And Smooth", "4:1", "-23.19 dB" },
        { "Vox Rock Drive", "4:1", "-27.37 dB" },
    };

    // Build-provided folder of the factory preset sources; each file's name is the table name plus
    // .bren.
    const juce::File sources (KESTREL_FACTORY_PRESET_SOURCES);

    for (const auto& p : presets)
    {
        const auto file = sources.getChildFile (juce::String (p.file) + ".bren");
        const auto run = render ({ "--list", "--preset", file.getFullPathName() });
        // ASSERT stops at the first preset that fails to load and names it; the ratio and
        // threshold checks only record failures and go on.
        ASSERT_EQ (run.exitCode, 0) << p.file << "\n" << run.output;
        EXPECT_TRUE (showsCurrent (run.output, "ratio", p.ratio)) << p.file;
        EXPECT_TRUE (showsCurrent (run.output, "threshold", p.threshold)) << p.file;
    }

    // And one is heard: rendered through the plug-in.
    const auto out = folder.getChildFile ("snare.wav");
    // No --in is given here, so the tool's built-in input runs through this preset for half a
    // second; only the file's existence is checked.
    const auto run = render ({ "--preset", sources.getChildFile ("Snare Over The Top.bren").getFullPathName(),
                               "--seconds", "0.5", "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (out.existsAsFile());
}

TEST_F (RenderTool, RendersTheBuiltInPatternAndReportsLevelsAndSpeed)
{
    const auto out = folder.getChildFile ("pattern.wav");
    // 44100 Hz for 2 s must give exactly 88200 frames, although 88200 is 344.53 blocks of 256. The
    // last block is therefore a partial one, and it must be neither dropped nor padded in the
    // file.
    const auto run = render ({ "--out", out.getFullPathName(), "--rate", "44100", "--block", "256", "--seconds", "2" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0.0;
    const auto audio = readWav (out, rate);
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (audio.getNumChannels(), 2);
    EXPECT_EQ (audio.getNumSamples(), 88200);
    // A magnitude above 0.01 shows that the pattern was not rendered as silence.
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f);

    for (auto* what : { "in  ch1: peak", "in  ch2: peak", "out ch1: peak", "out ch2: peak", "real-time factor" })
        EXPECT_TRUE (run.output.contains (what)) << what << " missing from\n" << run.output;
}

TEST_F (RenderTool, BypassedAudioComesOutUntouchedAfterTheFade)
{
    juce::AudioBuffer<float> input (2, 48000);
    // The fixed seed makes the noise the same on every run.
    juce::Random random (7);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

    const auto in = writeWav ("noise.wav", input);
    const auto out = folder.getChildFile ("bypassed.wav");
    const auto run = render ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "Bypass=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0.0;
    const auto audio = readWav (out, rate);
    // The output must be exactly as long as the input, with no added delay or tail; otherwise the
    // comparison below would be shifted. That comparison starts at sample 4800, which is 100 ms at
    // 48 kHz or five times the fade. Equality can be exact because the 32-bit float WAV gives back
    // the written values.
    ASSERT_EQ (audio.getNumSamples(), input.getNumSamples());

    // The bypass fade lasts 20 ms (960 samples); well after it the audio passes bit for bit.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 4800; i < input.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST_F (RenderTool, StateSurvivesASaveAndRestoreThroughTheHost)
{
    const auto state = folder.getChildFile ("project.state");
    // The first run sets five parameters, renders and saves the plug-in state. Bypass=on checks
    // that a saved state keeps the bypass, which a preset does not.
    const auto saved = render ({ "--out", folder.getChildFile ("first.wav").getFullPathName(), "--seconds", "0.5",
                                 "--save-state", state.getFullPathName(), "ratio=SMASH", "threshold=-33", "MOD=Vintage",
                                 "HPF_SC=60", "Bypass=on" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    ASSERT_TRUE (state.existsAsFile());

    // The second run only loads that state and lists the parameters. Attack was never set, so it
    // must come back at its 25.00 ms default. HPF_SC=60, given without a unit, must come back as
    // "60 Hz".
    const auto restored = render ({ "--load-state", state.getFullPathName(), "--list" });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;

    const struct { const char* id; const char* current; } expected[] = {
        { "ratio", "SMASH" }, { "threshold", "-33.00 dB" }, { "MOD", "Vintage" }, { "HPF_SC", "60 Hz" },
        { "Bypass", "On" }, { "Attack", "25.00 ms" },
    };

    for (const auto& e : expected)
        EXPECT_TRUE (showsCurrent (restored.output, e.id, e.current))
            << lineFor (restored.output, e.id);
}

TEST_F (RenderTool, HostsAnLv2PluginByUriAndTimesTheBundleAgainstIt)
{
    // LSP Compressor Stereo, which the set-up installs for the comparison.
    const juce::String lsp = "http://lsp-plug.in/plugins/lv2/compressor_stereo";

    const auto out = folder.getChildFile ("lsp.wav");
    // This adds a second --plugin after the bundle that render puts first; the expected name in
    // the output shows that the URI is the plug-in hosted.
    const auto rendered = render ({ "--plugin", lsp, "--seconds", "1", "--out", out.getFullPathName() });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_TRUE (rendered.output.contains ("LSP Compressor Stereo")) << rendered.output;

    double rate = 0.0;
    const auto audio = readWav (out, rate);
    // No rate is given, so one second must come to 48000 frames.
    EXPECT_EQ (audio.getNumSamples(), 48000);
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f);

    // Only the bundle is named, yet the output must show both the bundle and the URI above.
    // Without --against, the comparison therefore runs against that LV2 plug-in.
    const auto compared = render ({ "--compare", "--rounds", "3", "--seconds", "0.2" });
    ASSERT_EQ (compared.exitCode, 0) << compared.output;
    EXPECT_TRUE (compared.output.contains ("(VST3, " + bundle().getFullPathName() + ")")) << compared.output;
    EXPECT_TRUE (compared.output.contains ("(LV2, " + lsp + ")")) << compared.output;

    // Two medians, and their ratio as printed.
    juce::Array<double> medians;

    // Every trimmed line that starts with "median " contributes the number after it;
    // getDoubleValue reads the leading number and ignores any unit that follows.
    for (const auto& line : juce::StringArray::fromLines (compared.output))
        if (line.trim().startsWith ("median "))
            medians.add (line.trim().fromFirstOccurrenceOf ("median ", false, false).getDoubleValue());

    ASSERT_EQ (medians.size(), 2) << compared.output;
    EXPECT_GT (medians[0], 0.0);
    EXPECT_GT (medians[1], 0.0);
    // The printed ratio must equal the first median over the second, within 1% of itself: medians
    // of 2.0 and 4.0 need a printed 0.5 within 0.005. A missing label reads as 0, which gives a
    // zero tolerance and fails.
    const auto ratio = compared.output.fromFirstOccurrenceOf ("ratio 1 / 2 (medians): ", false, false).getDoubleValue();
    EXPECT_NEAR (ratio, medians[0] / medians[1], 0.01 * ratio) << compared.output;
}

// Beside an X server that refuses this user, with DISPLAY naming it (a
// workstation reached over ssh, whose cookie lies in a home the test does not
// use), the host renders as ever and its output holds only its own lines: it
// renders without a display, so neither it nor the plug-in it loads knocks.
// Before, Xlib's "Authorization required, but no authorization protocol
// specified" came ahead of them, twice for every try to connect.
TEST_F (RenderTool, BesideAServerThatRefusesItPrintsOnlyItsOwnLines)
{
    kestrel::test::GuardedXServer server;
    ASSERT_TRUE (server.isRunning()) << server.log();

    // The processes started meanwhile see DISPLAY naming the server; this
    // binary, being headless, has none otherwise.
    struct ScopedDisplay
    {
        // Children inherit the environment when they start, so every render call in this scope
        // sees DISPLAY. Unsetting it on exit keeps it away from later tests in this binary.
        explicit ScopedDisplay (const std::string& name) { setenv ("DISPLAY", name.c_str(), 1); }
        ~ScopedDisplay() { unsetenv ("DISPLAY"); }
    } display { server.displayName() };

    const auto out = folder.getChildFile ("pattern.wav");
    const auto rendered = render ({ "--out", out.getFullPathName(), "--seconds", "0.5" });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_TRUE (out.existsAsFile());

    // Each entry holds the prefixes that one kind of report row may start with. The level rows
    // come in channel pairs, so six kinds cover the eight lines expected: plug-in, input, four
    // levels, output and speed.
    const juce::StringArray ownLines[] = { { "plug-in: " }, { "input:   " }, { "in  ch1: ", "in  ch2: " },
                                           { "out ch1: ", "out ch2: " }, { "output:  " }, { "speed:   " } };
    // trimEnd drops the final newline, so fromLines does not count an empty last line.
    const auto lines = juce::StringArray::fromLines (rendered.output.trimEnd());
    EXPECT_EQ (lines.size(), 8) << rendered.output;

    for (auto& line : lines)
    {
        const auto isOwn = std::any_of (std::begin (ownLines), std::end (ownLines), [&line] (const juce::StringArray& starts)
                                        { return std::any_of (starts.begin(), starts.end(), [&line] (auto& s) { return line.startsWith (s); }); });
        EXPECT_TRUE (isOwn) << "not the host's own line: " << line;
    }

    // A refused setting under the same DISPLAY must still give only the tool's one error line.
    const auto refused = render ({ "ratio=3:1", "--out", folder.getChildFile ("never.wav").getFullPathName() });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (refused.output.trimEnd()).size(), 1) << refused.output;
    EXPECT_TRUE (refused.output.startsWith ("kestrel-render: ")) << refused.output;

    // Across both runs the server must have seen no attempt to connect, so nothing in either
    // process opened the display.
    EXPECT_EQ (server.connectionAttempts(), 0) << server.log();
}

TEST_F (RenderTool, BadInputGivesOneLineANonZeroExitAndNoOutput)
{
    juce::AudioBuffer<float> threeChannels (3, 4800);
    threeChannels.clear();
    const auto surround = writeWav ("three.wav", threeChannels);
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("not a wav file");
    const auto notABundle = folder.getChildFile ("Fake.vst3");
    notABundle.createDirectory();
    const auto notXml = folder.getChildFile ("notes.bren");
    notXml.replaceWithText ("not a preset");
    const auto unknownId = folder.getChildFile ("unknown.bren");
    unknownId.replaceWithText (R"(<PARAMETERS_V2><PARAM id="Loudness" value="11"/></PARAMETERS_V2>)");
    const auto otherRoot = folder.getChildFile ("other.bren");
    otherRoot.replaceWithText (R"(<KestrelState><PARAM id="Attack" value="10"/></KestrelState>)");
    const auto truncated = folder.getChildFile ("truncated.bren");
    truncated.replaceWithText (R"(<PARAMETERS_V2><PARAM id="Attack" value="10"/>)");

    // Each case pairs a label with arguments that must be refused. Every case later gets --out
    // appended, so "--preset" alone is followed by "--out" as its file, and a bare "--compare"
    // tests that a comparison refuses to write a file.
    const struct { const char* what; juce::StringArray args; } cases[] = {
        { "missing input", { "--in", folder.getChildFile ("missing.wav").getFullPathName() } },
        { "unreadable input", { "--in", notAudio.getFullPathName() } },
        { "unknown id", { "loudness=11" } },
        { "refused choice", { "ratio=3:1" } },
        { "refused number", { "threshold=abc" } },
        { "refused switch", { "Bypass=maybe" } },
        { "unsupported channels", { "--in", surround.getFullPathName() } },
        { "bad bundle", { "--plugin", notABundle.getFullPathName() } },
        { "missing bundle", { "--plugin", folder.getChildFile ("None.vst3").getFullPathName() } },
        { "malformed option", { "--block", "zero" } },
        { "missing state", { "--load-state", folder.getChildFile ("none.state").getFullPathName() } },
        { "not a state", { "--load-state", notAudio.getFullPathName() } },
        { "missing preset", { "--preset", folder.getChildFile ("missing.bren").getFullPathName() } },
        { "preset not XML", { "--preset", notXml.getFullPathName() } },
        { "preset with an unknown id", { "--preset", unknownId.getFullPathName() } },
        { "preset with another root", { "--preset", otherRoot.getFullPathName() } },
        { "truncated preset", { "--preset", truncated.getFullPathName() } },
        { "preset is a folder", { "--preset", folder.getFullPathName() } },
        { "preset without a file", { "--preset" } },
        { "unknown LV2 plug-in", { "--plugin", "http://example.org/plugins/none" } },
        { "comparison writing a file", { "--compare" } },
        { "comparison against an unknown plug-in", { "--compare", "--against", "urn:example:none" } },
    };

    for (const auto& c : cases)
    {
        // Every case writes to the same never.wav. None may create it, so a case that did would
        // also fail the exists check of every case after it.
        const auto out = folder.getChildFile ("never.wav");
        auto args = c.args;
        args.add ("--out");
        args.add (out.getFullPathName());

        const auto run = render (args);
        EXPECT_NE (run.exitCode, 0) << c.what;
        // Exactly one line of output once the trailing newline is trimmed, prefixed with the
        // tool's name.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << c.what << ":\n" << run.output;
        EXPECT_TRUE (run.output.startsWith ("kestrel-render: ")) << c.what << ":\n" << run.output;
        EXPECT_FALSE (out.exists()) << c.what;
    }
}
} // namespace
