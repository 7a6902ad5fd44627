#pragma once

// Inline text editors that have finished are retired here and deleted a moment
// later on the message thread, never inside the callback through which they
// closed (a label is still running its own code then). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace BrenUI
{
class DeferredInlineEditors : private juce::AsyncUpdater
{
public:
    DeferredInlineEditors() = default;
    ~DeferredInlineEditors() override;

    void retire (std::unique_ptr<juce::Label> editor);

    bool isEmpty() const noexcept { return editors.empty(); }

private:
    void handleAsyncUpdate() override;
    void deleteAll();

    std::vector<std::unique_ptr<juce::Label>> editors;

    JUCE_DECLARE_NON_COPYABLE (DeferredInlineEditors)
};
} // namespace BrenUI
