// kestrel-screenshot: opens the plug-in's editor the way a host does (from the
// processor's createEditor, in a window of its own, with audio running on
// another thread) and saves what it shows as PNG pictures: at 75, 100, 150 and
// 200 percent, in both characters, plain, with the options panel open, with the
// help panel open, opened while bypassed, bypassed with a question dialog over
// it, with the preset menu open (the mouse over a row; once on the default
// preset, once on a user preset, where it opens scrolled down to the USER
// folder and its two action rows), with the "Save Preset" dialog open and with
// the A/B state menu of "A" open, with the menu and with the "Save Preset"
// dialog open on a user preset named in Japanese (the characters that the
// embedded typefaces lack, drawn by a system typeface), and with the mouse
// resting on the resize button until its "Interface size" tooltip shows. Each
// of these is taken after the fades have run out; one more per character and
// size is taken halfway through the cross-fade to the other character, and one
// at the peak of the white pulse over "B" after a state arrived there.
//
// Usage (needs an X display; a bare Xvfb will do):
//     xvfb-run -a -s "-screen 0 2560x1600x24" kestrel-screenshot [OUTPUT_FOLDER] [--quick] [--dev-panel]
// Writes OUTPUT_FOLDER/{classic,vintage}-{75,100,150,200}[-options|-help|-bypass|-dialog|-menu|-menu-user|-save|-statemenu|
//     -menu-japanese|-save-japanese|-tooltip|-crossfade|-toast].png
// (default folder: screenshots). --quick takes only the 100 percent pictures.
// --dev-panel, for developers, also shows the hidden developer panel, which no
// user ever sees, at each size: -dev1, -dev2 and -dev3 for its three pages.
// The interface size is chosen through the size setting that the editor reads,
// in a temporary home folder: the user's own settings are never touched.

#include "editor/KestrelAudioProcessorEditor.h"
#include "engine/ParameterTable.h"
#include "ui/ConfirmContent.h"
#include "ui/RescaleSurface.h"
#include "ui/ShowEmbeddedDialog.h"
#include "ui/UserSettingsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace
{
constexpr int settleMs = 700;  // fades last 250 ms; the meters need a few blocks to light
constexpr int halfFadeMs = 125;
constexpr int toastPeakMs = 60;
constexpr const char* userPresetReference = "User/Mix Bus Glue";
const juce::String japanesePresetReference = juce::String::fromUTF8 ("User/Bass 日本語");
constexpr int tooltipWaitMs = 5000;   // the tooltip shows after 700 ms of rest
constexpr int tooltipStepMs = 100;
constexpr int tooltipSettleMs = 200;

// A steady drum-like signal: decaying noise bursts four times a second, loud
// enough to make the compressor work at the default settings.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& p) : processor (p)
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

private:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);
        int64_t position = 0;
        const auto period = (int64_t) (sampleRate / 4.0);
        const auto blockTime = std::chrono::microseconds ((int64_t) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            for (int i = 0; i < blockSize; ++i, ++position)
            {
                const auto age = (double) (position % period) / sampleRate;
                const auto level = 0.9 * std::exp (-age * 18.0);
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, (float) (level * (random.nextFloat() * 2.0f - 1.0f)));
            }

            processor.processBlock (buffer, midi);
            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// The host's window: holds the editor and follows its size, as a host does when
// the editor asks to be resized.
class HostWindow : public juce::Component, private juce::ComponentListener
{
public:
    HostWindow()
    {
        setOpaque (true);
        addToDesktop (0);
    }

    ~HostWindow() override { clear(); }

    void show (std::unique_ptr<juce::AudioProcessorEditor> newEditor)
    {
        clear();
        editor = std::move (newEditor);
        addAndMakeVisible (*editor);
        editor->addComponentListener (this);
        followEditor();
        setTopLeftPosition (20, 20);
        setVisible (true);
    }

    void clear()
    {
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            editor.reset();
        }
    }

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override { followEditor(); }
    void followEditor() { setSize (editor->getWidth(), editor->getHeight()); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

struct Shot
{
    juce::String character;  // "classic" or "vintage"
    int percent;
    juce::String panel;      // "", "options", "help", "bypass", "dialog", "menu", "menu-user", "save",
                             // "statemenu", "menu-japanese", "save-japanese", "tooltip", "crossfade",
                             // "toast" or "dev1" to "dev3"

    juce::String fileName() const
    {
        return character + "-" + juce::String (percent) + (panel.isEmpty() ? "" : "-" + panel) + ".png";
    }
};

void setParameter (juce::AudioProcessor& processor, const char* id, float normalised)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost (normalised);
}

void storeInterfaceSize (int percent)
{
    const auto options = brenRescale::Surface::makeSettingsOptions ("Rescale-Kestrel");
    juce::PropertiesFile settings (BrenUI::userSettingsFile (options), options);
    settings.setValue ("percent", percent);
    settings.saveIfNeeded();
}

template <typename Type>
Type* findChild (juce::Component& root, std::function<bool (Type&)> matches = nullptr)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && (matches == nullptr || matches (*typed)))
            return typed;

        if (auto* found = findChild<Type> (*child, matches))
            return found;
    }

    return nullptr;
}

// Runs the shots one after the other on the message thread, each in its own
// editor, then ends the dispatch loop.
class ShotRunner
{
public:
    ShotRunner (juce::AudioProcessor& p, juce::Array<Shot> list, juce::File folder)
        : processor (p), shots (std::move (list)), output (std::move (folder))
    {
    }

    void start() { openNext(); }
    bool succeeded() const { return failures == 0; }

private:
    void openNext()
    {
        if (index >= shots.size())
        {
            window.clear();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }

        const auto& shot = shots.getReference (index);
        window.clear();

        setParameter (processor, kestrel::ids::character, shot.character == "vintage" ? 1.0f : 0.0f);
        setParameter (processor, kestrel::ids::bypass, shot.panel == "bypass" || shot.panel == "dialog" ? 1.0f : 0.0f);
        storeInterfaceSize (shot.percent);

        window.show (std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()));

        juce::Timer::callAfterDelay (100, [this] { openPanel(); });
    }

    void openPanel()
    {
        const auto& shot = shots.getReference (index);

        if (shot.panel == "options")
        {
            if (auto* plus = findChild<juce::Button> (window, [] (juce::Button& b) { return b.getButtonText() == "+"; }))
                plus->triggerClick();
        }
        else if (shot.panel == "help")
        {
            if (auto* hitbox = findChild<HelpPanelHitbox> (window))
                hitbox->triggerClick();
        }
        else if (shot.panel == "dialog")
        {
            BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
                findChild<KestrelAudioProcessorEditor> (window),
                [] { return new BrenDialog::ConfirmContent ("Delete Preset", "Delete the preset \"Warm Glue\"?", "Delete", "Cancel"); },
                [] (BrenDialog::ConfirmContent* content, juce::Component* host, std::function<void (int)>)
                { host->setLookAndFeel (&content->getDialogLookAndFeel()); },
                {});
        }
        else if (shot.panel == "menu" || shot.panel == "menu-user" || shot.panel == "menu-japanese")
        {
            if (auto* editor = findChild<KestrelAudioProcessorEditor> (window))
            {
                // On a user preset the menu opens scrolled down to it: the USER
                // folder, the separator and the two action rows show.
                if (shot.panel == "menu-user")
                    loadUserPreset (*editor, userPresetReference);
                else if (shot.panel == "menu-japanese")
                    loadUserPreset (*editor, japanesePresetReference);

                // The call-out box closes itself while no window of the process has the focus.
                editor->grabKeyboardFocus();
                editor->togglePresetMenu();
                juce::Timer::callAfterDelay (settleMs, [this] { hoverMenuRow (3); });
                juce::Timer::callAfterDelay (2 * settleMs, [this] { take(); });
                return;
            }
        }
        else if (shot.panel == "save" || shot.panel == "save-japanese")
        {
            if (auto* editor = findChild<KestrelAudioProcessorEditor> (window))
            {
                // The dialog suggests the current user preset's name.
                if (shot.panel == "save-japanese")
                    loadUserPreset (*editor, japanesePresetReference);

                editor->savePresetFromMenu();
            }
        }
        else if (shot.panel == "tooltip")
        {
            // The mouse rests on the resize button as a user's does: the
            // pointer itself is moved there.
            if (auto* surface = findChild<brenRescale::Surface> (window))
            {
                waitForTooltip (surface->getResizeButton().getScreenBounds().getCentre(), 0);
                return;
            }

            std::cerr << "no rescaling surface\n";
            ++failures;
        }
        else if (shot.panel == "crossfade")
        {
            setParameter (processor, kestrel::ids::character, shot.character == "vintage" ? 0.0f : 1.0f);
            juce::Timer::callAfterDelay (halfFadeMs, [this] { take(); });
            return;
        }
        else if (shot.panel == "statemenu" || shot.panel == "toast")
        {
            auto* editor = findChild<KestrelAudioProcessorEditor> (window);
            const auto slot = shot.panel == "statemenu" ? 0 : 1;
            auto* button = findChild<BarButton> (window, [slot] (BarButton& b) { return b.getButtonText() == (slot == 0 ? "A" : "B"); });

            if (editor == nullptr || button == nullptr)
            {
                std::cerr << "no A/B button\n";
                ++failures;
            }
            else if (shot.panel == "statemenu")
            {
                editor->showStateMenu (slot, *button);
            }
            else
            {
                editor->showSlotToast (slot);
                juce::Timer::callAfterDelay (toastPeakMs, [this] { take(); });
                return;
            }
        }
        else if (shot.panel.startsWith ("dev"))
        {
            showDeveloperPanel (shot.panel.getTrailingIntValue() - 1);
        }

        juce::Timer::callAfterDelay (settleMs, [this] { take(); });
    }

    void loadUserPreset (KestrelAudioProcessorEditor& editor, const juce::String& reference)
    {
        if (auto* kestrel = dynamic_cast<KestrelAudioProcessor*> (&processor))
            kestrel->presetManager->saveUserPreset (reference);

        editor.rescanPresets();
        editor.loadPreset (reference);
    }

    // Moves the mouse over a row of the open preset menu, through the window's
    // peer as the window system would.
    void hoverMenuRow (int row)
    {
        auto* list = findChild<juce::ListBox> (window);
        auto* peer = window.getPeer();

        if (list == nullptr || peer == nullptr)
        {
            std::cerr << "no preset menu\n";
            ++failures;
            return;
        }

        const auto rowArea = list->getRowPosition (row, true);
        const auto position = window.getLocalPoint (list, rowArea.getCentre().toFloat());
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    // The panel that holds the "SHAPE" switch, made visible by hand (nothing in
    // the editor shows it), then turned to the page by its ">" button.
    void showDeveloperPanel (int page)
    {
        const auto isCaption = [] (const char* caption)
        {
            return [caption] (juce::Button& b) { return b.getButtonText() == caption; };
        };

        auto* panel = findChild<InfoPanel> (window, [&isCaption] (InfoPanel& p)
                                            { return findChild<juce::Button> (p, isCaption ("SHAPE")) != nullptr; });

        if (panel == nullptr)
        {
            std::cerr << "no developer panel\n";
            ++failures;
            return;
        }

        panel->setVisible (true);
        panel->toFront (false);

        if (auto* next = findChild<juce::Button> (*panel, isCaption (">")))
            for (int i = 0; i < page; ++i)
                next->triggerClick();
    }

    // The window may be mapped only after the pointer got there, and then
    // hears of no movement: the pointer keeps moving by a pixel, as a resting
    // hand does (far less than the tooltip takes for a move), until the tip
    // shows; then it is taken once the tip has settled.
    void waitForTooltip (juce::Point<int> restingPlace, int step)
    {
        auto* tip = findChild<juce::TooltipWindow> (window);

        if (tip != nullptr && tip->isVisible())
        {
            juce::Timer::callAfterDelay (tooltipSettleMs, [this] { take(); });
            return;
        }

        if (step * tooltipStepMs > tooltipWaitMs)
        {
            std::cerr << shots.getReference (index).fileName() << ": no tooltip after " << tooltipWaitMs << " ms\n";
            ++failures;
            take();
            return;
        }

        juce::Desktop::setMousePosition (restingPlace + juce::Point<int> (step % 2, 0));
        juce::Timer::callAfterDelay (tooltipStepMs, [this, restingPlace, step] { waitForTooltip (restingPlace, step + 1); });
    }

    void take()
    {
        const auto& shot = shots.getReference (index);
        auto* editor = window.getEditor();
        const auto expectedWidth = KestrelAudioProcessorEditor::baseWidth * shot.percent / 100;
        const auto file = output.getChildFile (shot.fileName());

        if (editor->getWidth() != expectedWidth)
        {
            std::cerr << file.getFileName() << ": the editor is " << editor->getWidth() << " wide, not "
                      << expectedWidth << "\n";
            ++failures;
        }

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++failures;
        }
        else
        {
            std::cout << file.getFullPathName() << "\n";
        }

        // The pointer leaves the window (the next one opens under it).
        if (shot.panel == "tooltip")
            juce::Desktop::setMousePosition ({ 0, 0 });

        // The processor keeps the options panel's state and the slot's preset
        // for the next editor: put them back.
        if (auto* kestrel = dynamic_cast<KestrelAudioProcessor*> (&processor))
        {
            kestrel->optionsPanelOpen = false;
            kestrel->setActiveSlotPresetPath (defaultPresetReference);
        }

        ++index;
        juce::MessageManager::callAsync ([this] { openNext(); });
    }

    juce::AudioProcessor& processor;
    juce::Array<Shot> shots;
    juce::File output;
    HostWindow window;
    int index = 0;
    int failures = 0;
};

juce::File makeTemporaryHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("kestrel-screenshot-home", "", false);
    home.createDirectory();
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String folderName = "screenshots";
    bool quick = false;
    bool developerPanel = false;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);

        if (argument == "--quick")
            quick = true;
        else if (argument == "--dev-panel")
            developerPanel = true;
        else
            folderName = argument;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);

    if (! output.createDirectory())
    {
        std::cerr << "cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    // Settings and presets go to a temporary home, never the user's.
    const auto home = makeTemporaryHome();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");

    bool ok = false;
    {
        juce::ScopedJuceInitialiser_GUI juce;

        juce::Array<Shot> shots;
        for (auto character : { "classic", "vintage" })
            for (auto percent : { 75, 100, 150, 200 })
                if (! quick || percent == 100)
                {
                    for (auto panel : { "", "options", "help", "bypass", "dialog", "menu", "menu-user", "save",
                                        "statemenu", "menu-japanese", "save-japanese", "tooltip", "crossfade", "toast" })
                        shots.add ({ character, percent, panel });

                    if (developerPanel)
                        for (auto panel : { "dev1", "dev2", "dev3" })
                            shots.add ({ character, percent, panel });
                }

        KestrelAudioProcessor processor;
        AudioThread audio (processor);
        ShotRunner runner (processor, shots, output);

        juce::MessageManager::callAsync ([&runner] { runner.start(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        ok = runner.succeeded();
    }

    home.deleteRecursively();
    return ok ? 0 : 1;
}
