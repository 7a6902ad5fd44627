#pragma once

// Preset menus as the editor builds them: folders of presets, the USER folder,
// then the separator and the two action rows; mouse events made by hand; and a
// message loop run for a while, for the call-out box's delayed moves.

#include "editor/PresetCalloutContent.h"
#include "support/WindowTestSupport.h"
#include "ui/TransparentCalloutLaf.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>
#include <utility>
#include <vector>

namespace juce
{
// Readable positions and bounds in test failures.
inline void PrintTo (const Point<int>& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << "(" << r.toString() << ")"; }
} // namespace juce

namespace kestrel::test
{
struct MenuFolder
{
    juce::String name; // as in the references: "Factory", "Drums", "User"
    int presets = 0;   // named "<name> 1" .. "<name> n"
};

inline juce::String presetReference (const juce::String& folder, int number)
{
    return folder + "/" + folder + " " + juce::String (number);
}

// A header per folder with its presets, then the separator, "Save Preset" and
// "Delete Current Preset". The preset whose reference is current is ticked.
inline std::vector<PresetMenuRow> menuRows (const std::vector<MenuFolder>& folders, const juce::String& current = {})
{
    std::vector<PresetMenuRow> rows;

    for (const auto& folder : folders)
    {
        rows.push_back ({ PresetMenuRow::folderHeader, folder.name, folder.name.toUpperCase() });

        for (int i = 1; i <= folder.presets; ++i)
        {
            const auto reference = presetReference (folder.name, i);
            rows.push_back ({ PresetMenuRow::preset, reference, reference.fromLastOccurrenceOf ("/", false, false),
                              reference == current, folder.name != "User" });
        }
    }

    for (int kind : { PresetMenuRow::separator, PresetMenuRow::savePreset, PresetMenuRow::deleteCurrentPreset })
    {
        PresetMenuRow action;
        action.kind = kind;
        rows.push_back (action);
    }
    return rows;
}

// Where the editor hangs its menu at its base size: below the top bar, from
// the "<" button to the ">" button.
inline const juce::Point<int> menuAnchor { 172, 55 };
constexpr int menuWidth = 424;

// What the editor does between making the content and showing it.
inline void anchorLikeTheEditor (BrenDialog::PresetCalloutContent& content, int menuHeight)
{
    content.anchorPosition = menuAnchor;
    content.fixedWidth = menuWidth;
    content.positionLocked = true;
    content.setSize (menuWidth, menuHeight);
}

// The menu's call-out box as the editor sets it up: no border, no arrow, at
// the anchor.
inline void styleLikeTheEditor (juce::CallOutBox& box, int menuHeight)
{
    box.setLookAndFeel (&BrenDialog::transparentCalloutLaf());
    box.setArrowSize (0.0f);
    box.setSize (menuWidth, menuHeight);
    box.setTopLeftPosition (menuAnchor);
}

inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position)
{
    const auto time = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, time, position, time, 1, false };
}
} // namespace kestrel::test
