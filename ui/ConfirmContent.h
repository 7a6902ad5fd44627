#pragma once

// A question, warning or error: the header row, the message and one or two
// buttons. Captions show in upper case; an empty cancel text leaves a single,
// centred button (a plain message). 480 px wide, as tall as the message needs
// between 180 and 360 px; a longer message scrolls.

#include "ui/BarButton.h"
#include "ui/BrenModalContent.h"
#include "ui/DialogParts.h"
#include "ui/ModalMessageLabel.h"

namespace BrenDialog
{
class ConfirmContent : public BrenModalContent
{
public:
    static constexpr int contentWidth = 480;
    static constexpr int minHeight = 180;
    static constexpr int maxHeight = 360;

    ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                    const juce::String& cancelText);

    void resized() override;

    DialogHeader header;
    Brenmark::ui::ModalMessageLabel message;
    BarButton confirmButton;
    BarButton cancelButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmContent)
};
} // namespace BrenDialog
