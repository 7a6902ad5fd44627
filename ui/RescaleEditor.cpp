/*
 * Shows the plug-in's own editor inside a rescaling surface and answers the host's questions about
 * controls by asking that content. A 200 ms timer keeps copying this outer editor's host context
 * to the content, so the content stays current without knowing its scale.
 */
#include "ui/RescaleEditor.h"

namespace brenRescale
{
namespace
{
constexpr int hostContextIntervalMs = 200;
}

// content is declared before surface, so it binds to the object before the unique_ptr is moved
// into the surface. The lambda resizes this editor, and resized() then passes the new bounds on to
// the surface.
Editor::Editor (juce::AudioProcessor& processorToShow, std::unique_ptr<juce::AudioProcessorEditor> contentToShow,
                const juce::String& name, juce::Font rowFont)
    : juce::AudioProcessorEditor (processorToShow),
      content (*contentToShow),
      surface (std::move (contentToShow), name, std::move (rowFont),
               [this] (int width, int height) { setSize (width, height); })
{
    addAndMakeVisible (surface);
    // Requests the stored size without saving it again. The request reaches setSize through the
    // callback, and the surface confirms it on later ticks.
    surface.applyPercent (surface.getStoredPercent(), false);
    startTimer (hostContextIntervalMs);
}

Editor::~Editor()
{
    stopTimer();
}

void Editor::resized()
{
    surface.setBounds (0, 0, getWidth(), getHeight());
}

void Editor::setControlHighlight (ParameterControlHighlightInfo info)
{
    content.setControlHighlight (info);
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    return content.getControlParameterIndex (component);
}

bool Editor::supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable)
{
    return content.supportsHostMIDIControllerPresence (hostMIDIControllerIsAvailable);
}

void Editor::timerCallback()
{
    content.setHostContext (getHostContext());
}
} // namespace brenRescale
