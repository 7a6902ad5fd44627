/*
 * Adds three things to a JUCE slider: a finer drag while Shift is held, a timed read-out of the
 * value, and typed entry of a value. Mouse handlers record the press, drag and release in shared
 * fields that the drag re-anchoring and the read-out timing both read. One Timer does two jobs.
 * While readoutPhase is not idle it steps the cross-fade between name and value in the attached
 * label. While readoutPhase is idle it ends the hold and fades the overlay that paint draws. Both
 * entry paths (the capsule over a name label and the inline field over the slider) parse the text
 * through getValueFromText, apply it through applyTypedValue, and then start a read-out again.
 */
#include "ui/InteractiveSlider.h"

#include "ui/BrenFonts.h"
#include "ui/InlineInputCapsule.h"
#include "ui/TypedEntryFocus.h"

#include <cmath>

namespace
{
// Tick interval of the label cross-fade, about sixty steps a second.
constexpr int readoutTickMs = 16;
constexpr int labelLessHoldMs = 2500;   // the value stays this long after the release
// The overlay fade without a label ticks every 33 ms over 500 ms, so it takes about fifteen steps.
constexpr int labelLessFadeTickMs = 33;
constexpr double labelLessFadeMs = 500.0;
// An alpha at or above this counts as fully shown when a new press checks whether a hold is
// already up.
constexpr float fullAlphaTolerance = 0.99f;
// Bounds for setSensitivityMultiplier; for example 10 is stored as 5 and 0.01 as 0.1.
constexpr float lowestSensitivity = 0.1f;
constexpr float highestSensitivity = 5.0f;
constexpr int typedDecimals = 2; // typed text is cut after this many decimals

// The paint overlay and the inline field's editor both use this, so typed text matches the drawn
// value; jost wins over bold.
juce::Font makeValueFont (float height, bool bold, bool jost)
{
    if (jost)
        return BrenUI::jostFont (height);

    return bold ? BrenUI::boldFontNoFallback (height) : BrenUI::mediumFontNoFallback (height);
}

juce::String withoutNegativeZero (const juce::String& text)
{
    // Only the exact text "-0.00" is changed; any other text, including a formatter's, passes
    // through unchanged.
    return text == "-0.00" ? juce::String ("0.00") : text;
}

// Keeps at most the given number of digits after the decimal point ('.' or ','),
// so that a typed "0.29" stays 0.29 (scaling the parsed number by 100 and
// truncating would give 0.28).
juce::String cutDecimals (const juce::String& number, int decimals)
{
    // Example: "12.345" with 2 decimals has its point at index 2, so substring (0, 5) gives
    // "12.34". "1.5" gives substring (0, 4), which JUCE clips to "1.5".
    const auto point = number.indexOfAnyOf (".,");
    return point < 0 ? number : number.substring (0, point + 1 + decimals);
}
} // namespace

//==============================================================================
InteractiveSlider::InteractiveSlider()
{
    // No JUCE text box: the value appears only through the paint overlay or the attached label.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

InteractiveSlider::~InteractiveSlider()
{
    nameLabel = nullptr; // nothing is written to the label any more
    // Deletes any open capsule and removes the inline field; with nameLabel already null,
    // restoreNameLabel only clears the overlay.
    endInlineEditing();
    // Stops the timer so no read-out step runs during destruction.
    stopTimer();
}

void InteractiveSlider::setClock (BrenUI::MillisecondClock newClock)
{
    // now() reads this clock for every phase and release time, so all timing follows it.
    clock = std::move (newClock);
}

juce::uint32 InteractiveSlider::now() const
{
    return clock();
}

juce::Font InteractiveSlider::valueFont() const
{
    return makeValueFont (valueFontHeight, boldValueFont, jostValueFont);
}

//==============================================================================
void InteractiveSlider::setValueFontHeight (float height)
{
    valueFontHeight = height;
    repaint();
}

void InteractiveSlider::setBoldValueFont (bool shouldBeBold)
{
    boldValueFont = shouldBeBold;
    repaint();
}

void InteractiveSlider::useJostValueFont()
{
    jostValueFont = true;
    repaint();
}

float InteractiveSlider::setSensitivityMultiplier (float multiplier)
{
    // A NaN or infinite multiplier falls back to 1.0 rather than being clamped.
    sensitivityMultiplier = std::isfinite (multiplier) ? juce::jlimit (lowestSensitivity, highestSensitivity, multiplier)
                                                       : 1.0f;
    return sensitivityMultiplier;
}

void InteractiveSlider::useFastLabelFades()
{
    // Shortens both fades on each side of the hold to 50 ms; the hold length in index 2 stays as
    // it was.
    phaseMs = { 50, 50, phaseMs[2], 50, 50 };
}

void InteractiveSlider::attachNameLabel (juce::Label* label)
{
    nameLabel = label;

    // The name is captured only while nameText is empty, so a later attach keeps the first name
    // for restoring the label.
    if (label != nullptr && nameText.isEmpty())
        nameText = label->getText();
}

void InteractiveSlider::resetReadoutMode()
{
    readoutMode = readoutAtPress;
}

void InteractiveSlider::disableValueOverlay()
{
    overlayEnabled = false;
    repaint();
}

//==============================================================================
void InteractiveSlider::applyDragSensitivity (bool fine)
{
    // Example: 500 px at multiplier 2 needs 1000 px for the full range; with Shift at 0.1 it needs
    // 4000 × 0.1 = 400 px.
    const auto pixels = (float) dragPixels[fine ? 1 : 0] * sensitivityMultiplier;
    setMouseDragSensitivity (juce::jmax (1, juce::roundToInt (pixels)));
}

bool InteractiveSlider::dragsByDistance() const
{
    // In velocity mode JUCE uses the speed of the mouse rather than the distance from the press,
    // so there is nothing to re-anchor.
    if (getVelocityBasedMode())
        return false;

    const auto style = getSliderStyle();

    if (style == RotaryHorizontalDrag || style == RotaryVerticalDrag || style == RotaryHorizontalVerticalDrag)
        return true;

    const bool linear = style == LinearHorizontal || style == LinearVertical
                     || style == LinearBar || style == LinearBarVertical;
    // A linear slider that snaps jumps to the mouse position, so the distance does not set its
    // value; every other style returns false.
    return linear && ! getSliderSnapsToMousePosition();
}

bool InteractiveSlider::dragsHorizontally() const
{
    const auto style = getSliderStyle();
    return style == RotaryHorizontalDrag || style == LinearHorizontal || style == LinearBar;
}

// The drag distance in pixels, as JUCE measures it for this style (positive
// raises the value).
float InteractiveSlider::dragDistance (juce::Point<float> position) const
{
    const auto dx = position.x - pressPosition.x;
    // Inverted because moving up lowers y on screen but raises the value.
    const auto dy = pressPosition.y - position.y;

    if (dragsHorizontally())
        return dx;

    // Both axes add up; for example 10 px right and 5 px up gives 15.
    return getSliderStyle() == RotaryHorizontalVerticalDrag ? dx + dy : dy;
}

void InteractiveSlider::reanchorDrag()
{
    if (! dragsByDistance())
        return;

    // JUCE sets proportion = proportionAtPress + distance / pixels. Choose the
    // offset so that at the last position the new sensitivity gives the value
    // the slider has now.
    const auto pixels = (double) getMouseDragSensitivity();
    // Example: after switching to fine, pixels = 4000, the value has moved 0.25 of its length, and
    // the raw distance is 125 px. The shift is 0.25 × 4000 − 125 = 875, so the offset position
    // measures 1000 px, 1000 / 4000 = 0.25, and the value is unchanged.
    const auto moved = valueToProportionOfLength (getValue()) - valueToProportionOfLength (valueAtPress);
    const auto shift = (float) (moved * pixels - (double) dragDistance (lastDragPosition));

    // The offset replaces the previous one rather than adding to it, since it comes from the raw
    // distance. On the y axis it is negated because dragDistance reads press.y − y.
    dragOffset = dragsHorizontally() ? juce::Point<float> (shift, 0.0f) : juce::Point<float> (0.0f, -shift);
}

void InteractiveSlider::mouseDown (const juce::MouseEvent& e)
{
    fineDrag = e.mods.isShiftDown();
    applyDragSensitivity (fineDrag);
    valueAtPress = getValue();
    pressPosition = lastDragPosition = e.position;
    // Clearing the offset stops the previous drag's re-anchoring from carrying into this one.
    dragOffset = {};

    juce::Slider::mouseDown (e);

    // With a label the cross-fade from the name starts; without one the overlay appears at once
    // and stays until the release.
    if (readoutMode == readoutAtPress)
    {
        if (nameLabel != nullptr)
            startValueReadout();
        else
            showValueNow();
    }
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    const bool fine = e.mods.isShiftDown();
    // Set on every drag event, before the enabled check, so pressing or releasing Shift mid-drag
    // changes the sensitivity straight away.
    applyDragSensitivity (fine);

    if (! isEnabled())
        return;

    // Re-anchors only when Shift changes state; between changes the offset stays fixed.
    if (fine != fineDrag)
    {
        fineDrag = fine;
        reanchorDrag();
    }

    // JUCE gets the offset position, but the raw position is stored, since reanchorDrag measures
    // raw distances.
    juce::Slider::mouseDrag (e.withNewPosition (e.position + dragOffset));
    lastDragPosition = e.position;
}

void InteractiveSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    // jmax keeps a clock reading of 0 from being taken for a held mouse.
    lastRelease = juce::jmax ((juce::uint32) 1, now()); // 0 means "held"

    if (readoutMode == readoutAtPress && nameLabel == nullptr)
    {
        showValueNow();
        // The timer first fires when the hold ends; advanceLabelLessFade then starts the fade.
        startTimer (labelLessHoldMs);
    }
}

void InteractiveSlider::endDrag()
{
    // A negative thumb index means no drag is open, so no release is sent.
    if (getThumbBeingDragged() < 0)
        return;

    // The framework's slider ends its drag only in its release handler, which
    // reads nothing from the event.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), lastDragPosition, {},
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                    juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, this,
                                    this, now, pressPosition, now, 1, true);
    // The base release ends the drag and its notifications, as a real mouseUp would.
    juce::Slider::mouseUp (release);
}

//==============================================================================
void InteractiveSlider::startValueReadout()
{
    // Zero marks the mouse as held, so the hold cannot end until mouseUp records a release.
    lastRelease = 0;

    auto* label = nameLabel.getComponent();

    // A press during a full-strength hold keeps the value up without passing through the name
    // again.
    if (readoutPhase == holding && label != nullptr
        && label->getAlpha() >= fullAlphaTolerance && overlayAlpha >= fullAlphaTolerance)
    {
        phaseStart = now(); // the value stays up
        return;
    }

    // Otherwise the read-out restarts from the name at full strength. This happens even mid-fade:
    // pressing while the value is half faded out puts the name back at alpha 1, then fades it out
    // over phaseMs[0].
    if (label != nullptr)
    {
        if (nameText.isNotEmpty())
            label->setText (nameText, juce::dontSendNotification);

        label->setAlpha (1.0f);
    }

    overlayAlpha = 0.0f;
    readoutPhase = nameFadingOut;
    phaseStart = now();
    startTimer (readoutTickMs);
}

void InteractiveSlider::showValueNow()
{
    // Cancels a pending hold or fade. Clearing labelLessFadeStarted makes the next timer fire
    // count as the end of a hold.
    stopTimer();
    labelLessFadeStarted = false;
    overlayAlpha = 1.0f;
    repaint();
}

void InteractiveSlider::restoreNameLabel()
{
    // Used when the label-less fade ends and whenever typed entry opens or is torn down.
    overlayAlpha = 0.0f;

    if (auto* label = nameLabel.getComponent())
    {
        label->setText (nameText, juce::dontSendNotification);
        label->setAlpha (1.0f);
        label->setVisible (true);
    }

    repaint();
}

void InteractiveSlider::timerCallback()
{
    // An idle readoutPhase means the timer belongs to the label-less hold and fade.
    if (readoutPhase != idle)
        advanceReadout();
    else
        advanceLabelLessFade();
}

void InteractiveSlider::advanceReadout()
{
    auto* label = nameLabel.getComponent();
    // The unsigned difference survives wrap of the clock: phaseStart 4294967290 and now 10 give
    // 16.
    const auto elapsed = (double) (juce::uint32) (now() - phaseStart);
    const auto progressOf = [&] (int phase)
    {
        // phaseMs is indexed from phase − 1 because idle is 0; jmax avoids a division by zero.
        // Example: 40 ms into a 100 ms phase gives 0.4.
        return (float) juce::jlimit (0.0, 1.0, elapsed / (double) juce::jmax (1, phaseMs[(size_t) phase - 1]));
    };
    const auto enter = [this] (int phase)
    {
        readoutPhase = phase;
        phaseStart = now();
    };

    switch (readoutPhase)
    {
        case nameFadingOut:
        {
            const auto e = progressOf (nameFadingOut);
            overlayAlpha = 0.0f;

            if (label != nullptr)
                label->setAlpha (1.0f - e);

            if (e >= 1.0f)
            {
                if (label != nullptr)
                {
                    // At the end of the fade-out the label switches to the value text at alpha 0,
                    // ready to fade in.
                    label->setText (getTextFromValue (getValue()), juce::dontSendNotification);
                    label->setAlpha (0.0f);
                }

                enter (valueFadingIn);
            }
            break;
        }

        case valueFadingIn:
        {
            const auto e = progressOf (valueFadingIn);
            // A non-zero overlayAlpha also makes valueChanged keep the label's text on the current
            // value.
            overlayAlpha = e;

            if (label != nullptr)
                label->setAlpha (e);

            if (e >= 1.0f)
                enter (holding);
            break;
        }

        case holding:
            overlayAlpha = 1.0f;

            if (label != nullptr)
                label->setAlpha (1.0f);

            // Example: with a release at 10000 and a 2500 ms hold, the fade-out starts on the
            // first tick at or after 12500.
            if (lastRelease != 0 && (juce::uint32) (now() - lastRelease) >= (juce::uint32) phaseMs[2])
                enter (valueFadingOut);
            break;

        case valueFadingOut:
        {
            const auto e = progressOf (valueFadingOut);
            overlayAlpha = 1.0f - e;

            if (label != nullptr)
                label->setAlpha (1.0f - e);

            if (e >= 1.0f)
            {
                if (label != nullptr)
                {
                    if (nameText.isNotEmpty())
                        label->setText (nameText, juce::dontSendNotification);

                    label->setAlpha (0.0f);
                }

                // A zero overlay stops valueChanged from writing the value over the restored name.
                overlayAlpha = 0.0f;
                enter (nameFadingIn);
            }
            break;
        }

        case nameFadingIn:
        {
            const auto e = progressOf (nameFadingIn);

            if (label != nullptr)
                label->setAlpha (e);

            if (e >= 1.0f)
            {
                readoutPhase = idle;
                // The cross-fade is over; the timer only runs again on a new press, entry or
                // release.
                stopTimer();
            }
            break;
        }

        default:
            // An unknown phase resets to idle and stops ticking.
            readoutPhase = idle;
            stopTimer();
            break;
    }

    // Every step repaints, because paint draws the overlay at overlayAlpha.
    repaint();
}

void InteractiveSlider::advanceLabelLessFade()
{
    // The first tick comes at the end of the hold after the release.
    if (! labelLessFadeStarted)
    {
        // Switches to faster ticks for the fade and times it from this first fire.
        labelLessFadeStarted = true;
        labelLessFadeStart = now();
        startTimer (labelLessFadeTickMs);
        return;
    }

    const auto elapsed = (double) (juce::uint32) (now() - labelLessFadeStart);
    // Example: 250 ms into the 500 ms fade gives alpha 0.5.
    overlayAlpha = (float) juce::jlimit (0.0, 1.0, 1.0 - elapsed / labelLessFadeMs);
    repaint();

    if (elapsed >= labelLessFadeMs)
    {
        stopTimer();
        // Without a label, restoreNameLabel only zeroes the overlay and repaints.
        restoreNameLabel();
    }
}

void InteractiveSlider::valueChanged()
{
    repaint();

    // Changes from elsewhere (automation, presets) only redraw; during a
    // read-out the label follows the value.
    if (auto* label = nameLabel.getComponent())
        if (overlayAlpha > 0.0f)
            label->setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

//==============================================================================
void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // Hidden while editing so the overlay does not draw under the entry field.
    if (! overlayEnabled || editing || overlayAlpha <= 0.0f)
        return;

    // The band is 6 px taller than the font and centred; for example, an 18 px font in a 60 px
    // control gives a 24 px band at y 18.
    const auto bandHeight = juce::roundToInt (valueFontHeight + 6.0f);
    g.setFont (valueFont());
    g.setColour (findColour (juce::Slider::textBoxTextColourId).withMultipliedAlpha (overlayAlpha));
    // One line at a horizontal scale of 1.0, so the text is never squeezed to fit.
    g.drawFittedText (withoutNegativeZero (getTextFromValue (getValue())),
                      0, (getHeight() - bandHeight) / 2, getWidth(), bandHeight,
                      juce::Justification::centred, 1, 1.0f);
}

juce::String InteractiveSlider::getTextFromValue (double value)
{
    // A formatter's text is returned as it is; paint still removes "-0.00" from it.
    if (valueFormatter != nullptr)
        return valueFormatter (value);

    return withoutNegativeZero (juce::String (value, 2));
}

double InteractiveSlider::getValueFromText (const juce::String& text)
{
    const auto current = getValue();
    const auto trimmed = text.trim();

    // Empty or blank text leaves the value unchanged.
    if (trimmed.isEmpty())
        return current;

    auto result = current;

    if (valueParser != nullptr)
    {
        // The parser's result is still checked for finiteness and clamped below.
        result = valueParser (trimmed, current);
    }
    else
    {
        double parsed = 0.0;

        // The whole text is checked first, so junk after the kept decimals is refused. Example:
        // "0.299" passes and is then cut to "0.29"; "1,5" reads 1.5; "abc" returns the current
        // value.
        if (! parseLenientNumber (trimmed, parsed)
            || ! parseLenientNumber (cutDecimals (trimmed, typedDecimals), result))
            return current;
    }

    if (! std::isfinite (result))
        return current;

    // Example: with a range of 0 to 10, "12" gives 10.
    return juce::jlimit (getMinimum(), getMaximum(), result);
}

bool InteractiveSlider::parseLenientNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    int points = 0, commas = 0, digits = 0;

    // Letters, inner spaces, an exponent such as "1e3" and a sign after the first character all
    // return false.
    for (int i = 0; i < trimmed.length(); ++i)
    {
        const auto c = trimmed[i];

        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (c == ',')
            ++commas;
        else if (! ((c == '+' || c == '-') && i == 0))
            return false;
    }

    // A lone ',' is the decimal point; '.' and ',' together are refused, so a
    // thousands separator is never taken for one. Without a digit nothing is read.
    if (digits == 0 || points > 1 || commas > 1 || (points > 0 && commas > 0))
        return false;

    // JUCE reads numbers the same way under every locale (strtod would follow the
    // host's and refuse "12.5" under a German one).
    const auto value = trimmed.replaceCharacter (',', '.').getDoubleValue();

    // On every false return result is left untouched.
    if (! std::isfinite (value))
        return false;

    result = value;
    return true;
}

//==============================================================================
void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // The attachment's double-click reset (juce::Slider::mouseDoubleClick) is
    // replaced by text entry.
    if (editing)
        return;

    if (auto* label = nameLabel.getComponent())
    {
        // Only one capsule at a time; a double-click while one is open does nothing.
        if (capsule == nullptr)
            openCapsule (*label);
    }
    else
    {
        openInlineEditor();
    }
}

void InteractiveSlider::openInlineEditor()
{
    // Set first so paint hides the overlay under the field.
    editing = true;
    restoreNameLabel();

    const auto colour = findColour (juce::Slider::textBoxTextColourId);
    auto label = std::make_unique<InlineEditLabel> (colour, valueFontHeight, boldValueFont, jostValueFont);
    // Example: an 18 px font gives a 20 px field.
    const auto height = juce::jmax (0, juce::roundToInt (valueFontHeight + 2.0f));

    addAndMakeVisible (*label);
    label->setBounds (0, juce::jmax (0, (getHeight() - height) / 2), getWidth(), height);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, colour);
    label->setJustificationType (juce::Justification::centred);
    label->setFont (valueFont());
    // Empty so the typed text replaces the value rather than editing it.
    label->setText ({}, juce::dontSendNotification);
    label->setEditable (true, true, true); // ending on a loss of focus discards the text

    label->showEditor();

    if (auto* field = label->getCurrentTextEditor())
    {
        // Cleared again after showEditor, which copies the label's text into the field.
        field->setText ({}, false);
        field->setCaretPosition (0);
        BrenUI::TypedEntryFocus::takeKeyboard (*field);
        field->setCaretVisible (true);
        field->setJustification (juce::Justification::centred);
        // The top indent centres the text vertically: (20 − 18) / 2 = 1 px.
        field->setIndents (0, juce::jmax (0, juce::roundToInt (((float) height - valueFontHeight) / 2.0f)));
    }

    inlineEditor = std::move (label);
    inlineEditor->startTimer (InlineEditLabel::timeoutMs);

    // Return copies the typed text into the label before it hides its editor;
    // Escape, a loss of focus that ends the entry and the time-out leave the
    // label's text empty.
    juce::Component::SafePointer<InteractiveSlider> self (this);
    // The SafePointer makes the callback a no-op once the slider is gone.
    inlineEditor->onEditorHide = [self]
    {
        if (self != nullptr)
            self->commitInlineEdit();
    };
}

void InteractiveSlider::applyTypedValue (double value)
{
    // An unchanged or non-finite value sends no gesture at all.
    if (! std::isfinite (value) || value == getValue())
        return;

    // One host gesture around the change, as for a drag.
    juce::Slider::ScopedDragNotification gesture (*this);
    // Synchronous, so listeners hear the start, the change and the end in that order.
    setValue (value, juce::sendNotificationSync);
}

void InteractiveSlider::commitInlineEdit()
{
    // Runs inside the label's onEditorHide, while the label is still closing
    // its editor: the label may be hidden and retired, not deleted.
    if (inlineEditor != nullptr)
        applyTypedValue (getValueFromText (inlineEditor->getText().trim()));

    // Cleared before the read-out starts so paint shows the overlay again.
    editing = false;

    if (nameLabel != nullptr)
    {
        startValueReadout();
    }
    else
    {
        showValueNow();
        // Without a label the overlay holds and then fades, as after a release.
        startTimer (labelLessHoldMs);
    }

    if (inlineEditor != nullptr)
    {
        inlineEditor->stopTimer();
        inlineEditor->setVisible (false);
        // retire takes ownership and leaves inlineEditor null, so a later call skips the value
        // step.
        retiredEditors.retire (std::move (inlineEditor));
    }
}

void InteractiveSlider::openCapsule (juce::Label& label)
{
    // Opening the capsule cancels any read-out.
    stopTimer();
    readoutPhase = idle;
    lastRelease = 0;
    overlayAlpha = 0.0f;
    editing = true;
    label.setAlpha (0.0f); // keeps its place in the layout

    // The capsule deletes itself; onClosed and the SafePointer keep capsule from dangling.
    auto* newCapsule = new InlineInputCapsule (clock);
    capsule = newCapsule;

    juce::Component::SafePointer<InteractiveSlider> self (this);
    newCapsule->onCommit = [self] (const juce::String& text)
    {
        if (self != nullptr)
            self->commitCapsuleText (text);
    };
    newCapsule->onDismiss = [self]
    {
        if (self != nullptr)
            self->cancelCapsuleEdit();
    };
    newCapsule->onClosed = [self]
    {
        if (self != nullptr)
            self->capsule = nullptr;
    };

    auto* parent = label.getParentComponent();
    // Placed at the label's bounds in the label's parent, so the coordinates match; without a
    // parent the slider hosts it.
    newCapsule->show (parent != nullptr ? *parent : *this, label.getBounds(),
                      label.findColour (juce::Label::textColourId), label.getFont());
}

void InteractiveSlider::commitCapsuleText (const juce::String& text)
{
    applyTypedValue (getValueFromText (text));
    editing = false;

    if (auto* label = nameLabel.getComponent())
    {
        // The value fades in, holds for 2.5 s and gives way to the name.
        label->setText (getTextFromValue (getValue()), juce::dontSendNotification);
        // The value fades in directly, skipping the name fade-out.
        label->setAlpha (0.0f);
        overlayAlpha = 0.0f;
        readoutPhase = valueFadingIn;
        // Timing the hold from the commit makes it end 2500 ms later; jmax keeps 0 meaning held.
        phaseStart = lastRelease = juce::jmax ((juce::uint32) 1, now());
        startTimer (readoutTickMs);
    }

    repaint();
}

void InteractiveSlider::cancelCapsuleEdit()
{
    editing = false;

    if (auto* label = nameLabel.getComponent())
    {
        if (nameText.isNotEmpty())
            label->setText (nameText, juce::dontSendNotification);

        label->setAlpha (0.0f);
        overlayAlpha = 0.0f;
        // A cancelled entry brings the name back, fading in from alpha 0.
        readoutPhase = nameFadingIn;
        phaseStart = now();
        startTimer (readoutTickMs);
    }

    repaint();
}

void InteractiveSlider::endInlineEditing()
{
    if (auto* open = capsule.getComponent())
    {
        open->stopTimer();
        // The callbacks are cleared before the delete, so none can reach this slider while the
        // capsule closes.
        open->onCommit = nullptr;
        open->onDismiss = nullptr;
        open->onClosed = nullptr;
        open->setVisible (false);
        delete open;
    }

    capsule = nullptr;

    // Only when an entry was open; otherwise any read-out is left running.
    if (editing || inlineEditor != nullptr)
    {
        editing = false;

        if (inlineEditor != nullptr)
        {
            // Cleared before removal so hiding the editor applies no text.
            inlineEditor->onEditorHide = nullptr;
            removeChildComponent (inlineEditor.get());
            inlineEditor.reset();
        }

        restoreNameLabel();

        if (auto* label = nameLabel.getComponent())
            label->setAlpha (1.0f);

        // No fade carries on after the entry is torn down.
        stopTimer();
        repaint();
    }
}

//==============================================================================
InteractiveSlider::InlineEditLabel::InlineEditLabel (juce::Colour colour, float height, bool isBold, bool isJost)
    : textColour (colour), fontHeight (height), bold (isBold), jost (isJost)
{
}

InteractiveSlider::InlineEditLabel::~InlineEditLabel()
{
    stopTimer();
}

juce::TextEditor* InteractiveSlider::InlineEditLabel::createEditorComponent()
{
    auto* field = new juce::TextEditor (getName());
    field->setOpaque (false);

    // Every background, outline and highlight is transparent, so only the text shows over the
    // control.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::highlightColourId })
        field->setColour (id, juce::Colours::transparentBlack);

    for (auto id : { (int) juce::TextEditor::textColourId, (int) juce::TextEditor::highlightedTextColourId,
                     (int) juce::CaretComponent::caretColourId })
        field->setColour (id, textColour);

    field->setJustification (juce::Justification::centred);
    field->setFont (makeValueFont (fontHeight, bold, jost));
    field->setMultiLine (false);
    field->setScrollbarsShown (false);
    field->setIndents (0, 0);
    field->setCaretVisible (false); // shown once the field is cleared and placed
    return field;
}

void InteractiveSlider::InlineEditLabel::textEditorTextChanged (juce::TextEditor& field)
{
    // Returning early keeps the entry open through a brief focus loss that does not end it.
    if (! hasKeyboardFocus (true) && ! BrenUI::TypedEntryFocus::lossEndsEntry (field))
        return;

    juce::Label::textEditorTextChanged (field);
}

void InteractiveSlider::InlineEditLabel::timerCallback()
{
    // The time-out of a forgotten entry: close it, applying nothing.
    stopTimer();

    // Discarding leaves the label's text empty. commitInlineEdit then reads it as the current
    // value, and applyTypedValue changes nothing.
    if (isBeingEdited())
        hideEditor (true);
}
