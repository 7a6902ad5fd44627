#pragma once

// The plug-in's editor on a real processor, shown in a window of its own on the
// test's X server, with the helpers that drive it the way the window system
// and a host do: mouse and keys through the window's peer, parameter changes
// from the host, the editor's and the processor's poller ticks, and the
// message queue run for a while (no modal loop: the plug-in has none).

#include "EditorInspector.h"
#include "engine/ParameterTable.h"
#include "support/WindowTestSupport.h"
#include "ui/ShortcutPreference.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrel::test
{
// Keys as the X server delivers them: a letter with Ctrl arrives with a control
// character as its text and the letter as its key code.
inline juce::KeyPress letterKey (char letter, juce::ModifierKeys mods = {})
{
    const auto text = mods.isCtrlDown() ? (juce::juce_wchar) (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) letter) - 'A' + 1)
                                        : (juce::juce_wchar) letter;
    return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) letter), mods, text);
}

inline juce::KeyPress shiftArrow (int keyCode) { return juce::KeyPress (keyCode, juce::ModifierKeys::shiftModifier, 0); }

// A left press, and its release unless asked not to, through the window's
// peer, as the window system delivers them.
inline void press (juce::Component& window, juce::Point<float> at, bool release = true)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto send = [peer, at] (juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    send ({});
    send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    if (release)
        send ({});
}

// Counts the change gestures that reach the host.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.add (index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.add (index); }

    juce::Array<int> begins, ends;
};

class EditorWindowTest : public ::testing::Test
{
public:
    KestrelAudioProcessor processor;
    std::unique_ptr<KestrelAudioProcessorEditor> editor;
    std::unique_ptr<KestrelEditorInspector> inspect;

    void SetUp() override
    {
        // Every editor reads the shared shortcut preference when it opens; a
        // file left by an earlier test would decide the switch for this one.
        brenUiShortcuts::preferenceFile (brenUiShortcuts::productName).deleteFile();
    }

    void TearDown() override
    {
        inspect.reset();
        editor.reset();
        runMessages (0);
    }

    // A new editor on the processor, in place of any earlier one.
    void open()
    {
        inspect.reset();
        editor = std::make_unique<KestrelAudioProcessorEditor> (processor);
        inspect = std::make_unique<KestrelEditorInspector> (*editor);
        editor->openWebPage = [this] (const juce::URL& url) { openedPages.add (url.toString (false)); };
    }

    void showInWindow()
    {
        auto* peer = showAsWindow (*editor, { 10, 10 });
        ASSERT_NE (peer, nullptr);

        // A component takes the keyboard focus only in a window the X server
        // has focused, and a loaded server may not have done so yet: ask until
        // it has. Its focus event arrives a little later still, and JUCE then
        // gives the focus to the editor again; let that happen before a test
        // moves the focus.
        ASSERT_TRUE (runMessagesUntil ([this, peer]
                                       {
                                           editor->grabKeyboardFocus();
                                           return peer->isFocused() && editor->hasKeyboardFocus (true);
                                       },
                                       5000));
        runMessages (150);
    }

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* found = processor.parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // A change from the host, in the parameter's own units.
    void setValue (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float rawValue (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // One tick of the processor's poller (its change message delivered at once),
    // then one of the editor's.
    void tickBoth()
    {
        processor.poller.timerCallback();
        processor.dispatchPendingMessages();
        inspect->tick();
    }

    bool key (const juce::KeyPress& k) { return editor->getPeer()->handleKeyPress (k); }

    // A left click through the window's peer, at a point of the editor.
    void click (juce::Point<float> at)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);

        for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                           juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    void click (juce::Component& c)
    {
        click (editor->getLocalArea (c.getParentComponent(), c.getBounds()).getCentre().toFloat());
    }

    juce::StringArray openedPages;
};
} // namespace kestrel::test
