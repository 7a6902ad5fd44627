#pragma once

// Lets an AAX host's automation shortcut (Ctrl and a Windows key, with or
// without Alt, plus a left click) find the parameter of the control under the
// mouse. The AAX wrapper asks the editor which parameter the pressed component
// controls; the plug-in's controls are composites whose pressed child knows
// nothing of parameters. So, under the AAX wrapper only, the editor lays an
// invisible GestureShield over itself: it lets every press through, except
// while the shortcut is held over a tagged control, when it takes the press
// and answers with that control's parameter index. Controls are tagged through
// tagComponent when the editor binds them. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace brenAaxAutomation
{
/** The component property holding the index (in the processor's flat
    parameter list) of the parameter that a control drives. */
extern const juce::Identifier automationParameterProperty;

/** Windows virtual-key codes of the keys and buttons the shortcut reads. */
namespace virtualKey
{
inline constexpr int leftButton = 0x01;
inline constexpr int rightButton = 0x02;
inline constexpr int middleButton = 0x04;
inline constexpr int shift = 0x10;
inline constexpr int control = 0x11;
inline constexpr int alt = 0x12;
inline constexpr int leftWindows = 0x5B;
inline constexpr int rightWindows = 0x5C;
} // namespace virtualKey

/** Reads the operating system's state of one key or button at the moment of
    the call, as Windows' GetAsyncKeyState does: held when the high bit of the
    result is set. JUCE tracks no Windows key, so the state comes from the
    system: GetAsyncKeyState on Windows, nothing held elsewhere. */
using KeyStateReader = std::function<short (int virtualKeyCode)>;

/** Replaces the reader (tests); an empty function restores the system's. */
void setKeyStateReader (KeyStateReader reader);

/** 0 when the shortcut is not held (Ctrl and a Windows key, without Shift,
    without the right or middle button), 2 when it is held with Alt, else 1. */
int automationModifiers();

/** Tags a control with the index of its parameter, under the AAX wrapper only.
    A missing or non-automatable parameter leaves the control untagged. */
void tagComponent (juce::Component& component, juce::AudioProcessorValueTreeState& parameterState,
                   const juce::String& parameterID);

class Editor : public juce::AudioProcessorEditor
{
public:
    class GestureShield;

    explicit Editor (juce::AudioProcessor& processor);
    ~Editor() override;

    /** The shield's parameter index when asked about the shield, else -1. */
    int getControlParameterIndex (juce::Component& component) override;

    /** Null unless the processor runs under the AAX wrapper. */
    GestureShield* getGestureShield() const noexcept { return shield.get(); }

private:
    std::unique_ptr<GestureShield> shield;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

class Editor::GestureShield : public juce::Component,
                              private juce::ComponentListener
{
public:
    explicit GestureShield (Editor& owner);
    ~GestureShield() override;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** The index found by the last press, -1 when none. */
    int getParameterIndex() const noexcept { return parameterIndex; }

private:
    struct Found
    {
        bool found;
        int index;
    };

    /** The tagged control beneath a point of the shield, if any. */
    Found findParameterAt (juce::Point<int> point);

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component& component) override;

    int parameterIndex = -1;
    Editor& owner;
    bool searching = false;   // the shield's own hit test refuses while it looks beneath itself
    bool reordering = false;  // set while it brings itself to the front

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureShield)
};
} // namespace brenAaxAutomation
