// The editor opened and closed the way a host does while the host's other
// threads work on the same processor: audio blocks on one thread, automation
// of every parameter on another, and the A/B and preset commands used in
// between on the message thread. A binary of its own so that scripts/test.sh
// can run it under ThreadSanitizer beside the slot threads test (a data race
// between the editor and those threads shows there), and again under
// AddressSanitizer with the other interface tests (a use after free when the
// editor closes in the middle of fades, a typed entry or a drag).

#include "EditorWindowFixture.h"
#include "ui/RescaleEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;
using Inspector = KestrelEditorInspector;

// What a host's audio thread does: blocks of noise, and now and then automation
// of the character and the bypass from inside the block.
class AudioThread
{
public:
    explicit AudioThread (KestrelAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        auto* character = processor.parameters.getParameter (ids::character);
        auto* bypass = processor.parameters.getParameter (ids::bypass);

        for (int block = 0; running; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);

            if (block % 40 == 0)
            {
                character->setValueNotifyingHost ((block / 40) % 2 == 0 ? 1.0f : 0.0f);
                bypass->setValueNotifyingHost ((block / 80) % 2 == 0 ? 1.0f : 0.0f);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    KestrelAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// A host thread playing back automation of every parameter, as a host's
// automation lanes write it: slow curves, each change inside its own gesture,
// each parameter at a phase of its own, so that switches and choices change now
// and then rather than at every step.
class AutomationThread
{
public:
    explicit AutomationThread (KestrelAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AutomationThread()
    {
        running = false;
        thread.join();
    }

private:
    static constexpr int stepMs = 5;
    static constexpr double periodMs = 1500.0;

    void run()
    {
        const auto& parameters = processor.getParameters();

        for (int step = 0; running; ++step)
        {
            for (int i = 0; i < parameters.size(); ++i)
            {
                const auto phase = step * stepMs / periodMs + (double) i / parameters.size();
                auto* parameter = parameters[i];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost ((float) (0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * phase)));
                parameter->endChangeGesture();
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (stepMs));
        }
    }

    KestrelAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// The editor's A/B and preset commands, one per round, as a user clicks them.
const std::function<void (KestrelAudioProcessorEditor&)> commands[] = {
    [] (auto& e) { e.selectSlot (1 - e.activeSlot()); },
    [] (auto& e) { e.loadPreset ("Factory/Bass Thicker"); },
    [] (auto& e) { e.copySlotState (e.activeSlot()); },
    [] (auto& e) { e.stepPreset (1); },
    [] (auto& e) { e.pasteSlotState (1 - e.activeSlot()); },
    [] (auto& e) { e.resetSlotFromUi (e.activeSlot()); },
    [] (auto& e) { e.stepPreset (-1); },
    [] (auto& e) { e.showStateMenu (0, Inspector (e).slotA()); },
    [] (auto& e) { e.togglePresetMenu(); },
};

// Shorter runs under the sanitizers, where each repaint is far slower: under
// AddressSanitizer (beside the other interface tests) every teardown case and
// every command still comes round more than once; under ThreadSanitizer, where
// a round takes about ten seconds, every command comes round at least once and
// every teardown case three times.
#if defined(__SANITIZE_THREAD__)
constexpr int rounds = 12;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int rounds = 20;
#else
constexpr int rounds = 50;
#endif

TEST (EditorThreads, OpensAndClosesWithAudioAndAutomationRunning)
{
    KestrelAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    {
        AudioThread audio (processor);
        AutomationThread automation (processor);

        std::unique_ptr<juce::AudioProcessorEditor> neighbour (processor.createEditor());
        neighbour->addToDesktop (0);
        neighbour->setVisible (true);

        for (int round = 0; round < rounds; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> outer (processor.createEditor());
            outer->setTopLeftPosition (40, 40);
            outer->addToDesktop (0);
            outer->setVisible (true);

            auto* content = dynamic_cast<KestrelAudioProcessorEditor*> (
                &dynamic_cast<brenRescale::Editor&> (*outer).getContent());
            ASSERT_NE (content, nullptr);
            runMessages (20);

            commands[(size_t) round % std::size (commands)](*content);
            runMessages (10);

            switch (round % 4)
            {
                case 0:  // mid-fade: both panels and the character cross-fade
                    content->setOptionsPanelVisible (true);
                    content->toggleHelpPanel();
                    break;
                case 1:  // mid-entry: a double-click opens the typed entry on a slider
                    press (*outer, { 344.0f, 250.0f });
                    press (*outer, { 344.0f, 250.0f });
                    break;
                case 2:  // mid-drag on a knob
                    press (*outer, { 104.0f, 184.0f }, false);
                    press (*outer, { 104.0f, 150.0f }, false);
                    break;
                default:  // closed again while the panel fades out
                    content->setOptionsPanelVisible (true);
                    runMessages (30);
                    content->setOptionsPanelVisible (false);
                    break;
            }

            runMessages (round % 3 == 0 ? 0 : 60);
            outer.reset();
            runMessages (5);
        }

        neighbour.reset();
    }

    runMessages (300);  // fades and deferred calls that outlive the editors
    processor.releaseResources();
}
} // namespace
