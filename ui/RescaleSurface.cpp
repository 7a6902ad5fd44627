/*
 * Scales a fixed-size content component to one of four table sizes and negotiates that size with
 * the host. applyPercent picks a fitting size and asks for it through the size-request callback.
 * timerCallback runs every 200 ms: it compares what the host shows (detectPercent) with the
 * pending size, commits the size after two matching ticks or asks again for the last confirmed
 * size after 1500 ms, and then runs fitCheck. The same timer runs at 16 ms while the menu fades,
 * and menuState tracks the menu as closed, fading in, open or fading out. The chosen size is read
 * from and written to a per-user properties file named after the settings name.
 */
#include "ui/RescaleSurface.h"

#include "ui/UserSettingsFile.h"

#include <algorithm>
#include <cmath>

namespace brenRescale
{
namespace
{
// The normal tick for size checks. A fade switches the same timer to fadeTickMs, and the end of
// the fade switches it back to tickMs.
constexpr int tickMs = 200;
constexpr int fadeTickMs = 16;
constexpr double menuFadeMs = 250.0;
constexpr double hoverFadeMs = 250.0;
// How long a requested size may stay unconfirmed before the surface gives up on it and asks for
// the last confirmed size.
constexpr juce::uint32 confirmTimeoutMs = 1500;

// Room that the display keeps for window frames and title bars, in pixels.
constexpr int displayMarginWidth = 32;
constexpr int displayMarginHeight = 72;

// Menu geometry: four rows make the menu 4 x 32 + 2 x 4 = 136 pixels high.
constexpr int menuWidth = 80;
constexpr int rowHeight = 32;
constexpr int menuPadding = 4;       // above the first row and below the last
constexpr float menuCornerRadius = 12.0f;

const juce::Colour menuColour { 0xFF383838 };
const juce::Colour rowHoverColour { 0xFF4C4C4C };
const juce::Colour accentColour { 0xFFD366AC };
const juce::Colour selectedTextColour { 0xFFF2F0E9 };
const juce::Colour textColour { 0xFFA0A0A0 };

// The key of the stored size in the settings file; its value is the plain percent number.
const juce::Identifier percentKey { "percent" };

// applyPercent uses this to turn any value outside the table into 100.
bool isTableSize (int percent)
{
    return std::find (Surface::sizeTable.begin(), Surface::sizeTable.end(), percent) != Surface::sizeTable.end();
}

juce::String rowText (int percent)
{
    return juce::String (percent) + "%";
}

Surface::Clock systemClock()
{
    return { BrenUI::systemMillisecondClock(), [] { return juce::Time::getMillisecondCounterHiRes(); } };
}
} // namespace

//==============================================================================
Surface::Surface (std::unique_ptr<juce::Component> contentToShow, const juce::String& name, juce::Font font,
                  SizeRequest request)
    : menuLook (std::make_unique<MenuLook>()),
      content (std::move (contentToShow)),
      settingsName ("Rescale-" + name),
      rowFont (std::move (font)),
      sizeRequest (std::move (request)),
      resizeButton (std::make_unique<ResizeButton>()),
      clock (systemClock())
{
    // The content sits at its own top-left at its unscaled size; updateContentTransform scales it
    // later. Its size becomes contentWidth and contentHeight, the base that every percent is taken
    // of.
    addAndMakeVisible (*content);
    content->setTopLeftPosition (0, 0);
    contentWidth = content->getWidth();
    contentHeight = content->getHeight();
    // Listening lets the surface notice when the content changes its own size, so it can request
    // the size again for the new base.
    content->addComponentListener (this);

    addAndMakeVisible (*resizeButton);
    resizeButton->setWantsKeyboardFocus (false);
    resizeButton->onClick = [this]
    {
        // States 1 and 2 mean the menu is appearing or open, so a click closes it. During a
        // fade-out (state 3) a click reopens the fading box through showMenu.
        if (menuState == 1 || menuState == 2)
            hideMenu();
        else
            showMenu();
    };
    resizeButton->setTooltip ("Interface size");

    // The size is read once here; the editor then applies it.
    storedPercent = readStoredPercent();
    startTimer (tickMs);
}

Surface::~Surface()
{
    stopTimer();
    // Runs before the members are destroyed, because the box listens to this surface and holds a
    // reference back to it.
    closeMenu();
    content->removeComponentListener (this);
}

juce::PropertiesFile::Options Surface::makeSettingsOptions (const juce::String& settingsName)
{
    return BrenUI::userSettingsOptions (settingsName, "settings");
}

int Surface::readStoredPercent() const
{
    // The file is opened afresh for each read, so the surface keeps no settings object open.
    const auto options = makeSettingsOptions (settingsName);
    const juce::PropertiesFile settings (BrenUI::userSettingsFile (options), options);
    const auto text = settings.getValue (percentKey.toString()).trim();

    // Only a plain table number counts; anything else, a missing key
    // included, is 100.
    for (const auto percent : sizeTable)
        if (text == juce::String (percent))
            return percent;

    return 100;
}

void Surface::writeStoredPercent (int percent) const
{
    const auto options = makeSettingsOptions (settingsName);
    juce::PropertiesFile settings (BrenUI::userSettingsFile (options), options);
    settings.setValue (percentKey.toString(), percent);
    settings.saveIfNeeded();
}

//==============================================================================
bool Surface::percentFits (int percent) const
{
    // Off screen there is no display to measure, so every size counts as fitting. This lets the
    // constructor's first request through.
    if (! isShowing() || getPeer() == nullptr)
        return true;

    const auto screenBounds = getScreenBounds();

    if (screenBounds.getWidth() <= 0 || screenBounds.getHeight() <= 0)
        return true;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds);

    if (display == nullptr)
        return true;

    // The margins leave room for window frames. On a display smaller than the margin the available
    // space is 0, no size fits, and applyPercent falls back to 75.
    const auto availableWidth = (double) std::max (0, display->userArea.getWidth() - displayMarginWidth);
    const auto availableHeight = (double) std::max (0, display->userArea.getHeight() - displayMarginHeight);

    // Carries any scaling that the host or the system applies to the surface.
    const double screenFactor = getWidth() < 1 ? 1.0 : (double) screenBounds.getWidth() / (double) getWidth();

    // Both sides are multiplied by 100 so no division is needed. Example: content 600 x 400 on a
    // 1280 x 800 user area leaves 1248 x 728. At 150 percent, 900 and 600 fit; at 200 percent,
    // 1200 fits but 800 > 728 does not.
    return availableWidth * 100.0 >= (double) (percent * contentWidth) * screenFactor
        && availableHeight * 100.0 >= (double) (percent * contentHeight) * screenFactor;
}

int Surface::detectPercent() const
{
    // The surface sits in the editor, and the editor sits in the host's view. Both levels are
    // needed to tell what size the host really gives.
    auto* editor = getParentComponent();
    auto* hostView = editor != nullptr ? editor->getParentComponent() : nullptr;

    if (hostView == nullptr || getPeer() == nullptr)
        return 0;

    // The host's view measured in the editor's coordinates, so that a scale
    // that the host wrapper puts on the editor is taken out.
    const auto measured = dynamic_cast<juce::AudioProcessorEditor*> (editor) != nullptr
                              ? editor->getLocalArea (hostView, hostView->getLocalBounds())
                              : editor->getLocalBounds();

    for (const auto percent : sizeTable)
    {
        const int width = contentWidth * percent / 100;
        const int height = percent * contentHeight / 100;

        // A size counts only when the host view matches it within one pixel, allowing for
        // rounding, and the editor has exactly that size. For example, 600 x 400 content at 150
        // percent needs 900 x 600.
        if (std::abs (width - measured.getWidth()) <= 1 && std::abs (height - measured.getHeight()) <= 1
            && editor->getWidth() == width && editor->getHeight() == height)
            return percent;
    }

    // 0 means no table size matches; callers treat it as unknown.
    return 0;
}

void Surface::applyPercent (int percent, bool save)
{
    // A value outside the table, such as 120, becomes 100 before the fit check.
    if (! isTableSize (percent))
        percent = 100;

    // Starting from the smallest size means something is always requested. The loop keeps the
    // largest fitting candidate not above the target: a target of 200 on a display that fits only
    // up to 150 gives 150.
    int chosen = sizeTable.front();

    for (const auto candidate : sizeTable)
        if (candidate <= percent && percentFits (candidate))
            chosen = candidate;

    pendingPercent = chosen;
    saveOnCommit = save;
    // A new request restarts confirmation: it needs two fresh matching ticks within a fresh 1500
    // ms window.
    confirmedOnce = false;
    pendingSinceMs = clock.milliseconds();

    // For example, 600 x 400 content at 75 percent requests 450 x 300.
    if (sizeRequest != nullptr)
        sizeRequest (contentWidth * pendingPercent / 100, contentHeight * pendingPercent / 100);
}

//==============================================================================
void Surface::resized()
{
    updateContentTransform();
}

void Surface::parentHierarchyChanged()
{
    // Being added to a window is the first chance to have a peer for the tooltip window.
    ensureTooltipWindow();
}

void Surface::ensureTooltipWindow()
{
    // The tooltip window is created at most once, and only once a peer exists. Both
    // parentHierarchyChanged and every on-screen tick try.
    if (tooltipWindow == nullptr && getPeer() != nullptr)
        tooltipWindow = std::make_unique<BrenUI::EmbeddedTooltipWindow> (*content);
}

void Surface::updateContentTransform()
{
    if (contentWidth <= 0 || contentHeight <= 0)
        return;

    // Taking the smaller ratio keeps the content's aspect ratio when the host's bounds do not
    // match exactly. For example, 900 x 650 around 600 x 400 content gives min(1.625, 1.5) = 1.5.
    const float scale = std::min ((float) getHeight() / (float) contentHeight, (float) getWidth() / (float) contentWidth);
    const auto transform = juce::AffineTransform::scale (scale);

    content->setTransform (transform);
    // The button gets the same scale, so its bounds are given in content units. It is 28 pixels
    // square, 8 pixels from the right edge and 6 pixels from the bottom.
    resizeButton->setTransform (transform);
    // In the content's unscaled coordinates: the button shares its transform.
    resizeButton->setBounds (contentWidth - 36, contentHeight - 34, 28, 28);
}

void Surface::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The box is listened to as well, so when the callout moves itself it is put back into place.
    if (menuBox != nullptr && &component == menuBox.get())
    {
        positionMenu();
        return;
    }

    if (&component != content.get() || ! wasResized)
        return;

    // A content that only moved, or kept its size, changes nothing.
    if (content->getWidth() == contentWidth && content->getHeight() == contentHeight)
        return;

    contentWidth = content->getWidth();
    contentHeight = content->getHeight();
    // The base size changed, so the menu's geometry and any pending request are stale. The menu
    // closes, the timer returns to the slow tick, and the best known size is requested again for
    // the new base: the pending size first, then the confirmed one, then the stored one. A pending
    // save is kept.
    closeMenu();
    startTimer (tickMs);
    applyPercent (pendingPercent != 0 ? pendingPercent : currentPercent != 0 ? currentPercent : storedPercent,
                  saveOnCommit);
    updateContentTransform();
}

//==============================================================================
void Surface::timerCallback()
{
    // A surface taken off screen loses its menu at once; restarting the slow tick also ends the
    // fade cadence.
    if (menuBox != nullptr && ! isShowing())
    {
        closeMenu();
        startTimer (tickMs);
    }

    if (menuBox != nullptr && (menuState == 1 || menuState == 3))
    {
        // t runs from 0 to 1 over 250 ms of the high-resolution clock. For example, 125 ms into a
        // fade from 0 to 1 gives alpha 0.5.
        const auto t = juce::jlimit (0.0, 1.0, (clock.highResolutionMilliseconds() - fadeStartMs) / menuFadeMs);
        menuBox->setAlpha (fadeFrom + (fadeTo - fadeFrom) * (float) t);

        // A finished fade-out destroys the box, and a finished fade-in marks the menu open. Either
        // way the timer drops back to 200 ms.
        if (t >= 1.0)
        {
            if (menuState == 3)
                closeMenu();
            else
                menuState = 2;

            startTimer (tickMs);
        }
    }

    // An open box that is no longer modal is hidden, so that the menu state and the box's modality
    // agree.
    if (menuBox != nullptr && menuState == 2 && ! juce::ModalComponentManager::getInstance()->isModal (menuBox.get()))
        hideMenu();

    // Size detection needs a peer, so off screen the checks below are skipped.
    if (! isShowing() || getPeer() == nullptr)
        return;

    ensureTooltipWindow();
    const int detected = detectPercent();

    // Two consecutive matching ticks commit the size. The first only sets confirmedOnce, so a size
    // seen for a single tick is not stored.
    if (pendingPercent != 0 && detected == pendingPercent)
    {
        if (! confirmedOnce)
        {
            confirmedOnce = true;
            return;
        }

        commitPercent (detected);
    }
    else if (pendingPercent != 0)
    {
        // A mismatch resets the two-tick count.
        confirmedOnce = false;

        if (clock.milliseconds() - pendingSinceMs < confirmTimeoutMs)
            return;

        // The host did not take the size: ask for the last confirmed one again.
        pendingPercent = 0;
        saveOnCommit = false;

        // What the host shows now becomes the size to fall back to. If it shows no table size and
        // none was ever confirmed, nothing is requested.
        if (detected != 0)
            currentPercent = detected;

        if (currentPercent != 0 && sizeRequest != nullptr)
            sizeRequest (contentWidth * currentPercent / 100, contentHeight * currentPercent / 100);
    }
    else if (detected != 0)
    {
        currentPercent = detected;
    }

    // Only reached when no confirmation or timeout returned early above.
    fitCheck();
}

void Surface::commitPercent (int percent)
{
    // A committed size becomes both the current and the stored size in memory, even when it is not
    // saved. Only sizes chosen with a save reach the file.
    currentPercent = storedPercent = percent;
    pendingPercent = 0;

    if (saveOnCommit)
        writeStoredPercent (currentPercent);

    saveOnCommit = false;
}

void Surface::fitCheck()
{
    // Reduced once per episode: the latch clears only when the size fits again.
    if (currentPercent > sizeTable.front() && ! percentFits (currentPercent) && ! shrinkLatch)
    {
        // Example: the window moves to a smaller display at 200 percent where only 100 fits. The
        // latch is set, the menu is hidden, and applyPercent(200) requests 100 without saving. The
        // latch then blocks another shrink on every tick until the size fits again. A size of 75
        // is never shrunk.
        shrinkLatch = true;
        hideMenu();
        applyPercent (currentPercent, false);
        return;
    }

    // Clearing needs a confirmed size that fits, so the next move to a smaller display can shrink
    // again.
    if (currentPercent != 0 && percentFits (currentPercent))
        shrinkLatch = false;
}

//==============================================================================
void Surface::showMenu()
{
    // No menu opens while a request waits for the host, or while the menu is already appearing or
    // open. A menu that is fading out may be reopened.
    if (pendingPercent != 0 || menuState == 1 || menuState == 2)
        return;

    // Another component's modal state wins: the menu stays closed rather than stacking on top of
    // it.
    if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && modal != menuBox.get())
        return;

    std::vector<int> sizes;

    for (const auto percent : sizeTable)
        if (percentFits (percent))
            sizes.push_back (percent);

    // When no size fits, the menu still offers 75.
    if (sizes.empty())
        sizes.push_back (sizeTable.front());

    // An existing box is reused only when its rows name exactly the sizes that fit now. Otherwise
    // it is rebuilt, for example after the window moved to a smaller display.
    const auto menuMatches = [&]
    {
        if (menuBox == nullptr || menu == nullptr || menu->rows.size() != sizes.size())
            return false;

        for (size_t i = 0; i < sizes.size(); ++i)
            if (menu->rows[i]->getName() != rowText (sizes[i]))
                return false;

        return true;
    };

    if (! menuMatches())
    {
        closeMenu();

        menu = std::make_unique<Menu>();
        menu->setSize (menuWidth, (int) sizes.size() * rowHeight + 2 * menuPadding);

        for (size_t i = 0; i < sizes.size(); ++i)
        {
            const int percent = sizes[i];
            // The first and last rows round their hover shape at the menu's outer corners.
            auto row = std::make_unique<Row> (percent, rowFont, i == 0, i + 1 == sizes.size());
            row->setBounds (0, (int) i * rowHeight + menuPadding, menuWidth, rowHeight);
            // The row holds a SafePointer and checks it again after hideMenu, in case the surface
            // has gone by then. Fit is rechecked because the display may have changed while the
            // menu was open. The chosen size is saved once it is confirmed.
            row->onClick = [safeThis = juce::Component::SafePointer<Surface> (this), percent]
            {
                if (safeThis == nullptr || (safeThis->menuState != 1 && safeThis->menuState != 2))
                    return;

                safeThis->hideMenu();

                if (safeThis != nullptr && safeThis->percentFits (percent))
                    safeThis->applyPercent (percent, true);
            };
            menu->addAndMakeVisible (*row);
            menu->rows.push_back (std::move (row));
        }

        menuBox = std::make_unique<MenuBox> (*this, *menu, resizeButton->getBounds(), content.get());
        menuBoxPointer = menuBox.get();
        menuBox->setLookAndFeel (menuLook.get());
        menuBox->setArrowSize (0.0f);
        menuBox->addComponentListener (this);
        positionMenu();
        // The box starts transparent; fadeMenuTo below brings it in.
        menuBox->setAlpha (0.0f);
    }

    for (auto& row : menu->rows)
    {
        // Selection and enabled state are refreshed on every open, including for a reused box.
        row->setSelected (row->getPercent() == currentPercent);
        row->repaint();
        row->setEnabled (percentFits (row->getPercent()));
    }

    menuBox->setInterceptsMouseClicks (true, true);
    menuBox->setVisible (true);

    // The box is made modal so that clicks elsewhere reach inputAttemptWhenModal and close the
    // menu. A reused box may still be modal from before.
    if (! menuBox->isCurrentlyModal (false))
        menuBox->enterModalState (true, nullptr, false);

    menuState = 1;
    setMenuOpenOnButton (true);
    fadeMenuTo (1.0f);
}

void Surface::hideMenu()
{
    // Only a menu that is appearing or open starts a fade-out; repeated calls return here.
    if (menuBox == nullptr || menuState == 0 || menuState == 3)
        return;

    menuState = 3;
    // The fading box takes no clicks.
    menuBox->setInterceptsMouseClicks (false, false);
    setMenuOpenOnButton (false);
    fadeMenuTo (0.0f);

    // The box leaves its modal state once this click or key has been handled;
    // the tick that ends the fade destroys it.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Surface> (this)]
    {
        if (safeThis != nullptr && safeThis->menuState == 3 && safeThis->menuBox != nullptr)
            safeThis->menuBox->exitModalState (0);
    });
}

void Surface::closeMenu()
{
    if (menuBox != nullptr)
    {
        menuBox->removeComponentListener (this);
        menuBox->setLookAndFeel (nullptr);
        // Unlike hideMenu, this ends the box's modal state at once and destroys the box without a
        // fade.
        menuBox->exitModalState (0);
        menuBox->setVisible (false);
    }

    menuBoxPointer = nullptr;
    menuBox.reset();
    // The box is destroyed before the menu it shows.
    menu.reset();

    menuState = 0;
    setMenuOpenOnButton (false);
}

void Surface::fadeMenuTo (float alpha)
{
    if (menuBox == nullptr)
        return;

    // A fade starts from the current alpha, so reversing a fade midway does not jump.
    fadeFrom = menuBox->getAlpha();
    fadeTo = alpha;
    fadeStartMs = clock.highResolutionMilliseconds();
    // The shared timer runs fast until timerCallback sees the fade end.
    startTimer (fadeTickMs);
}

void Surface::positionMenu()
{
    if (menuBox == nullptr || menu == nullptr)
        return;

    // The box is exactly the menu: the menu look gives it no border.
    const int height = menu->getHeight();
    // The box sits left of the button with a 4 pixel gap and 8 pixels above the content's bottom,
    // in content units. Example: 600 x 400 content with four rows gives x = 564 - 84 = 480 and y =
    // 400 - 136 - 8 = 256.
    const juce::Rectangle<int> bounds (resizeButton->getX() - (menuWidth + 4), contentHeight - height - 8, menuWidth, height);

    // Bounds are set only on change, because setBounds notifies componentMovedOrResized, which
    // calls positionMenu again.
    if (menuBox->getBounds() != bounds)
        menuBox->setBounds (bounds);
}

void Surface::setMenuOpenOnButton (bool open)
{
    if (resizeButton != nullptr)
        resizeButton->setMenuOpen (open);
}

//==============================================================================
Surface::Row::Row (int percentToShow, juce::Font fontToUse, bool isFirst, bool isLast)
    : juce::Button (rowText (percentToShow)),
      percent (percentToShow),
      roundTop (isFirst),
      roundBottom (isLast),
      font (std::move (fontToUse))
{
    // showMenu compares rows by their name; the button text is what gets drawn.
    setButtonText (rowText (percent));
    // The callout takes the keyboard focus, so that Return does not click a row.
    setWantsKeyboardFocus (false);
}

void Surface::Row::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();

    if (hoverAmount > 0.0f)
    {
        // For example, a hoverAmount of 0.5 gives alpha 128.
        const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (hoverAmount * 255.0f));
        juce::Path shape;
        shape.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                                   menuCornerRadius, menuCornerRadius,
                                   roundTop, roundTop, roundBottom, roundBottom);
        g.setColour (rowHoverColour.withAlpha (alpha));
        g.fillPath (shape);
    }

    // A 2 x 16 accent bar, 10 pixels from the left and vertically centred.
    if (selected)
    {
        g.setColour (accentColour);
        g.fillRect (10, (getHeight() - 16) / 2, 2, 16);
    }

    g.setColour (selected ? selectedTextColour : textColour);
    g.setFont (font);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

void Surface::Row::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);
    startHoverFade (1.0f);
}

void Surface::Row::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    startHoverFade (0.0f);
}

void Surface::Row::startHoverFade (float target)
{
    hoverFrom = hoverAmount;
    hoverTo = target;
    // Uses the plain millisecond counter, not the surface's replaceable clock.
    hoverStartMs = juce::Time::getMillisecondCounter();
    startTimer (fadeTickMs);
}

void Surface::Row::timerCallback()
{
    // A fade reversed midway starts from the current amount and still takes a full 250 ms.
    const auto elapsed = (double) (juce::Time::getMillisecondCounter() - hoverStartMs);
    const auto e = (float) std::min (1.0, elapsed / hoverFadeMs);
    hoverAmount = hoverFrom + (hoverTo - hoverFrom) * e;
    repaint();

    if (e >= 1.0f)
        stopTimer();
}

//==============================================================================
void Surface::Menu::paint (juce::Graphics& g)
{
    g.setColour (menuColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), menuCornerRadius);
}

//==============================================================================
Surface::MenuBox::MenuBox (Surface& surface, Menu& menuToShow, juce::Rectangle<int> areaToPointTo, juce::Component* parent)
    : juce::CallOutBox (menuToShow, areaToPointTo, parent),
      owner (surface)
{
    // Keys reach the box, not a row: Escape closes the menu, every other key
    // passes on to the editor.
    setWantsKeyboardFocus (true);
}

void Surface::MenuBox::inputAttemptWhenModal()
{
    // A click outside the modal box closes the menu with a fade.
    owner.hideMenu();
}

bool Surface::MenuBox::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        owner.hideMenu();
        return true;
    }

    // Unhandled keys go on to the editor.
    return false;
}

//==============================================================================
Surface::ResizeButton::ResizeButton()
    : juce::Button ("Interface size")
{
    // Two corner brackets with their diagonals, in a 24 x 24 grid.
    icon.startNewSubPath (4.0f, 10.0f);
    icon.lineTo (4.0f, 4.0f);
    icon.lineTo (10.0f, 4.0f);
    icon.startNewSubPath (4.0f, 4.0f);
    icon.lineTo (10.0f, 10.0f);
    icon.startNewSubPath (20.0f, 14.0f);
    icon.lineTo (20.0f, 20.0f);
    icon.lineTo (14.0f, 20.0f);
    icon.startNewSubPath (20.0f, 20.0f);
    icon.lineTo (14.0f, 14.0f);
}

void Surface::ResizeButton::setMenuOpen (bool open)
{
    menuOpen = open;
    // An open menu counts as hover, so the icon stays bright while the menu is open.
    updateHover();
    repaint();
}

float Surface::ResizeButton::hoverNow() const
{
    // The amount is computed from elapsed time rather than accumulated, so a late timer tick still
    // gives the right value.
    const auto t = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - hoverStartMs) / hoverFadeMs);
    return hoverFrom + (hoverTo - hoverFrom) * (float) t;
}

void Surface::ResizeButton::updateHover()
{
    hoverAmount = hoverNow();
    const float target = (menuOpen || isMouseOver (true) || isDown()) ? 1.0f : 0.0f;

    if (target != hoverTo)
    {
        hoverFrom = hoverAmount;
        hoverTo = target;
        hoverStartMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (fadeTickMs);
    }
}

void Surface::ResizeButton::timerCallback()
{
    hoverAmount = hoverNow();
    repaint();

    if (juce::Time::getMillisecondCounterHiRes() - hoverStartMs >= hoverFadeMs)
        stopTimer();
}

void Surface::ResizeButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Painting also refreshes the hover target, which catches mouse or press changes that came
    // without an enter or exit event.
    updateHover();

    constexpr float strokeWidth = 1.75f;
    // The icon's 24 x 24 grid, widened by half a stroke so its lines are not clipped, is fitted
    // centred into a 6 pixel inset. At 28 x 28 that inset area is 16 x 16.
    const juce::Rectangle<float> area (6.0f, 6.0f, (float) std::max (0, getWidth() - 12), (float) std::max (0, getHeight() - 12));
    const auto iconBounds = icon.getBounds().expanded (strokeWidth * 0.5f);
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (iconBounds, area);

    // Alpha rises from 0.72 at rest to 1.0 at full hover.
    g.setColour (juce::Colours::white.withAlpha (0.72f + 0.28f * hoverAmount));
    g.strokePath (icon, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  transform);
}

void Surface::ResizeButton::mouseDown (const juce::MouseEvent& event)
{
    // Marks a press that began on the button; mouseUp reads the mark.
    pressStartedHere = true;
    juce::Button::mouseDown (event);
}

void Surface::ResizeButton::mouseDrag (const juce::MouseEvent& event)
{
    if (pressStartedHere)
        juce::Button::mouseDrag (event);
}

void Surface::ResizeButton::mouseUp (const juce::MouseEvent& event)
{
    const bool startedHere = pressStartedHere;
    pressStartedHere = false;

    if (startedHere)
        juce::Button::mouseUp (event);
    else
        setState (isMouseOver (true) ? juce::Button::buttonOver : juce::Button::buttonNormal);

    updateHover();
}

void Surface::ResizeButton::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);
    updateHover();
}

void Surface::ResizeButton::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    updateHover();
}
} // namespace brenRescale
