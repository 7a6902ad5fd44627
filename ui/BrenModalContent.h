#pragma once

// The base of every dialog content: a dark rounded panel with its own
// BrenDialogLookAndFeel, which its children (and the host, once wired) draw
// with. acceptsReturnKey tells the dialog host whether a plain Return confirms
// the dialog; Ctrl+Return always does.

#include "ui/BrenDialogLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrenDialog
{
class BrenModalContent : public juce::Component
{
public:
    static constexpr float cornerRadius = 12.0f;

    BrenModalContent();
    ~BrenModalContent() override;

    void paint (juce::Graphics& g) override;

    virtual bool acceptsReturnKey() const { return true; }

    BrenDialogLookAndFeel& getDialogLookAndFeel() noexcept { return lookAndFeel; }

private:
    BrenDialogLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrenModalContent)
};
} // namespace BrenDialog
