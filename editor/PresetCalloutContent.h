#pragma once

// What the preset menu shows: the rows that drop down below the top bar when
// the user opens the preset browser. The editor builds the rows, creates a new
// content for every opening and hands it to an asynchronous call-out box, which
// owns and deletes it. The content paints the rows, folds a folder's presets in
// and out when its header is clicked (the folder states live in the editor's
// map, so they outlast the menu), and hands every other click to one of the
// editor's callbacks. It is at most fourteen rows high and scrolls beyond that,
// keeps its call-out box at a fixed anchor while it changes size, opens with
// the current preset second from the top, and shows a warning above the rows
// while the last update of the factory presets on disk has failed.
//
// Message thread only.

#include "editor/HoverListBox.h"

#include "ui/ModalMessageLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

struct PresetMenuRow
{
    enum Kind
    {
        folderHeader = 0,
        preset = 1,
        separator = 2,
        savePreset = 3,
        deleteCurrentPreset = 4
    };

    int kind = folderHeader;
    juce::String key;   // header: the folder as written in references; preset: its reference; else empty
    juce::String label; // header: the folder in upper case; preset: the name shown; else empty
    bool isCurrent = false; // preset: the active slot's preset
    bool isFactory = false; // preset: not a user preset (for the owner; not read here)

    // A header's folder: its key, or its label when the key is empty.
    juce::String folderKey() const { return key.isNotEmpty() ? key : label; }
};

namespace BrenDialog
{
class PresetCalloutContent : public juce::Component,
                             public juce::ListBoxModel
{
public:
    static constexpr int rowHeight = 28;
    static constexpr int maxVisibleRows = 14;
    static constexpr int padding = 4; // around the list, on every side
    static constexpr int defaultFixedWidth = 398;

    static const juce::String warningText;

    // folderStates may be null: the content then keeps its own. Every callback
    // may be empty, and each may delete the content.
    PresetCalloutContent (std::vector<PresetMenuRow>&& rows,
                          std::function<void (const juce::String&)> onSelect,
                          std::function<void()> onSave,
                          std::function<void()> onDelete,
                          bool canDelete,
                          std::map<juce::String, bool>* folderStates,
                          std::function<void()> onClose);
    ~PresetCalloutContent() override;

    // The stored state of a header's folder; true for a folder not in the map.
    bool isFolderExpanded (const PresetMenuRow& header) const;

    // Folds or unfolds the header's folder and scrolls the header to the top.
    void toggleFolder (PresetMenuRow header);

    // Shows the rows of expanded folders, resizes to them and, when anchorKey
    // names a shown folder, scrolls its header to the top. Taken by value:
    // callers pass keys of rows that this clears.
    void rebuildRows (juce::String anchorKey);

    // Sizes the content (and its call-out box) to the shown rows; true when the
    // size changed.
    bool fitToRows();

    // Runs onClose through content when content still exists; content is
    // taken before a callback that may have deleted it.
    static void closeIfAlive (const juce::Component::SafePointer<PresetCalloutContent>& content);

    const std::vector<PresetMenuRow>& getShownRows() const noexcept { return rows; }
    HoverListBox& getList() noexcept { return list; }
    const Brenmark::ui::ModalMessageLabel& getWarningLabel() const noexcept { return warningLabel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    // The owner sets these once, after construction and before the call-out
    // box exists: the box then stays at anchorPosition (in its parent's
    // coordinates) and the content fixedWidth wide.
    bool positionLocked = false;
    int fixedWidth = defaultFixedWidth;
    juce::Point<int> anchorPosition;

private:
    int indexOfCurrentPreset() const;
    void layOutWarning (int innerWidth, int innerHeight, int& listTop, int& listHeight);
    void scrollToCurrentPreset();
    void moveCallOutBoxToAnchorSoon (juce::CallOutBox& box, juce::Point<int> target, int delayMs);

    Brenmark::ui::ModalMessageLabel warningLabel;
    std::vector<PresetMenuRow> rows;
    std::vector<PresetMenuRow> allRows;
    std::map<juce::String, bool>* folderExpanded = nullptr;
    std::map<juce::String, bool> ownFolderStates;
    std::function<void()> onClose;
    std::function<void (const juce::String&)> onSelect;
    std::function<void()> onSave;
    std::function<void()> onDelete;
    bool canDelete = false;
    bool scrollToCurrentPending = false;
    HoverListBox list { "PresetList", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetCalloutContent)
};

// The row marks, drawn white into area (nothing when the clip is empty).
void drawTick (juce::Graphics& g, juce::Rectangle<float> area);
void drawFolderIcon (juce::Graphics& g, juce::Rectangle<float> area, float alpha);
} // namespace BrenDialog
