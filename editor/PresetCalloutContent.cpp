/*
 * Fills a call-out box with a scrolling preset menu of folder headers, presets, a separator and
 * the Save and Delete action rows, painted and clicked through the list box model methods. The
 * full list is kept in allRows, and rebuildRows filters rows from it, hiding presets under folded
 * headers whose states live in the owner's map when one is passed or in ownFolderStates otherwise.
 * After each rebuild fitToRows sizes the content, and its CallOutBox with it, to at most
 * maxVisibleRows rows, then puts the box back at its anchor, since a resized box re-centres
 * itself. Clicking a preset, save or delete row runs its callback and then onClose, guarded
 * against the content having been deleted in between.
 */
#include "editor/PresetCalloutContent.h"

#include "state/PresetManager.h"
#include "ui/BrenFonts.h"
#include "ui/Palette.h"
#include "ui/PanelStyle.h"

namespace BrenDialog
{
namespace
{
const juce::Colour panelBase { 0xff4c4c4c };
const juce::Colour scrollTrack { 0xff383838 };
const juce::Colour hoverFill = BrenUI::Palette::lightGrey.withAlpha ((juce::uint8) 0xd9);
const juce::Colour selectedFill = BrenUI::Palette::nearBlack;
const juce::Colour disabledText = BrenUI::Palette::nearBlack;

constexpr float panelCornerRadius = 12.0f;
constexpr float rowFillCornerRadius = 12.0f;
constexpr int textLeft = 10;
constexpr int textRightMargin = 10;  // with textLeft, innerW = width - 20
constexpr int tickColumn = 16;       // the current preset's tick, inside the names' blank padding
constexpr int folderIconColumn = 26; // width kept for a header's folder icon
constexpr float expandedIconAlpha = 0.9f;
constexpr float foldedIconAlpha = 0.45f;
constexpr float warningFontHeight = 14.0f;
constexpr int anchorRecheckEarlyMs = 1;
// The two delays after which fitToRows puts the call-out box back at its anchor: once right after
// the current message, and again about 16 ms later, once the box has settled.
constexpr int anchorRecheckLateMs = 16;

const juce::Justification rowTextJustification { juce::Justification::centredLeft };

// The action rows' texts, and the blanks that line the preset names up after
// the tick column.
const juce::String savePresetText { "Save Preset" };
const juce::String deletePresetText { "Delete Current Preset" };
const juce::String presetIndent { "       " };

juce::Font headerFont() { return BrenUI::boldFontNoFallback (18.0f); }
juce::Font rowFont() { return BrenUI::mediumFont (17.0f); }

// Insets the highlight by 4 px on each side and 2 px top and bottom, so a 300 x 32 row gets a 292
// x 28 rounded rectangle at (4, 2); jmax keeps the size from going negative for rows narrower than
// 8 or shorter than 4.
void fillRow (juce::Graphics& g, juce::Colour colour, int width, int height)
{
    g.setColour (colour);
    g.fillRoundedRectangle (juce::Rectangle<int> (4, 2, juce::jmax (width - 8, 0), juce::jmax (height - 4, 0)).toFloat(),
                            rowFillCornerRadius);
}
} // namespace

// Shown above the list by layOutWarning only while the shipped preset sync is flagged as failed.
const juce::String PresetCalloutContent::warningText {
    "Some factory presets couldn't be updated. If this continues, contact support."
};

// allRows is copied from rows after the move, which relies on rows being declared before allRows;
// with a null folderStates the folding state lives only as long as this content.
PresetCalloutContent::PresetCalloutContent (std::vector<PresetMenuRow>&& rowsToShow,
                                            std::function<void (const juce::String&)> onSelectPreset,
                                            std::function<void()> onSavePreset,
                                            std::function<void()> onDeletePreset,
                                            bool deleteAllowed,
                                            std::map<juce::String, bool>* folderStates,
                                            std::function<void()> onCloseMenu)
    : rows (std::move (rowsToShow)),
      allRows (rows),
      folderExpanded (folderStates != nullptr ? folderStates : &ownFolderStates),
      onClose (std::move (onCloseMenu)),
      onSelect (std::move (onSelectPreset)),
      onSave (std::move (onSavePreset)),
      onDelete (std::move (onDeletePreset)),
      canDelete (deleteAllowed)
{
    // paint draws a rounded panel, so the corners outside it must show what lies behind.
    setOpaque (false);
    setWantsKeyboardFocus (true);

    addAndMakeVisible (list);
    list.setRowHeight (rowHeight);
    // Transparent list colours let the panel drawn in paint show through behind the rows.
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    list.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, scrollTrack);
    list.listenToRows();

    // The owner's map learns every folder, expanded until the user folds it.
    for (const auto& row : allRows)
        if (row.kind == PresetMenuRow::folderHeader)
            folderExpanded->emplace (row.folderKey(), true);

    // The empty key means no folder is anchored; the rebuild still hides presets under folders the
    // owner's map already has folded.
    rebuildRows ({});

    // Scrolling is left to the first resized, as the list has no bounds yet to scroll within.
    if (const int current = indexOfCurrentPreset(); current >= 0)
    {
        list.selectRow (current, true, true);
        scrollToCurrentPending = true;
    }
}

PresetCalloutContent::~PresetCalloutContent() = default;

// A folder missing from the map counts as expanded, the same default the constructor stores.
bool PresetCalloutContent::isFolderExpanded (const PresetMenuRow& header) const
{
    const auto found = folderExpanded->find (header.folderKey());
    return found == folderExpanded->end() || found->second;
}

// Taken by value, because rebuildRows clears rows and a reference into it would dangle.
void PresetCalloutContent::toggleFolder (PresetMenuRow header)
{
    const bool wasExpanded = isFolderExpanded (header);
    const auto folder = header.folderKey();
    (*folderExpanded)[folder] = ! wasExpanded;
    // Passing the folder anchors the rebuild so that header moves to the top of the view.
    rebuildRows (folder);
}

// Walks allRows in order with folderOpen set by the last header seen; only presets are skipped, so
// presets before any header always show, and separators and action rows show even after a folded
// folder.
void PresetCalloutContent::rebuildRows (juce::String anchorKey)
{
    auto* viewport = list.getViewport();
    // Captured before rows change so an unanchored rebuild keeps the user's scroll position.
    const auto viewBefore = viewport != nullptr ? viewport->getViewPosition() : juce::Point<int>();

    rows.clear();
    bool folderOpen = true;

    for (const auto& row : allRows)
    {
        if (row.kind == PresetMenuRow::folderHeader)
            folderOpen = isFolderExpanded (row);
        else if (row.kind == PresetMenuRow::preset && ! folderOpen)
            continue;

        rows.push_back (row);
    }

    list.updateContent();
    // Runs after updateContent so the height follows the new row count.
    const bool sizeChanged = fitToRows();

    if (viewport != nullptr)
    {
        int viewY = viewBefore.y;

        if (anchorKey.isNotEmpty())
        {
            for (size_t i = 0; i < rows.size(); ++i)
            {
                if (rows[i].kind == PresetMenuRow::folderHeader && rows[i].folderKey() == anchorKey)
                {
                    // With a row height of 30, a header at index 5 gives viewY 150, putting it at
                    // the top of the view.
                    viewY = static_cast<int> (i) * rowHeight;
                    break;
                }
            }
        }

        viewport->setViewPosition (viewBefore.x, viewY); // clamped to what can scroll
    }

    // The box did not resize, but folding may still have made the call-out
    // box place itself again around its target area.
    if (! sizeChanged && positionLocked)
    {
        // Without a resize fitToRows did not re-anchor, so the box is moved back here and once
        // more after a short delay.
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        {
            box->setTopLeftPosition (anchorPosition);
            moveCallOutBoxToAnchorSoon (*box, anchorPosition, anchorRecheckEarlyMs);
        }
    }

    repaint();
}

// Returns whether the size changed. The height counts at most maxVisibleRows rows plus padding on
// both sides: with 25 rows, a limit of 12, a row height of 30 and padding 6, that is 12 * 30 + 12
// = 372. The width is fixedWidth only once positionLocked is set, otherwise it stays the same.
bool PresetCalloutContent::fitToRows()
{
    const int shown = juce::jmin (static_cast<int> (rows.size()), maxVisibleRows);
    const int height = rowHeight * shown + 2 * padding;
    const int width = positionLocked ? fixedWidth : getWidth();

    if (width == getWidth() && height == getHeight())
        return false;

    auto* box = findParentComponentOfClass<juce::CallOutBox>();

    // Not yet inside a call-out box, as during construction, so only the content is sized.
    if (box == nullptr)
    {
        setSize (width, height);
        return true;
    }

    // Resizing the content makes the box centre itself on its target area
    // again; it is put back where the menu hangs, now and twice more once the
    // box has settled.
    const auto target = positionLocked ? anchorPosition : box->getPosition();
    setSize (width, height);
    box->setSize (width, height); // the menu's box has no border
    box->setTopLeftPosition (target);
    moveCallOutBoxToAnchorSoon (*box, target, anchorRecheckEarlyMs);
    moveCallOutBoxToAnchorSoon (*box, target, anchorRecheckLateMs);
    return true;
}

void PresetCalloutContent::moveCallOutBoxToAnchorSoon (juce::CallOutBox& box, juce::Point<int> target, int delayMs)
{
    // The SafePointer skips a box closed before the timer fires; target is captured by value.
    juce::Timer::callAfterDelay (delayMs, [safeBox = juce::Component::SafePointer<juce::CallOutBox> (&box), target] {
        if (safeBox != nullptr)
            safeBox->setTopLeftPosition (target);
    });
}

// onClose is copied before the call so the function object survives even if closing deletes this
// content.
void PresetCalloutContent::closeIfAlive (const juce::Component::SafePointer<PresetCalloutContent>& content)
{
    if (content == nullptr)
        return;

    if (auto close = content->onClose)
        close();
}

// Indexes the filtered rows, so it returns -1 when the current preset is inside a folded folder or
// absent.
int PresetCalloutContent::indexOfCurrentPreset() const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == PresetMenuRow::preset && rows[i].isCurrent)
            return static_cast<int> (i);

    return -1;
}

//==============================================================================
void PresetCalloutContent::paint (juce::Graphics& g)
{
    auto style = BrenUI::calloutPanelStyle (panelBase);
    style.cornerRadius = panelCornerRadius;
    BrenUI::drawPanel (g, getLocalBounds().toFloat(), style);
}

// The list fills the area inside padding, less whatever the warning label takes at the top.
void PresetCalloutContent::resized()
{
    const int innerWidth = juce::jmax (getWidth() - 2 * padding, 0);
    const int innerHeight = juce::jmax (getHeight() - 2 * padding, 0);
    int listTop = padding;
    int listHeight = innerHeight;

    layOutWarning (innerWidth, innerHeight, listTop, listHeight);
    list.setBounds (padding, listTop, innerWidth, listHeight);

    // The flag is cleared first, so the deferred scroll from the constructor happens only on the
    // first layout.
    if (scrollToCurrentPending)
    {
        scrollToCurrentPending = false;
        scrollToCurrentPreset();
    }
}

void PresetCalloutContent::layOutWarning (int innerWidth, int innerHeight, int& listTop, int& listHeight)
{
    // The label is only added as a child once a failure is flagged, and is hidden again when the
    // flag is clear.
    if (! PresetManager::shippedPresetSyncFailed.load())
    {
        warningLabel.setVisible (false);
        return;
    }

    addAndMakeVisible (warningLabel);
    warningLabel.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), warningFontHeight, juce::Font::plain));
    warningLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    warningLabel.setText (warningText, juce::dontSendNotification);

    // The warning never makes the menu taller: it takes at most half of it.
    const int labelHeight = juce::jmin (warningLabel.preferredHeight (innerWidth), innerHeight / 2);
    warningLabel.setBounds (padding, padding, innerWidth, labelHeight);
    // With innerHeight 300 and a label wanting 80, the list starts 80 px lower and is 220 tall; a
    // label wanting 200 is cut to 150.
    listTop = padding + labelHeight;
    listHeight = innerHeight - labelHeight;
}

// With the current preset at index 7 and a row height of 30 the view moves to y 180, putting row 6
// at the top; index 0 scrolls to 0.
void PresetCalloutContent::scrollToCurrentPreset()
{
    const int current = indexOfCurrentPreset();

    if (current < 0)
        return;

    list.selectRow (current, true, true);

    // One row above the current preset stays in sight.
    if (auto* viewport = list.getViewport())
        viewport->setViewPosition (viewport->getViewPositionX(), juce::jmax (current - 1, 0) * rowHeight);
    else
        list.scrollToEnsureRowIsOnscreen (current);
}

//==============================================================================
int PresetCalloutContent::getNumRows()
{
    return static_cast<int> (rows.size());
}

void PresetCalloutContent::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // Guards against row numbers the list still asks for after a rebuild shortened rows.
    if (! juce::isPositiveAndBelow (rowNumber, static_cast<int> (rows.size())))
        return;

    const auto& row = rows[static_cast<size_t> (rowNumber)];
    const int innerW = juce::jmax (width - textLeft - textRightMargin, 0);
    const int innerH = juce::jmax (height, 0);
    const bool hovered = rowNumber == list.getHoveredRow();

    switch (row.kind)
    {
        case PresetMenuRow::preset:
            // The current preset always gets the selected fill whatever the list's selection;
            // hover only shows on the others.
            if (row.isCurrent)
                fillRow (g, selectedFill, width, height);
            else if (hovered)
                fillRow (g, hoverFill, width, height);
            break;

        case PresetMenuRow::savePreset:
        case PresetMenuRow::deleteCurrentPreset:
        {
            // A disabled delete row never gets the selected fill but still shows hover.
            const bool enabled = row.kind == PresetMenuRow::savePreset || canDelete;

            if (enabled && rowIsSelected)
                fillRow (g, selectedFill, width, height);
            else if (hovered)
                fillRow (g, hoverFill, width, height);
            break;
        }

        default:
            break;
    }

    const juce::Rectangle<int> textArea (textLeft, 0, innerW, innerH);

    switch (row.kind)
    {
        case PresetMenuRow::folderHeader:
        {
            g.setFont (headerFont());
            g.setColour (juce::Colours::white);
            // The text gives up folderIconColumn px for the icon: in a 300 px row innerW is 280,
            // the text is 254 wide and the icon sits at x 270 to 290.
            g.drawText (row.label, textArea.withWidth (innerW - juce::jmin (innerW, folderIconColumn)),
                        rowTextJustification, true);
            drawFolderIcon (g,
                            juce::Rectangle<int> (textLeft + innerW - 20, 6, 20, juce::jmax (height - 12, 0)).toFloat(),
                            isFolderExpanded (row) ? expandedIconAlpha : foldedIconAlpha);
            break;
        }

        case PresetMenuRow::preset:
        {
            g.setFont (rowFont());
            g.setColour (juce::Colours::white);

            // The tick sits in the blank padding, so the current preset's name
            // starts exactly where every other name does.
            if (row.isCurrent)
            {
                const int tickWidth = juce::jmin (innerW, tickColumn);
                // The tick box starts at x 12 and is 4 px narrower than tickColumn, so with a wide
                // row it is 12 px wide, inset 6 px top and bottom.
                drawTick (g, juce::Rectangle<int> (12, 6, juce::jmax (tickWidth - 4, 0), juce::jmax (innerH - 12, 0)).toFloat());
            }

            g.drawText (presetIndent + row.label, textArea, rowTextJustification, true);
            break;
        }

        case PresetMenuRow::separator:
            g.setColour (juce::Colours::black);
            // A 1 px line across the row, 8 px in from each side, at half its height.
            g.drawLine (8.0f, (float) (height / 2), (float) (width - 8), (float) (height / 2), 1.0f);
            break;

        case PresetMenuRow::savePreset:
            g.setFont (rowFont());
            g.setColour (juce::Colours::white);
            g.drawText (savePresetText, textArea, rowTextJustification, true);
            break;

        case PresetMenuRow::deleteCurrentPreset:
            g.setFont (rowFont());
            // Drawn in near black when deletion is not allowed, so it reads as disabled.
            g.setColour (canDelete ? juce::Colours::white : disabledText);
            g.drawText (deletePresetText, textArea, rowTextJustification, true);
            break;

        default:
            break;
    }
}

void PresetCalloutContent::listBoxItemClicked (int rowNumber, const juce::MouseEvent&)
{
    if (! juce::isPositiveAndBelow (rowNumber, static_cast<int> (rows.size())))
        return;

    // A copy: a callback may delete this content, and folding rebuilds rows.
    const auto row = rows[static_cast<size_t> (rowNumber)];
    const juce::Component::SafePointer<PresetCalloutContent> self (this);

    switch (row.kind)
    {
        // Header and separator clicks clear the selection instead of leaving it on a row that is
        // not an action.
        case PresetMenuRow::folderHeader:
            toggleFolder (row);
            list.deselectAllRows();
            break;

        case PresetMenuRow::separator:
            list.deselectAllRows();
            break;

        case PresetMenuRow::preset:
            // The preset row is selected before the callback, which may delete this content, and
            // closeIfAlive checks for that afterwards.
            list.selectRow (rowNumber, true, true);

            if (auto select = onSelect)
                select (row.key);

            closeIfAlive (self);
            break;

        case PresetMenuRow::savePreset:
            if (auto save = onSave)
                save();

            closeIfAlive (self);
            break;

        case PresetMenuRow::deleteCurrentPreset:
            // A disabled delete row still closes the menu, without calling onDelete.
            if (canDelete)
                if (auto remove = onDelete)
                    remove();

            closeIfAlive (self);
            break;

        default:
            break;
    }
}

//==============================================================================
void drawTick (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Nothing to draw into, so the path is not built.
    if (g.getClipBounds().isEmpty())
        return;

    // The tick's three points are fractions of the area: in a 12 x 20 area at (12, 6) it runs from
    // (13.8, 17) down to (16.8, 22) and up to (22.2, 10).
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path tick;
    tick.startNewSubPath (x + 0.15f * w, y + 0.55f * h);
    tick.lineTo (x + 0.4f * w, y + 0.8f * h);
    tick.lineTo (x + 0.85f * w, y + 0.2f * h);

    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    if (g.getClipBounds().isEmpty())
        return;

    // The icon is a square of side s centred in the area; for 20 x 20, r is min(3.6, 3) = 3, the
    // tab top is 3.6 px down and the body top 6.6 px.
    const float s = juce::jmin (area.getWidth(), area.getHeight());
    const float left = area.getX() + (area.getWidth() - s) / 2.0f;
    const float top = area.getY() + (area.getHeight() - s) / 2.0f;
    const float r = juce::jmin (0.18f * s, 3.0f);
    const float bodyTop = top + 0.33f * s;
    const float tabTop = top + 0.18f * s;
    const float bottom = top + s;
    const float right = left + s;

    juce::Path folder;
    // One closed outline: the top edge rises into the tab between 0.1 s and 0.75 s, and each
    // corner of the body is rounded with a quadratic of radius r.
    folder.startNewSubPath (left + r, bodyTop);
    folder.lineTo (left + 0.1f * s, bodyTop);
    folder.lineTo (left + 0.2f * s, tabTop);
    folder.lineTo (left + 0.65f * s, tabTop);
    folder.lineTo (left + 0.75f * s, bodyTop);
    folder.lineTo (right - r, bodyTop);
    folder.quadraticTo (right, bodyTop, right, bodyTop + r);
    folder.lineTo (right, bottom - r);
    folder.quadraticTo (right, bottom, right - r, bottom);
    folder.lineTo (left + r, bottom);
    folder.quadraticTo (left, bottom, left, bottom - r);
    folder.lineTo (left, bodyTop + r);
    folder.quadraticTo (left, bodyTop, left + r, bodyTop);

    if (folder.isEmpty())
        return;

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (folder, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace BrenDialog
