#pragma once

// The look-and-feel of every dialog content (and of its host): the embedded
// typefaces of BrenGlobalLNF, no window decorations, and the dialogs' text
// fields: a rounded dark field whose white outline shows only while it has the
// keyboard focus.

#include "ui/BrenGlobalLNF.h"

namespace BrenDialog
{
class BrenDialogLookAndFeel : public BrenGlobalLNF
{
public:
    static constexpr float textFieldCornerRadius = 12.0f;
    static constexpr float focusOutlineThickness = 2.0f;

    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override {}
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                     const juce::Image*, bool) override {}

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};
} // namespace BrenDialog
