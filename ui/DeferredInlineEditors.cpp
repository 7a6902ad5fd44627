#include "ui/DeferredInlineEditors.h"

namespace BrenUI
{
DeferredInlineEditors::~DeferredInlineEditors()
{
    cancelPendingUpdate();
    deleteAll();
}

void DeferredInlineEditors::retire (std::unique_ptr<juce::Label> editor)
{
    if (editor == nullptr)
        return;

    editors.push_back (std::move (editor));
    triggerAsyncUpdate();
}

void DeferredInlineEditors::handleAsyncUpdate()
{
    deleteAll();
}

void DeferredInlineEditors::deleteAll()
{
    // Nothing may call back into the owner while the labels go.
    for (auto& editor : editors)
    {
        editor->onEditorShow = nullptr;
        editor->onEditorHide = nullptr;
    }

    editors.clear();
}
} // namespace BrenUI
