// Audio through the built bundle as a validator runs it: many sample rates and
// block sizes, re-preparation, the bus layouts a host may ask for, the host's
// bypass, automation on every block, and hostile input.

#include "HostedPlugin.h"

namespace
{
using namespace kestrel::test;

struct HostedProcessing : HostedPluginTest
{
    // Runs about 'seconds' of noise through the plug-in, in blocks whose sizes
    // take turns from 'sizes'; returns whether every output sample was finite.
    bool runNoise (double rate, const std::vector<int>& sizes, int numChannels, double seconds)
    {
        juce::Random random (11);
        juce::MidiBuffer midi;
        auto remaining = (int) (rate * seconds);

        for (size_t i = 0; remaining > 0; ++i)
        {
            juce::AudioBuffer<float> block (numChannels, sizes[i % sizes.size()]);
            fillWithNoise (block, random, 0.5f);
            plugin().processBlock (block, midi);

            if (! allFinite (block))
                return false;

            remaining -= std::max (1, block.getNumSamples());
        }

        return true;
    }
};

TEST_F (HostedProcessing, PreparesAtManyRatesAndBlockSizesAndAgainAfterARelease)
{
    // One instance, prepared again and again as a host does when its audio
    // settings change, then given blocks of any length up to the maximum it
    // was prepared for (a VST3 host never exceeds that maximum).
    const struct { double rate; int maximum; std::vector<int> sizes; } cases[] = {
        { 44100.0, 512, { 512 } },
        { 48000.0, 1, { 1 } },
        { 88200.0, 333, { 333, 1, 332, 17 } },
        { 96000.0, 1000, { 1000, 999, 64, 513, 2 } },
        { 192000.0, 4096, { 4096, 4095 } },
        { 22050.0, 127, { 127, 5 } },
        { 8000.0, 17, { 17, 16, 1 } },
        { 384000.0, 8192, { 8192, 7 } },
        { 44100.0, 20000, { 20000, 8193, 8192, 1 } },
    };

    for (const auto* settings : { (const std::vector<Setting>*) nullptr, &everythingOn })
    {
        if (settings != nullptr)
            apply (*settings);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.rate) + " Hz, at most " + juce::String (c.maximum) + " samples a block"
                          + (settings != nullptr ? ", everything on" : ", defaults"));
            plugin().prepareToPlay (c.rate, c.maximum);
            EXPECT_TRUE (runNoise (c.rate, c.sizes, 2, 0.1));
            plugin().releaseResources();
        }
    }

    // Prepared twice without a release between (the host changed its mind).
    plugin().prepareToPlay (48000.0, 512);
    plugin().prepareToPlay (96000.0, 128);
    EXPECT_TRUE (runNoise (96000.0, { 128, 3 }, 2, 0.1));
    plugin().releaseResources();

    // An offline render, as a host's export runs it.
    plugin().setNonRealtime (true);
    plugin().prepareToPlay (96000.0, 4096);
    EXPECT_TRUE (runNoise (96000.0, { 4096, 100 }, 2, 0.2));
    plugin().releaseResources();
    plugin().setNonRealtime (false);

    plugin().prepareToPlay (sampleRate, blockSize);
    expectStillProcesses();
}

TEST_F (HostedProcessing, PreparesAgainAtNewRatesWithTheEditorOpen)
{
    // The editor opened before anything was prepared, then the host's audio
    // stopped and started again underneath it at other rates and block sizes,
    // once with the track switched to mono.
    openEditor();
    ASSERT_TRUE (editorReaches ({ 832, 480 }));

    const struct { double rate; int maximum; int channels; } settings[] = {
        { 44100.0, 256, 2 }, { 96000.0, 1024, 1 }, { 48000.0, 64, 2 },
    };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (juce::String (s.rate) + " Hz, " + juce::String (s.channels) + " channels");
        juce::String error;
        ASSERT_TRUE (host->setChannelCount (s.channels, error)) << error;
        plugin().prepareToPlay (s.rate, s.maximum);
        AudioThread audio (plugin(), s.channels, s.maximum);
        ASSERT_TRUE (audio.waitForBlocks (40));
        audio.stop();
        EXPECT_TRUE (audio.outputStayedFinite());
        plugin().releaseResources();
        pumpFor (10);
    }

    EXPECT_EQ (window->editorSize(), juce::Rectangle<int> (832, 480));
    closeEditor();
    plugin().prepareToPlay (sampleRate, blockSize);
    expectStillProcesses();
}

TEST_F (HostedProcessing, TakesMonoAndStereoWithEqualInputAndOutputOnly)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const struct { const char* name; juce::AudioChannelSet in, out; bool accepted; } layouts[] = {
        { "mono", mono, mono, true },
        { "stereo", stereo, stereo, true },
        { "mono to stereo", mono, stereo, false },
        { "stereo to mono", stereo, mono, false },
        { "5.1", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };
    // (Switching a bus off is a VST3 host's right whatever the plug-in prefers:
    // the wrapper then hands the plug-in silence, so that is not asked here.)

    for (const auto& l : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (l.in);
        layout.outputBuses.add (l.out);
        EXPECT_EQ (plugin().checkBusesLayoutSupported (layout), l.accepted) << l.name;
    }

    // Mono through the host, then back to stereo, each prepared afresh.
    for (const auto& set : { mono, stereo, mono })
    {
        juce::String error;
        ASSERT_TRUE (host->setChannelCount (set.size(), error)) << error;
        plugin().prepareToPlay (sampleRate, blockSize);
        EXPECT_EQ (plugin().getMainBusNumOutputChannels(), set.size());
        expectStillProcesses (set.size());
        plugin().releaseResources();
    }
}

TEST_F (HostedProcessing, HostBypassPassesTheInputThroughUntouched)
{
    apply (everythingOn);
    plugin().prepareToPlay (sampleRate, blockSize);

    auto& hostBypass = parameter (hostBypassId);
    hostBypass.setValue (1.0f);

    juce::Random random (3);
    juce::AudioBuffer<float> block (2, blockSize), input;
    juce::MidiBuffer midi;

    for (int i = 0; i < 20; ++i)
    {
        fillWithNoise (block, random, 0.9f);
        input.makeCopyOf (block);
        plugin().processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (block.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * blockSize), 0)
                << "block " << i << ", channel " << ch;
    }

    hostBypass.setValue (0.0f);
    expectStillProcesses();
}

TEST_F (HostedProcessing, OutputStaysFiniteOnSilenceFullScaleAndDenormalInput)
{
    constexpr float denormal = 1.0e-40f;
    const struct { const char* name; std::function<float (int sample, int channel, juce::Random&)> signal; bool quiet; } inputs[] = {
        { "silence", [] (int, int, juce::Random&) { return 0.0f; }, true },
        { "denormals", [] (int i, int ch, juce::Random&) { return (i + ch) % 2 == 0 ? denormal : -denormal; }, true },
        { "full-scale noise", [] (int, int, juce::Random& r) { return 2.0f * r.nextFloat() - 1.0f; }, false },
        { "full-scale square at Nyquist", [] (int i, int, juce::Random&) { return i % 2 == 0 ? 1.0f : -1.0f; }, false },
        { "full-scale DC", [] (int, int, juce::Random&) { return 1.0f; }, false },
        { "a burst, then denormals", [] (int i, int, juce::Random& r) { return i < 4800 ? 2.0f * r.nextFloat() - 1.0f : denormal; }, false },
    };
    constexpr int numBlocks = 60;   // 0.64 s
    constexpr int lastBlocks = 10;  // its last 0.1 s

    for (const auto* settings : { (const std::vector<Setting>*) nullptr, &everythingOn })
    {
        if (settings != nullptr)
            apply (*settings);

        for (const auto& input : inputs)
        {
            SCOPED_TRACE (juce::String (input.name) + (settings != nullptr ? ", everything on" : ", defaults"));
            plugin().prepareToPlay (sampleRate, blockSize);

            juce::Random random (5);
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            float peak = 0.0f, lastPeak = 0.0f;
            int position = 0;

            for (int b = 0; b < numBlocks; ++b, position += blockSize)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (ch, i, input.signal (position + i, ch, random));

                plugin().processBlock (block, midi);
                ASSERT_TRUE (allFinite (block)) << "block " << b;

                const auto blockPeak = std::max (block.getMagnitude (0, 0, blockSize), block.getMagnitude (1, 0, blockSize));
                peak = std::max (peak, blockPeak);

                if (b >= numBlocks - lastBlocks)
                    lastPeak = std::max (lastPeak, blockPeak);
            }

            // Nothing comes out of the compressor and the transformers fed with
            // (next to) nothing. GLOW's harmonics carry an offset even then,
            // which the 15 Hz DC blocker takes out within a fraction of a second.
            if (input.quiet && settings == nullptr)
            {
                EXPECT_LT (peak, 1.0e-6f);
            }
            else if (input.quiet)
            {
                EXPECT_LT (lastPeak, 1.0e-4f);
            }

            plugin().releaseResources();
        }
    }
}

TEST_F (HostedProcessing, AutomationOnEveryBlockKeepsTheOutputFinite)
{
    // Random values for random parameters before every block, as a host's
    // automation lanes deliver them, zero-length blocks among them (a host's
    // way to hand over parameter changes without audio).
    plugin().prepareToPlay (sampleRate, blockSize);
    const auto& parameters = plugin().getParameters();
    juce::Random random (17);
    juce::MidiBuffer midi;

    for (int b = 0; b < 400; ++b)
    {
        for (int n = random.nextInt (6); --n >= 0;)
        {
            auto* p = parameters[random.nextInt (parameters.size())];

            if (p != plugin().getBypassParameter())
                p->setValue (random.nextBool() ? random.nextFloat() : (float) random.nextInt (2));
        }

        const auto length = b % 50 == 0 ? 0 : 1 + random.nextInt (blockSize);
        juce::AudioBuffer<float> block (2, length);
        fillWithNoise (block, random, 0.8f);
        plugin().processBlock (block, midi);
        ASSERT_TRUE (allFinite (block)) << "block " << b;
    }

    expectParametersLegal (Origin::host);
}
} // namespace
