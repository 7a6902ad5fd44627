/*
 * Edits a high-pass cutoff that lives with the owner, never in the box. Mouse input goes through
 * setValue, which rounds and limits the value and writes it out; refreshTargets then reads the
 * value back, combines it with the hover state, and compares the result with the current fade
 * targets. When a target changes, refreshTargets records the clock time and the starting colour or
 * outgoing caption, and advanceAnimations moves both along a smoothstep curve from those times.
 * The timer, paint and every mouse handler call refreshTargets, so a value changed by the host
 * shows within one tick.
 */
#include "ui/ScHpfControl.h"

#include "ui/BrenFonts.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
// About 62 ticks a second, so a 250 ms fade is drawn over roughly 16 frames.
constexpr int tickMs = 16;
constexpr double fadeMs = 250.0;
// A 100-pixel drag moves the cutoff by 40 Hz, or by 20 Hz with Shift.
constexpr float dragHzPerPixel = 0.4f;
constexpr float fineDragHzPerPixel = 0.2f; // with Shift
constexpr float wheelStepHz = 1.0f;
constexpr float cornerRadius = 12.0f;
constexpr float captionFontHeight = 15.0f;
constexpr int captionInset = 3; // pixels kept free left and right of the caption

const juce::Colour offColour = BrenUI::Palette::charcoal;
const juce::Colour offHoverColour = BrenUI::Palette::midGrey;
const juce::Colour onColour = BrenUI::Palette::green;
const juce::Colour onHoverColour = BrenUI::Palette::lightGreen;
} // namespace

// Starts with the off colour and caption; no timer runs until setCallbacks.
ScHpfControl::ScHpfControl()
    : colour (offColour), colourFrom (offColour), colourTarget (offColour),
      incomingCaption (captionFor (0.0f))
{
}

ScHpfControl::~ScHpfControl()
{
    // Stopped first so no tick reaches refreshTargets while members are being destroyed.
    stopTimer();

    // A box taken away between press and release still closes the gesture its
    // press opened, or the host would keep the parameter in a gesture forever.
    if (dragging)
    {
        dragging = false;
        endGesture();
    }
}

void ScHpfControl::setCallbacks (std::function<float()> newReadValue,
                                 std::function<void (float)> newWriteValue,
                                 std::function<void()> newOnGestureBegin,
                                 std::function<void()> newOnGestureEnd)
{
    readValue = std::move (newReadValue);
    writeValue = std::move (newWriteValue);
    onGestureBegin = std::move (newOnGestureBegin);
    onGestureEnd = std::move (newOnGestureEnd);

    setWantsKeyboardFocus (false);

    // Snaps colour and caption to the current value without a fade, so installing the callbacks
    // never animates away from the constructor's off state.
    colour = colourFrom = colourTarget = targetColour();
    colourFading = false;
    outgoingCaption = {};
    incomingCaption = captionFor (readHz());
    captionProgress = 1.0f;
    captionFading = false;

    startTimer (tickMs);
    repaint();
}

// For example, 9.6 is sent as 0 even though it would round to 10, 120.4 as 120, and 300 as 250.
void ScHpfControl::setValue (float hz)
{
    // NaN counts as off, like anything else that is not at least 10 Hz.
    const auto sent = hz >= minimumOnHz
                          ? (float) juce::jlimit ((int) minimumOnHz, (int) maximumHz, juce::roundToInt (hz))
                          : 0.0f;

    if (writeValue != nullptr)
        writeValue (sent);

    refreshTargets();
    repaint();
}

juce::String ScHpfControl::captionFor (float hz)
{
    // Written as a negated >= so that NaN also gives OFF.
    if (! (hz >= minimumOnHz))
        return "SC HPF: OFF";

    // The value is rounded only for display: 120.4 shows as "SC HPF: 120hz".
    return "SC HPF: " + juce::String (juce::roundToInt (hz)) + "hz";
}

void ScHpfControl::setClock (BrenUI::MillisecondClock newClock)
{
    clock = std::move (newClock);
}

float ScHpfControl::readHz() const
{
    return readValue != nullptr ? readValue() : 0.0f;
}

juce::Colour ScHpfControl::targetColour() const
{
    // On or off is judged from the value read back, not from the value last sent.
    const bool on = readHz() >= minimumOnHz;
    const bool hovered = isMouseOver();

    if (on)
        return hovered ? onHoverColour : onColour;

    return hovered ? offHoverColour : offColour;
}

//==============================================================================
float ScHpfControl::fadeProgress (juce::uint32 start) const
{
    // The difference is taken as an unsigned 32-bit value, so elapsed time stays correct across a
    // counter wrap; 125 ms of 250 gives t = 0.5 and s = 0.5, while t = 0.25 gives s = 0.15625.
    const auto t = juce::jlimit (0.0, 1.0, (double) (juce::uint32) (clock() - start) / fadeMs);
    return (float) ((3.0 - 2.0 * t) * t * t); // smoothstep
}

void ScHpfControl::advanceAnimations()
{
    if (colourFading)
    {
        const auto s = fadeProgress (colourStart);
        colour = colourFrom.interpolatedWith (colourTarget, s);

        if (s >= 1.0f)
        {
            colourFading = false;
            colour = colourTarget;
        }
    }
    else
    {
        colour = colourTarget;
    }

    if (captionFading)
    {
        captionProgress = fadeProgress (captionStart);

        if (captionProgress >= 1.0f)
        {
            captionProgress = 1.0f;
            // Clearing the outgoing caption stops paint from drawing it.
            outgoingCaption = {};
            captionFading = false;
        }
    }
    else
    {
        captionProgress = 1.0f;
    }
}

void ScHpfControl::refreshTargets()
{
    // Brings the colour up to date first, so a new fade starts from the colour now on screen, not
    // from where the old fade began.
    advanceAnimations();

    const auto newColour = targetColour();

    if (newColour != colourTarget)
    {
        colourFrom = colour;
        colourTarget = newColour;
        colourStart = clock();
        colourFading = true;
        repaint();
    }

    const auto newCaption = captionFor (readHz());

    if (newCaption != incomingCaption)
    {
        // A change during a caption fade drops the older outgoing caption at once; only the latest
        // two are ever cross-faded.
        outgoingCaption = incomingCaption;
        incomingCaption = newCaption;
        captionProgress = 0.0f;
        captionStart = clock();
        captionFading = true;
        repaint();
    }
}

void ScHpfControl::timerCallback()
{
    refreshTargets();
    advanceAnimations();

    // Idle, the box draws nothing new: refreshTargets repaints when a value or
    // the hover changes, and the fades repaint while they run.
    if (colourFading || captionFading)
        repaint();
}

//==============================================================================
void ScHpfControl::paint (juce::Graphics& g)
{
    refreshTargets();
    advanceAnimations();

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (colour);
    // Inset by 1 px on each side; jmax keeps the size from going negative in boxes narrower than 2
    // px.
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), cornerRadius);

    g.setFont (BrenUI::mediumFontNoFallback (captionFontHeight));
    const auto textArea = getLocalBounds().withTrimmedLeft (captionInset).withTrimmedRight (captionInset);

    // The outgoing caption fades out while the incoming one fades in, both centred in the same
    // area.
    if (captionFading && outgoingCaption.isNotEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (1.0f - captionProgress));
        g.drawFittedText (outgoingCaption, textArea, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colours::white.withAlpha (captionFading ? captionProgress : 1.0f));
    g.drawFittedText (incomingCaption, textArea, juce::Justification::centred, 1);
}

//==============================================================================
void ScHpfControl::beginGesture()
{
    if (onGestureBegin != nullptr)
        onGestureBegin();
}

void ScHpfControl::endGesture()
{
    if (onGestureEnd != nullptr)
        onGestureEnd();
}

void ScHpfControl::mouseEnter (const juce::MouseEvent&)
{
    refreshTargets();
}

void ScHpfControl::mouseExit (const juce::MouseEvent&)
{
    refreshTargets();
}

void ScHpfControl::mouseDown (const juce::MouseEvent&)
{
    // One gesture per press: a second press before the release keeps the first.
    if (! dragging)
    {
        dragging = true;
        // The drag is measured from this value, not from the last value written.
        dragStartValue = readHz();
        beginGesture();
    }

    refreshTargets();
}

void ScHpfControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto rate = e.mods.isShiftDown() ? fineDragHzPerPixel : dragHzPerPixel;
    // These distances run from the press point, so each event recomputes from dragStartValue and
    // rounding error does not build up.
    const auto dx = e.getDistanceFromDragStartX();
    const auto dy = e.getDistanceFromDragStartY();

    // A drag that starts at off starts from the lowest on value. Up and right
    // raise the cutoff.
    const auto base = dragStartValue >= minimumOnHz ? dragStartValue : minimumOnHz;
    // Starting at 100 Hz, dx = 50 and dy = -50 give 100 + 100 × 0.4 = 140 Hz; starting at off, a
    // 50-pixel drag left gives 10 - 20 = -10, which setValue turns into off.
    setValue (base + (float) (dx - dy) * rate);
}

void ScHpfControl::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        endGesture();
    }

    refreshTargets();
    repaint();
}

void ScHpfControl::mouseDoubleClick (const juce::MouseEvent&)
{
    // Switches the cutoff off inside a gesture of its own.
    beginGesture();
    setValue (0.0f);
    endGesture();
}

void ScHpfControl::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    beginGesture();

    // Off counts as 10 Hz, so one notch up from off gives 11 Hz and one notch down gives 9, which
    // setValue sends as off.
    const auto from = juce::jmax (readHz(), minimumOnHz);
    setValue (wheel.deltaY > 0.0f ? from + wheelStepHz : from - wheelStepHz);

    endGesture();
}
