/*
 * Gives tests direct reach into a live editor's private members: each accessor returns a reference
 * to the editor's own component or value, so clicking, reading text or alpha, and setting state
 * act on the real editor. The atomic flags are read with load(), so a test can check them after
 * another thread has changed parameters. The setters put in place state that other parts of the
 * editor would normally create, such as the preset list, slot paths, the preset manager and the
 * state menu's box. tick() runs the poller's callback at once, so tests decide when pending checks
 * are handled.
 */
#pragma once

// Reaches the editor's members for tests (a friend of the editor).

#include "editor/KestrelAudioProcessorEditor.h"

class KestrelEditorInspector
{
public:
    using Editor = KestrelAudioProcessorEditor;

    explicit KestrelEditorInspector (Editor& e) : editor (e) {}

    // Held by reference: the editor must outlive the inspector, and every accessor reads the
    // editor's state at the moment it is called.
    Editor& editor;

    BarButton& prev() { return editor.prevPresetButton; }
    BarButton& presetDisplay() { return editor.presetDisplay; }
    BarButton& next() { return editor.nextPresetButton; }
    BarButton& slotA() { return editor.slotAButton; }
    BarButton& slotB() { return editor.slotBButton; }
    BarButton& plus() { return editor.panelToggleButton; }
    BarButton& bypass() { return editor.bypassButton; }
    BarButton& mode() { return editor.modeButton; }
    BarButton& channelMode() { return editor.channelModeButton; }
    BarButton& limiterMode() { return editor.limiterModeButton; }
    BarButton& knee() { return editor.kneeButton; }
    BarButton& scLpf() { return editor.scLpfButton; }
    BarButton& trafoIn() { return editor.trafoInButton; }
    BarButton& trafoOut() { return editor.trafoOutButton; }
    ScHpfControl& scHpf() { return editor.scHpfControl; }

    InteractiveSlider& inputGain() { return editor.inputGainKnob; }
    InteractiveSlider& outputGain() { return editor.outputGainKnob; }
    InteractiveSlider& attack() { return editor.attackKnob; }
    InteractiveSlider& release() { return editor.releaseKnob; }
    InteractiveSlider& threshold() { return editor.thresholdSlider; }
    InteractiveSlider& ratio() { return editor.ratioSlider; }
    InteractiveSlider& push() { return editor.pushSlider; }
    InteractiveSlider& glow() { return editor.glowSlider; }
    InteractiveSlider& dc() { return editor.dcKnob; }
    InteractiveSlider& mix() { return editor.mixKnob; }

    InfoPanel& infoPanel() { return editor.infoPanel; }
    InfoPanel& helpPanel() { return editor.helpPanel; }
    InfoPanel& devPanel() { return editor.devPanel; }
    HelpPanelHitbox& hitbox() { return editor.helpPanelHitbox; }
    EphemeralOverlay& dimming() { return editor.bypassDimOverlay; }
    Editor::ModBackgroundLayer& backgroundLayer() { return editor.modBackgroundLayer; }
    brenRescale::JoinedUnderlay& underlay() { return editor.joinedUnderlay; }
    juce::Component& grMeter() { return editor.grMeter; }
    juce::Component& peakMeter() { return editor.peakMeter; }

    BarButton& manual() { return editor.manualButton; }
    BarButton& website() { return editor.websiteButton; }
    BarButton& shortcuts() { return editor.shortcutsButton; }
    EphemeralOverlay& clickFlash() { return editor.clickFlash; }
    juce::Label& ratioLabel() { return editor.ratioLabel; }
    DevPanelControls& dev() { return editor.devPanelControls; }
    // The index goes straight to devPanelControls.devKnobs, so the caller keeps it within that
    // container; devLabel uses its index the same way.
    InteractiveSlider& devKnob (size_t index) { return editor.devPanelControls.devKnobs[index]; }
    juce::Label& devLabel (size_t index) { return editor.devPanelControls.devLabels[index]; }
    juce::Label& devHeading() { return editor.devPanelControls.heading; }
    BarButton& devPreviousPage() { return editor.devPanelControls.previousPageButton; }
    BarButton& devNextPage() { return editor.devPanelControls.nextPageButton; }
    BarButton& devShape() { return editor.devPanelControls.shapeButton; }
    BarButton& devV3() { return editor.devPanelControls.v3Button; }

    // Slot 0 is A and slot 1 is B, as the tests choose them with slotA ? 0 : 1.
    const juce::String& slotPresetPath (int slot) { return editor.slotPresetPaths[(size_t) slot]; }
    // Reads the editor's cached flag, not the processor's; the tests compare it with what the
    // processor should report after a tick.
    bool slotDirtyCache (int slot) { return editor.slotDirtyCache[slot].load(); }
    int openDialogCount() { return editor.openDialogCount; }
    juce::Component* topDialogHost() { return editor.topDialogHost.getComponent(); }
    juce::Image& classicBackground() { return editor.classicBackground; }
    float modeAmount() { return editor.modeAmount; }
    // True whenever the editor's own Timer runs; the tests treat that timer as the character
    // cross-fade, which stops once modeAmount reaches its target.
    bool crossFadeRunning() { return editor.isTimerRunning(); }
    // Set when a parameter changes, on any thread, and cleared by the poller's tick; the tests
    // expect one tick to clear it even after ten changes.
    bool dirtyCheckPending() { return editor.slotDirtyCheckPending.load(); }
    bool presetDisplayRefreshPending() { return editor.presetDisplayRefreshPending.load(); }

    // The editor's preset list as the preset browser would leave it.
    void setPresetList (std::vector<PresetListEntry> entries)
    {
        // The list and the scanned flag are set together, so the editor uses these entries as its
        // preset list.
        editor.presetList = std::move (entries);
        editor.presetListScanned = true;
    }

    // The preset browser.
    const std::vector<PresetListEntry>& presetList() { return editor.presetList; }
    void setSlotPresetPath (int slot, const juce::String& path) { editor.slotPresetPaths[(size_t) slot] = path; }
    // Null is allowed; with it togglePresetMenu leaves the menu closed.
    void setPresetManager (PresetManager* manager) { editor.presetManager = manager; }
    std::map<juce::String, bool>& folderExpanded() { return editor.folderExpanded; }
    EphemeralOverlay& presetLoadFlash() { return editor.presetLoadFlash; }
    bool presetLoading() { return editor.presetLoading.load(); }
    int busyCount() { return editor.busyCount.load(); }

    // The open preset menu's box and its content, or null.
    juce::CallOutBox* presetMenu() { return dynamic_cast<juce::CallOutBox*> (editor.presetMenuCallout.getComponent()); }

    // Goes through the call-out box's children and returns the first one that is preset menu
    // content.
    BrenDialog::PresetCalloutContent* presetMenuContent()
    {
        if (auto* box = presetMenu())
            for (auto* child : box->getChildren())
                if (auto* content = dynamic_cast<BrenDialog::PresetCalloutContent*> (child))
                    return content;

        // Also reached when no menu is open, because presetMenu() then returns null.
        return nullptr;
    }

    // The A/B state menu's box, as the state menu leaves it when it opens one.
    void setStateMenu (juce::Component* box) { editor.stateMenuCallout = box; }
    juce::Component* stateMenu() { return editor.stateMenuCallout.getComponent(); }
    EphemeralOverlay& slotToast() { return editor.slotToast; }

    /** The editor's key listener, as the window system's key dispatch reaches it. */
    juce::KeyListener& keyListener() { return *editor.keyListener; }

    /** One tick of the editor's 16 ms poller. */
    void tick() { editor.poller.timerCallback(); }
};
