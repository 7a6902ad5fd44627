/*
 * Builds the editor's controls, binds them to the processor's parameter tree, lays them out at
 * fixed base-size coordinates, paints the background artwork and takes everything down again in a
 * set order. The constructor runs the build helpers (main controls, top bar, options panel, help
 * panel), which share a few setup helpers and the attachSlider/attachButton pair. Both of those
 * return no attachment for a parameter the tree lacks, so that control stays unbound. resized runs
 * three layout passes and then restacks the layers. The destructor stops the poller, timer and
 * async update before it releases listeners and ends every drag before it drops the attachments.
 * It cancels animations and clears each look-and-feel before the members that own them are
 * destroyed.
 */
#include "editor/KestrelAudioProcessorEditor.h"

#include "editor/EditorValueTexts.h"
#include "editor/HighPassSteps.h"
#include "editor/KnobArc.h"
#include "engine/ParameterTable.h"
#include "ui/BrenFonts.h"

#include <BinaryData.h>

namespace ids = kestrel::ids;
using namespace kestrel::editor;

namespace
{
// Caption colour for the green captions: the ratio, push and glow labels and the version label.
const juce::Colour green { 0xFF21833C };
// Caption colour of the threshold label only.
const juce::Colour nearBlack { 0xFF1C1C1C };
// Fill drawn by the joined underlay between the top-bar buttons that touch.
const juce::Colour joinColour { 0xFF383838 };

// Top bar, at the base size.
constexpr int topBarY = 15;
// Top-bar buttons are square; one button plus one gap (34 + 12 = 46) is the step that layoutTopBar
// moves left by between groups.
constexpr int topBarButtonSize = 34;
constexpr int topBarGap = 12;        // between groups; "A" and "B" touch
// The bypass button sits 48 px from the right edge: at the base width of 832 its left edge lands
// at 832 - 50 - 48 = 734.
constexpr int bypassWidth = 50;
constexpr int bypassRightMargin = 48;
// The "<" button starts at 172 and is 34 wide, so the display starting at 206 touches it with no
// gap.
constexpr int presetDisplayX = 206;
constexpr int topBarHeight = 64;     // the dimming starts below it

// Index 0 gives OFF and 1 gives SAFE; any other value, 2 or out of range, gives AGGRO.
juce::String limiterCaption (int index)
{
    return index == 0 ? "OFF" : index == 1 ? "SAFE" : "AGGRO";
}
} // namespace

//==============================================================================
KestrelAudioProcessorEditor::KestrelAudioProcessorEditor (KestrelAudioProcessor& p)
    : brenAaxAutomation::Editor (p),
      poller ([this] { handleAsyncUpdate(); }),
      processor (p),
      presetManager (p.presetManager.get()),
      // Shows the user's own preset names, whatever their characters: with fallback.
      presetDisplay ("Default", BrenUI::mediumFont (17.0f)),
      prevPresetButton ("<", BrenUI::mediumFontNoFallback (18.0f)),
      nextPresetButton (">", BrenUI::mediumFontNoFallback (18.0f)),
      slotAButton ("A", BrenUI::mediumFontNoFallback (18.0f)),
      slotBButton ("B", BrenUI::mediumFontNoFallback (18.0f)),
      panelToggleButton ("+", BrenUI::mediumFontNoFallback (23.0f)),
      bypassButton ("BYP", BrenUI::mediumFontNoFallback (18.0f)),
      modeButton ("MOD", BrenUI::mediumFontNoFallback (15.0f)),
      channelModeButton ("STEREO", BrenUI::mediumFontNoFallback (15.0f)),
      limiterModeButton ("OFF", BrenUI::mediumFontNoFallback (15.0f)),
      scLpfButton ("SC LPF", BrenUI::mediumFontNoFallback (15.0f)),
      kneeButton ("SOFT KNEE", BrenUI::mediumFontNoFallback (15.0f)),
      trafoInButton ("TRAFO IN", BrenUI::mediumFontNoFallback (15.0f)),
      trafoOutButton ("TRAFO OUT", BrenUI::mediumFontNoFallback (15.0f)),
      manualButton ("MANUAL", BrenUI::mediumFontNoFallback (15.0f)),
      websiteButton ("WEBSITE", BrenUI::mediumFontNoFallback (15.0f)),
      shortcutsButton ("SHORTCUTS", BrenUI::mediumFontNoFallback (15.0f)),
      peakMeter (meterSource),
      grMeter (meterSource)
{
    // Short name for the processor's parameter tree, used by the tags and listeners below.
    auto& tree = processor.parameters;

    // The callback refreshes the "SHORTCUTS" caption when the shared shortcut setting changes; the
    // subscription is the first thing the destructor drops, so the callback cannot reach a
    // half-destroyed editor.
    brenUiShortcuts::attachEditor (processor, processor.shortcutCell, shortcutSubscription, [this] { updateShortcutsButton(); });

    // The three controls that set their parameters themselves have no attachment to tag them.
    brenAaxAutomation::tagComponent (limiterModeButton, tree, ids::limiterMode);
    brenAaxAutomation::tagComponent (modeButton, tree, ids::character);
    brenAaxAutomation::tagComponent (scHpfControl, tree, ids::sidechainHpf);

    // Paired with removeChangeListener near the start of the destructor.
    processor.addChangeListener (this);

    // Set before any child is built: a child with no look-and-feel of its own uses its parent's,
    // so every control below draws with this one.
    setLookAndFeel (&vantaLookAndFeel);
    vantaLookAndFeel.setAssetMetrics (0.5f, 70.0f);

    // Each slot starts from the preset path the processor keeps for it; an empty path means no
    // preset was recorded, so the slot shows the default preset reference instead.
    for (int slot = 0; slot < 2; ++slot)
    {
        slotPresetPaths[(size_t) slot] = processor.getSlotPresetPath (slot);

        if (slotPresetPaths[(size_t) slot].isEmpty())
            slotPresetPaths[(size_t) slot] = defaultPresetReference;
    }

    // The list counts as unscanned until rescanPresets runs, and that only happens when the
    // processor has a preset manager; without one the list stays empty.
    presetListScanned = false;

    if (presetManager != nullptr)
        rescanPresets();

    // Both pictures are 1664 x 960, twice the base size, drawn at half scale.
    classicBackground = juce::ImageCache::getFromMemory (BinaryData::KESTREL_BG_png, BinaryData::KESTREL_BG_pngSize);
    vintageBackground = juce::ImageCache::getFromMemory (BinaryData::KESTREL_BG_VINTAGE_png,
                                                         BinaryData::KESTREL_BG_VINTAGE_pngSize);

    // The Vintage picture lives in its own layer, above the Classic picture that paint draws. It
    // starts hidden at opacity 0, so only Classic shows until the character look is set up.
    modBackgroundLayer.setImage (vintageBackground);
    addAndMakeVisible (modBackgroundLayer);
    // Clicks pass through the artwork to whatever lies beneath.
    modBackgroundLayer.setInterceptsMouseClicks (false, false);
    modBackgroundLayer.setOpacity (0.0f);
    modBackgroundLayer.setVisible (false);
    // Sent behind every other child; resized sends it back again after it brings the top bar
    // forward.
    modBackgroundLayer.toBack();

    // Hidden until the hit area below toggles it.
    addChildComponent (helpPanel);
    helpPanel.setOpaque (false);
    helpPanel.toFront (false);

    // A transparent button over the top bar's left corner (32, 0, 128 x 64 in layoutPanels) whose
    // click toggles the help panel.
    addAndMakeVisible (helpPanelHitbox);
    helpPanelHitbox.setButtonText ({});
    // All four colours are made transparent, so the button's own look-and-feel alone decides what,
    // if anything, is drawn.
    for (auto colourId : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                           juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        helpPanelHitbox.setColour (colourId, juce::Colours::transparentBlack);
    // Clicking it leaves the keyboard focus with the editor, where the key listener acts.
    helpPanelHitbox.setWantsKeyboardFocus (false);
    // Owned here so that the destructor can detach it from the hit area before freeing it.
    hitboxLookAndFeel = std::make_unique<BrenmarkHitboxLNF>();
    helpPanelHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    helpPanelHitbox.onClick = [this] { toggleHelpPanel(); };

    buildMainControls();

    // The developer panel's controls are built with the editor's members
    // (devPanelControls), inside devPanel, which becomes a hidden child below.

    buildTopBar();

    // Hidden overlays shown for a moment: a square white flash over a preset load and a rounded
    // white toast on a slot change.
    addChildComponent (presetLoadFlash);
    presetLoadFlash.setColour (juce::Colours::white);
    presetLoadFlash.setCornerRadius (0.0f);
    addChildComponent (slotToast);
    slotToast.setColour (juce::Colours::white);
    slotToast.setCornerRadius (12.0f);
    // clickFlash gets its parent when a button flashes: it moves into that button's parent.

    addChildComponent (infoPanel);
    addChildComponent (devPanel);

    // The open or closed state of the options panel is kept on the processor, so a reopened editor
    // shows the panel as it was left.
    if (processor.optionsPanelOpen.load())
    {
        infoPanel.setVisible (true);
        infoPanel.toFront (false);
    }

    // The small "dc" and "mix" knobs were already moved into infoPanel by buildMainControls; this
    // adds the panel's buttons and captions.
    buildOptionsPanel();
    buildHelpPanel();

    // The build's version string, shown in green at the bottom of the options panel.
    versionLabel.setText (juce::String ("Kestrel v") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setFont (BrenUI::boldFontNoFallback (16.0f));
    versionLabel.setColour (juce::Label::textColourId, green);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);
    infoPanel.addAndMakeVisible (versionLabel);

    // Run after the preset scan and the slot paths are in place, since the display shows the
    // active slot's preset.
    updatePresetDisplay();

    // Kept as a list because the destructor removes exactly these listeners again.
    watchedParameterIds.assign (ids::tracked.begin(), ids::tracked.end());

    // 1 - active is the other slot (0 gives 1, 1 gives 0). Both slots get a baseline before their
    // dirty flags are read into the cache.
    const auto active = activeSlot();
    processor.ensureSlotBaseline (active);
    processor.ensureSlotBaseline (1 - active);
    slotDirtyCache[0] = processor.isSlotDirty (0);
    slotDirtyCache[1] = processor.isSlotDirty (1);

    // Ids the tree does not have get no listener.
    for (const auto& id : watchedParameterIds)
        if (parameter (id) != nullptr)
            tree.addParameterListener (id, this);

    // Added after the other main controls, so the meters stack above them.
    addAndMakeVisible (grMeter);
    addAndMakeVisible (peakMeter);

    // The dim overlay is hidden, lets clicks through and covers everything below the top bar, so
    // the bar stays usable while the plug-in is bypassed.
    addChildComponent (bypassDimOverlay);
    bypassDimOverlay.setInterceptsMouseClicks (false, false);
    bypassDimOverlay.setColour (juce::Colours::black);
    bypassDimOverlay.setCornerRadius (0.0f);

    // The size changes from zero here, which calls resized and lays out everything built so far.
    setSize (baseWidth, baseHeight);

    initModeLook();

    // Bypass and knee are listened to on their own, and the destructor removes both of them by
    // name.
    for (auto id : { ids::bypass, ids::kneeType })
        if (parameter (id) != nullptr)
            tree.addParameterListener (id, this);

    // From here the poller calls handleAsyncUpdate on the message thread; the destructor stops it
    // before anything else is taken down.
    poller.start();

    // Brings the "+" caption into line with the options panel state read above.
    updatePanelToggleText();

    // Asked for when the editor first shows (firstShowFocus): taking the focus
    // of a component that is not on screen does nothing.
    setWantsKeyboardFocus (true);

    // The listener holds only a safe pointer to the editor; the destructor removes it and then
    // frees it, as its last step.
    keyListener = std::make_unique<BrenDialog::InfoKeyListener> (this);
    addKeyListener (keyListener.get());

    // rawValue comes back as a float and is cut to an int, so a stored 2.0 shows AGGRO.
    if (parameter (ids::limiterMode) != nullptr)
        setLimiterModeLook ((int) rawValue (ids::limiterMode, 0.0f));

    // Also receives the mouse events of every child, so mouseDown sees a click anywhere in the
    // editor and can close the help panel.
    addMouseListener (this, true);

    restackLayers();

    // Three joins: "<" to the display, the display to ">", and "A" to "B", each filled with
    // joinColour.
    joinedUnderlay.setJoins ({ { { &prevPresetButton, &presetDisplay },
                                 { &presetDisplay, &nextPresetButton },
                                 { &slotAButton, &slotBButton } } },
                             joinColour);
    addAndMakeVisible (joinedUnderlay);
    // Covers the whole editor; resized keeps it that size.
    joinedUnderlay.setBounds (0, 0, getWidth(), getHeight());
    // Placed behind the first top-bar button, so the joins show beneath the buttons rather than
    // over them.
    joinedUnderlay.toBehind (&prevPresetButton);

    // An editor opened while the plug-in is bypassed dims at its first tick, as
    // a change of "Bypass" would.
    if (parameter (ids::bypass) != nullptr)
    {
        // Any stored bypass value above 0.5 counts as on.
        bypassOn = rawValue (ids::bypass, 0.0f) > 0.5f;

        if (bypassOn.load())
        {
            // Sets the flag first and then wakes the poller, so the next tick finds the flag and
            // applies the dimming.
            bypassRefreshPending = true;
            poller.raise();
        }
    }
}

// Both children take the clock by value and get copies. The editor's own member is moved into
// last, because moving it earlier would hand the children an empty clock.
void KestrelAudioProcessorEditor::setClock (BrenUI::MillisecondClock newClock)
{
    modBackgroundLayer.setClock (newClock);
    helpPanelHitbox.setClock (newClock);
    clock = std::move (newClock);
}

//==============================================================================
void KestrelAudioProcessorEditor::buildMainControls()
{
    // Each row holds references to a knob and its attachment member, so the loop writes every
    // attachment straight into its field.
    struct KnobSpec
    {
        InteractiveSlider& knob;
        const char* parameterID;
        const char* knobType;
        bool greenKnob;
        std::unique_ptr<SliderAttachment>& attachment;
    };

    // The two gain knobs use the green picture and a bold value; attack and release use the black
    // one.
    const KnobSpec knobs[] {
        { inputGainKnob, ids::inputGain, "green", true, inputGainAttachment },
        { outputGainKnob, ids::outputGain, "green", true, outputGainAttachment },
        { attackKnob, ids::attack, "black", false, attackAttachment },
        { releaseKnob, ids::release, "black", false, releaseAttachment },
    };

    // The loop tags the picture type, sets the 26-pixel value font and binds the parameter; a knob
    // whose parameter is missing keeps a null attachment.
    for (const auto& k : knobs)
    {
        setupKnob (k.knob, k.knobType);

        // The gain knobs' pictures blend towards yellow in the Vintage character.
        if (k.greenKnob)
            k.knob.getProperties().set ("vintage_asset", "knob");

        k.knob.setValueFontHeight (26.0f);
        k.knob.setBoldValueFont (k.greenKnob);
        k.knob.useJostValueFont();
        k.attachment = attachSlider (k.parameterID, k.knob);
    }

    // Attack and release show their values through these formatters; unlike the percentage
    // controls below, they get no parser.
    attackKnob.valueFormatter = formatAttackText;
    releaseKnob.valueFormatter = formatReleaseText;

    // Threshold is the one black vertical slider, so it keeps full drag sensitivity and gets no
    // Vintage picture.
    setupVerticalSlider (thresholdSlider, "threshold", "sliderBlack");
    thresholdAttachment = attachSlider (ids::threshold, thresholdSlider);

    setupVerticalSlider (ratioSlider, "ratio", "sliderGreen");
    // Eight whole-number positions, 0 to 7; the formatter and parser translate between the step
    // and the shown text.
    ratioSlider.setRange (0.0, 7.0, 1.0);
    ratioSlider.setNumDecimalPlacesToDisplay (0);
    ratioSlider.valueFormatter = formatRatioText;
    ratioSlider.valueParser = parseRatioText;
    ratioAttachment = attachSlider (ids::ratio, ratioSlider);

    // THRESH uses a 26-pixel near-black font; the other three captions use an 18-pixel bold green
    // one.
    setupNameLabel (ratioLabel, ratioSlider, "RATIO", BrenUI::boldFontNoFallback (18.0f), green);
    setupNameLabel (threshLabel, thresholdSlider, "THRESH", BrenUI::jostFont (26.0f), nearBlack);
    setupNameLabel (pushLabel, pushSlider, "PUSH", BrenUI::boldFontNoFallback (18.0f), green);
    setupNameLabel (glowLabel, glowSlider, "GLOW", BrenUI::boldFontNoFallback (18.0f), green);

    for (auto* saturation : { &pushSlider, &glowSlider })
    {
        // Push gets the component ID "even" and Glow gets "odd". Both are green sliders, so both
        // get the Vintage picture and half drag sensitivity.
        setupVerticalSlider (*saturation, saturation == &pushSlider ? "even" : "odd", "sliderGreen");
        saturation->valueFormatter = formatPercentAmountText;
        saturation->valueParser = parsePercentAmountText;
    }

    // Push drives the even saturation parameter and Glow the odd one.
    pushAttachment = attachSlider (ids::evenSaturation, pushSlider);
    glowAttachment = attachSlider (ids::oddSaturation, glowSlider);

    // setupKnob first adds each small knob to the editor; adding it to infoPanel then moves it,
    // because a component has only one parent.
    for (auto* small : { &dcKnob, &mixKnob })
    {
        setupKnob (*small, "smallBlack");
        small->setValueFontHeight (16.0f);
        small->setBoldValueFont (false);
        small->valueFormatter = formatPercentText;
        small->valueParser = parsePercentText;
        infoPanel.addAndMakeVisible (*small);
    }

    // The knob captioned "dc" drives the release-shape parameter.
    dcAttachment = attachSlider (ids::releaseShape, dcKnob);
    mixAttachment = attachSlider (ids::mix, mixKnob);
}

// Sets up a rotary knob that turns with vertical drags and has no text box. It never takes
// keyboard focus, and its picture type is stored in its properties under "knob_type".
void KestrelAudioProcessorEditor::setupKnob (InteractiveSlider& knob, const juce::String& knobType)
{
    addAndMakeVisible (knob);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setWantsKeyboardFocus (false);
    knob.getProperties().set ("knob_type", knobType);
    // The final true stops the knob at its ends rather than letting it wrap past them.
    knob.setRotaryParameters (knobStartAngle, knobEndAngle, true);
}

void KestrelAudioProcessorEditor::setupVerticalSlider (InteractiveSlider& slider, const juce::String& componentId,
                                                       const juce::String& knobType)
{
    addAndMakeVisible (slider);
    slider.setComponentID (componentId);
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A press does not jump the thumb to the pointer; the value moves only with the drag.
    slider.setSliderSnapsToMousePosition (false);
    // The mouse wheel does not move these sliders.
    slider.setScrollWheelEnabled (false);
    slider.getProperties().set ("knob_type", knobType);
    slider.setValueFontHeight (18.0f);

    // Only green sliders get the Vintage picture and half drag sensitivity.
    if (knobType == "sliderGreen")
    {
        slider.getProperties().set ("vintage_asset", "slider");
        slider.setSensitivityMultiplier (0.5f);
    }
}

// Links a caption to its slider. The label passes clicks through to the slider, and the slider's
// own value overlay is turned off.
void KestrelAudioProcessorEditor::setupNameLabel (juce::Label& label, InteractiveSlider& slider,
                                                  const juce::String& text, const juce::Font& font,
                                                  juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
    slider.attachNameLabel (&label);
    slider.useFastLabelFades();
    slider.setValueFontHeight (18.0f);
    slider.disableValueOverlay();
    label.setInterceptsMouseClicks (false, false);
}

void KestrelAudioProcessorEditor::buildTopBar()
{
    // The preset arrows never take keyboard focus, so clicking them leaves key commands with the
    // editor.
    setupTopBarButton (prevPresetButton, false);
    setupTopBarButton (nextPresetButton, false);
    prevPresetButton.setWantsKeyboardFocus (false);
    nextPresetButton.setWantsKeyboardFocus (false);

    setupTopBarButton (presetDisplay, false);
    presetDisplay.setJustification (juce::Justification::centred);
    presetDisplay.getProperties().set ("isPresetDisplay", true);
    // The display acts on the mouse press, not on the release.
    presetDisplay.setTriggeredOnMouseDown (true);

    setupTopBarButton (slotAButton, false);
    setupTopBarButton (slotBButton, false);
    // Only "+" and BYP toggle on a click; the other top-bar buttons act on each press through
    // buttonClicked.
    setupTopBarButton (panelToggleButton, true);
    setupTopBarButton (bypassButton, true);

    // Exactly one of A and B is lit, whichever the processor says is active.
    slotAButton.setActive (processor.isStateA());
    slotBButton.setActive (! processor.isStateA());
    // A right click opens the state menu for that slot: 0 for A, 1 for B.
    slotAButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&) { showStateMenu (1, slotBButton); };
    // BYP writes the bypass parameter through its attachment when the parameter exists.
    bypassAttachment = attachButton (ids::bypass, bypassButton);

    for (auto* b : { &prevPresetButton, &nextPresetButton, &presetDisplay })
        b->setLightText (true);

    // The left pieces of the two joined groups ("<" and "A") share one radius pattern and the
    // right pieces (">" and "B") share the mirrored one; the display between them is square.
    prevPresetButton.setCornerRadii (12.0f, 0.0f, 12.0f, 0.0f);
    slotAButton.setCornerRadii (12.0f, 0.0f, 12.0f, 0.0f);
    nextPresetButton.setCornerRadii (0.0f, 12.0f, 0.0f, 12.0f);
    slotBButton.setCornerRadii (0.0f, 12.0f, 0.0f, 12.0f);
    presetDisplay.setCornerRadius (0.0f);
    panelToggleButton.setCornerRadius (12.0f);
    bypassButton.setCornerRadius (12.0f);
}

// Every top-bar button reports to buttonClicked; toggles picks whether a click also flips its
// state.
void KestrelAudioProcessorEditor::setupTopBarButton (BarButton& button, bool toggles)
{
    addAndMakeVisible (button);
    button.addListener (this);

    if (toggles)
        button.setClickingTogglesState (true);
}

// Same as a top-bar button, but added to the given panel and drawn in the panel role style with
// 12-pixel corners.
void KestrelAudioProcessorEditor::setupPanelButton (BarButton& button, juce::Component& parent, bool lightText)
{
    parent.addAndMakeVisible (button);
    button.addListener (this);
    button.setRoleStyle();
    button.setCornerRadius (12.0f);
    button.setLightText (lightText);
}

// Always places the button in the options panel and makes it a toggle bound to the parameter; with
// no such parameter the attachment stays null.
void KestrelAudioProcessorEditor::bindToggleButton (BarButton& button, const juce::String& parameterID,
                                                    const juce::String& caption,
                                                    std::unique_ptr<ButtonAttachment>& attachment)
{
    infoPanel.addAndMakeVisible (button);
    button.addListener (this);
    button.setButtonText (caption);
    button.setClickingTogglesState (true);
    button.setRoleStyle();
    button.setCornerRadius (12.0f);
    button.setLightText (true);
    attachment = attachButton (parameterID, button);
}

void KestrelAudioProcessorEditor::buildOptionsPanel()
{
    // The channel button is bound to the dual-mono parameter.
    bindToggleButton (channelModeButton, ids::dualMono, "STEREO", dualMonoAttachment);

    setupPanelButton (modeButton, infoPanel, true);
    modeButton.setButtonText ("MOD");

    // The caption follows the stored value at once: above 0.5 reads DUAL MONO, otherwise STEREO.
    channelModeButton.setButtonText (rawValue (ids::dualMono, 0.0f) > 0.5f ? "DUAL MONO" : "STEREO");
    updateChannelModeButton();
    updateModeButton();

    // The limiter button uses dark text and the "clip" role; its caption comes from the stored
    // mode.
    setupPanelButton (limiterModeButton, infoPanel, false);
    limiterModeButton.getProperties().set ("role", "clip");
    setLimiterModeLook ((int) rawValue (ids::limiterMode, 0.0f));

    // The high-pass control reads and writes its parameter through the callbacks installed next,
    // not through an attachment.
    infoPanel.addAndMakeVisible (scHpfControl);
    installHighPassCallbacks();

    // "SC LPF" is built and bound but gets no place in the panel's layout: it
    // stays 0 x 0, reachable through the host, presets and the A/B states.
    bindToggleButton (scLpfButton, ids::sidechainLpf, "SC LPF", scLpfAttachment);

    bindToggleButton (kneeButton, ids::kneeType, "SOFT KNEE", kneeAttachment);
    kneeButton.getProperties().set ("role", "knee");
    // The button is brought up to date here, so any knee refresh queued earlier is dropped.
    updateKneeButton();
    kneeRefreshPending = false;

    bindToggleButton (trafoInButton, ids::inputTransformer, "TRAFO IN", trafoInAttachment);
    bindToggleButton (trafoOutButton, ids::outputTransformer, "TRAFO OUT", trafoOutAttachment);

    // Lowercase white captions under the two small knobs in the options panel.
    for (auto* label : { &dcLabel, &mixLabel })
    {
        label->setText (label == &dcLabel ? "dc" : "mix", juce::dontSendNotification);
        label->setFont (BrenUI::mediumFontNoFallback (15.0f));
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centred);
        infoPanel.addAndMakeVisible (*label);
    }
}

// Four callbacks that let the high-pass control work in hertz while the parameter holds a step
// number. Each of them does nothing, or reads 0 Hz, when the parameter is missing.
void KestrelAudioProcessorEditor::installHighPassCallbacks()
{
    auto readValue = [this]() -> float
    {
        if (parameter (ids::sidechainHpf) == nullptr)
            return 0.0f;

        // rawValue gives the plain step value, not the 0..1 form, and highPassHzForStep turns that
        // step into hertz.
        return highPassHzForStep (rawValue (ids::sidechainHpf, 0.0f));
    };

    auto writeValue = [this] (float hz)
    {
        if (auto* hpf = parameter (ids::sidechainHpf))
            hpf->setValueNotifyingHost (hpf->convertTo0to1 (hpf->getNormalisableRange().snapToLegalValue (highPassStepForHz (hz))));
    };

    // Begin and end bracket a drag, so the host records it as one gesture.
    auto beginGesture = [this]
    {
        if (auto* hpf = parameter (ids::sidechainHpf))
            hpf->beginChangeGesture();
    };

    auto endGesture = [this]
    {
        if (auto* hpf = parameter (ids::sidechainHpf))
            hpf->endChangeGesture();
    };

    scHpfControl.setCallbacks (std::move (readValue), std::move (writeValue), std::move (beginGesture),
                               std::move (endGesture));
}

void KestrelAudioProcessorEditor::buildHelpPanel()
{
    // The three help buttons are placed in the help panel with light text.
    for (auto* b : { &manualButton, &websiteButton, &shortcutsButton })
        setupPanelButton (*b, helpPanel, true);

    // Both are cleared without notification, so no click handler runs.
    manualButton.setToggleState (false, juce::dontSendNotification);
    manualButton.getProperties().set ("role", "manual");
    websiteButton.setToggleState (false, juce::dontSendNotification);
    websiteButton.getProperties().set ("role", "website");
    shortcutsButton.getProperties().set ("role", "shortcut");
    updateShortcutsButton();
}

// Stores the index in the button's properties, where its look-and-feel can read it, and sets the
// caption to match.
void KestrelAudioProcessorEditor::setLimiterModeLook (int index)
{
    limiterModeButton.getProperties().set ("modeIndex", index);
    limiterModeButton.setButtonText (limiterCaption (index));
    limiterModeButton.repaint();
}

//==============================================================================
std::unique_ptr<KestrelAudioProcessorEditor::SliderAttachment>
KestrelAudioProcessorEditor::attachSlider (const juce::String& parameterID, juce::Slider& slider)
{
    // An empty result leaves the control unbound but usable.
    if (parameter (parameterID) == nullptr)
        return {};

    // The attachment is made first; the tag then links the control to the same parameter for host
    // automation.
    auto attachment = std::make_unique<SliderAttachment> (processor.parameters, parameterID, slider);
    brenAaxAutomation::tagComponent (slider, processor.parameters, parameterID);
    return attachment;
}

std::unique_ptr<KestrelAudioProcessorEditor::ButtonAttachment>
KestrelAudioProcessorEditor::attachButton (const juce::String& parameterID, juce::Button& button)
{
    // Same rule as attachSlider: a missing parameter gives no attachment.
    if (parameter (parameterID) == nullptr)
        return {};

    auto attachment = std::make_unique<ButtonAttachment> (processor.parameters, parameterID, button);
    brenAaxAutomation::tagComponent (button, processor.parameters, parameterID);
    return attachment;
}

juce::RangedAudioParameter* KestrelAudioProcessorEditor::parameter (const juce::String& parameterID) const
{
    return processor.parameters.getParameter (parameterID);
}

float KestrelAudioProcessorEditor::rawValue (const juce::String& parameterID, float fallback) const
{
    // Reads the parameter's current plain value straight from its atomic; an id the tree lacks
    // gives the fallback.
    if (auto* raw = processor.parameters.getRawParameterValue (parameterID))
        return raw->load();

    return fallback;
}

//==============================================================================
void KestrelAudioProcessorEditor::resized()
{
    // The underlay is kept the size of the editor, so its joins line up with the buttons laid out
    // below.
    joinedUnderlay.setBounds (0, 0, getWidth(), getHeight());
    joinedUnderlay.repaint();

    layoutTopBar();
    layoutMainView();

    // The top-bar buttons and the load flash go to the front of the main view in this order, so
    // the flash ends up above the buttons.
    for (auto* c : std::initializer_list<juce::Component*> { &prevPresetButton, &nextPresetButton, &presetDisplay,
                                                             &slotAButton, &slotBButton, &panelToggleButton,
                                                             &bypassButton, &presetLoadFlash })
        c->toFront (false);

    // The artwork layer covers the editor and is sent to the back after the buttons come forward.
    modBackgroundLayer.setBounds (getLocalBounds());
    modBackgroundLayer.toBack();

    // The panels and the dev controls are laid out before restackLayers, which runs last and
    // settles the final stacking order.
    layoutPanels();
    devPanelControls.layout();
    devPanelControls.showDevPage();
    restackLayers();
}

// Lays out from the right edge inwards. At the base width of 832: BYP at 734, "+" at 688, "B" at
// 642, "A" at 608 (touching "B"), ">" at 562. The display fills 206 to 562, which makes it 356
// wide.
void KestrelAudioProcessorEditor::layoutTopBar()
{
    const auto w = getWidth();
    constexpr int step = topBarButtonSize + topBarGap;

    prevPresetButton.setBounds (172, topBarY, topBarButtonSize, topBarButtonSize);
    bypassButton.setBounds (w - bypassWidth - bypassRightMargin, topBarY, bypassWidth, topBarButtonSize);
    panelToggleButton.setBounds (bypassButton.getX() - step, topBarY, topBarButtonSize, topBarButtonSize);
    slotBButton.setBounds (panelToggleButton.getX() - step, topBarY, topBarButtonSize, topBarButtonSize);
    slotAButton.setBounds (slotBButton.getX() - topBarButtonSize, topBarY, topBarButtonSize, topBarButtonSize);
    nextPresetButton.setBounds (slotAButton.getX() - step, topBarY, topBarButtonSize, topBarButtonSize);
    presetDisplay.setBounds (presetDisplayX, topBarY, nextPresetButton.getX() - presetDisplayX, topBarButtonSize);
}

// Fixed coordinates at the base size of 832 x 480.
void KestrelAudioProcessorEditor::layoutMainView()
{
    inputGainKnob.setBounds (48, 128, 112, 112);
    outputGainKnob.setBounds (48, 288, 112, 112);
    attackKnob.setBounds (176, 128, 112, 112);
    releaseKnob.setBounds (176, 288, 112, 112);

    thresholdSlider.setBounds (304, 104, 80, 328);
    ratioSlider.setBounds (424, 176, 48, 256);
    pushSlider.setBounds (488, 176, 48, 256);
    glowSlider.setBounds (552, 176, 48, 256);

    threshLabel.setBounds (296, 402, 96, 32);
    ratioLabel.setBounds (416, 408, 64, 24);
    pushLabel.setBounds (480, 408, 64, 24);
    glowLabel.setBounds (544, 408, 64, 24);

    grMeter.setBounds (648, 128, 48, 272);
    peakMeter.setBounds (728, 128, 48, 272);

    // At the base height the overlay is 480 - 64 = 416 tall; jmax keeps the height at zero, never
    // negative, when the editor is shorter than the top bar.
    bypassDimOverlay.setBounds (0, topBarHeight, getWidth(), juce::jmax (0, getHeight() - topBarHeight));
}

// Coordinates of panel content are relative to its panel: for example, modeButton at (48, 24)
// inside infoPanel sits at (440, 96) in the editor.
void KestrelAudioProcessorEditor::layoutPanels()
{
    helpPanelHitbox.setBounds (32, 0, 128, 64);

    infoPanel.setBounds (392, 72, 432, 240);
    devPanel.setBounds (240, 72, 576, 328);

    modeButton.setBounds (48, 24, 128, 32);
    channelModeButton.setBounds (48, 64, 128, 32);
    limiterModeButton.setBounds (48, 104, 128, 32);
    kneeButton.setBounds (48, 144, 128, 32);
    scHpfControl.setBounds (48, 184, 128, 32);
    trafoInButton.setBounds (256, 24, 128, 32);
    trafoOutButton.setBounds (256, 64, 128, 32);
    versionLabel.setBounds (224, 200, 192, 32);

    helpPanel.setBounds (8, 72, 240, 288);
    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    dcKnob.setBounds (240, 112, 64, 64);
    dcLabel.setBounds (240, 184, 64, 16);
    mixKnob.setBounds (336, 112, 64, 64);
    mixLabel.setBounds (336, 184, 64, 16);
}

//==============================================================================
void KestrelAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The 1664 x 960 picture at half scale fills exactly 832 x 480.
    if (classicBackground.isValid())
    {
        g.drawImageTransformed (classicBackground, juce::AffineTransform::scale (0.5f));
        return;
    }

    // Used only when the picture failed to load.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).darker (0.8f));
}

void KestrelAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Ignored while the editor closes, while any dialog is open, or when the help panel is already
    // hidden.
    if (isClosing.load() || openDialogCount >= 1 || ! helpPanel.isVisible())
        return;

    // The event may come from any child, because the editor listens to all of them, so the
    // position is taken relative to the editor.
    const auto position = e.getEventRelativeTo (this).getPosition();

    // A click on the hit area is left to its own toggle, and a click inside the panel keeps it
    // open.
    if (helpPanelHitbox.getBounds().contains (position) || helpPanel.getBounds().contains (position))
        return;

    // The 250-millisecond fade to 0 uses a proxy, which lets the panel itself be hidden at once on
    // the next line.
    if (helpPanel.isShowing())
        animator.animateComponent (&helpPanel, helpPanel.getBounds(), 0.0f, 250, true, 1.0, 1.0);

    helpPanel.setVisible (false);
    restackLayers();
}

//==============================================================================
KestrelAudioProcessorEditor::~KestrelAudioProcessorEditor()
{
    // Stopping the shortcut subscription, the poller, the change listener and the timer first
    // means no callback can start while the rest is taken down.
    shortcutSubscription.unsubscribe();
    poller.stop();
    processor.removeChangeListener (this);
    isClosing = true;
    stopTimer();

    // Open dialogs are deleted and the dialog bookkeeping is reset, so nothing treats the editor
    // as still behind a dialog.
    dialogHosts.deleteAll();
    topDialogHost = nullptr;
    openDialogCount = 0;

    closeCallout();
    // Comes after the poller has stopped, so no async update is queued again after this cancel.
    cancelPendingUpdate();

    // These handlers capture this, so they are cleared before the members they would touch go.
    helpPanelHitbox.onClick = nullptr;
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;
    devPanelControls.detach();  // its buttons' handlers and this listener, its knobs' text entry

    // Every button that was given this listener loses it here.
    for (auto* b : std::initializer_list<juce::Button*> {
             &presetDisplay, &prevPresetButton, &nextPresetButton, &slotAButton, &slotBButton, &panelToggleButton,
             &bypassButton, &modeButton, &channelModeButton, &limiterModeButton, &scLpfButton, &kneeButton,
             &trafoInButton, &trafoOutButton, &manualButton, &websiteButton, &shortcutsButton })
        b->removeListener (this);

    // An attachment that goes ends no gesture: a drag still under way ends
    // first, or the host would keep its parameter in a gesture for good.
    for (auto* slider : { &inputGainKnob, &outputGainKnob, &attackKnob, &releaseKnob, &thresholdSlider,
                          &ratioSlider, &pushSlider, &glowSlider, &dcKnob, &mixKnob })
        slider->endDrag();

    // Slider attachments are released only after every drag has ended above.
    for (auto* a : { &inputGainAttachment, &outputGainAttachment, &attackAttachment, &releaseAttachment,
                     &thresholdAttachment, &ratioAttachment, &pushAttachment, &glowAttachment, &dcAttachment,
                     &mixAttachment })
        a->reset();

    for (auto* a : { &bypassAttachment, &dualMonoAttachment, &scLpfAttachment, &kneeAttachment,
                     &trafoInAttachment, &trafoOutAttachment })
        a->reset();

    // Undoes the constructor's listener on this editor and all of its children.
    removeMouseListener (this);

    // Only this editor's own components: the desktop's animator is shared with
    // every other open editor, whose fades must run on. A fade with a proxy
    // animates a stand-in that sits beside the faded panel, so every child counts.
    auto& desktopAnimator = juce::Desktop::getInstance().getAnimator();
    for (auto* child : getChildren())
        desktopAnimator.cancelAnimation (child, false);
    // The editor's own animator holds the help panel's fades; all of them stop without finishing.
    animator.cancelAllAnimations (false);

    // The sliders drop their label pointers before the labels are destroyed.
    for (auto* slider : { &ratioSlider, &thresholdSlider, &pushSlider, &glowSlider })
        slider->attachNameLabel (nullptr);

    // Any open inline value editor is closed before its slider goes.
    for (auto* slider : { &inputGainKnob, &outputGainKnob, &attackKnob, &releaseKnob, &thresholdSlider,
                          &ratioSlider, &pushSlider, &glowSlider, &dcKnob, &mixKnob })
        slider->endInlineEditing();

    // parameterChanged may arrive from any thread until these removals, so they come before any
    // member it reads is destroyed.
    auto& tree = processor.parameters;
    tree.removeParameterListener (ids::bypass, this);
    tree.removeParameterListener (ids::kneeType, this);
    for (const auto& id : watchedParameterIds)
        tree.removeParameterListener (id, this);

    // A modal component inside the editor, or the editor itself, leaves its modal state with
    // result 0.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        if (modal == this || isParentOf (modal))
            modal->exitModalState (0);

    if (auto* box = presetMenuCallout.getComponent())
    {
        // The callout loses its look-and-feel before it is closed, and the safe pointer is then
        // cleared.
        box->setLookAndFeel (nullptr);
        closePresetMenu();
        presetMenuCallout = nullptr;
    }

    // Runs once the preset menu is gone.
    refreshPresetMenuHoverLock();

    // All four short-lived overlays are hidden.
    for (auto* overlay : { &bypassDimOverlay, &presetLoadFlash, &clickFlash, &slotToast })
        overlay->hide();

    if (hitboxLookAndFeel != nullptr)
    {
        // The hit area is detached before its look-and-feel is freed, so it never points at a
        // deleted one.
        helpPanelHitbox.setLookAndFeel (nullptr);
        hitboxLookAndFeel.reset();
    }

    // The editor's own look-and-feel is a member, destroyed after this body, so the editor lets go
    // of it first.
    setLookAndFeel (nullptr);

    // Removed before it is freed, and only now, because it holds a safe pointer to this editor.
    removeKeyListener (keyListener.get());
    keyListener.reset();
}

//==============================================================================
void KestrelAudioProcessorEditor::FirstShowFocus::grabWhenShowing()
{
    // Acts at most once, and only when the editor is really on screen; it is called on both peer
    // and visibility changes until that is true.
    if (done || ! editor.isShowing())
        return;

    done = true;
    editor.grabKeyboardFocus();
}
