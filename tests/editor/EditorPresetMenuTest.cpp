// The editor's preset menu in a real window: where it hangs, what it lists,
// the highlight it holds, opening and closing by clicks through the window
// system and by key, folded folders remembered, a row chosen.

#include "EditorPresetTestSupport.h"

namespace
{
using namespace kestrel::test;

constexpr int rowHeight = 28;

class EditorPresetMenu : public EditorPresetTest
{
public:
    void openInWindow()
    {
        open();
        showInWindow();
    }

    // Runs the queue until the open menu has faded in and stopped moving (a
    // loaded machine delivers the fade's last frame late); false if it never does.
    bool menuSettles()
    {
        return runMessagesUntil ([this]
                                 {
                                     auto* box = inspect->presetMenu();
                                     return box != nullptr && box->getAlpha() == 1.0f
                                            && ! juce::Desktop::getInstance().getAnimator().isAnimating (box);
                                 },
                                 3000);
    }

    // The centre of a shown row of the open menu, in the editor.
    juce::Point<float> rowCentre (int row)
    {
        auto* box = inspect->presetMenu();
        const auto viewY = inspect->presetMenuContent()->getList().getViewport()->getViewPositionY();
        return { (float) box->getX() + 60.0f, (float) (box->getY() + 4 + row * rowHeight + rowHeight / 2 - viewY) };
    }

    std::vector<juce::String> shownLabels()
    {
        std::vector<juce::String> labels;

        for (const auto& row : inspect->presetMenuContent()->getShownRows())
            labels.push_back (row.kind == PresetMenuRow::separator     ? "---"
                              : row.kind == PresetMenuRow::savePreset  ? "Save Preset"
                              : row.kind == PresetMenuRow::deleteCurrentPreset ? "Delete Current Preset"
                              : row.isCurrent                           ? row.label + " (ticked)"
                                                                        : row.label);
        return labels;
    }

    // Call-out boxes still inside the editor, shown or not.
    int boxesInEditor()
    {
        int boxes = 0;

        for (auto* child : editor->getChildren())
            if (dynamic_cast<juce::CallOutBox*> (child) != nullptr)
                ++boxes;

        return boxes;
    }

    bool topBarLocked()
    {
        for (auto* button : { &inspect->prev(), &inspect->presetDisplay(), &inspect->next() })
            if (! (bool) button->getProperties()["menuHoverLock"])
                return false;

        return true;
    }
};

TEST_F (EditorPresetMenu, HangsBelowTheTopBarWithEveryFolderAndHoldsTheHighlight)
{
    writePresets ({ "Factory/Default", "Factory/Bass", "Factory/Vocal 2", "Factory/Vocal 10", "Drums/Kick", "User/Mine" });
    openInWindow();
    inspect->setSlotPresetPath (0, "User/Mine");

    click (inspect->presetDisplay());
    menuSettles();
    runMessages (50);  // the box's delayed moves

    auto* box = inspect->presetMenu();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isVisible());
    EXPECT_FLOAT_EQ (box->getAlpha(), 1.0f);
    EXPECT_EQ (box->getParentComponent(), editor.get());
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (172, 55, 424, 12 * rowHeight + 8));

    const std::vector<juce::String> expected { "FACTORY", "Default", "Bass", "Vocal 2", "Vocal 10", "DRUMS", "Kick",
                                               "USER", "Mine (ticked)", "---", "Save Preset", "Delete Current Preset" };
    EXPECT_EQ (shownLabels(), expected);
    EXPECT_TRUE (topBarLocked());

    // "P" closes it again and lets the highlight go.
    ASSERT_TRUE (key (letterKey ('p')));
    EXPECT_EQ (inspect->presetMenu(), nullptr);
    EXPECT_FALSE (topBarLocked());
    runMessages (50);
    EXPECT_EQ (boxesInEditor(), 0) << "the dismissed box deletes itself";
}

TEST_F (EditorPresetMenu, AnEmptyPresetsFolderStillOffersDefaultAndSaving)
{
    openInWindow();  // the presets folder as the fixture leaves it: empty

    editor->togglePresetMenu();
    ASSERT_NE (inspect->presetMenu(), nullptr);

    const std::vector<juce::String> expected { "USER", "Default (ticked)", "---", "Save Preset", "Delete Current Preset" };
    EXPECT_EQ (shownLabels(), expected);
    EXPECT_EQ (inspect->presetMenu()->getHeight(), 5 * rowHeight + 8);

    // Without a preset manager it does not open at all.
    editor->togglePresetMenu();
    runMessages (250);
    inspect->setPresetManager (nullptr);
    editor->togglePresetMenu();
    EXPECT_EQ (inspect->presetMenu(), nullptr);
    EXPECT_FALSE (topBarLocked());
}

TEST_F (EditorPresetMenu, SixteenRowsScrollInFourHundredPixelsAndAFoldedFolderStaysFolded)
{
    for (int i = 1; i <= 7; ++i)
        writePreset ("Factory/F" + juce::String (i));
    for (int i = 1; i <= 4; ++i)
        writePreset ("User/U" + juce::String (i));
    openInWindow();

    editor->togglePresetMenu();
    menuSettles();
    ASSERT_NE (inspect->presetMenu(), nullptr);
    EXPECT_EQ (inspect->presetMenu()->getBounds(), juce::Rectangle<int> (172, 55, 424, 400));
    EXPECT_EQ (inspect->presetMenuContent()->getNumRows(), 16);

    inspect->presetMenuContent()->getList().getViewport()->setViewPosition (0, 0);
    click (rowCentre (0));  // the FACTORY header folds its seven presets
    const juce::Rectangle<int> folded (172, 55, 424, 9 * rowHeight + 8);
    // The box takes its new height a moment later (later still on a loaded machine).
    runMessagesUntil ([this, folded] { return inspect->presetMenu() == nullptr || inspect->presetMenu()->getBounds() == folded; }, 3000);
    ASSERT_NE (inspect->presetMenu(), nullptr) << "folding keeps the menu open";
    EXPECT_EQ (inspect->presetMenu()->getBounds(), juce::Rectangle<int> (172, 55, 424, 9 * rowHeight + 8));

    editor->togglePresetMenu();
    runMessages (250);
    editor->togglePresetMenu();
    menuSettles();
    ASSERT_NE (inspect->presetMenu(), nullptr);
    EXPECT_FALSE (inspect->folderExpanded()["Factory"]);
    EXPECT_EQ (inspect->presetMenu()->getBounds(), juce::Rectangle<int> (172, 55, 424, 9 * rowHeight + 8));
}

// The framework hides the box on the click outside it before the click reaches
// the preset display: that click must close the menu, not reopen it.
TEST_F (EditorPresetMenu, ClickingTheDisplayWithTheMenuOpenClosesItForAMoment)
{
    writePresets ({ "Factory/Default", "User/Mine" });
    openInWindow();

    click (inspect->presetDisplay());
    runMessages (300);
    ASSERT_NE (inspect->presetMenu(), nullptr);

    click (inspect->presetDisplay());
    runMessages (50);
    EXPECT_EQ (inspect->presetMenu(), nullptr);
    EXPECT_EQ (boxesInEditor(), 0);
    EXPECT_FALSE (topBarLocked());

    click (inspect->presetDisplay());  // at once again: nothing
    runMessages (20);
    EXPECT_EQ (inspect->presetMenu(), nullptr);

    runMessages (220);
    click (inspect->presetDisplay());
    runMessages (20);
    ASSERT_NE (inspect->presetMenu(), nullptr);
    EXPECT_TRUE (inspect->presetMenu()->isVisible());
}

// The counter the guard reads runs from boot and wraps every 2^32 ms (49.7
// days): the menu opens in a new editor, and the guard after a close holds for
// 220 ms and no longer, wherever the counter stands, the last case across the
// wrap. Closed once by a click (the framework hides the box) and once by "P".
TEST_F (EditorPresetMenu, TheMenuOpensAndItsGuardHoldsAtAnyUptime)
{
    writePresets ({ "Factory/Default", "User/Mine" });
    constexpr juce::uint32 half = 1u << 31;
    juce::uint32 now = 0;  // outlives every editor that reads it

    for (const juce::uint32 start : { 0u, half - 100, half + 100, 0xFFFFFFFFu - 99 })
    {
        SCOPED_TRACE (start);
        now = start;
        openInWindow();
        editor->setClock ([&now] { return now; });

        click (inspect->presetDisplay());
        ASSERT_NE (inspect->presetMenu(), nullptr) << "a new editor opens its menu";
        runMessages (20);

        now = start + 10;
        click (inspect->presetDisplay());
        runMessages (20);
        ASSERT_EQ (inspect->presetMenu(), nullptr);

        for (auto [at, opens] : { std::pair { 229u, false }, std::pair { 230u, true } })
        {
            now = start + at;
            click (inspect->presetDisplay());
            EXPECT_EQ (inspect->presetMenu() != nullptr, opens) << at;
        }

        runMessages (20);
        now = start + 300;
        ASSERT_TRUE (key (letterKey ('p')));
        ASSERT_EQ (inspect->presetMenu(), nullptr);

        for (auto [at, opens] : { std::pair { 519u, false }, std::pair { 520u, true } })
        {
            now = start + at;
            ASSERT_TRUE (key (letterKey ('p')));
            EXPECT_EQ (inspect->presetMenu() != nullptr, opens) << at;
        }

        editor->closePresetMenu();
        runMessages (20);
    }
}

TEST_F (EditorPresetMenu, ChoosingAPresetLoadsItAndClosesTheMenu)
{
    writePreset ("Factory/Default");
    writePreset ("Factory/Bass", { { "inputGain", "4.5" } });
    writePreset ("User/Mine");
    openInWindow();

    click (inspect->presetDisplay());
    runMessages (300);
    ASSERT_NE (inspect->presetMenu(), nullptr);
    ASSERT_EQ (inspect->presetMenuContent()->getShownRows()[2].key, "Factory/Bass");

    click (rowCentre (2));
    runMessages (50);

    EXPECT_EQ (inspect->presetMenu(), nullptr);
    EXPECT_EQ (boxesInEditor(), 0);
    EXPECT_EQ (inspect->slotPresetPath (0), "Factory/Bass");
    EXPECT_EQ (processor.getSlotPresetPath (0), "Factory/Bass");
    EXPECT_NEAR (rawValue (kestrel::ids::inputGain), 4.5f, 1.0e-3f);
    EXPECT_EQ (shownPreset(), " Bass ");
}
} // namespace
