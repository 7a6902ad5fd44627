#pragma once

// The editor that the processor hands to the host. It shows the plug-in's real
// editor (the content) through a brenRescale::Surface at the interface size the
// user chose, and passes the host's questions about controls on to the
// content, which never learns its on-screen scale. Message thread only.

#include "ui/RescaleSurface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace brenRescale
{
class Editor : public juce::AudioProcessorEditor,
               private juce::Timer
{
public:
    /** The name is the plug-in's ("Kestrel"); it names the settings file. The
        row font is the size menu's. */
    Editor (juce::AudioProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor> content,
            const juce::String& name, juce::Font rowFont);
    ~Editor() override;

    void resized() override;

    void setControlHighlight (ParameterControlHighlightInfo info) override;
    int getControlParameterIndex (juce::Component& component) override;
    bool supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable) override;

    Surface& getSurface() noexcept { return surface; }
    juce::AudioProcessorEditor& getContent() const noexcept { return content; }

    /** Every 200 ms: the wrapper sets its host context on this editor only. */
    void timerCallback() override;

private:
    juce::AudioProcessorEditor& content;  // owned by the surface
    Surface surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace brenRescale
