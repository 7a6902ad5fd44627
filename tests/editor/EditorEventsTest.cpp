// How the editor follows its state: parameter changes from another thread
// coalesced by the poller, the dirty mark, a host-state restore while the editor
// is open, the character cross-fade and the panels' fades.

#include "EditorWindowFixture.h"

#include <thread>

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;

class EditorEvents : public EditorWindowTest
{
};

TEST_F (EditorEvents, ABurstFromAnotherThreadGivesOneDirtyCheckAndTheMarkFollows)
{
    open();
    tickBoth();
    ASSERT_FALSE (processor.isSlotDirty (0));
    ASSERT_EQ (inspect->presetDisplay().getButtonText(), " Default ");

    const auto original = parameter (ids::inputGain).getValue();
    const auto burst = [this] (float last)
    {
        std::thread host ([this, last]
        {
            auto& gain = parameter (ids::inputGain);
            for (int i = 0; i < 9; ++i)
                gain.setValueNotifyingHost (0.1f * (float) i);
            gain.setValueNotifyingHost (last);
        });
        host.join();
    };

    burst (0.8f);
    EXPECT_TRUE (inspect->dirtyCheckPending());
    EXPECT_FALSE (inspect->presetDisplayRefreshPending());  // nothing is decided off the message thread
    EXPECT_EQ (inspect->presetDisplay().getButtonText(), " Default ");

    tickBoth();
    EXPECT_EQ (inspect->presetDisplay().getButtonText(), " Default * ");
    EXPECT_TRUE (inspect->slotDirtyCache (0));
    EXPECT_FALSE (inspect->dirtyCheckPending());           // one check took all ten changes
    EXPECT_FALSE (inspect->presetDisplayRefreshPending()); // and one display update

    burst (original);
    tickBoth();
    EXPECT_EQ (inspect->presetDisplay().getButtonText(), " Default ");
    EXPECT_FALSE (inspect->slotDirtyCache (0));
}

TEST_F (EditorEvents, ChangingAndRestoringOneSwitchSetsAndClearsTheMark)
{
    open();
    tickBoth();

    for (auto id : { ids::character, ids::limiterMode, ids::dualMono })
    {
        SCOPED_TRACE (id);
        auto& p = parameter (id);
        const auto before = p.getValue();

        p.setValueNotifyingHost (before < 0.5f ? 1.0f : 0.0f);
        tickBoth();
        EXPECT_EQ (inspect->presetDisplay().getButtonText(), " Default * ");

        p.setValueNotifyingHost (before);
        tickBoth();
        EXPECT_EQ (inspect->presetDisplay().getButtonText(), " Default ");
    }
}

TEST_F (EditorEvents, ChangesDuringABusySpellAskForNoDirtyCheck)
{
    open();
    tickBoth();
    setValue (ids::inputGain, 4.0f);
    ASSERT_TRUE (inspect->dirtyCheckPending());
    tickBoth();

    // "A" switches slots: the switch's own parameter changes are not edits.
    ASSERT_TRUE (inspect->keyListener().keyPressed (letterKey ('a'), editor.get()));
    EXPECT_FALSE (inspect->dirtyCheckPending());
    EXPECT_TRUE (inspect->presetDisplayRefreshPending());
}

//==============================================================================
// A host restores a saved project while the editor is open: everything the
// editor shows of the state follows at the next ticks.
TEST_F (EditorEvents, ARestoreWithTheEditorOpenRefreshesEverythingItShows)
{
    struct Row
    {
        const char* what;
        bool slotA;
        juce::String presetPath;
        bool editActive;  // a live edit after the preset: the active slot is dirty
        bool panelOpen;
        bool shortcutsOn;
        juce::String shown;  // the preset display
    };

    const Row rows[] {
        { "B live, edited, panel open, shortcuts off", false, "Factory/Warm Glue", true, true, false, " Warm Glue * " },
        { "A live, clean, panel closed, shortcuts on", true, "User/Vocals", false, false, true, " Vocals " },
        { "B live, clean, panel open", false, "Factory/Drums", false, true, true, " Drums " },
    };

    // The presets are on disk: a reference that is not shows the default.
    const auto defaultPreset = processor.presetManager->resolvePresetFile ("Factory/Default");
    for (const auto& row : rows)
    {
        const auto file = processor.presetManager->resolvePresetFile (row.presetPath);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (defaultPreset.copyFileTo (file));
    }

    open();
    showInWindow();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        juce::MemoryBlock saved;
        {
            KestrelAudioProcessor source;
            if (! row.slotA)
                source.switchToStateB();
            source.setActiveSlotPresetPath (row.presetPath);
            source.ensureSlotBaseline (row.slotA ? 0 : 1);
            if (row.editActive)
                source.parameters.getParameter (ids::threshold)->setValueNotifyingHost (0.25f);
            source.optionsPanelOpen = row.panelOpen;
            source.shortcutCell = row.shortcutsOn ? 1 : 0;
            source.getStateInformation (saved);
        }

        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        tickBoth();
        runMessages (500);  // the panel's fade

        EXPECT_EQ (inspect->presetDisplay().getButtonText(), row.shown);
        EXPECT_EQ (inspect->slotA().isActive(), row.slotA);
        EXPECT_EQ (inspect->slotB().isActive(), ! row.slotA);
        EXPECT_EQ (inspect->slotDirtyCache (row.slotA ? 0 : 1), row.editActive);
        EXPECT_EQ (inspect->slotPresetPath (row.slotA ? 0 : 1), row.presetPath);
        EXPECT_EQ (inspect->infoPanel().isVisible(), row.panelOpen);
        EXPECT_EQ (inspect->plus().getButtonText(), row.panelOpen ? "-" : "+");
        EXPECT_EQ (inspect->shortcuts().getToggleState(), row.shortcutsOn);

        if (row.panelOpen)
        {
            EXPECT_FLOAT_EQ (inspect->infoPanel().getAlpha(), 1.0f);
        }

        // The editor's cache agrees with the processor, so the next edit's check
        // changes the mark only when the flag really changes.
        tickBoth();
        EXPECT_EQ (inspect->presetDisplay().getButtonText(), row.shown);
    }

    for (const auto& row : rows)
        processor.presetManager->resolvePresetFile (row.presetPath).deleteFile();
}

TEST_F (EditorEvents, ARestoredPresetThatIsNotOnDiskShowsTheDefault)
{
    open();
    inspect->setPresetList ({ { "Factory/Default", "Default", true }, { "Factory/Drums", "Drums", true } });

    for (auto [path, shown] : { std::pair<const char*, const char*> { "Factory/Drums", " Drums " },
                                { "Factory/Deleted Long Ago", " Default " },
                                { "factory/drums", " drums " } })
    {
        juce::MemoryBlock saved;
        {
            KestrelAudioProcessor source;
            source.setActiveSlotPresetPath (path);
            source.getStateInformation (saved);
        }

        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        tickBoth();
        EXPECT_EQ (inspect->presetDisplay().getButtonText(), shown) << path;
        EXPECT_EQ (processor.getSlotPresetPath (0), path);  // the processor's reference is kept
    }
}

//==============================================================================
namespace
{
float smoothstep (float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return (3.0f - 2.0f * t) * t * t;
}
} // namespace

TEST_F (EditorEvents, ReversingTheCharacterMidwayRunsBackFromWhereItIs)
{
    open();
    setValue (ids::character, 1.0f);
    inspect->tick();
    ASSERT_TRUE (inspect->crossFadeRunning());

    for (int i = 0; i < 200 && inspect->modeAmount() < 0.3f; ++i)
    {
        juce::Thread::sleep (5);
        editor->timerCallback();
    }

    const auto from = inspect->modeAmount();
    ASSERT_GT (from, 0.0f);
    ASSERT_LT (from, 1.0f);

    setValue (ids::character, 0.0f);
    const auto startLow = juce::Time::getMillisecondCounter();
    inspect->tick();
    const auto startHigh = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (inspect->crossFadeRunning());

    // Each sample lies on the 250 ms smoothstep from `from` down to 0, between
    // the curve's values at the earliest and latest times the sample could mean.
    for (;;)
    {
        const auto before = juce::Time::getMillisecondCounter();
        editor->timerCallback();
        const auto after = juce::Time::getMillisecondCounter();
        const auto amount = inspect->modeAmount();

        const auto earliest = (float) (before - startHigh) / 250.0f;
        const auto latest = (float) (after - startLow) / 250.0f;
        EXPECT_LE (amount, from * (1.0f - smoothstep (earliest)) + 1.0e-4f);
        EXPECT_GE (amount, from * (1.0f - smoothstep (latest)) - 1.0e-4f);

        if (latest < 1.0f)
        {
            EXPECT_GT (amount, 0.0f);
        }

        if (! inspect->crossFadeRunning())
        {
            EXPECT_EQ (amount, 0.0f);
            EXPECT_GE (after - startLow, 250u);
            break;
        }

        juce::Thread::sleep (10);
    }

    // The labels are back at the Classic green.
    EXPECT_EQ (inspect->ratioLabel().findColour (juce::Label::textColourId), juce::Colour (0xFF21833C));
}

// "MOD" switched and switched back in consecutive ticks (automation, a host's
// undo): the artwork ends on the character it was switched back to, with the
// controls, whether or not the artwork's fade had moved in between.
TEST_F (EditorEvents, ACharacterSwitchedBackWithinTwoTicksEndsOnTheLastOne)
{
    open();
    juce::uint32 now = 5000;
    editor->setClock ([&now] { return now; });
    auto& layer = inspect->backgroundLayer();

    const auto runFadesOut = [&]
    {
        now += 300;

        if (inspect->crossFadeRunning())
            editor->timerCallback();
        if (layer.isAnimating())
            layer.timerCallback();
    };

    for (const bool endVintage : { false, true })
    {
        for (const int layerFrames : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (endVintage ? "off, on" : "on, off") + ", layer frames between: " + juce::String (layerFrames));
            const auto end = endVintage ? 1.0f : 0.0f;

            setValue (ids::character, end);
            inspect->tick();
            runFadesOut();
            ASSERT_FLOAT_EQ (layer.getOpacity(), end);

            setValue (ids::character, 1.0f - end);
            inspect->tick();

            for (int i = 0; i < layerFrames; ++i)
            {
                now += 16;
                layer.timerCallback();
            }

            now += 16;
            setValue (ids::character, end);
            inspect->tick();
            runFadesOut();

            EXPECT_FALSE (layer.isAnimating());
            EXPECT_FLOAT_EQ (layer.getOpacity(), end);
            EXPECT_FLOAT_EQ (inspect->modeAmount(), end);
            EXPECT_EQ (inspect->mode().getButtonText(), endVintage ? "VINTAGE" : "CLASSIC");
        }
    }
}

//==============================================================================
TEST_F (EditorEvents, PanelsFadeInFromTransparentAlsoWhenReopenedWhileFadingOut)
{
    open();
    showInWindow();

    struct Panel
    {
        const char* name;
        juce::Component& panel;
        std::function<void()> openIt, closeIt;
    };

    const Panel panels[] {
        { "options", inspect->infoPanel(), [this] { click (inspect->plus()); }, [this] { click (inspect->plus()); } },
        { "help", inspect->helpPanel(), [this] { click (inspect->hitbox()); }, [this] { click (inspect->hitbox()); } },
    };

    for (const auto& p : panels)
    {
        SCOPED_TRACE (p.name);

        p.openIt();
        ASSERT_TRUE (p.panel.isVisible());
        EXPECT_LT (p.panel.getAlpha(), 0.5f);  // the first opening fades in, it does not pop
        runMessages (500);
        runMessagesUntil ([&p] { return p.panel.getAlpha() == 1.0f; }, 3000);  // a loaded machine ends fades late
        EXPECT_FLOAT_EQ (p.panel.getAlpha(), 1.0f);

        p.closeIt();
        EXPECT_FALSE (p.panel.isVisible());
        runMessages (100);  // the stand-in is halfway out
        p.openIt();
        ASSERT_TRUE (p.panel.isVisible());
        EXPECT_LT (p.panel.getAlpha(), 0.5f);

        runMessages (500);  // past the end of the old fade-out
        runMessagesUntil ([&p] { return p.panel.getAlpha() == 1.0f; }, 3000);
        EXPECT_TRUE (p.panel.isVisible());
        EXPECT_FLOAT_EQ (p.panel.getAlpha(), 1.0f);

        p.closeIt();
        runMessages (300);
    }
}
//==============================================================================
// A window manager that focuses the host's window on every click (openbox)
// takes the X focus from the plug-in's window at each press of a double-click,
// and JUCE's own press takes it back. When the second loss comes before the
// double-click has opened a value's field and the return after it, JUCE gives
// the focus back to whichever component held it at the loss (the editor, or a
// button clicked before) and tells the field nothing: the keys typed next went
// there. The field makes the window remember it instead.
TEST_F (EditorEvents, ATypedValueKeepsTheKeyboardWhenTheWindowsFocusComesBack)
{
    open();

    // The host's window holds the editor, as the plug-in wrapper's does.
    juce::Component hostWindow;
    hostWindow.setSize (editor->getWidth(), editor->getHeight());
    hostWindow.addAndMakeVisible (*editor);
    auto* peer = showAsWindow (hostWindow, { 10, 10 });
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (runMessagesUntil ([&]
                                   {
                                       editor->grabKeyboardFocus();
                                       return peer->isFocused() && editor->hasKeyboardFocus (true);
                                   },
                                   5000));
    runMessages (150);

    const struct
    {
        const char* control;
        InteractiveSlider& slider;
        const char* id;
        float typedValue;
        juce::Component& focusedBefore;
    } cases[] = {
        { "INPUT knob, the editor focused before", inspect->inputGain(), ids::inputGain, -6.0f, *editor },
        { "THRESH fader, the editor focused before", inspect->threshold(), ids::threshold, -20.0f, *editor },
        { "INPUT knob, the \"+\" button focused before", inspect->inputGain(), ids::inputGain, 12.0f, inspect->plus() },
        { "PUSH fader, the \"+\" button focused before", inspect->push(), ids::evenSaturation, 40.0f, inspect->plus() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        c.focusedBefore.grabKeyboardFocus();
        ASSERT_TRUE (c.focusedBefore.hasKeyboardFocus (false));

        const auto at = hostWindow.getLocalArea (&c.slider, c.slider.getLocalBounds()).getCentre().toFloat();
        const auto clickThroughThePeer = [&]
        {
            for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                               juce::ModifierKeys() })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        };

        // The window loses the focus (the component focused then is the one
        // it remembers), the double-click opens the field, and the focus
        // comes back.
        peer->handleFocusLoss();
        clickThroughThePeer();
        clickThroughThePeer();
        ASSERT_TRUE (c.slider.isEditing());
        peer->handleFocusGain();

        for (auto character : juce::String (juce::roundToInt (c.typedValue)))
            peer->handleKeyPress (juce::KeyPress (character, {}, character));

        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        runMessages (100);

        EXPECT_FALSE (c.slider.isEditing());
        EXPECT_FLOAT_EQ (rawValue (c.id), c.typedValue);
        runMessages (300);
    }

    editor->setVisible (false);
    hostWindow.removeChildComponent (editor.get());
}
} // namespace
