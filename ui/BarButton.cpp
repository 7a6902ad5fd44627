/*
 * Draws and animates the flat text button. Mouse enter, exit and presses call animateHighlight,
 * which records a start time from the injectable clock. The 16 ms timer interpolates highlight
 * from there and stops once the target is reached. paintButton picks colours through
 * chooseColours, which mixes the highlight into either the plain grey scheme or, after
 * setRoleStyle, the palette that roleColours derives from the "role" and "modeIndex" properties.
 * It then fills the rounded shape and draws the caption, while right presses bypass juce::Button
 * so they never toggle or click.
 */
#include "ui/BarButton.h"

#include "ui/PanelStyle.h"
#include "ui/Palette.h"

namespace
{
constexpr int animationTickMs = 16;
constexpr float highlightFadeMs = 250.0f;
constexpr float roleHighlightThreshold = 0.001f; // at or below: the bare background
constexpr juce::uint8 disabledFillAlpha = 0x8c;

const juce::Colour paleGreen { 0xff7db68f };
const juce::Colour lightPink { 0xffdc91c2 };

// A missing property counts as false.
bool property (const juce::Component& c, const char* name)
{
    return static_cast<bool> (c.getProperties().getWithDefault (name, false));
}
} // namespace

BarButton::BarButton (const juce::String& caption, const juce::Font& fontToUse)
    : juce::Button (caption), font (fontToUse)
{
    // The Button constructor sets only the component name; paintButton draws getButtonText.
    setButtonText (caption);
}

BarButton::~BarButton() { stopTimer(); }

void BarButton::setLightText (bool shouldUseLightText) { lightText = shouldUseLightText; }
void BarButton::setJustification (juce::Justification newJustification) { justification = newJustification; }
void BarButton::setFont (const juce::Font& newFont) { font = newFont; }
void BarButton::setRoleStyle() { roleStyle = true; }
void BarButton::setTextInset (int pixels) { textInset = pixels; }

void BarButton::setCornerRadius (float radius) { setCornerRadii (radius, radius, radius, radius); }

void BarButton::setCornerRadii (float topLeft, float topRight, float bottomLeft, float bottomRight)
{
    cornerRadii[0] = topLeft;
    cornerRadii[1] = topRight;
    cornerRadii[2] = bottomLeft;
    cornerRadii[3] = bottomRight;
    repaint();
}

std::array<float, 4> BarButton::getCornerRadii() const noexcept
{
    return { cornerRadii[0], cornerRadii[1], cornerRadii[2], cornerRadii[3] };
}

void BarButton::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    repaint();
}

void BarButton::setClock (BrenUI::MillisecondClock newClock) { clock = std::move (newClock); }

void BarButton::animateHighlight (float target)
{
    // Starting from the current, possibly mid-fade, value avoids a jump: reversing at 0.4 fades
    // 0.4 to 0 over a full 250 ms.
    highlightFrom = highlight;
    highlightTo = juce::jlimit (0.0f, 1.0f, target);
    highlightStart = clock();
    startTimer (animationTickMs);
}

void BarButton::timerCallback()
{
    // Unsigned subtraction survives the clock's wraparound: a start of 0xFFFFFFF0 and a now of
    // 0x00000010 give 32 ms.
    const auto elapsed = (juce::uint32) (clock() - highlightStart);
    // At 125 ms t is 0.5, so a fade from 0 to 1 reads 0.5; past 250 ms t clamps to 1 and highlight
    // lands exactly on the target.
    const auto t = juce::jlimit (0.0f, 1.0f, (float) elapsed / highlightFadeMs);
    highlight = highlightFrom + (highlightTo - highlightFrom) * t;

    if (t >= 1.0f)
        stopTimer();

    repaint();
}

void BarButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);
    animateHighlight (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);

    // Under the lock the owner fades the highlight out itself when it clears it.
    if (! property (*this, "menuHoverLock"))
        animateHighlight (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        // Not passed on: a right press never pushes or clicks the button.
        rightPressInProgress = true;
        animateHighlight (1.0f);

        if (onRightClick)
            onRightClick (event);

        return;
    }

    // A left press clears any earlier right press, so its mouse-up reaches Button.
    rightPressInProgress = false;
    juce::Button::mouseDown (event);
    animateHighlight (1.0f);
}

void BarButton::mouseUp (const juce::MouseEvent& event)
{
    // The release of a right press is swallowed, so Button sees neither half of a right click.
    if (rightPressInProgress)
    {
        rightPressInProgress = false;
        return;
    }

    juce::Button::mouseUp (event);
}

bool BarButton::keyPressed (const juce::KeyPress&) { return false; }

BarButton::RoleColours BarButton::roleColours() const
{
    using namespace BrenUI;
    const auto& props = getProperties();
    // A missing role gives an empty string and falls through to the plain toggle case.
    const auto role = props["role"].toString();
    const auto on = getToggleState();

    const RoleColours off { Palette::charcoal, Palette::midGrey, juce::Colours::white };
    const RoleColours greenOn { Palette::green, Palette::lightGreen, juce::Colours::white };

    if (role == "clip" || role == "clean")
    {
        // A missing modeIndex reads -1 and, like any value other than 1 or 2, gives the off look.
        switch ((int) props.getWithDefault ("modeIndex", -1))
        {
            case 1: return greenOn;
            case 2: return { juce::Colours::white, paleGreen, Palette::green };
            default: return off;
        }
    }

    if (role == "manual" || role == "website" || role == "shortcut")
        return on || active ? RoleColours { Palette::pink, lightPink, juce::Colours::white } : off;

    if (role == "knee") // lit while the knee is hard (toggle off)
        return on ? off : greenOn;

    return on ? greenOn : off;
}

BarButton::Colours BarButton::chooseColours() const
{
    using namespace BrenUI;

    // Disabled, the highlight does not show.
    if (! isEnabled())
    {
        // Disabled buttons ignore the highlight entirely.
        const auto base = roleStyle ? Palette::charcoal : Palette::darkGrey;

        if (property (*this, "brenStateMenuButton"))
            return { base, Palette::nearBlack };

        return { base.withAlpha (disabledFillAlpha), Palette::lightGrey };
    }

    const auto amount = juce::jlimit (0.0f, 1.0f, highlight);

    if (roleStyle)
    {
        const auto palette = roleColours();
        // Dialog buttons fade towards pink whatever their role.
        const auto hover = property (*this, "isDialogButton") ? Palette::pink : palette.hover;
        // A highlight of 0.001 or less shows the role background unmixed.
        const auto fill = highlight <= roleHighlightThreshold ? palette.background
                                                              : palette.background.interpolatedWith (hover, amount);
        return { fill, lightText ? juce::Colours::white : palette.caption };
    }

    const auto fill = Palette::darkGrey.interpolatedWith (Palette::midGrey, amount);
    // The caption turns cream when toggled, active or forced light.
    const auto caption = getToggleState() || active || lightText ? Palette::cream : Palette::nearBlack;
    return { fill, caption };
}

void BarButton::fillBackground (juce::Graphics& g, juce::Colour fill) const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto [topLeft, topRight, bottomLeft, bottomRight] = cornerRadii;
    g.setColour (fill);

    // Picks the simplest shape: a plain rectangle for four zero radii, one rounded rectangle for
    // four equal radii (the default of 12), else a path with separate corners.
    if (topLeft == 0.0f && topRight == 0.0f && bottomLeft == 0.0f && bottomRight == 0.0f)
        g.fillRect (bounds);
    else if (topLeft == topRight && topLeft == bottomLeft && topLeft == bottomRight)
        g.fillRoundedRectangle (bounds, topLeft);
    else
        g.fillPath (BrenUI::roundedRectPath (bounds, topLeft, topRight, bottomLeft, bottomRight));
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto isPresetDisplay = property (*this, "isPresetDisplay");
    const auto colours = chooseColours();

    fillBackground (g, colours.fill);

    auto area = getLocalBounds();
    // Each clamp uses the width left by the previous removal: an inset of 30 on a 40-pixel button
    // removes 30 then 10, leaving no text area.
    area.removeFromLeft (juce::jlimit (0, area.getWidth(), textInset));
    area.removeFromRight (juce::jlimit (0, area.getWidth(), textInset));

    g.setColour (colours.caption);
    g.setFont (font);
    // The final true lets drawText shorten an overlong caption with an ellipsis.
    g.drawText (getButtonText(), area, isPresetDisplay ? juce::Justification::centred : justification, true);
}
