// A user preset named in Japanese shows its name, not a row of boxes: in the
// preset menu's row, on the preset display and in the "Save Preset" dialog's
// name field. A Latin name draws exactly as it does in the embedded typeface.

#include "EditorPresetTestSupport.h"
#include "ui/BrenFonts.h"
#include "ui/ImageTestSupport.h"

#include "editor/PresetCalloutContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
using namespace kestrel::test;

const juce::String japaneseName = juce::String::fromUTF8 ("Bass 日本語");

// What the embedded typeface alone makes of that name: it draws every
// character it lacks as its missing-glyph box. Three noncharacters, which no
// font has, give exactly those boxes through the same code.
const juce::String boxedName = "Bass " + juce::String::charToString (0xFDD0) + juce::String::charToString (0xFDD1)
                             + juce::String::charToString (0xFDD2);

juce::Image picture (juce::Component& component)
{
    return paintImage (component.getWidth(), component.getHeight(),
                       [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

juce::Component* findByType (juce::Component& root, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : root.getChildren())
    {
        if (matches (*child))
            return child;

        if (auto* found = findByType (*child, matches))
            return found;
    }

    return nullptr;
}

class PresetNameCharactersTest : public EditorPresetTest
{
public:
    struct Pictures
    {
        juce::Image display, menuRow, nameField;
    };

    void SetUp() override
    {
        EditorPresetTest::SetUp();
        open();
        showInWindow();
    }

    // The name as the current user preset: the display, its ticked row in the
    // open menu and the name field of "Save Preset", which suggests it.
    Pictures picturesOf (const juce::String& name)
    {
        Pictures pictures;
        const auto reference = "User/" + name;
        writePreset (reference);
        editor->rescanPresets();
        editor->loadPreset (reference);
        runMessages (300);
        EXPECT_EQ (shownPreset().trim(), name);
        pictures.display = picture (inspect->presetDisplay());

        editor->togglePresetMenu();
        auto* menu = dynamic_cast<BrenDialog::PresetCalloutContent*> (findByType (
            *editor, [] (juce::Component& c) { return dynamic_cast<BrenDialog::PresetCalloutContent*> (&c) != nullptr; }));

        if (menu != nullptr)
        {
            const auto& rows = menu->getShownRows();
            const auto row = std::find_if (rows.begin(), rows.end(), [&] (const PresetMenuRow& r) { return r.key == reference; });
            EXPECT_NE (row, rows.end()) << reference;

            if (row != rows.end())
            {
                const auto number = (int) (row - rows.begin());
                const auto area = menu->getList().getRowPosition (number, true);
                pictures.menuRow = paintImage (area.getWidth(), area.getHeight(), [&] (juce::Graphics& g)
                                               { menu->paintListBoxItem (number, g, area.getWidth(), area.getHeight(), false); });
            }
        }
        else
        {
            ADD_FAILURE() << "no preset menu";
        }

        editor->closePresetMenu();
        runMessages (300);

        editor->savePresetFromMenu();
        runMessagesUntil ([this] { return dialog<BrenDialog::PresetNameContent>() != nullptr; }, 2000);

        if (auto* content = dialog<BrenDialog::PresetNameContent>())
        {
            runMessages (300);
            EXPECT_EQ (content->textField.getText(), name);
            content->textField.setCaretVisible (false);  // it blinks
            pictures.nameField = picture (content->textField);
            answer (content->cancelButton);
        }
        else
        {
            ADD_FAILURE() << "no name dialog";
        }

        return pictures;
    }
};

TEST_F (PresetNameCharactersTest, AJapaneseNameShowsItsCharactersWhereTheEmbeddedTypefaceHasBoxes)
{
    const auto japanese = picturesOf (japaneseName);
    const auto boxed = picturesOf (boxedName);

    // Each would be the same picture if the characters fell back to the boxes.
    EXPECT_GT (maxPixelDifference (japanese.menuRow, boxed.menuRow), 128) << "menu row";
    EXPECT_GT (maxPixelDifference (japanese.display, boxed.display), 128) << "preset display";
    EXPECT_GT (maxPixelDifference (japanese.nameField, boxed.nameField), 128) << "name field";
}

TEST_F (PresetNameCharactersTest, ALatinNameDrawsAsInTheEmbeddedTypefaceAlone)
{
    const auto name = juce::String::fromUTF8 ("Bass Crème 2");
    const auto reference = "User/" + name;
    writePreset (reference);
    editor->rescanPresets();
    editor->loadPreset (reference);
    runMessages (300);
    ASSERT_EQ (shownPreset().trim(), name);

    auto& display = inspect->presetDisplay();
    const auto withFallback = picture (display);
    display.setFont (BrenUI::mediumFontNoFallback (17.0f));
    EXPECT_EQ (maxPixelDifference (withFallback, picture (display)), 0) << "preset display";

    editor->savePresetFromMenu();
    ASSERT_TRUE (runMessagesUntil ([this] { return dialog<BrenDialog::PresetNameContent>() != nullptr; }, 2000));
    runMessages (300);
    auto& field = dialog<BrenDialog::PresetNameContent>()->textField;
    field.setCaretVisible (false);
    const auto fieldWithFallback = picture (field);
    field.applyFontToAllText (BrenUI::mediumFontNoFallback (16.0f));
    EXPECT_EQ (maxPixelDifference (fieldWithFallback, picture (field)), 0) << "name field";
}
} // namespace
