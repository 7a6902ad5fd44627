// The built bundle's editor as a host opens it: in a window on the desktop,
// with audio running on another thread and the message loop pumped; opened and
// closed again and again, also while parameters are automated from the audio
// thread and from a thread of the host's own; and at the size the user stored.

#include "HostedPlugin.h"

#include "HostedEditorSize.h"

namespace
{
using namespace kestrel::test;

struct HostedEditor : HostedPluginTest
{
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        interfaceSizeSettingsFile().deleteFile();
    }

    void TearDown() override
    {
        HostedPluginTest::TearDown();
        interfaceSizeSettingsFile().deleteFile();
    }
};

TEST_F (HostedEditor, StaysOpenWhileAudioRunsAndClosesCleanly)
{
    plugin().prepareToPlay (sampleRate, blockSize);
    AudioThread audio (plugin(), 2, blockSize);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE ("opening " + juce::String (i + 1));
        openEditor();
        ASSERT_TRUE (editorReaches (sizeAt100Percent));
        ASSERT_TRUE (audio.waitForBlocks (150));
        EXPECT_EQ (window->editorSize(), sizeAt100Percent);
        closeEditor();
        ASSERT_TRUE (audio.waitForBlocks (10));
    }

    audio.stop();
    EXPECT_TRUE (audio.outputStayedFinite());
    expectStillProcesses();
}

TEST_F (HostedEditor, OpensAndClosesManyTimesInQuickSuccession)
{
    plugin().prepareToPlay (sampleRate, blockSize);
    AudioThread audio (plugin(), 2, blockSize);

    for (int i = 0; i < 30; ++i)
    {
        openEditor();
        pumpFor (i % 3 == 0 ? 0 : 15);  // sometimes closed before a single message went through
        closeEditor();
    }

    // Still a working editor and a working plug-in after all that.
    openEditor();
    EXPECT_TRUE (editorReaches (sizeAt100Percent));
    ASSERT_TRUE (audio.waitForBlocks (50));
    closeEditor();

    audio.stop();
    EXPECT_TRUE (audio.outputStayedFinite());
    expectStillProcesses();
}

TEST_F (HostedEditor, OpensClosesAndReopensWhileParametersAreAutomated)
{
    // The audio thread moves the compressor's main controls, flips the character
    // (the editor's artwork change) and the bypass (its dimming) before blocks;
    // a host thread moves the rest at the same time.
    auto* threshold = &parameter ("threshold");
    auto* inputGain = &parameter ("inputGain");
    auto* mix = &parameter ("Mix");
    auto* ratio = &parameter ("ratio");
    auto* character = &parameter ("MOD");
    auto* bypass = &parameter ("Bypass");

    std::vector<juce::AudioProcessorParameter*> others;

    for (auto* id : { "Attack", "Release", "HPF_SC", "kneeType", "SafeLimiterMode", "DualMono", "EvenSaturation",
                      "OddSaturation", "LPF_SC", "ReleaseShape", "outputGain" })
        others.push_back (&parameter (id));

    plugin().prepareToPlay (sampleRate, blockSize);
    AudioThread audio (plugin(), 2, blockSize, [=] (juce::int64 block)
    {
        const auto phase = (float) (block % 100) / 99.0f;
        threshold->setValue (phase);
        inputGain->setValue (1.0f - phase);
        mix->setValue (0.5f + 0.5f * phase);
        ratio->setValue ((float) (block % 8) / 7.0f);

        if (block % 40 == 0)
            character->setValue (block % 80 == 0 ? 1.0f : 0.0f);

        if (block % 60 == 0)
            bypass->setValue (block % 120 == 0 ? 1.0f : 0.0f);
    });

    std::atomic<bool> automating { true };
    std::thread hostThread ([&]
    {
        juce::Random random (23);

        while (automating)
        {
            others[(size_t) random.nextInt ((int) others.size())]->setValue (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE ("opening " + juce::String (i + 1));
        openEditor();
        EXPECT_TRUE (editorReaches (sizeAt100Percent));
        EXPECT_TRUE (audio.waitForBlocks (i % 2 == 0 ? 60 : 5));
        closeEditor();

        // Reopened at once, as a host does when the user clicks twice.
        openEditor();
        pumpFor (5);
        closeEditor();
    }

    automating = false;
    hostThread.join();
    audio.stop();
    EXPECT_TRUE (audio.outputStayedFinite());

    pumpFor (50);  // the host hands its last changes to the plug-in's controller
    expectParametersLegal (Origin::host);
    bypass->setValue (0.0f);
    expectStillProcesses();
}

TEST_F (HostedEditor, TwoInstancesKeepTheirEditorsOpenAtOnce)
{
    // Two inserts of the plug-in in one host, each with its own audio and its
    // editor open; then the first insert's editor closes and the insert goes
    // while the second's editor stays open (the two share what the module
    // holds for all its instances).
    juce::String error;
    auto second = PluginHost::load (builtBundle(), sampleRate, blockSize, error);
    ASSERT_NE (second, nullptr) << error;
    auto& secondPlugin = second->instance();

    plugin().prepareToPlay (sampleRate, blockSize);
    secondPlugin.prepareToPlay (sampleRate, blockSize);
    auto firstAudio = std::make_unique<AudioThread> (plugin(), 2, blockSize);
    AudioThread secondAudio (secondPlugin, 2, blockSize);

    openEditor();
    auto secondWindow = std::make_unique<HostWindow> (secondPlugin.createEditorIfNeeded());
    ASSERT_TRUE (editorReaches (sizeAt100Percent));
    ASSERT_TRUE (pumpUntil ([&] { return secondWindow->editorSize() == sizeAt100Percent; }, 5000));
    ASSERT_TRUE (secondAudio.waitForBlocks (60));

    closeEditor();
    firstAudio->stop();
    EXPECT_TRUE (firstAudio->outputStayedFinite());
    firstAudio.reset();
    host.reset();

    ASSERT_TRUE (secondAudio.waitForBlocks (60));
    EXPECT_EQ (secondWindow->editorSize(), sizeAt100Percent);

    secondWindow.reset();
    secondWindow = std::make_unique<HostWindow> (secondPlugin.createEditorIfNeeded());
    EXPECT_TRUE (pumpUntil ([&] { return secondWindow->editorSize() == sizeAt100Percent; }, 5000));
    ASSERT_TRUE (secondAudio.waitForBlocks (20));
    secondWindow.reset();

    secondAudio.stop();
    EXPECT_TRUE (secondAudio.outputStayedFinite());
}

TEST_F (HostedEditor, OpensAtTheStoredInterfaceSizeAsLongAsItFits)
{
    // The plug-in's view at 75, 100, 150 and 200 % of 832 x 480; a stored value
    // that is no size of the menu, or none at all, gives 100 %. A host that
    // shows plug-ins at 1.5 times their size (a high-density display) gets the
    // same sizes 1.5 times larger, where 200 % (2496 x 1440) no longer fits the
    // 1920 x 1200 screen: the plug-in then settles at 150 %, without storing it.
    // Each size must hold after the plug-in has had time to confirm it (two of
    // its 200 ms ticks), and the stored setting stays as it was.
    const struct { const char* stored; float hostScale; juce::Rectangle<int> expected; } cases[] = {
        { nullptr, 1.0f, { 832, 480 } },   { "75", 1.0f, { 624, 360 } },   { "100", 1.0f, { 832, 480 } },
        { "150", 1.0f, { 1248, 720 } },    { "200", 1.0f, { 1664, 960 } }, { "125", 1.0f, { 832, 480 } },
        { "big", 1.0f, { 832, 480 } },     { "100", 1.5f, { 1248, 720 } }, { "200", 1.5f, { 1872, 1080 } },
    };

    plugin().prepareToPlay (sampleRate, blockSize);
    AudioThread audio (plugin(), 2, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stored != nullptr ? c.stored : "nothing") + " stored, host scale "
                      + juce::String (c.hostScale));
        interfaceSizeSettingsFile().deleteFile();

        if (c.stored != nullptr)
            storeInterfaceSize (c.stored);

        auto* editor = plugin().createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        editor->setScaleFactor (c.hostScale);
        window = std::make_unique<HostWindow> (editor);

        EXPECT_TRUE (editorReaches (c.expected)) << window->editorSize().toString();
        pumpFor (500);
        EXPECT_EQ (window->editorSize(), c.expected);
        closeEditor();

        EXPECT_EQ (storedInterfaceSize(), c.stored != nullptr ? c.stored : "");
    }
}
} // namespace
