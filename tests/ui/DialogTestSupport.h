#pragma once

// A stand-in for the plug-in's editor as a dialog parent, with a clock the
// tests move by hand, and the wiring the editor's dialog calls use: confirm and
// cancel buttons finish with 1 and 0, the host draws with the content's
// look-and-feel, and the name dialog selects its text and confirms on Return.

#include "support/WindowTestSupport.h"
#include "ui/ConfirmContent.h"
#include "ui/ShowEmbeddedDialog.h"
#include "ui/TextInputContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace kestrel::test
{
class DialogParentStandIn : public juce::Component,
                            public BrenDialog::DialogParent
{
public:
    static constexpr int width = 832;
    static constexpr int height = 480;

    DialogParentStandIn() { setSize (width, height); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

    ~DialogParentStandIn() override
    {
        // As the editor does: its dialogs go with it.
        if (deleteDialogsOnDestruction)
            stack.deleteAll();
    }

    void dialogOpened (juce::Component* host) override
    {
        auto* transition = dynamic_cast<Brenmark::ui::ModalTransitionHost*> (host);
        openedWhileTransparent.push_back (transition != nullptr && transition->backdropLevel() == 0.0f
                                          && transition->getContent()->getAlpha() == 0.0f);

        if (transition != nullptr)
            transition->setClock ([this] { return now; });

        stack.push (host);
        ++openedCount;
    }

    void dialogClosed (juce::Component* host) override
    {
        closedHosts.push_back (host);
        closedWhileStillChild.push_back (host->getParentComponent() == this);
        stack.remove (host);
    }

    // Moves the clock and runs one timer step of every host that is fading.
    void advance (double ms)
    {
        now += ms;

        std::vector<juce::Component::SafePointer<Brenmark::ui::ModalTransitionHost>> hosts;

        for (auto* child : getChildren())
            if (auto* host = dynamic_cast<Brenmark::ui::ModalTransitionHost*> (child))
                hosts.emplace_back (host);

        for (auto& host : hosts)
            if (host != nullptr)
                host->timerCallback();
    }

    std::vector<Brenmark::ui::ModalTransitionHost*> hosts() const
    {
        std::vector<Brenmark::ui::ModalTransitionHost*> result;

        for (auto* child : getChildren())
            if (auto* host = dynamic_cast<Brenmark::ui::ModalTransitionHost*> (child))
                result.push_back (host);

        return result;
    }

    BrenDialog::DialogStack stack;
    double now = 1000.0;
    int openedCount = 0;
    std::vector<bool> openedWhileTransparent;
    std::vector<juce::Component*> closedHosts;
    std::vector<bool> closedWhileStillChild;
    bool deleteDialogsOnDestruction = true;
};

inline void wireButtons (BarButton& confirm, BarButton& cancel, BrenDialog::BrenModalContent& content,
                         juce::Component* host, const std::function<void (int)>& finish)
{
    confirm.onClick = [finish] { finish (1); };
    cancel.onClick = [finish] { finish (0); };
    host->setLookAndFeel (&content.getDialogLookAndFeel());
}

// Shows a confirmation over parent; results land in results. finishOut, when
// given, receives the dialog's finish function.
inline void showConfirm (juce::Component* parent, const juce::String& message, const juce::String& confirmText,
                         const juce::String& cancelText, std::vector<int>& results,
                         std::function<void (int)>* finishOut = nullptr)
{
    BrenDialog::showEmbeddedDialog<BrenDialog::ConfirmContent> (
        parent,
        [=] { return new BrenDialog::ConfirmContent ("Question", message, confirmText, cancelText); },
        [finishOut] (BrenDialog::ConfirmContent* content, juce::Component* host, std::function<void (int)> finish) {
            wireButtons (content->confirmButton, content->cancelButton, *content, host, finish);
            if (finishOut != nullptr)
                *finishOut = finish;
        },
        [&results] (BrenDialog::ConfirmContent*, int result) { results.push_back (result); });
}

using NameResult = std::pair<int, juce::String>;

// Also runs the messages that opening leaves queued (the field's text value
// among them), as the message loop would before the user can type.
inline void showPresetName (juce::Component* parent, const juce::String& initialName, std::vector<NameResult>& results)
{
    BrenDialog::showEmbeddedDialog<BrenDialog::PresetNameContent> (
        parent,
        [=] { return new BrenDialog::PresetNameContent ("Save Preset", "Enter a name for the new preset", initialName); },
        [] (BrenDialog::PresetNameContent* content, juce::Component* host, std::function<void (int)> finish) {
            wireButtons (content->confirmButton, content->cancelButton, *content, host, finish);
            content->onReturn = [finish] { finish (1); };
            content->textField.grabKeyboardFocus();
            content->textField.setCaretPosition (0);
            content->textField.setHighlightedRegion ({ 0, content->textField.getTotalNumChars() });
        },
        [&results] (BrenDialog::PresetNameContent* content, int result) {
            results.emplace_back (result, content != nullptr ? content->textField.getText() : juce::String());
        });
    pumpMessages();
}

inline const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
inline const juce::KeyPress returnKey { juce::KeyPress::returnKey };
inline const juce::KeyPress ctrlReturnKey { juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0 };

// A message of count lines, "Line 1" to "Line <count>": long enough, from about
// six lines, to make a dialog grow, and at forty to make it scroll.
inline juce::String numberedLines (int count)
{
    juce::StringArray result;

    for (int i = 1; i <= count; ++i)
        result.add ("Line " + juce::String (i));

    return result.joinIntoString ("\n");
}
} // namespace kestrel::test
