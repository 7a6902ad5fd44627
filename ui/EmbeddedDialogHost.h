#pragma once

// The dialog host that showEmbeddedDialog puts over its parent: a
// ModalTransitionHost that centres its content and turns Escape and Return into
// the dialog's result (0 cancel, 1 confirm). It sees only the keys that the
// focused component inside it leaves alone, so a focused text field keeps
// Escape and a single-line field answers Return itself.
//
// Message thread only.

#include "ui/ModalTransitionHost.h"

#include <functional>

namespace BrenDialog
{
// The result codes a dialog reports.
namespace DialogResult
{
constexpr int cancel = 0;  // Escape, the cancel button
constexpr int confirm = 1; // Return where the content takes it, Ctrl+Return, the confirm button
} // namespace DialogResult

class EmbeddedDialogHost : public Brenmark::ui::ModalTransitionHost
{
public:
    // Size given to a content that has none.
    static constexpr int defaultContentWidth = 640;
    static constexpr int defaultContentHeight = 384;

    EmbeddedDialogHost (juce::Component* content, std::function<void (int)> onResult);

    void setResultCallback (std::function<void (int)> newOnResult);

    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    juce::Component* content; // owned by the base
    std::function<void (int)> onResult;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};
} // namespace BrenDialog
