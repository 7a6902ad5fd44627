/*
 * Runs the life of a floating text field. show registers the capsule as a global mouse listener
 * and starts a timer-driven fade-in. commit and dismiss stop that listening, call their callback
 * and start a fade-out. When the fade-out ends, the timer calls onClosed and deletes the capsule.
 * Once the state is fadingOut, further ends are ignored, so commit and dismiss each act only once
 * per fade-out. Time comes from the clock that is passed in, not from the timer's ticks.
 */
#include "ui/InlineInputCapsule.h"

#include "ui/TypedEntryFocus.h"

namespace
{
// About 60 ticks a second, so each 50 ms fade takes three or four ticks.
constexpr int tickMs = 16;
constexpr double fadeInMs = 50.0;
constexpr double fadeOutMs = 50.0;
constexpr int capsuleWidth = 64;
constexpr int capsuleHeight = 32;
constexpr int fieldInset = 8; // left and right of the text field
} // namespace

InlineInputCapsule::InlineInputCapsule (BrenUI::MillisecondClock clockToUse)
    : clock (std::move (clockToUse))
{
    setVisible (false);
    setAlpha (0.0f);
    addChildComponent (textField);

    textField.onReturnKey = [this] { commit(); };
    textField.onEscapeKey = [this] { dismiss(); };
    textField.onFocusLost = [this]
    {
        // A focus loss during the fade-out is ignored, and otherwise it ends the entry only when
        // TypedEntryFocus::lossEndsEntry says so.
        if (state != fadingOut && BrenUI::TypedEntryFocus::lossEndsEntry (textField))
            dismiss();
    };
}

InlineInputCapsule::~InlineInputCapsule()
{
    // Deregistering first keeps the desktop from calling a deleted listener, and with the
    // callbacks cleared, any dismiss reached during teardown calls none of them.
    stopListeningToMouse();
    stopTimer();
    onCommit = nullptr;
    onDismiss = nullptr;
    onClosed = nullptr;
}

void InlineInputCapsule::show (juce::Component& parent, juce::Rectangle<int> target,
                               juce::Colour colour, const juce::Font& font)
{
    // Registered so that a press anywhere on the desktop reaches mouseDown, even outside the
    // parent.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    listeningToMouse = true;

    parent.addAndMakeVisible (this);
    // For example, a target centred at (200, 100) gives bounds (168, 84, 64, 32).
    setBounds (target.getCentreX() - capsuleWidth / 2, target.getCentreY() - capsuleHeight / 2,
               capsuleWidth, capsuleHeight);

    const auto fontHeight = juce::roundToInt (font.getHeight());
    // For example, a 16 px font gives a field 48 x 18 at y = 7; jmax keeps the offset at zero when
    // the font is taller than the capsule.
    textField.setBounds (fieldInset, juce::jmax (0, (getHeight() - fontHeight - 2) / 2),
                         juce::jmax (0, getWidth() - 2 * fieldInset), fontHeight + 2);

    textField.setJustification (juce::Justification::centred);
    textField.setMultiLine (false);
    textField.setFont (font);
    // Background, outlines and selection are transparent, so only the text and the caret show,
    // matching the empty paint.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::highlightColourId })
        textField.setColour (id, juce::Colours::transparentBlack);
    for (auto id : { (int) juce::TextEditor::textColourId, (int) juce::TextEditor::highlightedTextColourId,
                     (int) juce::CaretComponent::caretColourId })
        textField.setColour (id, colour);

    // Each show starts from an empty field; the font is applied again so that new typing uses it.
    textField.setText ({}, false);
    textField.applyFontToAllText (font);
    textField.setCaretPosition (0);
    textField.setVisible (true);
    // The field takes the focus before the caret is shown, so the caret appears in a focused
    // field.
    BrenUI::TypedEntryFocus::takeKeyboard (textField);
    textField.setCaretVisible (true);

    state = fadingIn;
    phaseStart = clock();
    startTimer (tickMs);
    toFront (false);
}

void InlineInputCapsule::commit()
{
    // A Return after an end has already begun is ignored, so onCommit cannot follow an earlier
    // commit or dismiss.
    if (state == fadingOut)
        return;

    stopListeningToMouse();

    // The callback may end the entry and delete this capsule.
    juce::Component::SafePointer<InlineInputCapsule> self (this);

    if (onCommit != nullptr)
        onCommit (textField.getText().trim());

    // The fade-out starts only if the callback left the capsule alive.
    if (self != nullptr)
        startFadeOut();
}

void InlineInputCapsule::dismiss()
{
    if (state == fadingOut)
        return;

    stopListeningToMouse();

    juce::Component::SafePointer<InlineInputCapsule> self (this);

    if (onDismiss != nullptr)
        onDismiss();

    if (self != nullptr)
        startFadeOut();
}

void InlineInputCapsule::startFadeOut()
{
    state = fadingOut;
    phaseStart = clock();
    startTimer (tickMs);
}

void InlineInputCapsule::stopListeningToMouse()
{
    if (listeningToMouse)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (this);
        listeningToMouse = false;
    }
}

void InlineInputCapsule::mouseDown (const juce::MouseEvent& e)
{
    // Presses inside the capsule's own screen bounds leave it open, and the field handles them
    // itself.
    if (! getScreenBounds().contains (e.getScreenPosition()))
        dismiss();
}

void InlineInputCapsule::paint (juce::Graphics&)
{
    // Only the text field shows.
}

void InlineInputCapsule::timerCallback()
{
    // Casting the difference to uint32 keeps it right when the clock wraps: phaseStart 0xFFFFFFF0
    // with the clock at 0x10 gives 32 ms.
    const auto elapsed = (double) (juce::uint32) (clock() - phaseStart);

    if (state == fadingIn)
    {
        // For example, 25 ms gives alpha 0.5; from 50 ms on, the alpha is 1, the state becomes
        // shown and the ticks stop.
        const auto alpha = juce::jlimit (0.0, 1.0, elapsed / fadeInMs);
        setAlpha ((float) alpha);

        if (alpha >= 1.0)
        {
            state = shown;
            stopTimer();
        }
    }
    else if (state == fadingOut)
    {
        const auto progress = juce::jlimit (0.0, 1.0, elapsed / fadeOutMs);
        setAlpha ((float) (1.0 - progress));

        if (progress >= 1.0)
        {
            // The timer stops before onClosed runs; delete this comes last, and no member is
            // touched after it.
            stopTimer();

            if (onClosed != nullptr)
                onClosed();

            delete this;
        }
    }
    else
    {
        // The shown state has nothing to animate.
        stopTimer();
    }
}
