/*
 * Implements the AAX automation shortcut for the editor. A single key-state reader reports which
 * keys are physically held, and automationModifiers turns that into 0, 1 or 2. tagComponent stores
 * a parameter index on each bound control. Under the AAX wrapper the Editor owns a GestureShield
 * that covers it, follows its size and stays above every later child. The shield's hitTest claims
 * a point only while the shortcut and the left button are held over an enabled tagged control;
 * mouseDown then records the index that getControlParameterIndex hands to the wrapper.
 */
#include "ui/AaxAutomationEditor.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif

namespace brenAaxAutomation
{
// Stored as an int; findParameterAt casts it back and rechecks it with isAutomatableIndex before
// answering.
const juce::Identifier automationParameterProperty { "brenAaxAutomationParameter" };

namespace
{
short systemKeyState ([[maybe_unused]] int virtualKeyCode)
{
   #if JUCE_WINDOWS
    return GetAsyncKeyState (virtualKeyCode);
   #else
    return 0;
   #endif
}

KeyStateReader& keyStateReader()
{
    // A function-local static, so setKeyStateReader replaces this same object that every isHeld
    // call reads.
    static KeyStateReader reader { systemKeyState };
    return reader;
}

bool isHeld (int virtualKeyCode)
{
    // Only the high bit counts: 0x8001 is held, 0x0001 is not.
    return (keyStateReader() (virtualKeyCode) & 0x8000) != 0;
}

bool isAutomatableIndex (const juce::AudioProcessor& processor, int index)
{
    const auto& parameters = processor.getParameters();
    return index >= 0 && index < parameters.size() && parameters[index]->isAutomatable();
}
} // namespace

void setKeyStateReader (KeyStateReader reader)
{
    // Calling an empty std::function throws, so an empty reader falls back to the system one.
    keyStateReader() = reader ? std::move (reader) : KeyStateReader { systemKeyState };
}

int automationModifiers()
{
    const bool windowsKey = isHeld (virtualKey::leftWindows) || isHeld (virtualKey::rightWindows);

    // Ctrl with either Windows key gives 1, adding Alt gives 2, and adding Shift or another mouse
    // button gives 0.
    if (! isHeld (virtualKey::control) || ! windowsKey || isHeld (virtualKey::shift)
        || isHeld (virtualKey::rightButton) || isHeld (virtualKey::middleButton))
        return 0;

    return isHeld (virtualKey::alt) ? 2 : 1;
}

void tagComponent (juce::Component& component, juce::AudioProcessorValueTreeState& parameterState,
                   const juce::String& parameterID)
{
    if (parameterState.processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
        return;

    // Removed first, so rebinding a control to a missing or non-automatable parameter leaves no
    // stale index behind.
    component.getProperties().remove (automationParameterProperty);

    if (auto* parameter = parameterState.getParameter (parameterID); parameter != nullptr && parameter->isAutomatable())
        component.getProperties().set (automationParameterProperty, parameter->getParameterIndex());
}

//==============================================================================
Editor::Editor (juce::AudioProcessor& processorToControl)
    : juce::AudioProcessorEditor (processorToControl)
{
    // Without a shield, getControlParameterIndex answers -1 for every component.
    if (processorToControl.wrapperType == juce::AudioProcessor::wrapperType_AAX)
        shield = std::make_unique<GestureShield> (*this);
}

Editor::~Editor()
{
    shield.reset();
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    // Only the shield itself answers, because it is the component that took the press in hitTest.
    if (shield != nullptr && &component == shield.get())
        return shield->getParameterIndex();

    return -1;
}

//==============================================================================
Editor::GestureShield::GestureShield (Editor& editor)
    : owner (editor)
{
    // The shield never takes focus, stays hidden from accessibility, and takes clicks itself but
    // none for children.
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (true, false);
    setAccessible (false);

    owner.addAndMakeVisible (this);
    setBounds (0, 0, owner.getWidth(), owner.getHeight());
    owner.addComponentListener (this);
}

Editor::GestureShield::~GestureShield()
{
    owner.removeComponentListener (this);
}

// Returning false lets the press fall through to the control beneath; searching stops the
// recursion when findParameterAt's getComponentAt asks this shield again.
bool Editor::GestureShield::hitTest (int x, int y)
{
    // A modal component (a dialog, a menu) always gets its clicks.
    return ! searching
        && isHeld (virtualKey::leftButton)
        && automationModifiers() != 0
        && juce::Component::getCurrentlyModalComponent() == nullptr
        && findParameterAt ({ x, y }).found;
}

void Editor::GestureShield::mouseDown (const juce::MouseEvent& event)
{
    // Reset first, so any press that is not the shortcut leaves -1 for the wrapper.
    parameterIndex = -1;

    if (automationModifiers() == 0)
        return;

    // Rechecked from the event: only a plain left press counts.
    if (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown() || event.mods.isMiddleButtonDown())
        return;

    const auto result = findParameterAt (event.getPosition());
    parameterIndex = result.found ? result.index : -1;
    // The wrapper's own mouse listener runs next and reads the index through
    // getControlParameterIndex.
}

Editor::GestureShield::Found Editor::GestureShield::findParameterAt (juce::Point<int> point)
{
    const juce::ScopedValueSetter<bool> searchingNow (searching, true);

    // Converts to the owner's coordinates; the shield is skipped because its hitTest refuses while
    // searching is set.
    auto* hit = owner.getComponentAt (owner.getLocalPoint (this, point));

    if (hit == nullptr)
        return { false, -1 };

    // Typing into a text field is never intercepted.
    for (auto* c = hit; c != nullptr && c != &owner; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return { false, -1 };

    // Walks up from the hit component to the editor, and the first tagged component wins; a
    // disabled component or disabled parent on the way refuses the point.
    for (auto* c = hit; c != &owner; c = c->getParentComponent())
    {
        if (c == nullptr || ! c->isEnabled())
            return { false, -1 };

        if (auto* parent = c->getParentComponent(); parent != nullptr && ! parent->isEnabled())
            return { false, -1 };

        if (const auto* tag = c->getProperties().getVarPointer (automationParameterProperty))
        {
            const int index = static_cast<int> (*tag);
            // A tagged control with a stale index still reports found with index -1, so the shield
            // takes the press but names no parameter.
            return { true, isAutomatableIndex (owner.processor, index) ? index : -1 };
        }
    }

    return { false, -1 };
}

void Editor::GestureShield::componentMovedOrResized (juce::Component&, bool, bool)
{
    setBounds (0, 0, owner.getWidth(), owner.getHeight());
}

void Editor::GestureShield::componentChildrenChanged (juce::Component&)
{
    // Components added later (panels, overlays, dialogs) never end up above
    // the shield.
    if (reordering)
        return;

    // toFront reorders the owner's children and calls back here; reordering breaks that loop.
    const juce::ScopedValueSetter<bool> reorderingNow (reordering, true);
    toFront (false);
}
} // namespace brenAaxAutomation
