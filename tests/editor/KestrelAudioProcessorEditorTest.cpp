// The plug-in's editor on a real processor: its layout rules, its bindings in
// both directions, what it shows when it opens on a given state, the help
// panel's close rule and its teardown beside other editors and in the middle of
// a drag. Runs under Xvfb: the panels' fades make stand-in snapshots that need
// a display.

#include "EditorWindowFixture.h"
#include "editor/HighPassSteps.h"
#include "engine/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
namespace ids = kestrel::ids;
using namespace kestrel::test;
using Inspector = KestrelEditorInspector;

void move (juce::Component& window, juce::Point<float> to, juce::ModifierKeys buttons = {})
{
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, to, buttons,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

// A move with the left button held. It reaches whichever component took the press as a drag.
void drag (juce::Component& window, juce::Point<float> to)
{
    move (window, to, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
}

using EditorTest = EditorWindowTest;

//==============================================================================
TEST_F (EditorTest, TopBarFollowsTheEditorWidthWithTouchingGroups)
{
    open();
    // The table below is the top bar at this default width of 832 by 480.
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 832, 480));

    const std::pair<BarButton*, juce::Rectangle<int>> base[] {
        { &inspect->prev(), { 172, 15, 34, 34 } }, { &inspect->presetDisplay(), { 206, 15, 356, 34 } },
        { &inspect->next(), { 562, 15, 34, 34 } },  { &inspect->slotA(), { 608, 15, 34, 34 } },
        { &inspect->slotB(), { 642, 15, 34, 34 } }, { &inspect->plus(), { 688, 15, 34, 34 } },
        { &inspect->bypass(), { 734, 15, 50, 34 } },
    };

    for (auto [button, bounds] : base)
        EXPECT_EQ (button->getBounds(), bounds) << button->getButtonText();

    // The rules behind the numbers, at another width: BYP 98 from the right edge,
    // 12 between groups, the preset group and A/B touching.
    editor->setSize (900, 480);
    // At 832, BYP spans 734 to 784, ending 48 short of the edge. At 900 it must end at 852, which
    // shows the bar is laid out from the right edge.
    EXPECT_EQ (inspect->bypass().getRight(), 900 - 48);
    EXPECT_EQ (inspect->plus().getRight() + 12, inspect->bypass().getX());
    EXPECT_EQ (inspect->slotB().getRight() + 12, inspect->plus().getX());
    EXPECT_EQ (inspect->slotA().getRight(), inspect->slotB().getX());
    EXPECT_EQ (inspect->next().getRight() + 12, inspect->slotA().getX());
    EXPECT_EQ (inspect->prev().getRight(), inspect->presetDisplay().getX());
    EXPECT_EQ (inspect->presetDisplay().getRight(), inspect->next().getX());
    // The dimming covers everything below the 64-pixel top bar and takes the editor's full width:
    // 480 − 64 = 416.
    EXPECT_EQ (inspect->dimming().getBounds(), juce::Rectangle<int> (0, 64, 900, 416));  // below the top bar
}

TEST_F (EditorTest, UnderlayClosesTheSeamsOfTheJoinedGroups)
{
    open();
    auto& underlay = inspect->underlay();
    // The image is cleared to transparent, so any pixel the underlay does not paint keeps an alpha
    // of 0.
    juce::Image image (juce::Image::ARGB, 832, 480, true);
    {
        juce::Graphics g (image);
        underlay.paintEntireComponent (g, false);
    }

    // Samples the column just right of a button, 17 pixels down its 34-pixel height. For touching
    // buttons that column is the neighbour's first column, which the underlay fills. Between B and
    // "+" it falls in the 12-pixel gap.
    const auto seam = [&image] (juce::Component& left) { return image.getPixelAt (left.getRight(), left.getY() + 17); };
    EXPECT_EQ (seam (inspect->prev()), juce::Colour (0xFF383838));
    EXPECT_EQ (seam (inspect->presetDisplay()), juce::Colour (0xFF383838));
    EXPECT_EQ (seam (inspect->slotA()), juce::Colour (0xFF383838));
    EXPECT_EQ (seam (inspect->slotB()).getAlpha(), 0);  // "B" and "+" do not touch
    // Children paint in index order, so the underlay must come before the buttons to lie behind
    // them.
    EXPECT_TRUE (editor->getIndexOfChildComponent (&underlay) < editor->getIndexOfChildComponent (&inspect->prev()));
}

TEST_F (EditorTest, PanelChildrenLieInsideTheirPanels)
{
    open();

    for (auto* panel : { &inspect->infoPanel(), &inspect->helpPanel() })
    {
        ASSERT_GT (panel->getNumChildComponents(), 0);

        for (auto* child : panel->getChildren())
        {
            if (child == &inspect->scLpf())
                continue;  // built without a place: see below

            EXPECT_TRUE (panel->getLocalBounds().contains (child->getBounds()))
                << child->getName() << " " << child->getBounds().toString().toStdString();
        }
    }

    EXPECT_TRUE (inspect->scLpf().getBounds().isEmpty());
    EXPECT_TRUE (editor->getLocalBounds().contains (inspect->infoPanel().getBounds()));
    EXPECT_TRUE (editor->getLocalBounds().contains (inspect->helpPanel().getBounds()));
}

TEST_F (EditorTest, MainControlsDoNotOverlap)
{
    open();
    juce::Component* controls[] { &inspect->inputGain(), &inspect->outputGain(), &inspect->attack(),
                                  &inspect->release(), &inspect->threshold(), &inspect->ratio(),
                                  &inspect->push(), &inspect->glow(), &inspect->grMeter(), &inspect->peakMeter() };

    for (auto* a : controls)
    {
        EXPECT_TRUE (editor->getLocalBounds().contains (a->getBounds()));
        for (auto* b : controls)
        {
            if (a != b)
            {
                EXPECT_FALSE (a->getBounds().intersects (b->getBounds()));
            }
        }
    }
}

//==============================================================================
TEST_F (EditorTest, SlidersAreBoundBothWays)
{
    open();

    struct Case
    {
        InteractiveSlider& slider;
        const char* id;
        // Host values go into the tolerance as 0.1 percent of the value plus 1e-4. For −12.5 that
        // allows an error of 0.0125 + 0.0001 = 0.0126.
        double fromHost, fromEditor;  // in the parameter's own units
    };

    const Case cases[] {
        { inspect->inputGain(), ids::inputGain, -12.5, 6.0 },
        { inspect->outputGain(), ids::outputGain, 3.0, -7.5 },
        { inspect->attack(), ids::attack, 25.0, 3.0 },
        { inspect->release(), ids::release, 400.0, 80.0 },
        { inspect->threshold(), ids::threshold, -30.0, -12.0 },
        { inspect->ratio(), ids::ratio, 7.0, 4.0 },
        { inspect->push(), ids::evenSaturation, 35.0, 80.0 },
        { inspect->glow(), ids::oddSaturation, 60.0, 10.0 },
        { inspect->dc(), ids::releaseShape, 0.25, 0.75 },
        { inspect->mix(), ids::mix, 0.5, 0.2 },
    };

    for (const auto& c : cases)
    {
        setValue (c.id, (float) c.fromHost);
        // No tick or message loop runs in between, so the slider must follow the host within the
        // call itself.
        EXPECT_NEAR (c.slider.getValue(), c.fromHost, 1.0e-3 * std::abs (c.fromHost) + 1.0e-4) << c.id;

        // The synchronous notification lets the parameter be written before rawValue reads it.
        c.slider.setValue (c.fromEditor, juce::sendNotificationSync);
        EXPECT_NEAR (rawValue (c.id), c.fromEditor, 1.0e-3 * std::abs (c.fromEditor) + 1.0e-4) << c.id;
    }

    // The ratio slider takes its steps from the parameter: one per choice.
    EXPECT_EQ (inspect->ratio().getRange(), juce::Range<double> (0.0, 7.0));
    // Range 0..7 in steps of 1 gives eight positions, one per index the value texts map.
    EXPECT_EQ (inspect->ratio().getInterval(), 1.0);
}

TEST_F (EditorTest, SwitchesAreBoundBothWays)
{
    open();

    const std::pair<BarButton*, const char*> cases[] {
        { &inspect->bypass(), ids::bypass },          { &inspect->channelMode(), ids::dualMono },
        { &inspect->scLpf(), ids::sidechainLpf },     { &inspect->knee(), ids::kneeType },
        { &inspect->trafoIn(), ids::inputTransformer }, { &inspect->trafoOut(), ids::outputTransformer },
    };

    for (auto [button, id] : cases)
    {
        for (auto on : { true, false })
        {
            parameter (id).setValueNotifyingHost (on ? 1.0f : 0.0f);
            EXPECT_EQ (button->getToggleState(), on) << id;

            // The button is flipped to the opposite of the host's last value, so each pass checks
            // a real change in both directions.
            button->setToggleState (! on, juce::sendNotificationSync);
            EXPECT_EQ (rawValue (id) > 0.5f, ! on) << id;
        }
    }
}

TEST_F (EditorTest, SelfSetControlsFollowTheirParametersAtTheNextTick)
{
    open();

    setValue (ids::limiterMode, 2.0f);
    setValue (ids::kneeType, 0.0f);
    setValue (ids::character, 1.0f);
    setValue (ids::ratio, 7.0f);
    // These controls have no attachment and take their parameters' values only when the editor's
    // poller ticks.
    inspect->tick();

    EXPECT_EQ (inspect->limiterMode().getButtonText(), "AGGRO");
    EXPECT_EQ ((int) inspect->limiterMode().getProperties()["modeIndex"], 2);
    EXPECT_EQ (inspect->knee().getButtonText(), "HARD KNEE");
    EXPECT_EQ (inspect->mode().getButtonText(), "VINTAGE");
    EXPECT_TRUE (inspect->mode().getToggleState());

    // The sidechain control writes whole steps of "HPF_SC" inside a gesture of its caller.
    inspect->scHpf().setValue (120.0f);
    // The parameter holds steps, not hertz. 120 Hz is step 111 under the mapping tested below, and
    // 5 Hz lies below 10 Hz, so it becomes step 0.
    EXPECT_FLOAT_EQ (rawValue (ids::sidechainHpf), 111.0f);
    inspect->scHpf().setValue (5.0f);
    EXPECT_FLOAT_EQ (rawValue (ids::sidechainHpf), 0.0f);
}

TEST (HighPassSteps, HertzAndStepsTranslateWithTiesToEven)
{
    using kestrel::editor::highPassHzForStep;
    using kestrel::editor::highPassStepForHz;

    // Below 10 Hz, and for NaN, the step is 0. From 10 Hz up, the step is hertz minus 9, rounded
    // with ties to even and capped at 241. For example, 10.5 gives 1.5, which rounds to 2; 11.5
    // gives 2.5, which also rounds to 2; 250.4 is capped at 241.
    const std::pair<float, float> toStep[] {
        { 9.99f, 0 }, { 0.0f, 0 }, { -5.0f, 0 }, { 10.0f, 1 }, { 10.5f, 2 },  // 1.5 -> 2
        { 11.5f, 2 },                                                          // 2.5 -> 2
        { 120.0f, 111 }, { 249.6f, 241 }, { 250.0f, 241 }, { 250.4f, 241 }, { 400.0f, 241 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (auto [hz, step] : toStep)
        EXPECT_EQ (highPassStepForHz (hz), step) << hz << " Hz";

    // In reverse, the step is rounded with ties to even first, then 9 is added and the result
    // capped at 250. So 0.5 rounds to 0 and gives 0 Hz, 1.5 and 2.5 both round to 2 and give 11,
    // and 241.5 rounds to 242, which is capped at 250.
    const std::pair<float, float> toHz[] {
        { 0.0f, 0 }, { 0.5f, 0 }, { -3.0f, 0 }, { 1.0f, 10 }, { 1.5f, 11 }, { 2.5f, 11 },
        { 111.0f, 120 }, { 241.0f, 250 }, { 241.5f, 250 }, { 300.0f, 250 },
    };

    for (auto [step, hz] : toHz)
        EXPECT_EQ (highPassHzForStep (step), hz) << "step " << step;
}

//==============================================================================
TEST_F (EditorTest, OpensAsTheStateStands)
{
    // The state is set before the editor exists, because these expectations are about what the
    // editor reads while it is being built.
    processor.optionsPanelOpen = true;
    setValue (ids::character, 1.0f);
    open();

    EXPECT_TRUE (inspect->infoPanel().isVisible());
    EXPECT_FALSE (inspect->helpPanel().isVisible());
    EXPECT_FALSE (inspect->devPanel().isVisible());
    // With the options panel open, the "+" button is toggled on and shows "-".
    EXPECT_EQ (inspect->plus().getButtonText(), "-");
    EXPECT_TRUE (inspect->plus().getToggleState());

    EXPECT_EQ (inspect->mode().getButtonText(), "VINTAGE");
    EXPECT_FLOAT_EQ (inspect->backgroundLayer().getOpacity(), 1.0f);
    EXPECT_EQ (inspect->slotPresetPath (0), "Factory/Default");
    // The preset name is padded with spaces and marked with "*" because character was changed away
    // from the preset's value.
    EXPECT_EQ (inspect->presetDisplay().getButtonText(), " Default * ");  // "MOD" differs from the preset
}

TEST_F (EditorTest, OpenedWhileBypassedDimsAtTheFirstTick)
{
    setValue (ids::bypass, 1.0f);
    open();
    // A bypass set before opening shows no dimming at construction; it appears only at the first
    // tick.
    EXPECT_FALSE (inspect->dimming().isVisible());

    inspect->tick();
    auto& dimming = inspect->dimming();
    EXPECT_TRUE (dimming.isVisible());
    // Drives the fade's timer by hand, at most 30 steps and stopping once it settles, so the
    // result does not depend on wall-clock time. The end alpha must be within half an 8-bit step
    // of 0.8.
    for (int i = 0; i < 30 && dimming.isAnimating(); ++i)
        dimming.timerCallback();
    EXPECT_NEAR (dimming.getAlpha(), 0.8f, 0.5f / 255.0f);

    setValue (ids::bypass, 0.0f);
    inspect->tick();
    for (int i = 0; i < 30 && dimming.isAnimating(); ++i)
        dimming.timerCallback();
    // Fading back out must end with the dimming hidden, not merely transparent.
    EXPECT_FALSE (dimming.isVisible());
}

TEST_F (EditorTest, OpenedUnbypassedShowsNoDimming)
{
    open();
    inspect->tick();
    EXPECT_FALSE (inspect->dimming().isVisible());
}

TEST_F (EditorTest, MonoLayoutShowsADisabledMonoSwitch)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));
    open();

    EXPECT_EQ (inspect->channelMode().getButtonText(), "MONO");
    EXPECT_FALSE (inspect->channelMode().isEnabled());
}

TEST_F (EditorTest, StereoLayoutShowsTheChannelMode)
{
    setValue (ids::dualMono, 1.0f);
    open();
    EXPECT_EQ (inspect->channelMode().getButtonText(), "DUAL MONO");
    EXPECT_TRUE (inspect->channelMode().isEnabled());
}

TEST_F (EditorTest, WithoutArtworkTheBackgroundIsTheDarkenedWindowColour)
{
    open();
    // With the artwork cleared, paint falls back to the window colour with each channel divided by
    // 1.8; a channel of 90 would give 50. The tolerance of 1 allows for integer rounding.
    inspect->classicBackground() = {};
    juce::Image image (juce::Image::ARGB, 832, 480, true);
    {
        juce::Graphics g (image);
        editor->paint (g);
    }

    const auto base = editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const auto pixel = image.getPixelAt (400, 300);
    EXPECT_NEAR (pixel.getRed(), base.getRed() / 1.8, 1.0);
    EXPECT_NEAR (pixel.getGreen(), base.getGreen() / 1.8, 1.0);
    EXPECT_NEAR (pixel.getBlue(), base.getBlue() / 1.8, 1.0);
}

//==============================================================================
TEST_F (EditorTest, HelpPanelClosesOnAPressElsewhere)
{
    open();
    // The presses below go through the peer, so the editor needs a real, focused window.
    showInWindow();
    auto& help = inspect->helpPanel();

    editor->toggleHelpPanel();
    ASSERT_TRUE (help.isVisible());

    press (*editor, { 100.0f, 200.0f });  // inside the panel
    EXPECT_TRUE (help.isVisible());

    // The press is held without release: on the logo the panel stays open at the press, and only a
    // completed click there may decide.
    press (*editor, { 90.0f, 30.0f }, false);  // the logo hit area: its own click decides
    EXPECT_TRUE (help.isVisible());
    drag (*editor, { 600.0f, 460.0f });         // dragged off and released there: no click
    move (*editor, { 600.0f, 460.0f });
    EXPECT_TRUE (help.isVisible());

    juce::Component dialogHost;
    editor->addAndMakeVisible (dialogHost);
    editor->dialogOpened (&dialogHost);
    press (*editor, { 344.0f, 250.0f });  // on the threshold slider, with a dialog open
    EXPECT_TRUE (help.isVisible());
    editor->dialogClosed (&dialogHost);
    editor->removeChildComponent (&dialogHost);

    press (*editor, { 344.0f, 250.0f });  // on a control
    EXPECT_FALSE (help.isVisible());
}

TEST_F (EditorTest, ClosingOneEditorLeavesAnotherEditorsFadeRunning)
{
    open();
    showInWindow();

    // A second editor on its own processor. Both use the one Desktop animator, so closing it must
    // not stop the first editor's fade.
    KestrelAudioProcessor otherProcessor;
    auto other = std::make_unique<KestrelAudioProcessorEditor> (otherProcessor);
    other->addToDesktop (0);
    other->setVisible (true);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    editor->setOptionsPanelVisible (true);
    ASSERT_TRUE (animator.isAnimating (&inspect->infoPanel()));
    other->setOptionsPanelVisible (true);
    ASSERT_TRUE (animator.isAnimating (&inspect->infoPanel()));

    other.reset();  // mid-fade
    EXPECT_TRUE (animator.isAnimating (&inspect->infoPanel()));

    runMessages (400);
    runMessagesUntil ([&] { return ! animator.isAnimating (&inspect->infoPanel()); }, 3000);  // late on a loaded machine
    EXPECT_FALSE (animator.isAnimating (&inspect->infoPanel()));
    // An alpha of exactly 1 shows the fade ran to its end rather than being cut short.
    EXPECT_FLOAT_EQ (inspect->infoPanel().getAlpha(), 1.0f);
}

// The attachments go with the editor and end no gesture themselves: a drag
// under way when the host closes the editor must still end the host's gesture,
// once.
TEST_F (EditorTest, ClosingMidDragEndsTheHostsGestureOnce)
{
    // Each case is a parameter, how to reach its control through the inspector, and whether that
    // control sits in the options panel, which must be open and finished fading before the press.
    const struct
    {
        const char* id;
        juce::Component& (*control) (Inspector&);
        bool inOptionsPanel;
    } cases[] = {
        { ids::inputGain, [] (Inspector& i) -> juce::Component& { return i.inputGain(); }, false },
        { ids::threshold, [] (Inspector& i) -> juce::Component& { return i.threshold(); }, false },
        { ids::sidechainHpf, [] (Inspector& i) -> juce::Component& { return i.scHpf(); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        open();
        showInWindow();

        if (c.inOptionsPanel)
        {
            editor->setOptionsPanelVisible (true);
            runMessagesUntil ([this] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&inspect->infoPanel()); }, 3000);
        }

        const auto before = rawValue (c.id);
        const auto index = parameter (c.id).getParameterIndex();
        GestureCounter gestures;
        processor.addListener (&gestures);

        auto& control = c.control (*inspect);
        // The control's centre in editor coordinates. The press is held and dragged 30 pixels up,
        // which must move the value.
        const auto centre = editor->getLocalArea (&control, control.getLocalBounds()).getCentre().toFloat();
        press (*editor, centre, false);
        drag (*editor, centre.translated (0.0f, -30.0f));

        // While the button is held, there must be exactly one gesture begin, for this parameter's
        // index, and no end yet.
        EXPECT_EQ (gestures.begins, juce::Array<int> { index });
        EXPECT_TRUE (gestures.ends.isEmpty());
        EXPECT_NE (rawValue (c.id), before) << "the drag moved the value";

        // The inspector goes first because it refers to the editor. Running messages afterwards
        // lets any queued work arrive before the check that exactly one end was sent.
        inspect.reset();
        editor.reset();
        runMessages (50);

        EXPECT_EQ (gestures.begins, juce::Array<int> { index });
        EXPECT_EQ (gestures.ends, juce::Array<int> { index });
        // Removed before the counter goes out of scope at the end of this pass, since the
        // processor outlives the loop.
        processor.removeListener (&gestures);
    }
}
} // namespace
