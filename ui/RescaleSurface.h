#pragma once

// Shows an editor's content at 75, 100, 150 or 200 percent of its own size.
// The content keeps its size; the surface draws it through a uniform scale.
// A resize button in the content's lower right corner opens a small menu of
// the sizes that fit the display. Only the host can resize its window, so the
// surface asks for a size through a callback and then watches, every 200 ms,
// whether the host really shows it: two ticks in a row confirm and commit it
// (a size chosen in the menu is then stored for the user), after 1500 ms
// without confirmation the last confirmed size is asked for again, and a
// size that stops fitting the display is reduced once. Once on screen, the
// surface gives the content a tooltip window, which shows the resize button's
// "Interface size" and any tooltip of the content. Owned by
// brenRescale::Editor. Message thread only.

#include "ui/AnimationClock.h"
#include "ui/EmbeddedTooltipWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace brenRescale
{
class Surface : public juce::Component,
                private juce::Timer,
                private juce::ComponentListener
{
public:
    /** Interface sizes in percent, ascending: the only sizes requested,
        offered or stored. */
    static constexpr std::array<int, 4> sizeTable { 75, 100, 150, 200 };

    /** Asks the host-facing editor for a new size (width, height). */
    using SizeRequest = std::function<void (int, int)>;

    /** The clocks the surface reads; replaceable so that tests need not wait. */
    struct Clock
    {
        BrenUI::MillisecondClock milliseconds;               // the size requests' 1500 ms limit
        std::function<double()> highResolutionMilliseconds;  // the menu fades
    };

    class Row;
    class Menu;
    class MenuBox;
    class MenuLook;
    class ResizeButton;

    Surface (std::unique_ptr<juce::Component> content, const juce::String& name, juce::Font rowFont,
             SizeRequest sizeRequest);
    ~Surface() override;

    /** The properties-file options of the interface-size settings for a
        settings name ("Rescale-" and the plug-in name). */
    static juce::PropertiesFile::Options makeSettingsOptions (const juce::String& settingsName);

    /** Whether size p fits the display that shows the surface; every size fits
        while the surface is not on screen. */
    bool percentFits (int percent) const;

    /** The table size that the host really shows, or 0. */
    int detectPercent() const;

    /** Requests the largest size not above p that fits (75 when none does).
        With save set, the size is stored for the user once confirmed. */
    void applyPercent (int percent, bool save);

    void showMenu();
    void hideMenu();
    void closeMenu();

    void resized() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

    void setClock (Clock newClock) { clock = std::move (newClock); }

    juce::Component& getContent() const noexcept { return *content; }
    ResizeButton& getResizeButton() noexcept { return *resizeButton; }
    MenuBox* getMenuBox() const noexcept { return menuBox.get(); }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    Menu* getMenu() const noexcept { return menu.get(); }

    /** 0 closed, 1 fading in, 2 open, 3 fading out. */
    int getMenuState() const noexcept { return menuState; }
    int getStoredPercent() const noexcept { return storedPercent; }
    int getCurrentPercent() const noexcept { return currentPercent; }
    int getPendingPercent() const noexcept { return pendingPercent; }

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    int readStoredPercent() const;
    void writeStoredPercent (int percent) const;
    void commitPercent (int percent);
    void fitCheck();
    void fadeMenuTo (float alpha);
    void positionMenu();
    void updateContentTransform();
    void setMenuOpenOnButton (bool open);
    void ensureTooltipWindow();

    std::unique_ptr<MenuLook> menuLook;
    std::unique_ptr<juce::Component> content;
    juce::String settingsName;
    juce::Font rowFont;
    SizeRequest sizeRequest;
    std::unique_ptr<ResizeButton> resizeButton;
    Clock clock;

    int menuState = 0;
    float fadeFrom = 0.0f, fadeTo = 0.0f;
    double fadeStartMs = 0.0;

    int storedPercent = 100;
    int currentPercent = 0;   // 0: no size confirmed on screen yet
    int pendingPercent = 0;   // 0: no request waiting for the host
    int contentWidth = 0, contentHeight = 0;
    bool saveOnCommit = false;
    bool confirmedOnce = false;
    bool shrinkLatch = false;
    juce::uint32 pendingSinceMs = 0;

    std::unique_ptr<Menu> menu;
    std::unique_ptr<MenuBox> menuBox;
    juce::Component::SafePointer<MenuBox> menuBoxPointer;

    // Made once the surface is on screen: a tooltip window watches the mouse
    // on the display, which a surface that never shows has none of. Declared
    // after the content, so it leaves the content before the content goes.
    std::unique_ptr<BrenUI::EmbeddedTooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Surface)
};

/** One size of the menu: its percent text, an accent bar when it is the
    current size, and a hover fade. */
class Surface::Row : public juce::Button,
                     private juce::Timer
{
public:
    Row (int percent, juce::Font font, bool roundTop, bool roundBottom);

    int getPercent() const noexcept { return percent; }
    bool isSelected() const noexcept { return selected; }
    void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    void startHoverFade (float target);
    void timerCallback() override;

    int percent;
    bool selected = false;
    bool roundTop, roundBottom;
    juce::Font font;
    float hoverAmount = 0.0f, hoverFrom = 0.0f, hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
};

class Surface::Menu : public juce::Component
{
public:
    std::vector<std::unique_ptr<Row>> rows;

    void paint (juce::Graphics& g) override;
};

/** The callout that shows the menu, modal while it is open. */
class Surface::MenuBox : public juce::CallOutBox
{
public:
    MenuBox (Surface& owner, Menu& menu, juce::Rectangle<int> areaToPointTo, juce::Component* parent);

    void inputAttemptWhenModal() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    Surface& owner;
};

/** The callout shows nothing but the menu's own painting. */
class Surface::MenuLook : public juce::LookAndFeel_V4
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override {}
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override { return 0; }
};

/** The "Interface size" button. A press that began elsewhere never clicks it,
    so the press that closes the open menu does not reopen it on release. */
class Surface::ResizeButton : public juce::Button,
                              private juce::Timer
{
public:
    ResizeButton();

    void setMenuOpen (bool open);
    bool isMenuOpen() const noexcept { return menuOpen; }

    /** Brings the hover amount up to date and starts a fade when its target
        changed. */
    void updateHover();

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    float hoverNow() const;
    void timerCallback() override;

    juce::Path icon;
    bool pressStartedHere = false;
    bool menuOpen = false;
    float hoverAmount = 0.0f, hoverFrom = 0.0f, hoverTo = 0.0f;
    double hoverStartMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizeButton)
};
} // namespace brenRescale
