#pragma once

// The built VST3 bundle driven the way a strict validator drives it: loaded
// through JUCE's VST3 hosting (never the plug-in's own classes), its editor in a
// window on the test's X server, audio and automation on threads of their own,
// and the message loop pumped by hand (modal loops are off in this build).
//
// Once the plug-in's view is attached, the plug-in's own message loop runs
// inside the host's: the host hands it its run loop, and the plug-in's timers
// and asynchronous messages arrive through the file descriptors it registered
// there. So every wait here is a pump of the host's queue with a bound.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own message pump step (juce_events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kestrel::test
{
inline juce::File builtBundle()
{
    // .../Kestrel.vst3/Contents/<arch>-linux/Kestrel.so
    return juce::File (KESTREL_VST3_BINARY_PATH).getParentDirectory().getParentDirectory().getParentDirectory();
}

// The id under which PluginHost knows the bypass parameter that the wrapper adds.
inline const juce::String hostBypassId = "(host-bypass)";

/** Runs the host's message queue until 'done' holds or the time is up; true when it held. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        if (done())
            return true;

        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

/** Runs the host's message queue for this long: for timers of the plug-in that
    the test cannot reach (they live inside the bundle). */
inline void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

inline void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float amplitude)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

//==============================================================================
/** Parameter settings as texts in each parameter's own terms, set through the
    host. 'shown' is the text the host must show afterwards. */
struct Setting
{
    const char* id;
    const char* typed;
    const char* shown;
};

// Every parameter away from its default, the wrapper's bypass included.
inline const std::vector<Setting> everyParameterChanged {
    { "Bypass", "On", "On" },                { "inputGain", "-7.25", "-7.25 dB" },
    { "outputGain", "3.5 dB", "3.50 dB" },   { "Attack", "3.33", "3.33 ms" },
    { "Release", "640", "640 ms" },          { "ratio", "12:1", "12:1" },
    { "threshold", "-31.75", "-31.75 dB" },  { "SafeLimiterMode", "Aggro", "Aggro" },
    { "kneeType", "Hard", "Hard" },          { "DualMono", "Dual Mono", "Dual Mono" },
    { "ReleaseShape", "37%", "37%" },        { "MOD", "Vintage", "Vintage" },
    { "HPF_SC", "120 Hz", "120 Hz" },        { "LPF_SC", "On", "On" },
    { "Mix", "64%", "64%" },                 { "EvenSaturation", "23%", "23%" },
    { "OddSaturation", "71%", "71%" },       { "TRAFO1", "Off", "Off" },
    { "TRAFO2", "Off", "Off" },              { "(host-bypass)", "On", "On" },
};

// Every stage of the signal path working as hard as it can.
inline const std::vector<Setting> everythingOn {
    { "inputGain", "12", "12.00 dB" },       { "MOD", "Vintage", "Vintage" },
    { "ratio", "SMASH", "SMASH" },           { "threshold", "-50", "-50.00 dB" },
    { "Attack", "0.01", "0.01 ms" },         { "Release", "1", "1 ms" },
    { "EvenSaturation", "100%", "100%" },    { "OddSaturation", "100%", "100%" },
    { "HPF_SC", "250 Hz", "250 Hz" },        { "LPF_SC", "On", "On" },
    { "DualMono", "Dual Mono", "Dual Mono" }, { "SafeLimiterMode", "Aggro", "Aggro" },
    { "ReleaseShape", "100%", "100%" },      { "kneeType", "Hard", "Hard" },
};

//==============================================================================
/** A host's window holding the hosted editor (the plug-in's view inside JUCE's
    VST3 window). It follows the editor's size, as a DAW's window follows its
    plug-in's resize requests. The editor is deleted before the window goes. */
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* hostedEditor) : editor (hostedEditor)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        setBounds (40, 40, editor->getWidth(), editor->getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override
    {
        editor.reset();
        removeFromDesktop();
    }

    juce::Rectangle<int> editorSize() const { return { editor->getWidth(), editor->getHeight() }; }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (editor->getWidth(), editor->getHeight());
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

//==============================================================================
/** The host's audio thread: processes blocks of noise through the hosted
    instance until stopped, a little faster than real time (one block, then a
    millisecond's rest). 'beforeBlock' runs on this thread before each block:
    automation from the audio thread. */
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& pluginToRun, int numChannels, int blockSize,
                 std::function<void (juce::int64 block)> beforeBlock = {})
        : plugin (pluginToRun), buffer (numChannels, blockSize), automation (std::move (beforeBlock))
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        keepRunning = false;

        if (thread.joinable())
            thread.join();
    }

    juce::int64 blocksProcessed() const noexcept { return blocks.load(); }
    bool outputStayedFinite() const noexcept { return finite.load(); }

    /** Pumps the host's queue until this many more blocks have gone through. */
    bool waitForBlocks (int count, int timeoutMs = 10000)
    {
        const auto target = blocksProcessed() + count;
        return pumpUntil ([&] { return blocksProcessed() >= target; }, timeoutMs);
    }

private:
    void run()
    {
        juce::Random random (0x4b455354);
        juce::MidiBuffer midi;

        while (keepRunning)
        {
            fillWithNoise (buffer, random, 0.5f);

            if (automation)
                automation (blocks.load());

            plugin.processBlock (buffer, midi);

            if (! allFinite (buffer))
                finite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer;
    std::function<void (juce::int64)> automation;
    std::atomic<bool> keepRunning { true }, finite { true };
    std::atomic<juce::int64> blocks { 0 };
    std::thread thread;
};

//==============================================================================
/** A fresh instance of the built bundle for each test, loaded as a DAW loads it. */
class HostedPluginTest : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        juce::String error;
        host = PluginHost::load (builtBundle(), sampleRate, blockSize, error);
        ASSERT_NE (host, nullptr) << error;
    }

    void TearDown() override
    {
        window.reset();
        host.reset();
        pumpFor (0);
    }

    juce::AudioPluginInstance& plugin() { return host->instance(); }

    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* found = host->findParameter (id);

        if (found == nullptr)
        {
            ADD_FAILURE() << "no parameter " << id;
            return *plugin().getParameters().getFirst();
        }

        return *found;
    }

    juce::String shownText (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.getText (p.getValue(), 1024);
    }

    /** Sets parameters from their texts through the host; the plug-in takes them
        at once while it is not processing (a processing plug-in takes them with
        its next block). */
    void apply (const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
        {
            if (hostBypassId == s.id)
            {
                parameter (s.id).setValue (juce::String (s.typed) == "On" ? 1.0f : 0.0f);
                continue;
            }

            juce::String error;
            EXPECT_TRUE (host->setParameterFromText (s.id, s.typed, error)) << error;
        }
    }

    void expectShown (const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            EXPECT_EQ (shownText (s.id), s.shown) << s.id;
    }

    std::vector<float> parameterValues()
    {
        std::vector<float> values;

        for (auto* p : plugin().getParameters())
            values.push_back (p->getValue());

        return values;
    }

    enum class Origin { plugIn, host };

    /** What a host may rely on for every parameter at any time: a finite
        normalised value in 0..1 and a text. Values that the plug-in gave the
        host (from a restored state, say) sit on a discrete parameter's steps;
        a host may itself set any value in between. */
    void expectParametersLegal (Origin origin = Origin::plugIn)
    {
        for (auto* p : plugin().getParameters())
        {
            const auto id = host->idOf (*p);
            const auto value = p->getValue();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << id << " reads " << value;

            if (origin == Origin::plugIn && p->isDiscrete() && p->getNumSteps() > 1)
            {
                const auto step = value * (float) (p->getNumSteps() - 1);
                EXPECT_NEAR (step, std::round (step), 1.0e-4f) << id << " is between its steps";
            }

            EXPECT_TRUE (p->getText (value, 1024).isNotEmpty()) << id;
        }
    }

    /** Processes half a second of noise in host-sized blocks; the output must be
        finite and (with the plug-in not bypassed) not the input. */
    void expectStillProcesses (int numChannels = 2)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> block (numChannels, blockSize), input;
        juce::MidiBuffer midi;
        bool changed = false;

        for (int i = 0; i < (int) (0.5 * sampleRate) / blockSize; ++i)
        {
            fillWithNoise (block, random, 0.5f);
            input.makeCopyOf (block);
            plugin().processBlock (block, midi);
            ASSERT_TRUE (allFinite (block)) << "block " << i;

            for (int ch = 0; ch < numChannels && ! changed; ++ch)
                changed = std::memcmp (block.getReadPointer (ch), input.getReadPointer (ch),
                                       sizeof (float) * (size_t) blockSize) != 0;
        }

        EXPECT_TRUE (changed) << "the audio passed through untouched";
    }

    /** Asks the hosted instance for its editor and shows it in a host window. */
    void openEditor()
    {
        auto* editor = plugin().createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow> (editor);
    }

    void closeEditor() { window.reset(); }

    /** Pumps until the hosted editor has this size; true when it got there. */
    bool editorReaches (juce::Rectangle<int> size, int timeoutMs = 5000)
    {
        return pumpUntil ([&] { return window != nullptr && window->editorSize() == size; }, timeoutMs);
    }

    std::unique_ptr<PluginHost> host;
    std::unique_ptr<HostWindow> window;
};
} // namespace kestrel::test
