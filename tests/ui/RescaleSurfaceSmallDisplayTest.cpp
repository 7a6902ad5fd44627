// The rescaling editor on a 1280 x 720 display, whose user area cannot hold
// 150 % (1248 x 720 needs at least 1280 x 792): a stored 150 is shown, found
// too large and reduced to 100 without touching the settings file, and the
// menu offers only the sizes that fit. Ticks are direct timer calls.

#include "ui/RescaleEditor.h"

#include "RescaleTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kestrel::test;

struct FollowingHostView : juce::Component, juce::ComponentListener
{
    void componentMovedOrResized (juce::Component& editor, bool, bool wasResized) override
    {
        if (wasResized)
            setSize (editor.getWidth(), editor.getHeight());
    }
};

TEST (RescaleSurfaceOnASmallDisplay, StoredSizeTooLargeIsReducedUnsavedAndNotOffered)
{
    interfaceSizeSettingsFile().getParentDirectory().deleteRecursively();
    storePercentText ("150");
    const auto fileBefore = interfaceSizeSettingsFile().loadFileAsString();

    StandInProcessor processor;
    auto editor = makeRescaleEditor (processor);
    auto& surface = editor->getSurface();
    juce::uint32 nowMs = juce::Time::getMillisecondCounter();
    surface.setClock ({ [&] { return nowMs; }, [&] { return (double) nowMs; } });
    const auto tick = [&] { nowMs += 200; surface.timerCallback(); };

    // Not on screen yet, so every size fits: the stored one is asked for.
    EXPECT_EQ (editor->getWidth(), 1248);
    EXPECT_EQ (editor->getHeight(), 720);

    FollowingHostView host;
    host.setBounds (0, 0, editor->getWidth(), editor->getHeight());
    host.addAndMakeVisible (*editor);
    editor->addComponentListener (&host);
    host.addToDesktop (0);
    host.setVisible (true);
    ASSERT_TRUE (surface.isShowing());

    EXPECT_TRUE (surface.percentFits (100));
    EXPECT_FALSE (surface.percentFits (150));

    tick();
    EXPECT_EQ (surface.getPendingPercent(), 150);
    tick();
    EXPECT_EQ (surface.getCurrentPercent(), 150) << "150 % confirmed on screen";
    EXPECT_EQ (surface.getPendingPercent(), 100) << "and found too large at once";
    EXPECT_EQ (editor->getWidth(), contentWidth);
    EXPECT_EQ (editor->getHeight(), contentHeight);

    tick();
    tick();
    EXPECT_EQ (surface.getCurrentPercent(), 100);
    EXPECT_EQ (surface.getPendingPercent(), 0);
    EXPECT_EQ (interfaceSizeSettingsFile().loadFileAsString(), fileBefore) << "the stored choice is kept";

    surface.showMenu();
    ASSERT_NE (surface.getMenu(), nullptr);
    juce::StringArray offered;

    for (auto& row : surface.getMenu()->rows)
    {
        offered.add (row->getName());
        EXPECT_TRUE (row->isEnabled());
    }

    EXPECT_EQ (offered, juce::StringArray ({ "75%", "100%" }));
    EXPECT_TRUE (surface.getMenu()->rows[1]->isSelected());

    surface.closeMenu();
    host.removeChildComponent (editor.get());
    editor->removeComponentListener (&host);
    editor.reset();
    interfaceSizeSettingsFile().getParentDirectory().deleteRecursively();
}
} // namespace
