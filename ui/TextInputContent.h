#pragma once

// Dialog contents that ask for a text: the header row, a message, a text field
// and two buttons. TextInputContent is the general form (single- or
// multi-line); PresetNameContent is the "Save Preset" name dialog built on it.
//
// A single-line field answers Return itself, through onReturn; a multi-line
// field takes Return as a new line, and only Ctrl+Return (handled by the dialog
// host) confirms. A focused field keeps Escape for itself, so Escape does not
// cancel a text dialog while the field has the focus: the cancel button does.

#include "ui/BarButton.h"
#include "ui/BrenModalContent.h"
#include "ui/DialogParts.h"
#include "ui/ModalMessageLabel.h"

#include <functional>

namespace BrenDialog
{
class BrenDialogTextEditor : public juce::TextEditor
{
public:
    // Runs instead of the framework's Return handling when set.
    std::function<void()> returnHandler;

    void returnPressed() override;
};

class TextInputContent : public BrenModalContent
{
public:
    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 384;

    TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText,
                      bool singleLine);

    bool acceptsReturnKey() const override { return singleLine; }
    void resized() override;

    // What Return in a single-line field does; the dialog's wiring sets it.
    std::function<void()> onReturn;

    DialogHeader header;
    Brenmark::ui::ModalMessageLabel message;
    BrenDialogTextEditor textField;
    BarButton confirmButton;
    BarButton cancelButton;

protected:
    // Lays out the header and returns its row height.
    int layOutHeader (int rowHeight);
    void layOutButtons();

private:
    const bool singleLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputContent)
};

class PresetNameContent : public TextInputContent
{
public:
    static constexpr int contentWidth = 640;
    static constexpr int contentHeight = 224;

    PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialName);

    void resized() override;
};
} // namespace BrenDialog
