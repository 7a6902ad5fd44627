#pragma once

// The plug-in's editor: the window content that the processor's createEditor
// builds and hands to a brenRescale::Editor, which shows it scaled from its base
// size of 832 x 480. It builds every control from the interface toolkit, binds
// them to the processor's parameter tree, lays them out over the background
// artwork and keeps them in step with the processor through a 16 ms poller.
// Message thread only, except parameterChanged (any thread, lock-free).
//
// One class, its member functions spread by subject over the folder:
// KestrelAudioProcessorEditor.cpp (construction, layout, bindings),
// EditorEvents.cpp (parameter and state changes), EditorCommands.cpp (keys and
// commands), EditorLayers.cpp (panels, flashes, stacking), EditorSlots.cpp (A/B
// and the state menu), EditorPresets.cpp, EditorPresetMenu.cpp and
// EditorPresetWrites.cpp (the preset browser), ModBackgroundLayer.cpp (the
// character artwork's cross-fade). The other files here are the pieces it owns.

#include "editor/DevPanelControls.h"
#include "editor/EditorCommand.h"
#include "editor/EphemeralOverlay.h"
#include "editor/HelpPanelHitbox.h"
#include "editor/InfoPanel.h"
#include "editor/InfoKeyListener.h"
#include "editor/PresetListRules.h"
#include "processor/KestrelAudioProcessor.h"
#include "processor/MessageThreadPoller.h"

#include "ui/AaxAutomationEditor.h"
#include "ui/AnimationClock.h"
#include "ui/BarButton.h"
#include "ui/BrenGlobalLNF.h"
#include "ui/BrenVantaLookAndFeel.h"
#include "ui/BrenmarkHitboxLNF.h"
#include "ui/DialogParent.h"
#include "ui/InteractiveSlider.h"
#include "ui/JoinedUnderlay.h"
#include "ui/LedMeters.h"
#include "ui/ScHpfControl.h"
#include "ui/ShortcutPreference.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class KestrelAudioProcessorEditor : public brenAaxAutomation::Editor,
                                    public BrenDialog::DialogParent,
                                    public juce::Button::Listener,
                                    public juce::AudioProcessorValueTreeState::Listener,
                                    public juce::AsyncUpdater,
                                    public juce::ChangeListener,
                                    public juce::ComponentListener,
                                    public juce::Timer
{
public:
    explicit KestrelAudioProcessorEditor (KestrelAudioProcessor& processor);
    ~KestrelAudioProcessorEditor() override;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void focusGained (FocusChangeType cause) override;

    void buttonClicked (juce::Button* button) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;  // any thread, lock-free
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;

    //==============================================================================
    // Panels, captions and stacking order.
    void restackLayers();
    void toggleHelpPanel();
    void setOptionsPanelVisible (bool visible);
    void closeDevPanel();
    void flashButton (juce::Button& button, float peakAlpha);
    void updatePanelToggleText();
    void updateShortcutsButton();
    void updateChannelModeButton();
    void updateKneeButton();
    void updateModeButton();
    int activeSlot() const noexcept;

    // The character look: background layer, knob pictures and label colours.
    void initModeLook();
    void startModeCrossfade (bool toVintage);
    void jumpModeCrossfade (bool vintage);
    void applyModeLook (float amount, bool force);
    void repaintModeControls();

    // Dialogs and call-out boxes over the editor. showEmbeddedDialog calls the
    // two hooks before a dialog fades in and after it has faded out.
    void dialogOpened (juce::Component* host) override;
    void dialogClosing (juce::Component* host) override;
    void dialogClosed (juce::Component* host) override;
    void closeCallout();  // any thread: posted to the message thread when called elsewhere

    // Whether a key may act as a command now: not behind a dialog, not while a
    // text field or a name label takes the typing, not with shortcuts off.
    bool takesKeyCommands() const;

    // The preset list, menu and display.
    void rescanPresets();
    juce::String defaultPresetPath();
    void replaceMissingSlotPresets();
    void buildPresetMenu();
    void togglePresetMenu();
    void closePresetMenu();  // any thread: posted to the message thread when called elsewhere
    void refreshPresetMenuHoverLock();
    void dropTopBarHighlights();
    bool loadPreset (const juce::String& path);  // false: not loaded (failed or ignored)
    void stepPreset (int direction);
    void updatePresetDisplay();

    // Saving and deleting user presets, from the preset menu's last two rows.
    void savePresetFromMenu();
    void showSavePresetDialog();
    void presetNameEntered (int result, const juce::String& text);
    void overwriteConfirmed (const juce::String& path);
    void saveUserPreset (const juce::String& path);
    void requestDeletePreset();
    void showNoPresetSelected();
    void showFactoryDeleteRefusal();
    void confirmDeletePreset (const juce::String& displayName, const juce::String& path);
    void deletePresetConfirmed (int result, const juce::String& path);

    // The A/B slots as the editor shows them, and the state menu behind a right
    // click on "A" or "B". Slot 0 is A, 1 is B; false means nothing changed.
    void selectSlot (int slot);
    void syncSlotDirty (int slot);
    void applySlotToUi (int slot);
    void showSlotToast (int slot);
    void showStateMenu (int slot, BarButton& button);
    bool copySlotState (int slot);
    bool pasteSlotState (int slot);
    bool resetSlotFromUi (int slot);

    // The millisecond counter that the editor's timings read (the preset menu's
    // reopening guard, the character cross-fade, its artwork layer and the help
    // panel's hit area): juce::Time::getMillisecondCounter() unless replaced
    // (tests). It wraps after 49.7 days; every use takes unsigned differences.
    void setClock (BrenUI::MillisecondClock newClock);

    // Opens a web page; the default browser unless replaced (tests).
    std::function<void (const juce::URL&)> openWebPage = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    static juce::URL manualsPageUrl();
    static juce::URL productPageUrl();

    //==============================================================================
    /** Shows the "Vintage" artwork over the "Classic" one at an animated opacity. */
    class ModBackgroundLayer : public juce::Component,
                               private juce::Timer
    {
    public:
        ModBackgroundLayer() = default;
        ~ModBackgroundLayer() override;

        void setImage (juce::Image newImage);
        void setOpacity (float newOpacity);   // at once, clamped to 0..1; stops any animation
        void animateTo (bool visible);        // to 1 or 0 over 250 ms, smoothstep; already there: stops any fade
        float getOpacity() const noexcept { return opacity; }
        bool isAnimating() const { return isTimerRunning(); }
        void setClock (BrenUI::MillisecondClock newClock) { clock = std::move (newClock); }

        void paint (juce::Graphics& g) override;
        void timerCallback() override;  // public so that tests can step it

    private:
        static constexpr int fadeMs = 250;

        juce::Image image;
        float opacity = 0.0f;
        float opacityFrom = 0.0f;
        float opacityTo = 0.0f;
        juce::uint32 animationStart = 0;  // milliseconds of clock
        BrenUI::MillisecondClock clock = BrenUI::systemMillisecondClock();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModBackgroundLayer)
    };

    // Base size; the rescaling surface shows it at 75 to 200 percent.
    static constexpr int baseWidth = 832;
    static constexpr int baseHeight = 480;

private:
    friend class KestrelEditorInspector;  // the tests look inside

    //==============================================================================
    // JUCE resolves a font that names only a family (a label's default font,
    // the tooltip's, a text field's) through the default look-and-feel, and a
    // font keeps the typeface it first resolved: the toolkit's look-and-feel is
    // made the default first, before any member could resolve one, and stays
    // so while the editor lives.
    BrenUI::GlobalLookAndFeelScope embeddedTypefaces;

    Brenmark::rt::MessageThreadPoller poller;
    KestrelAudioProcessor& processor;
    BrenUI::MillisecondClock clock = BrenUI::systemMillisecondClock();

    int openDialogCount = 0;
    juce::Component::SafePointer<juce::Component> topDialogHost;
    BrenDialog::DialogStack dialogHosts;  // oldest first

    PresetManager* presetManager = nullptr;
    std::vector<PresetListEntry> presetList;
    bool presetListScanned = false;
    std::map<juce::String, bool> folderExpanded;
    std::array<juce::String, 2> slotPresetPaths { "Default", "Default" };  // index 0 slot A, 1 slot B
    std::atomic<bool> presetLoading { false };
    juce::Component::SafePointer<juce::Component> presetMenuCallout, stateMenuCallout;
    // A press within the guard after the menu closed does not reopen it. Armed by
    // the close, measured from it: holds at any value of the wrapping counter.
    bool presetMenuReopenGuardArmed = false;
    juce::uint32 presetMenuClosedAt = 0;  // clock milliseconds
    static constexpr juce::uint32 presetMenuReopenGuardMs = 220;

    // Where "<" and ">" step from after a step failed on a preset that is still
    // listed (a file that cannot be read): that entry, so that the next press
    // moves past it. It holds only while the active slot and its reference are
    // the ones it was set under, and every load resets it to the current preset.
    struct PresetStepPosition
    {
        int slot = 0;
        juce::String slotPreset;
        juce::String entry;
    };
    std::optional<PresetStepPosition> presetStepPosition;

    juce::Image classicBackground, vintageBackground;
    ModBackgroundLayer modBackgroundLayer;
    BrenVantaLookAndFeel vantaLookAndFeel;

    float modeAmount = 0.0f, modeFadeFrom = 0.0f, modeFadeTo = 0.0f;
    juce::uint32 modeFadeStartMs = 0;  // clock milliseconds
    int modeFadeDurationMs = 250;

    juce::ComponentAnimator animator;  // this editor's own: the help panel's fades
    EphemeralOverlay bypassDimOverlay;
    std::vector<juce::String> watchedParameterIds;
    std::atomic<bool> slotDirtyCache[2] { { false }, { false } };
    std::atomic<int> busyCount { 0 };

    InteractiveSlider inputGainKnob, outputGainKnob, attackKnob, releaseKnob;
    InteractiveSlider thresholdSlider, ratioSlider, pushSlider, glowSlider;
    InteractiveSlider dcKnob, mixKnob;
    juce::Label ratioLabel, threshLabel, pushLabel, glowLabel;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<SliderAttachment> inputGainAttachment, outputGainAttachment, attackAttachment, releaseAttachment,
                                      thresholdAttachment, ratioAttachment, pushAttachment, glowAttachment,
                                      dcAttachment, mixAttachment;

    BarButton presetDisplay, prevPresetButton, nextPresetButton, slotAButton, slotBButton,
              panelToggleButton, bypassButton;
    InfoPanel infoPanel, devPanel;
    std::unique_ptr<BrenmarkHitboxLNF> hitboxLookAndFeel;
    InfoPanel helpPanel;
    HelpPanelHitbox helpPanelHitbox { "helpPanelHitbox" };
    BarButton modeButton, channelModeButton, limiterModeButton;
    ScHpfControl scHpfControl;
    BarButton scLpfButton, kneeButton, trafoInButton, trafoOutButton;
    juce::Label versionLabel;
    BarButton manualButton, websiteButton, shortcutsButton;
    juce::Label dcLabel, mixLabel;
    EphemeralOverlay presetLoadFlash, clickFlash, slotToast;
    std::unique_ptr<ButtonAttachment> bypassAttachment, dualMonoAttachment, scLpfAttachment, kneeAttachment,
                                      trafoInAttachment, trafoOutAttachment;

    // The meters read the processor's meter values through this (any thread's
    // values, read lock-free on the message thread).
    class ProcessorMeterSource : public MeterSource
    {
    public:
        explicit ProcessorMeterSource (const KestrelAudioProcessor& p) : processor (p) {}
        float getOutputPeakDb (int channel) const override { return processor.getOutputPeakDb (channel); }
        float getGainReductionDb (int channel) const override { return processor.getGainReductionDb (channel); }
        int32_t getMeterBlockCount() const override { return processor.getMeterBlockCount(); }
        int getMeterChannelCount() const override { return processor.getTotalNumOutputChannels(); }

    private:
        const KestrelAudioProcessor& processor;
    };
    ProcessorMeterSource meterSource { processor };
    PeakLedBar peakMeter;
    GRLedBar grMeter;

    std::atomic<bool> bypassRefreshPending { false }, modeRefreshPending { false }, limiterRefreshPending { false },
                      channelRefreshPending { false }, ratioRefreshPending { false }, kneeRefreshPending { false },
                      presetDisplayRefreshPending { false }, slotDirtyCheckPending { false };

    std::unique_ptr<BrenDialog::InfoKeyListener> keyListener;
    brenUiShortcuts::Subscription shortcutSubscription;
    std::atomic<bool> bypassOn { false }, modeVintage { false }, dualMonoOn { false };
    // The developer panel's knobs, labels, heading, page buttons and switches,
    // all children of devPanel; it holds the page shown (devPage).
    DevPanelControls devPanelControls { devPanel, processor, *this };
    std::atomic<bool> isClosing { false };
    brenRescale::JoinedUnderlay joinedUnderlay;

    // Keyboard focus can only be taken once the editor is on screen; this asks
    // for it the first time the editor (or a parent) becomes visible.
    class FirstShowFocus : public juce::ComponentMovementWatcher
    {
    public:
        explicit FirstShowFocus (juce::Component& c) : juce::ComponentMovementWatcher (&c), editor (c) {}
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { grabWhenShowing(); }
        void componentVisibilityChanged() override { grabWhenShowing(); }
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        using juce::ComponentMovementWatcher::componentMovedOrResized;

    private:
        void grabWhenShowing();
        juce::Component& editor;
        bool done = false;
    };
    FirstShowFocus firstShowFocus { *this };

    //==============================================================================
    void setupKnob (InteractiveSlider& knob, const juce::String& knobType);
    void setupVerticalSlider (InteractiveSlider& slider, const juce::String& componentId, const juce::String& knobType);
    void setupNameLabel (juce::Label& label, InteractiveSlider& slider, const juce::String& text,
                         const juce::Font& font, juce::Colour colour);
    void setupTopBarButton (BarButton& button, bool toggles);
    void setupPanelButton (BarButton& button, juce::Component& parent, bool lightText);
    void bindToggleButton (BarButton& button, const juce::String& parameterID, const juce::String& caption,
                           std::unique_ptr<ButtonAttachment>& attachment);
    std::unique_ptr<SliderAttachment> attachSlider (const juce::String& parameterID, juce::Slider& slider);
    std::unique_ptr<ButtonAttachment> attachButton (const juce::String& parameterID, juce::Button& button);

    void buildMainControls();
    void buildTopBar();
    void buildOptionsPanel();
    void buildHelpPanel();
    void installHighPassCallbacks();
    void layoutTopBar();
    void layoutMainView();
    void layoutPanels();

    juce::RangedAudioParameter* parameter (const juce::String& parameterID) const;
    float rawValue (const juce::String& parameterID, float fallback) const;
    void setLimiterModeLook (int index);

    void refreshFromProcessorState();
    void followBypassDimming (bool bypassed);
    void flipParameter (const juce::String& parameterID);
    void cycleLimiterMode();
    void toggleShortcuts();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrelAudioProcessorEditor)
};
