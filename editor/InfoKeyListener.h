#pragma once

// The editor's keyboard listener: turns single keys into editor commands.

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrenDialog
{
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (juce::Component* editorToServe) : editor (editorToServe) {}
    ~InfoKeyListener() override { editor = nullptr; }

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::Component::SafePointer<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoKeyListener)
};
} // namespace BrenDialog
