// The preset menu's content: its height, folding folders in and out while the
// call-out box stays where the menu hangs, where the menu opens, what each
// click does, how the rows are filled and drawn, and the factory-sync warning.

#include "PresetMenuTestSupport.h"

#include "state/PresetManager.h"
#include "ui/ModalMessageLabel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

using namespace kestrel::test;
using BrenDialog::PresetCalloutContent;

namespace
{
// Height of one menu row in pixels. Every expected size and scroll position below is a multiple of
// it, plus the 4 px border on each side.
constexpr int rowHeight = 28;

std::unique_ptr<PresetCalloutContent> makeMenu (std::vector<PresetMenuRow> rows,
                                                std::map<juce::String, bool>* folderStates = nullptr,
                                                bool canDelete = true)
{
    // No select, save, delete or close callbacks are passed, so clicks that would call them have
    // no visible effect. folderStates, when given, is the map the menu reads and writes folder
    // expansion through.
    return std::make_unique<PresetCalloutContent> (std::move (rows), nullptr, nullptr, nullptr, canDelete,
                                                   folderStates, nullptr);
}

// The menu height the editor asks for before showing: 28 px a row up to
// fourteen rows, plus 4 px above and below.
int editorMenuHeight (size_t shownRows)
{
    // For example, 3 rows give 92 px, and 20 rows are capped at 14 rows, giving 400 px.
    return rowHeight * (int) std::min<size_t> (shownRows, 14) + 8;
}

juce::StringArray labelsOf (const PresetCalloutContent& content)
{
    // Separators become "-", and rows with no label, which are the action rows in these menus,
    // become "(action)".
    juce::StringArray labels;

    for (const auto& row : content.getShownRows())
        labels.add (row.kind == PresetMenuRow::separator ? "-" : row.label.isNotEmpty() ? row.label : "(action)");

    return labels;
}

int viewY (PresetCalloutContent& content)
{
    // This is the scroll offset in pixels from the top of the first row.
    return content.getList().getViewport()->getViewPositionY();
}

// A parent as large as the editor, with the menu's call-out box on it as the
// editor shows it (the framework's box, without the modal wrapper).
struct MenuInItsBox
{
    explicit MenuInItsBox (std::vector<PresetMenuRow> rows, std::map<juce::String, bool>* folderStates = nullptr)
        : content (makeMenu (std::move (rows), folderStates))
    {
        editor.setSize (832, 480);
        // The height is worked out from the shown rows before the box exists. The box then targets
        // a 1 px high strip, menuWidth wide, at menuAnchor.
        const int height = editorMenuHeight (content->getShownRows().size());
        anchorLikeTheEditor (*content, height);
        box = std::make_unique<juce::CallOutBox> (*content, juce::Rectangle<int> (menuAnchor.x, menuAnchor.y, menuWidth, 1),
                                                  &editor);
        styleLikeTheEditor (*box, height);
    }

    ~MenuInItsBox()
    {
        runDelayedCalls (30); // the box's delayed moves, rather than leave their timers behind
        box->setLookAndFeel (nullptr);
    }

    // Clicks a row through the same entry point the list uses, with a mouse event at the content's
    // origin.
    void clickRow (int row) { content->listBoxItemClicked (row, mouseEventOn (*content, {})); }

    // Members are destroyed in reverse order: the box goes before the content it shows, and both
    // go before the editor they sit on.
    juce::Component editor;
    std::unique_ptr<PresetCalloutContent> content;
    std::unique_ptr<juce::CallOutBox> box;
};

struct SyncWarningFlag
{
    // Sets the shared sync-failed flag for one case and restores the earlier value on destruction,
    // so later cases and tests see their own value.
    explicit SyncWarningFlag (bool failed) : before (PresetManager::shippedPresetSyncFailed.load())
    {
        PresetManager::shippedPresetSyncFailed = failed;
    }

    ~SyncWarningFlag() { PresetManager::shippedPresetSyncFailed = before; }

    const bool before;
};
} // namespace

TEST (PresetCalloutContent, IsAtMostFourteenRowsHighAndScrollsBeyond)
{
    struct Case
    {
        const char* name;
        std::vector<MenuFolder> folders;
        int rows, height, furthestScroll;
    };

    // Rows: a header and its presets per folder, plus the separator and the
    // two action rows. Height 28 x min(rows, 14) + 8; the list inside is 8 px
    // lower, so it scrolls by 28 x rows - 392 when that is positive.
    const Case cases[] {
        { "the three action rows", {}, 3, 92, 0 },
        { "fourteen rows", { { "Factory", 10 } }, 14, 400, 0 },
        { "twenty rows", { { "Factory", 12 }, { "User", 3 } }, 20, 400, 168 },
    };

    // Worked example: 12 Factory presets plus their header make 13 rows, User adds 4, and the
    // separator and actions add 3. That is 20 rows, scrolling at most 560 - 392 = 168 px.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto content = makeMenu (menuRows (c.folders));
        content->positionLocked = true;
        content->fixedWidth = menuWidth;
        // fitToRows returns true when it resized the menu. Calling it again with nothing changed
        // must return false.
        EXPECT_TRUE (content->fitToRows());
        EXPECT_FALSE (content->fitToRows()) << "a second fit changes nothing";

        EXPECT_EQ (content->getNumRows(), c.rows);
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, menuWidth, c.height));
        // The list sits inside a 4 px border on every side.
        EXPECT_EQ (content->getList().getBounds(), juce::Rectangle<int> (4, 4, menuWidth - 8, c.height - 8));

        // A scroll request far past the end clamps to the furthest position.
        content->getList().getViewport()->setViewPosition (0, 100000);
        EXPECT_EQ (viewY (*content), c.furthestScroll);
    }
}

TEST (PresetCalloutContent, FoldingTheFirstFolderShrinksTheMenuAtItsAnchor)
{
    std::map<juce::String, bool> folderStates;
    // The folders take 6 + 3 + 2 rows, and the separator and actions 3 more, making exactly 14.
    MenuInItsBox menu (menuRows ({ { "Factory", 5 }, { "Drums", 2 }, { "User", 1 } }), &folderStates);
    ASSERT_EQ (menu.content->getHeight(), 400) << "14 rows";
    ASSERT_EQ (menu.box->getPosition(), menuAnchor);

    EXPECT_EQ (folderStates, (std::map<juce::String, bool> { { "Drums", true }, { "Factory", true }, { "User", true } }))
        << "every folder becomes known to the editor, expanded";

    // Row 0 is the FACTORY header. Folding it hides its 5 presets, leaving 9 rows at 9 x 28 + 8 =
    // 260 px.
    menu.clickRow (0);

    EXPECT_EQ (labelsOf (*menu.content),
               juce::StringArray ({ "FACTORY", "DRUMS", "Drums 1", "Drums 2", "USER", "User 1", "-", "(action)", "(action)" }));
    EXPECT_FALSE (folderStates["Factory"]);
    EXPECT_EQ (menu.content->getHeight(), 9 * rowHeight + 8);
    EXPECT_EQ (menu.box->getBounds(), juce::Rectangle<int> (menuAnchor.x, menuAnchor.y, menuWidth, 9 * rowHeight + 8))
        << "the box follows the content's size and stays at the anchor";
    EXPECT_EQ (menu.content->getList().getNumSelectedRows(), 0);

    // Lets the call-out box's delayed repositioning run. That repositioning must not move the box
    // off the anchor.
    runMessages (40);
    EXPECT_EQ (menu.box->getPosition(), menuAnchor) << "after the delayed moves too";

    // Unfolding restores 14 rows at 400 px, with the list back at the top.
    menu.clickRow (0);
    EXPECT_EQ (menu.content->getNumRows(), 14);
    EXPECT_TRUE (folderStates["Factory"]);
    EXPECT_EQ (menu.box->getBounds(), juce::Rectangle<int> (menuAnchor.x, menuAnchor.y, menuWidth, 400));
    EXPECT_EQ (viewY (*menu.content), 0);
}

TEST (PresetCalloutContent, ToggledHeaderScrollsToTheTopAsFarAsTheListCan)
{
    // FACTORY and 4 presets, DRUMS (row 5) and 8, USER and 6, three action
    // rows: 24 rows, 16 with DRUMS folded.
    std::map<juce::String, bool> folderStates;
    MenuInItsBox menu (menuRows ({ { "Factory", 4 }, { "Drums", 8 }, { "User", 6 } }), &folderStates);
    ASSERT_EQ (menu.content->getNumRows(), 24);

    // Folding DRUMS leaves 16 rows. That is still more than fourteen, so the height stays the same
    // while the scroll clamps.
    menu.clickRow (5);
    EXPECT_EQ (menu.content->getNumRows(), 16);
    EXPECT_EQ (menu.content->getHeight(), 400) << "still fourteen rows high";
    EXPECT_EQ (viewY (*menu.content), 16 * rowHeight - 392) << "header row 5 at 140 px, but the list ends at 56";
    EXPECT_EQ (menu.box->getPosition(), menuAnchor);

    menu.box->setTopLeftPosition (0, 0); // as the box does when it places itself around its target
    // Unfolded, 24 rows can scroll up to 280 px, so the header at 140 px fits as the top row.
    menu.clickRow (5);
    EXPECT_EQ (menu.content->getNumRows(), 24);
    EXPECT_EQ (viewY (*menu.content), 5 * rowHeight) << "the unfolded header is the top row";
    EXPECT_EQ (menu.box->getPosition(), menuAnchor) << "an unchanged size still puts the box back";
}

TEST (PresetCalloutContent, OpensWithTheCurrentPresetSecondFromTheTop)
{
    struct Case
    {
        const char* name;
        juce::String current;
        std::map<juce::String, bool> folderStates;
        int selectedRow, viewY;
    };

    // 24 rows: FACTORY 0, Factory 1..4 at 1..4, DRUMS 5, Drums 1..8 at 6..13,
    // USER 14, User 1..6 at 15..20, then the action rows.
    const Case cases[] {
        { "Factory 4 at row 4", "Factory/Factory 4", {}, 4, 3 * rowHeight },
        { "Drums 5 at row 10", "Drums/Drums 5", {}, 10, 9 * rowHeight },
        { "Factory 1 at row 1: the header stays above it", "Factory/Factory 1", {}, 1, 0 },
        { "User 6 near the end: as far as the list scrolls", "User/User 6", {}, 20, 24 * rowHeight - 392 },
        { "in a folded folder", "Drums/Drums 3", { { "Drums", false } }, -1, 0 },
    };

    // The view scrolls so the selected row has one row above it: (row - 1) x 28, clamped between 0
    // and 24 x 28 - 392 = 280. Row 20 would need 532 px, so it stops at 280.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own copy, since the menu writes its folder states back into the map.
        auto folderStates = c.folderStates;
        auto content = makeMenu (menuRows ({ { "Factory", 4 }, { "Drums", 8 }, { "User", 6 } }, c.current), &folderStates);
        anchorLikeTheEditor (*content, 400);

        EXPECT_EQ (content->getList().getSelectedRow(), c.selectedRow);
        EXPECT_EQ (viewY (*content), c.viewY);
    }

    // Row 5 itself, in a folder of its own.
    auto content = makeMenu (menuRows ({ { "Factory", 3 }, { "Bass", 12 } }, "Bass/Bass 1"));
    // FACTORY and its 3 presets fill rows 0 to 3, BASS is row 4 and Bass 1 is row 5. The view
    // therefore starts at 112 px, within the 20-row maximum of 168.
    anchorLikeTheEditor (*content, 400);
    EXPECT_EQ (content->getShownRows()[5].key, "Bass/Bass 1");
    EXPECT_EQ (content->getList().getSelectedRow(), 5);
    EXPECT_EQ (viewY (*content), 4 * rowHeight) << "row 4 is the top row";

    // A later resize keeps the view where the first layout put it.
    content->setSize (menuWidth, 300);
    EXPECT_EQ (viewY (*content), 4 * rowHeight) << "only the first layout scrolls";
}

TEST (PresetCalloutContent, EachRowKindAnswersAClickItsOwnWay)
{
    struct Case
    {
        const char* name;
        int row; // in FACTORY, Factory 1, Factory 2, USER, User 1, -, save, delete
        bool canDelete;
        juce::StringArray calls;
        int shownRowsAfter;
    };

    const Case cases[] {
        { "folder header", 0, true, {}, 6 },
        { "separator", 5, true, {}, 8 },
        { "preset", 2, true, { "select Factory/Factory 2", "close" }, 8 },
        { "user preset", 4, true, { "select User/User 1", "close" }, 8 },
        { "Save Preset", 6, true, { "save", "close" }, 8 },
        { "Delete Current Preset", 7, true, { "delete", "close" }, 8 },
        { "Delete Current Preset, not allowed", 7, false, { "close" }, 8 },
        { "above the rows", -1, true, {}, 8 },
        { "below the rows", 8, true, {}, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray calls;
        // Each callback records its call in order, so the expected lists also show that close
        // follows select, save and delete.
        PresetCalloutContent content (
            menuRows ({ { "Factory", 2 }, { "User", 1 } }, "Factory/Factory 1"),
            [&calls] (const juce::String& key) { calls.add ("select " + key); },
            [&calls] { calls.add ("save"); },
            [&calls] { calls.add ("delete"); },
            c.canDelete, nullptr,
            [&calls] { calls.add ("close"); });
        anchorLikeTheEditor (content, 232);
        // Row 5, the separator, is selected first so each case can check what its click leaves
        // selected.
        content.getList().selectRow (5);

        // Rows -1 and 8 lie outside the 8 shown rows and must be ignored. A header click folds
        // FACTORY's two presets, leaving 6. Delete when not allowed still closes the menu but does
        // not call delete.
        content.listBoxItemClicked (c.row, mouseEventOn (content, {}));

        EXPECT_EQ (calls, c.calls);
        EXPECT_EQ (content.getNumRows(), c.shownRowsAfter);

        if (c.row == 0 || c.row == 5)
        {
            EXPECT_EQ (content.getList().getNumSelectedRows(), 0) << "headers and the separator leave nothing selected";
        }

        if (c.row == 2)
        {
            // A preset click selects its own row in place of the earlier selection.
            EXPECT_EQ (content.getList().getSelectedRow(), 2);
        }
    }
}

TEST (PresetCalloutContent, ACallbackThatDeletesTheMenuGetsTheWholeKeyAndNoCloseFollows)
{
    // The editor's callbacks may close the menu at once, deleting the content
    // and the rows the click came from; a read of the freed rows shows in the
    // interface tests' AddressSanitizer run.
    std::unique_ptr<PresetCalloutContent> content;
    juce::String received;
    int closes = 0;

    // The select callback frees the menu before it reads its key argument, so the key must stay
    // valid after the menu is deleted. The save callback frees the menu as well.
    content = std::make_unique<PresetCalloutContent> (
        menuRows ({ { "Factory", 2 }, { "User", 1 } }),
        [&] (const juce::String& key) {
            content.reset();
            received = key;
        },
        [&] { content.reset(); },
        nullptr, true, nullptr, [&] { ++closes; });

    // Row 4 is User 1, after FACTORY, Factory 1, Factory 2 and USER. No close may follow once the
    // menu is gone.
    content->listBoxItemClicked (4, mouseEventOn (*content, {}));
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (received, "User/User 1");
    EXPECT_EQ (closes, 0);

    // With no folders, row 0 is the separator and row 1 is Save Preset, whose callback deletes the
    // menu.
    content = std::make_unique<PresetCalloutContent> (menuRows ({}), nullptr, [&] { content.reset(); }, nullptr, true,
                                                      nullptr, [&] { ++closes; });
    content->listBoxItemClicked (1, mouseEventOn (*content, {}));
    EXPECT_EQ (content, nullptr);
    EXPECT_EQ (closes, 0) << "Save Preset";
}

namespace
{
// The colour of the row background at the right end of the row, where no
// text reaches: the fill's colour and alpha, or nothing.
std::optional<juce::Colour> rowFillAt (PresetCalloutContent& content, int row, bool selected)
{
    // The row is as wide as the list inside the 4 px border.
    constexpr int width = menuWidth - 8;
    juce::Image image (juce::Image::ARGB, width, rowHeight, true);
    {
        juce::Graphics g (image);
        content.paintListBoxItem (row, g, width, rowHeight, selected);
    }

    const auto pixel = image.getPixelAt (width - 8, rowHeight / 2);

    // A fully transparent pixel means the row draws no fill.
    if (pixel.getAlpha() == 0)
        return std::nullopt;

    return pixel;
}

// The brightest pixel of the row's text area.
float brightestTextPixel (PresetCalloutContent& content, int row)
{
    constexpr int width = menuWidth - 8;
    juce::Image image (juce::Image::ARGB, width, rowHeight, true);
    {
        juce::Graphics g (image);
        content.paintListBoxItem (row, g, width, rowHeight, false);
    }

    // Only pixels more than half opaque count, so faint antialiased edges do not decide the
    // result. The result is 0 when nothing in columns 10 to 199 is drawn.
    float brightest = 0.0f;

    for (int y = 0; y < rowHeight; ++y)
        for (int x = 10; x < 200; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x80)
                brightest = std::max (brightest, image.getPixelAt (x, y).getBrightness());

    return brightest;
}

void hoverOver (PresetCalloutContent& content, int row)
{
    auto& list = content.getList();
    // Positions are in the list's coordinates. Aiming at the middle of the row keeps the point
    // clear of row boundaries.
    list.mouseMove (mouseEventOn (list, { 40.0f, (float) (row * rowHeight + rowHeight / 2) }));
    // A failed ASSERT here returns only from this helper. The test carries on, and its own checks
    // then fail.
    ASSERT_EQ (list.getHoveredRow(), row);
}
} // namespace

TEST (PresetCalloutContent, RowFillsFollowCurrentHoverSelectionAndWhetherDeletingIsAllowed)
{
    const juce::Colour dark { 0xff1c1c1c };
    const juce::Colour hover = juce::Colour (0xff8e8e8e).withAlpha ((juce::uint8) 0xd9);

    struct Case
    {
        const char* name;
        int row; // FACTORY, Factory 1 (current), Factory 2, -, save, delete
        bool canDelete, selected, hovered;
        std::optional<juce::Colour> fill;
    };

    // The current preset keeps its dark fill even when hovered. A selected plain preset draws no
    // fill. Delete, when not allowed, ignores selection but still shows hover.
    const Case cases[] {
        { "current preset", 1, true, false, false, dark },
        { "current preset, hovered", 1, true, false, true, dark },
        { "other preset", 2, true, false, false, std::nullopt },
        { "other preset, hovered", 2, true, false, true, hover },
        { "other preset, selected", 2, true, true, false, std::nullopt },
        { "header, hovered", 0, true, false, true, std::nullopt },
        { "separator, hovered", 3, true, false, true, std::nullopt },
        { "Save Preset", 4, true, false, false, std::nullopt },
        { "Save Preset, selected", 4, false, true, false, dark },
        { "Save Preset, hovered", 4, false, false, true, hover },
        { "Delete, selected", 5, true, true, false, dark },
        { "Delete, hovered", 5, true, false, true, hover },
        { "Delete not allowed, selected", 5, false, true, false, std::nullopt },
        { "Delete not allowed, selected and hovered", 5, false, true, true, hover },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto content = makeMenu (menuRows ({ { "Factory", 2 } }, "Factory/Factory 1"), nullptr, c.canDelete);
        // 176 px is 6 x 28 + 8, which fits all six rows.
        anchorLikeTheEditor (*content, 176);

        if (c.hovered)
            hoverOver (*content, c.row);

        const auto fill = rowFillAt (*content, c.row, c.selected);
        ASSERT_EQ (fill.has_value(), c.fill.has_value());

        if (fill)
        {
            // Only alpha and red are compared, with small margins for blending. Both expected
            // greys have equal channels.
            EXPECT_NEAR (fill->getAlpha(), c.fill->getAlpha(), 1);
            EXPECT_NEAR (fill->getRed(), c.fill->getRed(), 2);
        }
    }
}

TEST (PresetCalloutContent, HoverFollowsTheMouseAndEndsWhenItLeaves)
{
    auto content = makeMenu (menuRows ({ { "Factory", 20 } }));
    anchorLikeTheEditor (*content, 400);
    auto& list = content->getList();
    int hoverEnds = 0;
    list.onHoverEnd = [&] { ++hoverEnds; };

    // Scrolling three rows is 84 px, so the mouse at y 57 in the list lands at 141 in the rows,
    // which is row 5.
    list.getViewport()->setViewPosition (0, 3 * rowHeight);
    list.mouseMove (mouseEventOn (list, { 40.0f, 2.0f * rowHeight + 1.0f }));
    EXPECT_EQ (list.getHoveredRow(), 5) << "scrolled by three rows";

    list.mouseMove (mouseEventOn (list, { (float) list.getWidth() + 1.0f, 40.0f }));
    EXPECT_EQ (list.getHoveredRow(), -1) << "beside the list";

    // A drag also updates the hover: y 40 plus 84 is 124, which is row 4.
    list.mouseDrag (mouseEventOn (list, { 40.0f, 40.0f }));
    EXPECT_EQ (list.getHoveredRow(), 4);

    // Leaving clears the hover and fires onHoverEnd exactly once.
    list.mouseExit (mouseEventOn (list, { 40.0f, -5.0f }));
    EXPECT_EQ (list.getHoveredRow(), -1);
    EXPECT_EQ (hoverEnds, 1);
}

TEST (PresetCalloutContent, RowsDrawTheirTextTickAndFolderMarks)
{
    // Delete is not allowed in this menu, so row 5 is expected to be dimmed.
    auto content = makeMenu (menuRows ({ { "Factory", 2 } }, "Factory/Factory 1"), nullptr, false);
    anchorLikeTheEditor (*content, 176);

    EXPECT_GT (brightestTextPixel (*content, 0), 0.9f) << "header";
    EXPECT_GT (brightestTextPixel (*content, 2), 0.9f) << "preset";
    EXPECT_GT (brightestTextPixel (*content, 4), 0.9f) << "Save Preset";
    EXPECT_LT (brightestTextPixel (*content, 5), 0.2f) << "Delete Current Preset, not allowed, is dimmed";

    auto allowed = makeMenu (menuRows ({ { "Factory", 2 } }), nullptr, true);
    anchorLikeTheEditor (*allowed, 176);
    EXPECT_GT (brightestTextPixel (*allowed, 5), 0.9f) << "Delete Current Preset, allowed";

    // The tick of the current preset: white strokes in the dark fill, left of
    // the name.
    juce::Image image (juce::Image::ARGB, menuWidth - 8, rowHeight, true);
    {
        juce::Graphics g (image);
        content->paintListBoxItem (1, g, image.getWidth(), rowHeight, false);
    }
    // The tick is searched for in x 12 to 23 and y 6 to 21.
    float tick = 0.0f;
    for (int y = 6; y < 22; ++y)
        for (int x = 12; x < 24; ++x)
            tick = std::max (tick, image.getPixelAt (x, y).getBrightness());
    EXPECT_GT (tick, 0.8f);

    // The folder icon at the header's right end: brighter expanded than folded.
    auto iconAlpha = [] (PresetCalloutContent& menu) {
        juce::Image header (juce::Image::ARGB, menuWidth - 8, rowHeight, true);
        {
            juce::Graphics g (header);
            menu.paintListBoxItem (0, g, header.getWidth(), rowHeight, false);
        }
        // This is the maximum alpha in the 20 columns ending 10 px from the header's right edge.
        int alpha = 0;
        for (int y = 0; y < rowHeight; ++y)
            for (int x = header.getWidth() - 30; x < header.getWidth() - 10; ++x)
                alpha = std::max (alpha, (int) header.getPixelAt (x, y).getAlpha());
        return alpha;
    };

    const int expanded = iconAlpha (*content);
    // Clicking the header folds FACTORY, so the second reading is of the folded icon.
    content->listBoxItemClicked (0, mouseEventOn (*content, {}));
    const int folded = iconAlpha (*content);
    // Expanded should be near 0.9 x 255 = 229.5 and folded near 0.45 x 255 = 114.75, each within
    // 3.
    EXPECT_NEAR (expanded, 0.9 * 255, 3);
    EXPECT_NEAR (folded, 0.45 * 255, 3);
}

namespace
{
// The first column, right of the tick, in which the row's text shows (white
// over the row's fill or over nothing); -1 when none does. Painted at a scale,
// as the rescaling editor shows the menu.
int nameLeftEdge (PresetCalloutContent& content, int row, int scale)
{
    constexpr int width = menuWidth - 8;
    // The image is scale times larger and the transform scales the painting to match, so the
    // result is in scaled pixels.
    juce::Image image (juce::Image::ARGB, width * scale, rowHeight * scale, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        content.paintListBoxItem (row, g, width, rowHeight, false);
    }

    constexpr int tickRight = 24; // the tick is drawn from x 12, 12 px wide

    // Columns are scanned left to right, each from top to bottom, so the first bright, mostly
    // opaque pixel marks the text's left edge. Starting past the tick keeps the tick's white
    // strokes out.
    for (int x = tickRight * scale; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() > 0x80 && pixel.getBrightness() > 0.5f)
                return x;

    return -1;
}
} // namespace

TEST (PresetCalloutContent, TheTickedNameLinesUpWithTheOtherNames)
{
    // Row 1 is "Factory 1" in both menus: ticked in one, plain in the other.
    auto ticked = makeMenu (menuRows ({ { "Factory", 2 } }, "Factory/Factory 1"));
    auto plain = makeMenu (menuRows ({ { "Factory", 2 } }));
    anchorLikeTheEditor (*ticked, 176);
    anchorLikeTheEditor (*plain, 176);
    ASSERT_TRUE (ticked->getShownRows()[1].isCurrent);
    ASSERT_FALSE (plain->getShownRows()[1].isCurrent);

    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE ("at " + std::to_string (scale * 100) + " %");
        const int plainLeft = nameLeftEdge (*plain, 1, scale);
        // A result of -1 or 0 would make equal edges meaningless.
        ASSERT_GT (plainLeft, 0);
        EXPECT_EQ (nameLeftEdge (*ticked, 1, scale), plainLeft);
    }
}

TEST (PresetCalloutContent, SyncWarningTakesAtMostHalfTheMenuWithoutGrowingIt)
{
    // What the warning needs at the list's width, from the dialogs' message label.
    auto preferredHeight = [] (int innerWidth) {
        Brenmark::ui::ModalMessageLabel label;
        label.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain));
        label.setText (PresetCalloutContent::warningText, juce::dontSendNotification);
        return label.preferredHeight (innerWidth);
    };

    struct Case
    {
        const char* name;
        bool failed;
        std::vector<MenuFolder> folders;
        int width, height;
        int warningHeight; // -1: the label's preferred height
    };

    // Three rows at width 120 give 92 px and an inner 84, so the warning gets 42, and its text
    // needs at least that at 112 px wide. At fourteen rows the inner height is 392, so the full
    // preferred height must fit within 196.
    const Case cases[] {
        { "no failure", false, { { "Factory", 10 } }, menuWidth, 400, 0 },
        { "fourteen rows: the whole warning", true, { { "Factory", 10 } }, menuWidth, 400, -1 },
        { "three rows, narrow: half the inner height", true, {}, 120, 92, 42 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The flag is restored at the end of each iteration, so it never outlives its case.
        SyncWarningFlag flag (c.failed);
        auto content = makeMenu (menuRows (c.folders));
        content->positionLocked = true;
        content->fixedWidth = c.width;
        content->fitToRows();

        const int innerHeight = c.height - 8;
        const int warning = c.warningHeight >= 0 ? c.warningHeight : preferredHeight (c.width - 8);
        // The warning never takes more than half the inner height.
        ASSERT_LE (warning, innerHeight / 2);

        if (c.failed)
        {
            ASSERT_GE (preferredHeight (c.width - 8), warning) << "the text needs at least what it gets";
        }

        EXPECT_EQ (content->getHeight(), c.height) << "the menu does not grow for the warning";
        EXPECT_EQ (content->getWarningLabel().isVisible(), c.failed);
        // The list moves down by the warning's height and shrinks by the same amount, so the
        // menu's total height is kept.
        EXPECT_EQ (content->getList().getBounds(), juce::Rectangle<int> (4, 4 + warning, c.width - 8, innerHeight - warning));

        if (c.failed)
        {
            // The warning fills the top of the inner area at the full inner width.
            EXPECT_EQ (content->getWarningLabel().getBounds(), juce::Rectangle<int> (4, 4, c.width - 8, warning));
            EXPECT_EQ (content->getWarningLabel().getText(), PresetCalloutContent::warningText);
        }
    }
}
